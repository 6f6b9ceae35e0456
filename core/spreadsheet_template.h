#pragma once

#include <QString>
#include <QStringList>

namespace zentrova {

// A one-sheet .xlsx with exactly `headers` as its header row and `exampleRow` (values in the same order,
// written as text) under it: a file the import that reads those headers is sure to read. Returns an error
// text, empty on success.
QString writeTemplate(const QString& path, const QStringList& headers, const QStringList& exampleRow,
                      const QString& sheetName = QStringLiteral("Template"));

} // namespace zentrova
