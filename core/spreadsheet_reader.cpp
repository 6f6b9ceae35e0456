/*
 * Decides which parser gets a workbook and turns early failures into a SpreadsheetReadResult. The
 * path overload loads the file and passes its bytes to the other overload, which checks emptiness
 * and size, then looks at the first bytes to choose between readXlsx() and readXls(). Both
 * overloads apply maxFileBytes, so bytes handed in directly are capped too.
 */
#include "core/spreadsheet_reader.h"

#include "core/spreadsheet_compound_file.h"
#include "core/spreadsheet_xls.h"
#include "core/spreadsheet_xlsx.h"

#include <QFile>

namespace zentrova {

namespace {

SpreadsheetReadResult failure(SpreadsheetError error, const QString& detail) {
    SpreadsheetReadResult result;
    result.error = error;
    result.detail = detail;
    return result;
}

bool isZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

} // namespace

SpreadsheetReadResult readSpreadsheet(const QString& path, const SpreadsheetLimits& limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(SpreadsheetError::CannotOpen, file.errorString());
    // A file of unknown size (a pipe) is read only up to the cap.
    if (file.size() > limits.maxFileBytes)
        return failure(SpreadsheetError::TooLarge, QStringLiteral("the file is too large"));
    // One byte more than allowed is requested, so that an overlong file arrives above the cap and
    // is refused as TooLarge instead of being parsed cut off.
    const QByteArray bytes = file.read(limits.maxFileBytes + 1);
    // Without this check a failed read could pass for an empty file.
    if (file.error() != QFileDevice::NoError)
        return failure(SpreadsheetError::CannotOpen, file.errorString());
    return readSpreadsheet(bytes, SpreadsheetFormat::Detect, limits);
}

SpreadsheetReadResult readSpreadsheet(const QByteArray& bytes, SpreadsheetFormat format,
                                      const SpreadsheetLimits& limits) {
    if (bytes.isEmpty())
        return failure(SpreadsheetError::Empty, QStringLiteral("no bytes"));
    if (bytes.size() > limits.maxFileBytes)
        return failure(SpreadsheetError::TooLarge, QStringLiteral("the file is too large"));
    // The content decides, not the name: files saved as .xls are often OOXML and the other way round.
    const bool zip = isZip(bytes);
    const bool compound = spreadsheet::isCompoundFile(bytes);
    // An explicit format must agree with the content: a zip requested as Xls matches neither
    // branch and ends as NotASpreadsheet.
    if (zip && format != SpreadsheetFormat::Xls)
        return spreadsheet::readXlsx(bytes, limits);
    if (compound && format != SpreadsheetFormat::Xlsx)
        return spreadsheet::readXls(bytes, limits);
    return failure(SpreadsheetError::NotASpreadsheet,
                   QStringLiteral("neither a zip package nor a compound file"));
}

// There is no default case, so a compiler with switch warnings can point out an error value added
// without a name. The empty string is for values outside the enum.
QString spreadsheetErrorName(SpreadsheetError error) {
    switch (error) {
    case SpreadsheetError::None:
        return QStringLiteral("none");
    case SpreadsheetError::CannotOpen:
        return QStringLiteral("cannot open");
    case SpreadsheetError::NotASpreadsheet:
        return QStringLiteral("not a spreadsheet");
    case SpreadsheetError::Empty:
        return QStringLiteral("empty");
    case SpreadsheetError::NoHeaderRow:
        return QStringLiteral("no header row");
    case SpreadsheetError::TooLarge:
        return QStringLiteral("too large");
    }
    return {};
}

} // namespace zentrova
