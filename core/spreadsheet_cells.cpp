#include "core/spreadsheet_cells.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace zentrova::spreadsheet {

QString numberText(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

NumberKind kindOfFormatCode(QStringView code) {
    bool date = false;
    bool time = false;
    bool month = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u';')
            break; // the first section decides; the others are for negatives, zero and text
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped literal, or the padding character after _ and *
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QStringView inside = code.sliced(i + 1, close - i - 1);
            // [h], [mm], [ss] are elapsed time; colours, conditions and [$-409] locales show nothing.
            if (!inside.isEmpty()) {
                const QChar first = inside[0].toLower();
                bool same = first == u'h' || first == u'm' || first == u's';
                for (QChar ch : inside)
                    same = same && ch.toLower() == first;
                time = time || same;
            }
            i = close;
            continue;
        }
        if (code.sliced(i).startsWith(u"AM/PM", Qt::CaseInsensitive)) {
            time = true;
            i += 4;
            continue;
        }
        if (code.sliced(i).startsWith(u"A/P", Qt::CaseInsensitive)) {
            time = true;
            i += 2;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y':
        case u'd':
            date = true;
            break;
        case u'h':
        case u's':
            time = true;
            break;
        case u'm':
            month = true;
            break;
        default:
            break;
        }
    }
    // An "m" beside hours or seconds is minutes; alone, or with days and years, it is a month.
    if (month && !time)
        date = true;
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return NumberKind::Number;
}

NumberKind kindOfBuiltinFormat(int id) {
    switch (id) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 54:
    case 57:
    case 58:
        return NumberKind::Date;
    case 18:
    case 19:
    case 20:
    case 21:
    case 32:
    case 33:
    case 34:
    case 35:
    case 45:
    case 46:
    case 47:
    case 52:
    case 53:
    case 55:
    case 56:
        return NumberKind::Time;
    case 22:
        return NumberKind::DateTime;
    default:
        return NumberKind::Number;
    }
}

QString serialText(double serial, NumberKind kind, bool date1904) {
    constexpr double kLastSerial = 2958466.0; // 10000-01-01 in the 1900 system
    if (kind == NumberKind::Number || !std::isfinite(serial) || serial < 0 || serial >= kLastSerial)
        return numberText(serial);
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const int secondOfDay = static_cast<int>(seconds % 86400);
    const QString timeText = QTime(0, 0).addSecs(secondOfDay).toString(u"HH:mm:ss");
    if (kind == NumberKind::Time) {
        if (days == 0)
            return timeText;
        // Elapsed time past a day: hours keep counting, as [h]:mm:ss shows them.
        const qint64 hours = days * 24 + secondOfDay / 3600;
        return QString::number(hours) + timeText.mid(2);
    }
    QString dateText;
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd");
    } else if (days == 60) {
        dateText = QStringLiteral("1900-02-29"); // the day Excel keeps for Lotus 1-2-3's leap-year bug
    } else {
        const QDate epoch = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        dateText = epoch.addDays(days).toString(u"yyyy-MM-dd");
    }
    if (kind == NumberKind::DateTime)
        return dateText + u' ' + timeText;
    return dateText;
}

QString decodeOoxmlEscapes(const QString& text) {
    if (!text.contains(u"_x"))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const uint code =
            i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_'
                ? QStringView(text).sliced(i + 2, 4).toUInt(&ok, 16)
                : 0;
        if (ok) {
            decoded.append(QChar(char16_t(code)));
            i += 6;
        } else {
            decoded.append(text[i]);
        }
    }
    return decoded;
}

int columnOfReference(QStringView reference) {
    int column = 0;
    int letters = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        int value = 0;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 1;
        else
            break;
        if (++letters > 3)
            return -1;
        column = column * 26 + value;
    }
    if (letters == 0 || i == reference.size())
        return -1;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
    }
    return column - 1;
}

} // namespace zentrova::spreadsheet
