/*
 * Writes a table as a one-sheet .xlsx through libxlsxwriter. Both public writers share
 * writeWorkbook(), which needs a real path, so each gives it a temporary one. writeSpreadsheet()
 * then renames that file over the target, while writeSpreadsheetBytes() reads it back into memory.
 * Errors travel as text, and an empty string means success at every step.
 */
#include "core/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace zentrova {

namespace {

constexpr int kMaxRows = 1048576; // Excel's sheet, the header row included
constexpr int kMaxColumns = 16384;
constexpr int kWidthSampleRows = 200;
constexpr double kMaxWidth = 60;

// Goes by the stored type, not by whether the value could be converted, so a text such as "0123"
// stays text and keeps its leading zero.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString errorText(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes the workbook to `path` itself (libxlsxwriter creates the file when it closes the workbook).
QString writeWorkbook(const QByteArray& path, const SpreadsheetTable& table) {
    if (!isValidSheetName(table.sheetName))
        return QStringLiteral("Invalid sheet name \"%1\".").arg(table.sheetName);
    // The header takes one row, hence >= for the rows: at most 1048575 of them fit below it.
    if (table.columns.size() > kMaxColumns || table.rows.size() >= kMaxRows)
        return QStringLiteral("Too many rows or columns for one sheet.");
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook)
        return QStringLiteral("Could not create the workbook.");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.sheetName.toUtf8().constData());
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);

    // A missing sheet becomes an error value instead of an early return, so the loops are skipped
    // and the workbook still gets closed.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    QList<double> widths;
    for (int column = 0; column < table.columns.size() && error == LXW_NO_ERROR; ++column) {
        const QString& name = table.columns.at(column);
        widths.append(name.size());
        error = worksheet_write_string(sheet, 0, lxw_col_t(column), name.toUtf8().constData(), header);
    }
    for (int row = 0; row < table.rows.size() && error == LXW_NO_ERROR; ++row) {
        const QVariantMap& values = table.rows.at(row);
        for (int column = 0; column < table.columns.size() && error == LXW_NO_ERROR; ++column) {
            const QVariant value = values.value(table.columns.at(column));
            const auto r = lxw_row_t(row + 1);
            const auto c = lxw_col_t(column);
            QString shown;
            // Tested first, because a null variant can still carry a type: a null bool would
            // otherwise be written as FALSE.
            if (value.isNull()) {
                continue;
            } else if (value.typeId() == QMetaType::Bool) {
                error = worksheet_write_boolean(sheet, r, c, value.toBool() ? 1 : 0, nullptr);
                shown = value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (isNumber(value) && std::isfinite(value.toDouble())) {
                error = worksheet_write_number(sheet, r, c, value.toDouble(), nullptr);
                // Serves the width estimate alone; the cell keeps the full value. 1234567 counts
                // here as "1.23457e+06", 11 characters. NaN and infinities do not get here, they
                // are written as text below.
                shown = QString::number(value.toDouble());
            } else {
                shown = value.toString();
                error = worksheet_write_string(sheet, r, c, shown.toUtf8().constData(), nullptr);
            }
            // Later rows do not affect the width, which limits the measuring on long tables.
            if (row < kWidthSampleRows)
                widths[column] = std::max<double>(widths[column], shown.size());
        }
    }
    // Two characters of padding, then the cap: a longest text of 10 gives a width of 12, one of 80
    // gives 60.
    for (int column = 0; column < widths.size() && error == LXW_NO_ERROR; ++column)
        error = worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                                     std::min(widths[column] + 2, kMaxWidth), nullptr);
    // Closing also frees the workbook, so it happens whatever went wrong before.
    const lxw_error closed = workbook_close(workbook);
    // The earlier error is reported before one from closing, as it is nearer to the cause.
    if (error != LXW_NO_ERROR)
        return errorText(error);
    if (closed != LXW_NO_ERROR)
        return errorText(closed);
    return {};
}

} // namespace

bool isValidSheetName(const QString& name) {
    if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return QStringView(u"[]:*?/\\").contains(c); });
}

QString writeSpreadsheet(const QString& path, const SpreadsheetTable& table) {
    const QFileInfo target(path);
    // Next to the target, so that the final rename stays on one file system and cannot half-happen.
    QTemporaryFile partial(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!partial.open())
        return QStringLiteral("Could not write to %1: %2").arg(target.absolutePath(), partial.errorString());
    // Closed so that the library can write to the file by name. The object still owns the file and
    // deletes it on each early return below.
    partial.close();
    const QString written = writeWorkbook(QFile::encodeName(partial.fileName()), table);
    if (!written.isEmpty())
        return written;
    std::error_code error;
    // Replaces an existing target, which QFile::rename() would refuse to do.
    std::filesystem::rename(std::filesystem::path(partial.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        return QStringLiteral("Could not save %1: %2")
            .arg(target.fileName(), QString::fromStdString(error.message()));
    partial.setAutoRemove(false); // it has become the target
    return {};
}

QString writeSpreadsheetBytes(const SpreadsheetTable& table, QByteArray* bytes) {
    // Cleared first, so a failure before the read leaves no old content behind.
    bytes->clear();
    // Removes the folder and the workbook in it on return. It is declared before the QFile, which
    // is therefore destroyed, and closed, first.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("No temporary folder for the workbook.");
    const QString path = dir.filePath(QStringLiteral("workbook.xlsx"));
    const QString written = writeWorkbook(QFile::encodeName(path), table);
    if (!written.isEmpty())
        return written;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    *bytes = file.readAll();
    return {};
}

} // namespace zentrova
