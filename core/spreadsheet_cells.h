#pragma once

#include <QString>
#include <QStringView>

namespace zentrova::spreadsheet {

// What a number format shows a number as.
enum class NumberKind {
    Number,
    Date,
    DateTime,
    Time,
};

// A number as a person sees it in a General cell: integral values without a fraction (12, not 12.0),
// others with up to 15 significant digits so that binary noise (0.30000000000000004) disappears.
QString numberText(double value);

// The kind of a number format code such as "yyyy\-mm\-dd" or "[h]:mm:ss;@".
NumberKind kindOfFormatCode(QStringView code);

// The kind of Excel's built-in number format `id` (14 is a date, 20 a time, ...).
NumberKind kindOfBuiltinFormat(int id);

// An Excel date serial as text of the given kind, in the 1900 (with its phantom 1900-02-29) or the 1904
// date system. Serials that are no date (negative, past 9999-12-31, not finite) come back as numbers.
QString serialText(double serial, NumberKind kind, bool date1904);

// Text of an OOXML string with its escapes decoded: "_x000D_" is a carriage return (characters XML cannot
// carry are written this way), "_x005F_" a literal underscore that protects what follows.
QString decodeOoxmlEscapes(const QString& text);

// Zero-based column index of a cell reference such as "B7" or "AA10"; -1 when it is not one.
int columnOfReference(QStringView reference);

} // namespace zentrova::spreadsheet
