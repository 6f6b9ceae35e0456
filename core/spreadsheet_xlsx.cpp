#include "core/spreadsheet_xlsx.h"

#include "core/spreadsheet_cells.h"
#include "core/spreadsheet_sheet_builder.h"
#include "core/spreadsheet_zip.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

namespace zentrova::spreadsheet {

namespace {

// One internal link of a relationships part; the map holding these is keyed by the relationship's
// Id.
struct Relationship {
    QString type;
    QString target; // resolved to a part name
};

// hasSheet is kept apart from the other fields so that a workbook without sheets is reported as
// Empty, while a sheet whose id leads to no part is reported as NotASpreadsheet.
struct Workbook {
    // Day numbers in cells then count from 1904 instead of 1900, so the same number means a date
    // 1462 days later.
    bool date1904 = false;
    bool hasSheet = false;
    QString sheetName;
    QString sheetRelationship;
};

struct Failure {
    SpreadsheetError error;
    QString detail;
};

// Expects a status other than Ok: whatever is neither TooLarge nor Missing is reported as damage.
Failure fromStatus(ZipPackage::Status status, const QString& part) {
    if (status == ZipPackage::Status::TooLarge)
        return {SpreadsheetError::TooLarge, part + QStringLiteral(" is too large")};
    if (status == ZipPackage::Status::Missing)
        return {SpreadsheetError::NotASpreadsheet, part + QStringLiteral(" is missing")};
    return {SpreadsheetError::NotASpreadsheet, part + QStringLiteral(" is damaged")};
}

// Part names inside the package: "/xl/worksheets/sheet1.xml" is from the root, "worksheets/sheet1.xml"
// and "../x.xml" are relative to the folder of the part that names them.
QString resolveTarget(const QString& sourcePart, const QString& target) {
    // Decoding comes first, so escaped slashes and dots are split like plain ones. From
    // "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // and "../custom/a.xml" becomes "custom/a.xml".
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        // The root relationships are passed with an empty source part, which has no slash, so
        // their targets start at the package root.
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + path;
    }
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // A ".." with nothing left to remove is dropped, so a result cannot climb above the
            // package root.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf returns -1, so
// the folder is empty and the whole name is kept: "_rels/workbook.xml.rels".
QString relationshipsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Malformed XML ends the loop without an error and keeps the links read so far; a lost link to the
// sheet shows up in readXlsx as a sheet without a part.
QHash<QString, Relationship> parseRelationships(const QByteArray& xml, const QString& sourcePart) {
    QHash<QString, Relationship> result;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // External targets lie outside the package and must not be resolved as part names.
        if (attributes.value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        const QString id = attributes.value(QLatin1String("Id")).toString();
        // When an id is repeated, the first entry wins.
        if (!result.contains(id))
            result.insert(id,
                          Relationship{attributes.value(QLatin1String("Type")).toString(),
                                       resolveTarget(sourcePart,
                                                     attributes.value(QLatin1String("Target")).toString())});
    }
    return result;
}

// Types differ between transitional and strict packages only in their prefix.
QString targetOfType(const QHash<QString, Relationship>& relationships, QStringView suffix) {
    for (const Relationship& relationship : relationships) {
        // Callers pass a suffix that starts with a slash, so the last segment of the type must
        // match whole, including its case.
        if (relationship.type.endsWith(suffix))
            return relationship.target;
    }
    // Empty means no such link; readXlsx then falls back to a conventional part name or does
    // without the part.
    return {};
}

// An absent attribute arrives as an empty view and counts as false.
bool isTrue(QStringView value) {
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Returns at the first sheet, so damage later in the XML goes unnoticed. False means the parser
// failed before it reached a sheet.
bool parseWorkbook(const QByteArray& xml, Workbook* workbook) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == u"workbookPr") {
            workbook->date1904 = isTrue(reader.attributes().value(QLatin1String("date1904")));
        } else if (name == u"sheet") {
            workbook->hasSheet = true;
            workbook->sheetName = reader.attributes().value(QLatin1String("name")).toString();
            // r:id, whichever prefix and relationships namespace the producer used
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                // An attribute without a prefix has no namespace, so a plain id is passed over and
                // only a prefixed one counts.
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    workbook->sheetRelationship = attribute.value().toString();
            }
            return true; // sheets come after the workbook properties; only the first one counts
        }
    }
    // Sound XML without a sheet gives true with hasSheet still false, which the caller reports as
    // Empty.
    return !reader.hasError();
}

// Text of a shared or inline string: its own <t>, or the <t> of each rich-text run; phonetic guides
// (<rPh>) are not part of the text.
QString readRichText(QXmlStreamReader& reader) {
    // The reader must stand on the start tag of the string element, which is the initial depth of
    // 1. The loop ends on the matching end tag, so the caller's own loop carries on right after
    // the string.
    QString text;
    int depth = 1; // without recursion: hostile files nest elements very deeply
    while (depth > 0 && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The text and phonetic branches consume their own end tags, so only other elements
            // change the depth. For two runs holding "a" and "b" it goes 1, 2, 1, 2, 1, 0 and the
            // text is "ab".
            if (reader.name() == u"t")
                text += decodeOoxmlEscapes(reader.readElementText(QXmlStreamReader::SkipChildElements));
            else if (reader.name() == u"rPh")
                reader.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

// On a parse error the caller gives up the whole read: with a list cut short, cells pointing past
// its end would come out blank.
bool parseSharedStrings(const QByteArray& xml, QStringList* strings) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // A string's position in the list is the index cells use, so empty strings are appended
        // too; leaving one out would shift all later ones.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si")
            strings->append(readRichText(reader));
    }
    return !reader.hasError();
}

// Number kind of every cell format, indexed as a cell's `s` attribute.
QList<NumberKind> parseStyles(const QByteArray& xml) {
    // Custom formats are looked up while the cell formats are being read, so they have to come
    // earlier in the part, as the standard's element order has it.
    QHash<int, NumberKind> custom;
    QList<NumberKind> kinds;
    QXmlStreamReader reader(xml);
    // xf elements also occur outside cellXfs, for named cell styles; counting those would shift
    // the indexes that cells refer to.
    bool inCellFormats = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        // Number formats inside this block could otherwise replace custom formats of the same id.
        if (name == u"dxfs") {
            reader.skipCurrentElement(); // formats of conditional formatting, not of cells
        } else if (name == u"numFmt") {
            const QXmlStreamAttributes attributes = reader.attributes();
            custom.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                          kindOfFormatCode(attributes.value(QLatin1String("formatCode"))));
        } else if (name == u"cellXfs") {
            inCellFormats = true;
        } else if (name == u"xf" && inCellFormats) {
            const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
            // A format defined in the file takes precedence over the built-in meaning of the same
            // id.
            const auto found = custom.constFind(id);
            kinds.append(found != custom.constEnd() ? *found : kindOfBuiltinFormat(id));
            reader.skipCurrentElement();
        }
    }
    return kinds; // a damaged style part only costs date recognition
}

// Holds references, so both lists must outlive the context and be complete before parseSheet uses
// it.
struct SheetContext {
    const QStringList& sharedStrings;
    const QList<NumberKind>& styles;
    bool date1904;
};

// Text that is no ISO date is returned unchanged. "2024-03-05T14:30:00" gives "14:30:00" for the
// Time kind and "2024-03-05 14:30:00" for the others. A midnight value shows its time only for the
// DateTime kind, and otherwise just the date.
QString isoDateText(const QString& value, NumberKind kind) {
    const QString trimmed = value.trimmed();
    QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!dateTime.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return value;
        dateTime = QDateTime(date, QTime(0, 0));
    }
    const QString time = dateTime.time().toString(u"HH:mm:ss");
    if (kind == NumberKind::Time)
        return time;
    const QString date = dateTime.date().toString(u"yyyy-MM-dd");
    if (kind == NumberKind::DateTime || dateTime.time() != QTime(0, 0))
        return date + u' ' + time;
    return date;
}

// Turns the raw content of one cell into display text, chosen by its type attribute. A cell with
// no type, or one not handled here, falls through to the number branch at the end; the style
// matters only there and for ISO dates.
QString cellText(QStringView type, const QString& value, const QString& inlineText, int style,
                 const SheetContext& context) {
    // A style outside the list, or any style when there is no style part, counts as Number, so a
    // date such as 45356 goes through numberText instead of becoming a calendar date.
    const NumberKind kind =
        style >= 0 && style < context.styles.size() ? context.styles.at(style) : NumberKind::Number;
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // A bad index gives an empty cell instead of failing the sheet: with three strings, 2 is
        // the last valid index and 3 gives empty text.
        return ok && index >= 0 && index < context.sharedStrings.size() ? context.sharedStrings.at(index)
                                                                        : QString();
    }
    if (type == u"inlineStr")
        return inlineText.isEmpty() ? value : inlineText;
    // Formula text and error values such as #N/A are kept exactly as stored.
    if (type == u"str" || type == u"e")
        return value;
    if (type == u"b") {
        const QString trimmed = value.trimmed();
        if (trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
            return QStringLiteral("TRUE");
        if (trimmed == u"0" || trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
            return QStringLiteral("FALSE");
        return value;
    }
    if (type == u"d")
        return isoDateText(value, kind);
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    return kind == NumberKind::Number ? numberText(number) : serialText(number, kind, context.date1904);
}

// Reads the cells of <sheetData> into the builder. Stops at its end: what follows holds no values.
std::optional<Failure> parseSheet(const QByteArray& xml, const SheetContext& context, SheetBuilder& builder) {
    QXmlStreamReader reader(xml);
    bool inData = false;
    bool inRow = false;
    bool finished = false;
    int nextColumn = 0;
    int rowNumber = 0;
    const Failure tooLarge{SpreadsheetError::TooLarge,
                           QStringLiteral("the sheet has too many rows or columns")};
    while (!reader.atEnd() && !finished) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!inData)
                continue;
            if (reader.name() == u"row" && inRow) {
                inRow = false;
                if (!builder.endRow())
                    return tooLarge;
            } else if (reader.name() == u"sheetData") {
                finished = true;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (!inData) {
            inData = name == u"sheetData";
            continue;
        }
        if (name == u"row") {
            if (inRow && !builder.endRow())
                return tooLarge;
            // A row without its number follows the one before it, as a spreadsheet places it.
            const int number = reader.attributes().value(QLatin1String("r")).toInt();
            rowNumber = number > 0 ? number : rowNumber + 1;
            builder.beginRow(rowNumber);
            inRow = true;
            nextColumn = 0;
            continue;
        }
        if (name != u"c" || !inRow) {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        int column = reference.isEmpty() ? nextColumn : columnOfReference(reference);
        if (column < 0)
            column = nextColumn;
        nextColumn = column + 1;
        const QString type = attributes.value(QLatin1String("t")).toString();
        const QStringView styleText = attributes.value(QLatin1String("s"));
        const int style = styleText.isEmpty() ? 0 : styleText.toInt();
        QString value;
        QString inlineText;
        while (reader.readNextStartElement()) {
            if (reader.name() == u"v")
                value = reader.readElementText(QXmlStreamReader::SkipChildElements);
            else if (reader.name() == u"is")
                inlineText = readRichText(reader);
            else
                reader.skipCurrentElement(); // <f>: the saved result in <v> is what counts
        }
        if (!builder.addCell(column, cellText(type, value, inlineText, style, context)))
            return tooLarge;
    }
    if (reader.hasError() && !finished)
        return Failure{SpreadsheetError::NotASpreadsheet,
                       QStringLiteral("worksheet XML: ") + reader.errorString()};
    if (inRow && !builder.endRow())
        return tooLarge;
    return std::nullopt;
}

} // namespace

SpreadsheetReadResult readXlsx(const QByteArray& bytes, const SpreadsheetLimits& limits) {
    SpreadsheetReadResult result;
    auto fail = [&result](const Failure& failure) {
        result.error = failure.error;
        result.detail = failure.detail;
        return result;
    };
    // One package object serves all the reads below, so the parts share a single maxTotalBytes
    // budget.
    ZipPackage package(bytes, limits.maxPartBytes, limits.maxTotalBytes);
    if (!package.isOpen())
        return fail({SpreadsheetError::NotASpreadsheet, QStringLiteral("not a readable zip package")});

    // Reused for each part: read clears it first, so a part must be parsed before the next one is
    // read.
    QByteArray xml;
    // The conventional name stands when the root relationships are absent or name no workbook. If
    // they are present but damaged or too large, the read fails.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QString rootRelationships = QStringLiteral("_rels/.rels");
    ZipPackage::Status status = package.read(rootRelationships, &xml);
    if (status == ZipPackage::Status::Ok) {
        const QString target = targetOfType(parseRelationships(xml, QString()), u"/officeDocument");
        if (!target.isEmpty())
            workbookPart = target;
    } else if (status != ZipPackage::Status::Missing) {
        return fail(fromStatus(status, rootRelationships));
    }

    status = package.read(workbookPart, &xml);
    if (status != ZipPackage::Status::Ok)
        return fail(fromStatus(status, workbookPart));
    Workbook workbook;
    if (!parseWorkbook(xml, &workbook))
        return fail({SpreadsheetError::NotASpreadsheet, QStringLiteral("workbook XML is damaged")});
    if (!workbook.hasSheet)
        return fail({SpreadsheetError::Empty, QStringLiteral("the workbook has no sheet")});

    // This part is required, because the workbook gives only a relationship id for its sheet, not
    // a part name.
    const QString workbookRelationships = relationshipsPartOf(workbookPart);
    status = package.read(workbookRelationships, &xml);
    if (status != ZipPackage::Status::Ok)
        return fail(fromStatus(status, workbookRelationships));
    const QHash<QString, Relationship> relationships = parseRelationships(xml, workbookPart);
    // An unknown id yields a default Relationship, so the empty check below covers both a missing
    // link and a blank target.
    const QString sheetPart = relationships.value(workbook.sheetRelationship).target;
    if (sheetPart.isEmpty())
        return fail({SpreadsheetError::NotASpreadsheet, QStringLiteral("the first sheet has no part")});

    QStringList sharedStrings;
    // The link comes first; without one, the conventional name is used if the package has such a
    // part. A linked part that turns out to be missing leaves the list empty, and cells that index
    // into it become blank.
    QString sharedPart = targetOfType(relationships, u"/sharedStrings");
    if (sharedPart.isEmpty() && package.contains(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (!sharedPart.isEmpty()) {
        status = package.read(sharedPart, &xml);
        if (status == ZipPackage::Status::Ok) {
            if (!parseSharedStrings(xml, &sharedStrings))
                return fail(
                    {SpreadsheetError::NotASpreadsheet, QStringLiteral("shared strings XML is damaged")});
        } else if (status != ZipPackage::Status::Missing) {
            return fail(fromStatus(status, sharedPart));
        }
    }

    // If this stays empty, every cell is treated as a plain number format.
    QList<NumberKind> styles;
    const QString stylesPart = targetOfType(relationships, u"/styles");
    if (!stylesPart.isEmpty()) {
        status = package.read(stylesPart, &xml);
        if (status == ZipPackage::Status::Ok)
            styles = parseStyles(xml);
        else if (status != ZipPackage::Status::Missing)
            return fail(fromStatus(status, stylesPart));
    }

    status = package.read(sheetPart, &xml);
    if (status != ZipPackage::Status::Ok)
        return fail(fromStatus(status, sheetPart));
    SheetBuilder builder(limits);
    const SheetContext context{sharedStrings, styles, workbook.date1904};
    if (const std::optional<Failure> failure = parseSheet(xml, context, builder))
        return fail(*failure);
    if (!builder.hasHeader())
        return fail({SpreadsheetError::NoHeaderRow, QStringLiteral("the first sheet is blank")});
    result.sheet = builder.take(workbook.sheetName);
    return result;
}

} // namespace zentrova::spreadsheet
