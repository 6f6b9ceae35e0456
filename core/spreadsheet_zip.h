#pragma once

#include <QByteArray>
#include <QString>

typedef struct zip zip_t;

namespace zentrova::spreadsheet {

// Read-only access to the parts of a zip package held in memory, with caps on what is decompressed:
// the sizes a zip declares are not trusted, the bytes really produced are counted.
class ZipPackage {
public:
    enum class Status {
        Ok,
        Missing,
        TooLarge,
        Damaged, // unreadable, encrypted, or failing its checksum
    };

    ZipPackage(const QByteArray& bytes, qint64 maxPartBytes, qint64 maxTotalBytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Part names are matched without regard to case, as the package format asks.
    bool contains(const QString& name) const;
    Status read(const QString& name, QByteArray* out);

private:
    QByteArray m_bytes; // libzip reads from this buffer for the package's lifetime
    zip_t* m_zip = nullptr;
    qint64 m_maxPartBytes;
    qint64 m_budget;
};

} // namespace zentrova::spreadsheet
