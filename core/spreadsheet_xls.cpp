#include "core/spreadsheet_xls.h"

#include "core/spreadsheet_biff.h"
#include "core/spreadsheet_cells.h"
#include "core/spreadsheet_compound_file.h"
#include "core/spreadsheet_sheet_builder.h"

#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zentrova::spreadsheet {

namespace {

// libfreexl opens files by name only: the bytes go to an anonymous in-memory file where there is one,
// else to a private temporary file.
class LibraryFile {
public:
    explicit LibraryFile(const QByteArray& bytes) {
#ifdef Q_OS_LINUX
        m_fd = memfd_create("zentrova-xls", MFD_CLOEXEC);
        if (m_fd >= 0) {
            qsizetype written = 0;
            while (written < bytes.size()) {
                const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
                if (n <= 0)
                    break;
                written += n;
            }
            if (written == bytes.size()) {
                m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
                return;
            }
            ::close(m_fd);
            m_fd = -1;
        }
#endif
        if (m_file.open() && m_file.write(bytes) == bytes.size() && m_file.flush())
            m_path = m_file.fileName();
    }
    ~LibraryFile() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    LibraryFile(const LibraryFile&) = delete;
    LibraryFile& operator=(const LibraryFile&) = delete;

    QByteArray path() const { return QFile::encodeName(m_path); }
    bool isValid() const { return !m_path.isEmpty(); }

private:
    int m_fd = -1;
    QTemporaryFile m_file;
    QString m_path;
};

class Handle {
public:
    Handle() = default;
    ~Handle() {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

SpreadsheetReadResult failure(SpreadsheetError error, const QString& detail) {
    SpreadsheetReadResult result;
    result.error = error;
    result.detail = detail;
    return result;
}

// libfreexl allocates every cell a sheet declares when it opens a workbook: count them first.
std::optional<SpreadsheetReadResult> checkSize(const QByteArray& path, const SpreadsheetLimits& limits) {
    Handle info;
    if (freexl_open_info(path.constData(), info.out()) != FREEXL_OK)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("not a readable .xls workbook"));
    unsigned int value = 0;
    if (freexl_get_info(info.get(), FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("the workbook is encrypted"));
    unsigned int sheets = 0;
    if (freexl_get_info(info.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("not a readable .xls workbook"));
    if (sheets == 0)
        return failure(SpreadsheetError::Empty, QStringLiteral("the workbook has no sheet"));
    qint64 cells = 0;
    for (unsigned short sheet = 0; sheet < sheets; ++sheet) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(info.get(), sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(info.get(), &rows, &columns) != FREEXL_OK)
            return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("a sheet cannot be read"));
        cells += qint64(rows) * columns;
        if (cells > limits.maxCells)
            return failure(SpreadsheetError::TooLarge, QStringLiteral("the workbook declares too many cells"));
    }
    return std::nullopt;
}

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

} // namespace

SpreadsheetReadResult readXls(const QByteArray& bytes, const SpreadsheetLimits& limits) {
    if (!isCompoundFile(bytes))
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("not a compound file"));
    const LibraryFile file(bytes);
    if (!file.isValid())
        return failure(SpreadsheetError::CannotOpen, QStringLiteral("no temporary file for the workbook"));
    if (std::optional<SpreadsheetReadResult> refused = checkSize(file.path(), limits))
        return *refused;

    Handle workbook;
    if (freexl_open(file.path().constData(), workbook.out()) != FREEXL_OK)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("not a readable .xls workbook"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    const char* name = nullptr;
    if (freexl_select_active_worksheet(workbook.get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(workbook.get(), &rows, &columns) != FREEXL_OK ||
        freexl_get_worksheet_name(workbook.get(), 0, &name) != FREEXL_OK)
        return failure(SpreadsheetError::NotASpreadsheet, QStringLiteral("the first sheet cannot be read"));
    const QString sheetName = name ? QString::fromUtf8(name) : QString();

    QHash<quint32, QString> extra;
    const std::optional<QByteArray> stream =
        compoundFileStream(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")}, limits.maxPartBytes);
    if (stream)
        extra = biffFormulaAndBooleanCells(*stream, sheetName);

    SheetBuilder builder(limits);
    for (unsigned int row = 0; row < rows; ++row) {
        builder.beginRow();
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(workbook.get(), row, column, &cell) != FREEXL_OK)
                continue;
            QString text = cellText(cell);
            if (text.isEmpty() && cell.type == FREEXL_CELL_NULL)
                text = extra.value(biffCellKey(row, column));
            if (!builder.addCell(column, text))
                return failure(SpreadsheetError::TooLarge, QStringLiteral("the sheet has too many columns"));
        }
        if (!builder.endRow())
            return failure(SpreadsheetError::TooLarge, QStringLiteral("the sheet has too many rows"));
    }
    if (!builder.hasHeader())
        return failure(SpreadsheetError::NoHeaderRow, QStringLiteral("the first sheet is blank"));
    SpreadsheetReadResult result;
    result.sheet = builder.take(sheetName);
    return result;
}

} // namespace zentrova::spreadsheet
