/*
 * Builds a table of one example row under the given headers and leaves the writing to
 * writeSpreadsheet().
 */
#include "core/spreadsheet_template.h"

#include "core/spreadsheet_writer.h"

#include <QVariantMap>

namespace zentrova {

QString writeTemplate(const QString& path, const QStringList& headers, const QStringList& exampleRow,
                      const QString& sheetName) {
    if (headers.isEmpty())
        return QStringLiteral("A template needs at least one column.");
    // Keeps headers.at(i) below in range. A shorter example is fine: columns without a value are
    // missing from the row and stay blank.
    if (exampleRow.size() > headers.size())
        return QStringLiteral("The example row has more values than the template has columns.");
    SpreadsheetTable table;
    table.sheetName = sheetName;
    table.columns = headers;
    QVariantMap row;
    for (qsizetype i = 0; i < exampleRow.size(); ++i)
        row.insert(headers.at(i), exampleRow.at(i));
    table.rows.append(row);
    return writeSpreadsheet(path, table);
}

} // namespace zentrova
