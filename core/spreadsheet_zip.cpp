/*
 * Opens a zip archive in memory through libzip and hands out whole decompressed parts under two
 * caps. The constructor opens the archive once; if that fails, contains gives false and read gives
 * Damaged. Each successful read lowers a shared budget, so a later part may get less room than the
 * per-part cap.
 */
#include "core/spreadsheet_zip.h"

#include <zip.h>

#include <algorithm>

namespace zentrova::spreadsheet {

ZipPackage::ZipPackage(const QByteArray& bytes, qint64 maxPartBytes, qint64 maxTotalBytes)
    : m_bytes(bytes)
    , m_maxPartBytes(maxPartBytes)
    , m_budget(maxTotalBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip not to free the buffer, which belongs to m_bytes.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns the source; after a failed open it is still ours to free.
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZipPackage::~ZipPackage() {
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackage::contains(const QString& name) const {
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

ZipPackage::Status ZipPackage::read(const QString& name, QByteArray* out) {
    out->clear();
    if (!m_zip)
        return Status::Damaged;
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return Status::Missing;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0)
        return Status::Damaged;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return Status::Damaged;
    // With a part cap of 50 and 30 left in the budget, this part may produce at most 30 bytes.
    const qint64 cap = std::min(m_maxPartBytes, m_budget);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(cap))
        return Status::TooLarge;
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return Status::Damaged;
    if (stat.valid & ZIP_STAT_SIZE) // declared, so only a hint
        out->reserve(qsizetype(std::min<zip_uint64_t>(stat.size, 8 * 1024 * 1024)));
    constexpr qsizetype kChunk = 256 * 1024;
    Status status = Status::Ok;
    for (;;) {
        const qsizetype before = out->size();
        // Never produce more than one byte past the cap: that byte is enough to know it is too large.
        const qsizetype want = qsizetype(std::min<qint64>(kChunk, cap - before + 1));
        out->resize(before + want);
        const zip_int64_t got = zip_fread(file, out->data() + before, zip_uint64_t(want));
        if (got < 0) {
            status = Status::Damaged;
            break;
        }
        out->resize(before + qsizetype(got));
        // With a cap of 10 and 10 bytes read, the next request is for 1 byte: getting it means too
        // large, getting none means an exact fit.
        if (out->size() > cap) {
            status = Status::TooLarge;
            break;
        }
        // Reading on to the end also lets libzip compare the checksum, and a mismatch arrives as a
        // read error.
        if (got == 0)
            break;
    }
    zip_fclose(file);
    if (status != Status::Ok) {
        out->clear();
        return status;
    }
    m_budget -= out->size();
    return Status::Ok;
}

} // namespace zentrova::spreadsheet
