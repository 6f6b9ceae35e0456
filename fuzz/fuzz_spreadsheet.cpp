// libFuzzer target for the spreadsheet reader: any bytes, either format by content. Beyond not crashing,
// a result must keep the reader's promises: unique, trimmed, non-empty headers, and records holding only
// non-empty values under those headers. Seeds: the reader's test fixtures (corpus/spreadsheet links to
// them); tests/core/test_spreadsheet_damaged.cpp also runs damaged copies of them through this entry.
#include "core/spreadsheet_reader.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Smaller caps than the program's keep each run within the fuzzer's memory limit.
    zentrova::SpreadsheetLimits limits;
    limits.maxPartBytes = 32 * 1024 * 1024;
    limits.maxTotalBytes = 64 * 1024 * 1024;
    limits.maxCells = 1000000;
    const zentrova::SpreadsheetReadResult result =
        zentrova::readSpreadsheet(bytes, zentrova::SpreadsheetFormat::Detect, limits);
    if (!result.ok()) {
        if (!result.sheet.headers.isEmpty() || !result.sheet.rows.isEmpty())
            std::abort();
        return 0;
    }
    QSet<QString> headers;
    for (const QString& header : result.sheet.headers) {
        if (header.isEmpty() || header != header.trimmed() || headers.contains(header))
            std::abort();
        headers.insert(header);
    }
    if (headers.isEmpty() || result.sheet.rows.size() > limits.maxRows)
        std::abort();
    for (const auto& row : result.sheet.rows) {
        if (row.isEmpty())
            std::abort();
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!headers.contains(it.key()) || it.value().isEmpty())
                std::abort();
        }
    }
    return 0;
}
