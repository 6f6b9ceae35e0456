#include "core/spreadsheet_biff.h"

#include "core/spreadsheet_biff_records.h"
#include "core/spreadsheet_cells.h"
#include "core/spreadsheet_sheet_builder.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

namespace zentrova::spreadsheet {

namespace {

SpreadsheetReadResult failure(SpreadsheetError error, const QString& detail) {
    SpreadsheetReadResult result;
    result.error = error;
    result.detail = detail;
    return result;
}

QString errorText(uchar code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

struct Globals {
    bool biff8 = true;
    bool date1904 = false;
    bool encrypted = false;
    int codePage = 1252;
    bool hasSheet = false;
    qint64 sheetOffset = -1;
    int sheetType = 0;
    QString sheetName;
    QHash<int, NumberKind> formats;
    QList<int> xfFormats;
    QStringList sharedStrings;

    QString number(double value, int xf) const {
        NumberKind kind = NumberKind::Number;
        if (xf >= 0 && xf < xfFormats.size()) {
            const int id = xfFormats.at(xf);
            const auto custom = formats.constFind(id);
            kind = custom != formats.constEnd() ? *custom : kindOfBuiltinFormat(id);
        }
        return kind == NumberKind::Number ? numberText(value) : serialText(value, kind, date1904);
    }
};

QList<QByteArrayView> withContinues(QByteArrayView data, BiffRecords& records) {
    QList<QByteArrayView> segments{data};
    segments.append(records.takeContinues());
    return segments;
}

std::optional<Globals> readGlobals(const QByteArray& stream) {
    BiffRecords records(stream, 0);
    const std::optional<BiffRecord> bof = records.next();
    if (!bof || bof->type != kBiffBof || bof->data.size() < 2)
        return std::nullopt;
    const quint16 version = biffU16(bof->data.data());
    if (version != 0x0600 && version != 0x0500)
        return std::nullopt;
    Globals globals;
    globals.biff8 = version == 0x0600;
    while (const std::optional<BiffRecord> record = records.next()) {
        const char* d = record->data.data();
        const qsizetype n = record->data.size();
        switch (record->type) {
        case kBiffEof:
            return globals;
        case kBiffFilePass:
            globals.encrypted = true;
            return globals;
        case kBiffCodePage:
            if (n >= 2)
                globals.codePage = biffU16(d);
            break;
        case kBiffDateMode:
            if (n >= 2)
                globals.date1904 = biffU16(d) == 1;
            break;
        case kBiffXf:
            if (n >= 4)
                globals.xfFormats.append(biffU16(d + 2));
            break;
        case kBiffFormat: {
            BiffSegments segments(withContinues(record->data, records));
            const int id = segments.u16();
            const QString code = segments.unicodeString(globals.biff8, globals.biff8, globals.codePage);
            if (segments.ok())
                globals.formats.insert(id, kindOfFormatCode(code));
            break;
        }
        case kBiffSst: {
            BiffSegments segments(withContinues(record->data, records));
            segments.u32(); // total uses
            const quint32 unique = segments.u32();
            for (quint32 i = 0; i < unique && segments.ok(); ++i) {
                QString text = segments.richExtendedString();
                if (segments.ok())
                    globals.sharedStrings.append(std::move(text));
            }
            break;
        }
        case kBiffBoundSheet: {
            if (globals.hasSheet || n < 6)
                break; // the first sheet in the workbook's order is the one read
            BiffSegments segments({record->data.sliced(6)});
            globals.sheetName = segments.unicodeString(false, globals.biff8, globals.codePage);
            globals.hasSheet = true;
            globals.sheetOffset = biffU32(d);
            globals.sheetType = uchar(d[5]);
            break;
        }
        default:
            break;
        }
    }
    return globals;
}

struct Cell {
    int column;
    QString text;
};

// Cells of the sheet by row; records come in row order from Excel, but nothing here relies on it.
class SheetCells {
public:
    explicit SheetCells(qint64 maxCells)
        : m_maxCells(maxCells) {}
    bool put(quint32 row, quint32 column, QString text) {
        if (text.isEmpty())
            return true;
        if (++m_count > m_maxCells)
            return false;
        m_rows[row].append({int(column), std::move(text)});
        return true;
    }
    const std::map<quint32, QList<Cell>>& rows() const { return m_rows; }

private:
    qint64 m_maxCells;
    qint64 m_count = 0;
    std::map<quint32, QList<Cell>> m_rows;
};

// False when the sheet holds more cells than allowed.
bool readSheet(const QByteArray& stream, const Globals& globals, SheetCells& cells) {
    BiffRecords records(stream, qsizetype(globals.sheetOffset));
    std::optional<quint32> pendingRow; // a formula whose text result follows in a STRING record
    quint32 pendingColumn = 0;
    int nested = 0; // substreams of embedded charts, each with its own BOF and EOF
    records.next(); // the sheet's BOF, checked by the caller
    while (const std::optional<BiffRecord> record = records.next()) {
        const char* d = record->data.data();
        const qsizetype n = record->data.size();
        const quint16 type = record->type;
        if (type == kBiffBof) {
            ++nested;
            continue;
        }
        if (type == kBiffEof) {
            if (nested-- == 0)
                break;
            continue;
        }
        if (nested > 0 || type == kBiffSharedFormula || type == kBiffArray || type == kBiffTable ||
            type == kBiffContinue)
            continue; // these may stand between a formula and its STRING
        const std::optional<quint32> waitingRow = std::exchange(pendingRow, std::nullopt);
        const quint32 row = n >= 2 ? biffU16(d) : 0;
        const quint32 column = n >= 4 ? biffU16(d + 2) : 0;
        const int xf = n >= 6 ? biffU16(d + 4) : 0;
        bool stored = true;
        switch (type) {
        case kBiffLabelSst:
            if (n >= 10)
                stored = cells.put(row, column, globals.sharedStrings.value(qsizetype(biffU32(d + 6))));
            break;
        case kBiffLabel:
        case kBiffRString:
            if (n >= 8) {
                BiffSegments segments(withContinues(record->data.sliced(6), records));
                stored =
                    cells.put(row, column, segments.unicodeString(true, globals.biff8, globals.codePage));
            }
            break;
        case kBiffNumber:
            if (n >= 14)
                stored = cells.put(row, column, globals.number(biffDouble(d + 6), xf));
            break;
        case kBiffRk:
            if (n >= 10)
                stored = cells.put(row, column, globals.number(biffRkValue(biffU32(d + 6)), xf));
            break;
        case kBiffMulRk:
            for (qsizetype i = 0; n >= 6 && 4 + 6 * i + 6 <= n - 2 && stored; ++i)
                stored =
                    cells.put(row, column + quint32(i),
                              globals.number(biffRkValue(biffU32(d + 6 + 6 * i)), biffU16(d + 4 + 6 * i)));
            break;
        case kBiffBoolErr:
            if (n >= 8)
                stored = cells.put(row, column,
                                   d[7] == 0 ? (d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                             : errorText(uchar(d[6])));
            break;
        case kBiffFormula: {
            if (n < 14)
                break;
            const char* value = d + 6;
            if (biffU16(value + 6) != 0xFFFF) {
                stored = cells.put(row, column, globals.number(biffDouble(value), xf));
            } else if (value[0] == 0) {
                pendingRow = row;
                pendingColumn = column;
            } else if (value[0] == 1) {
                stored = cells.put(row, column, value[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (value[0] == 2) {
                stored = cells.put(row, column, errorText(uchar(value[2])));
            }
            break; // 3: an empty text
        }
        case kBiffString:
            if (waitingRow && n >= 2) {
                BiffSegments segments(withContinues(record->data, records));
                stored = cells.put(*waitingRow, pendingColumn,
                                   segments.unicodeString(true, globals.biff8, globals.codePage));
            }
            break;
        default:
            break;
        }
        if (!stored)
            return false;
    }
    return true;
}

} // namespace

SpreadsheetReadResult readBiffWorkbook(const QByteArray& stream, const SpreadsheetLimits& limits) {
    const std::optional<Globals> globals = readGlobals(stream);
    if (!globals)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("not a BIFF5 or BIFF8 workbook"));
    if (globals->encrypted)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("the workbook is encrypted"));
    if (!globals->hasSheet)
        return failure(SpreadsheetError::Empty, QStringLiteral("the workbook has no sheet"));
    if (globals->sheetType != 0)
        return failure(SpreadsheetError::NoHeaderRow,
                       QStringLiteral("the first sheet is a chart or macro sheet"));
    const std::optional<BiffRecord> bof = BiffRecords(stream, qsizetype(globals->sheetOffset)).peek();
    if (!bof || bof->type != kBiffBof)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("the first sheet cannot be found"));

    SheetCells cells(limits.maxCells);
    if (!readSheet(stream, *globals, cells))
        return failure(SpreadsheetError::TooLarge, QStringLiteral("the sheet has too many cells"));
    SheetBuilder builder(limits);
    for (const auto& [row, rowCells] : cells.rows()) {
        builder.beginRow(int(std::min<quint32>(row, INT_MAX - 1)) + 1);
        for (const Cell& cell : rowCells) {
            if (!builder.addCell(cell.column, cell.text))
                return failure(SpreadsheetError::TooLarge, QStringLiteral("the sheet has too many columns"));
        }
        if (!builder.endRow())
            return failure(SpreadsheetError::TooLarge, QStringLiteral("the sheet has too many rows"));
    }
    if (!builder.hasHeader())
        return failure(SpreadsheetError::NoHeaderRow, QStringLiteral("the first sheet is blank"));
    SpreadsheetReadResult result;
    result.sheet = builder.take(globals->sheetName);
    return result;
}

} // namespace zentrova::spreadsheet
