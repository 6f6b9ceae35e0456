#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace zentrova {

// One sheet of named values. A value is written as a number only when it is one (int, double, ...), as
// TRUE/FALSE when it is a bool, as nothing when it is null or missing, and as text otherwise: a text is
// never a formula, so "=1+1" stays the four characters the person typed.
struct SpreadsheetTable {
    QString sheetName;
    QStringList columns; // header row, in order; also the keys of each row
    QList<QVariantMap> rows;
};

// Excel's rules for a sheet name: 1 to 31 characters, none of []:*?/\, not starting or ending with '.
bool isValidSheetName(const QString& name);

// Writes a one-sheet .xlsx to `path`. A file already there is replaced only once the new one is complete.
// Returns an error text, empty on success.
QString writeSpreadsheet(const QString& path, const SpreadsheetTable& table);

// The same workbook as bytes, for callers that save or send it themselves. Error text as above.
QString writeSpreadsheetBytes(const SpreadsheetTable& table, QByteArray* bytes);

} // namespace zentrova
