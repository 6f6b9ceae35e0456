#include "core/spreadsheet_biff.h"

#include "core/spreadsheet_cells.h"

#include <QList>

#include <bit>
#include <optional>

namespace zentrova::spreadsheet {

namespace {

enum RecordType : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kArray = 0x0221,
    kTable = 0x0236,
    kFormat = 0x041E,
    kSharedFormula = 0x04BC,
    kBof = 0x0809,
};

quint16 u16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

quint32 u32(const char* p) {
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

struct Record {
    quint16 type = 0;
    const char* data = nullptr;
    int size = 0;
};

class Records {
public:
    Records(const QByteArray& stream, qsizetype offset) : m_stream(stream), m_position(offset) {}

    std::optional<Record> peek() const {
        if (m_position < 0 || m_position + 4 > m_stream.size())
            return std::nullopt;
        const char* header = m_stream.constData() + m_position;
        const int size = u16(header + 2);
        if (m_position + 4 + size > m_stream.size())
            return std::nullopt;
        return Record{u16(header), header + 4, size};
    }
    std::optional<Record> next() {
        std::optional<Record> record = peek();
        if (record)
            m_position += 4 + record->size;
        return record;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_position;
};

QString errorText(unsigned char code) {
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
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

// `count` characters, one byte each (Latin-1) or two (UTF-16), continued in CONTINUE records whose first
// byte says again how wide the characters are.
QString readCharacters(Records& records, const char* data, int available, int count, bool wide) {
    QString text;
    for (;;) {
        const int width = wide ? 2 : 1;
        const int take = std::min(count, available / width);
        for (int i = 0; i < take; ++i)
            text.append(wide ? QChar(u16(data + 2 * i)) : QChar(uchar(data[i])));
        count -= take;
        if (count == 0)
            return text;
        const std::optional<Record> continued = records.peek();
        if (!continued || continued->type != kContinue || continued->size < 1)
            return text;
        records.next();
        wide = continued->data[0] & 1;
        data = continued->data + 1;
        available = continued->size - 1;
    }
}

struct Globals {
    bool biff8 = true;
    bool date1904 = false;
    qint64 sheetOffset = -1;
    QHash<int, NumberKind> formats;
    QList<int> xfFormats;

    NumberKind kindOfXf(int xf) const {
        if (xf < 0 || xf >= xfFormats.size())
            return NumberKind::Number;
        const int id = xfFormats.at(xf);
        const auto found = formats.constFind(id);
        return found != formats.constEnd() ? *found : kindOfBuiltinFormat(id);
    }
};

std::optional<Globals> readGlobals(const QByteArray& stream, const QString& sheetName) {
    Records records(stream, 0);
    const std::optional<Record> bof = records.next();
    if (!bof || bof->type != kBof || bof->size < 2)
        return std::nullopt;
    Globals globals;
    const quint16 version = u16(bof->data);
    if (version != 0x0600 && version != 0x0500)
        return std::nullopt;
    globals.biff8 = version == 0x0600;
    while (const std::optional<Record> record = records.next()) {
        const char* d = record->data;
        const int n = record->size;
        switch (record->type) {
        case kEof:
            return globals;
        case kFilePass:
            return std::nullopt;
        case kDateMode:
            if (n >= 2)
                globals.date1904 = u16(d) == 1;
            break;
        case kXf:
            if (n >= 4)
                globals.xfFormats.append(u16(d + 2));
            break;
        case kFormat:
            if (globals.biff8 && n >= 5)
                globals.formats.insert(u16(d), kindOfFormatCode(readCharacters(records, d + 5, n - 5, u16(d + 2), d[4] & 1)));
            else if (!globals.biff8 && n >= 3)
                globals.formats.insert(u16(d), kindOfFormatCode(readCharacters(records, d + 3, n - 3, uchar(d[2]), false)));
            break;
        case kBoundSheet: {
            if (n < 7 || globals.sheetOffset >= 0 || d[5] != 0)
                break; // the first worksheet of that name; charts and macro sheets are not read
            const QString name = globals.biff8 && n >= 8
                                     ? readCharacters(records, d + 8, n - 8, uchar(d[6]), d[7] & 1)
                                     : readCharacters(records, d + 7, n - 7, uchar(d[6]), false);
            if (name == sheetName)
                globals.sheetOffset = u32(d);
            break;
        }
        default:
            break;
        }
    }
    return globals;
}

} // namespace

QHash<quint32, QString> biffFormulaAndBooleanCells(const QByteArray& workbookStream, const QString& sheetName) {
    QHash<quint32, QString> cells;
    const std::optional<Globals> globals = readGlobals(workbookStream, sheetName);
    if (!globals || globals->sheetOffset < 0)
        return cells;
    Records records(workbookStream, qsizetype(globals->sheetOffset));
    const std::optional<Record> bof = records.next();
    if (!bof || bof->type != kBof)
        return cells;
    std::optional<quint32> pendingString; // a formula whose text result follows in a STRING record
    int nested = 0;                       // substreams of embedded charts, each with its own BOF and EOF
    while (const std::optional<Record> record = records.next()) {
        const char* d = record->data;
        const int n = record->size;
        if (record->type == kBof) {
            ++nested;
            continue;
        }
        if (record->type == kEof) {
            if (nested-- == 0)
                break;
            continue;
        }
        if (nested > 0)
            continue;
        switch (record->type) {
        case kFormula: {
            pendingString.reset();
            if (n < 14)
                break;
            const quint32 key = biffCellKey(u16(d), u16(d + 2));
            const char* value = d + 6;
            if (u16(value + 6) == 0xFFFF) {
                switch (uchar(value[0])) {
                case 0:
                    pendingString = key;
                    break;
                case 1:
                    cells.insert(key, value[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case 2:
                    cells.insert(key, errorText(uchar(value[2])));
                    break;
                default:
                    break; // an empty text
                }
                break;
            }
            const double number = std::bit_cast<double>(quint64(u32(value)) | quint64(u32(value + 4)) << 32);
            cells.insert(key, serialText(number, globals->kindOfXf(u16(d + 4)), globals->date1904));
            break;
        }
        case kString:
            if (pendingString && n >= 2) {
                const QString text = globals->biff8 && n >= 3
                                         ? readCharacters(records, d + 3, n - 3, u16(d), d[2] & 1)
                                         : readCharacters(records, d + 2, n - 2, u16(d), false);
                if (!text.isEmpty())
                    cells.insert(*pendingString, text);
            }
            pendingString.reset();
            break;
        case kBoolErr:
            pendingString.reset();
            if (n >= 8) {
                const quint32 key = biffCellKey(u16(d), u16(d + 2));
                if (d[7] == 0)
                    cells.insert(key, d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                else
                    cells.insert(key, errorText(uchar(d[6])));
            }
            break;
        case kSharedFormula:
        case kArray:
        case kTable:
            break; // may stand between a formula and its STRING
        default:
            pendingString.reset();
            break;
        }
    }
    return cells;
}

} // namespace zentrova::spreadsheet
