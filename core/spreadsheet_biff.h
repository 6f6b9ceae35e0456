#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zentrova::spreadsheet {

inline quint32 biffCellKey(quint32 row, quint32 column) {
    return row << 16 | (column & 0xFFFF);
}

// The cells libfreexl leaves empty, read from a BIFF5/BIFF8 workbook stream: the saved results of formula
// cells and the TRUE/FALSE (or error) cells, of the worksheet named sheetName. Keyed by biffCellKey().
// Empty for an encrypted, damaged or older workbook.
QHash<quint32, QString> biffFormulaAndBooleanCells(const QByteArray& workbookStream, const QString& sheetName);

} // namespace zentrova::spreadsheet
