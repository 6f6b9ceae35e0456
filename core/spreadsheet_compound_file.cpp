/*
 * Pulls one named stream out of a compound file held in memory, where data lies in sectors linked
 * into chains. open() must succeed first: it checks the header, sets the sector size and loads the
 * FAT, the table of links, into m_fat. stream() then searches the directory, itself a chain, and
 * hands the matching entry to read(). That follows the stream's own chain, through regular sectors
 * or, for short streams, through 64-byte ones. A chain that breaks off on the way gives nullopt,
 * not partial data.
 */
#include "core/spreadsheet_compound_file.h"

#include <QList>
#include <QString>

#include <cstring>

namespace zentrova::spreadsheet {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr int kHeaderFatEntries = 109;
constexpr int kDirectoryEntrySize = 128;

// Little-endian whatever the machine: the bytes 00 10 00 00 give 4096. Going through unsigned char
// keeps bytes of 0x80 and above from being sign-extended.
quint32 u32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 u16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file)
        : m_file(file) {}

    bool open() {
        if (!isCompoundFile(m_file) || m_file.size() < 512)
            return false;
        const char* header = m_file.constData();
        const quint16 shift = u16(header + 30);
        const quint16 miniShift = u16(header + 32);
        // Shifts 9 and 12 mean sectors of 512 and 4096 bytes. The mini shift must be 6, because
        // read() works with fixed 64-byte mini sectors.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        m_sectorSize = 1 << shift;
        m_sectorCount = m_file.size() / m_sectorSize - 1; // whole sectors after the header
        if (m_sectorCount <= 0)
            return false;
        m_miniCutoff = u32(header + 56);
        m_firstDirectory = u32(header + 48);
        m_firstMiniFat = u32(header + 60);
        // Comes last, since loadFat() needs the sector size and count set above.
        return loadFat(u32(header + 44), u32(header + 68), u32(header + 72));
    }

    std::optional<QByteArray> stream(const QStringList& names, qint64 maxBytes) {
        const std::optional<QByteArray> directory = chain(m_firstDirectory, m_fat, -1);
        if (!directory || directory->size() < kDirectoryEntrySize)
            return std::nullopt;
        const char* root = directory->constData();
        // Names are the outer loop, so an earlier name wins wherever its entry stands in the
        // directory. The first match also settles the result: if its data cannot be read, later
        // names are not tried.
        for (const QString& wanted : names) {
            for (qsizetype at = 0; at + kDirectoryEntrySize <= directory->size(); at += kDirectoryEntrySize) {
                const char* entry = directory->constData() + at;
                if (entry[66] != 2 || entryName(entry).compare(wanted, Qt::CaseInsensitive) != 0)
                    continue; // not a stream, or another one
                const quint64 size = quint64(u32(entry + 120)) | quint64(u32(entry + 124)) << 32;
                if (m_sectorSize == 512)
                    return read(u32(entry + 116), u32(entry + 120), root,
                                maxBytes); // the high half is unused
                return read(u32(entry + 116), size, root, maxBytes);
            }
        }
        return std::nullopt;
    }

private:
    static QString entryName(const char* entry) {
        const int bytes = u16(entry + 64);
        // The length is in bytes: "Book" has 10, four UTF-16 units and the zero. A length out of
        // range gives an empty name.
        if (bytes < 2 || bytes > 64)
            return {};
        QString name;
        for (int i = 0; i < bytes - 2; i += 2) { // the length counts the terminating zero
            const quint16 c = u16(entry + i);
            if (c == 0)
                break;
            name.append(QChar(c));
        }
        return name;
    }

    const char* sector(quint32 index) const {
        if (index > kMaxRegularSector || qint64(index) >= m_sectorCount)
            return nullptr;
        const qint64 offset = (qint64(index) + 1) * m_sectorSize;
        if (offset + m_sectorSize > m_file.size())
            return nullptr; // a truncated last sector
        return m_file.constData() + offset;
    }

    bool loadFat(quint32 fatSectors, quint32 firstDifat, quint32 difatSectors) {
        // A count above the number of sectors in the file is refused here, which also bounds the
        // reserve() below.
        if (qint64(fatSectors) > m_sectorCount)
            return false;
        QList<quint32> fatLocations;
        const char* header = m_file.constData();
        // The header holds the first 109 FAT locations, from byte 76 up to its end at 512; further
        // ones come from the DIFAT sectors.
        for (int i = 0; i < kHeaderFatEntries && quint32(fatLocations.size()) < fatSectors; ++i)
            fatLocations.append(u32(header + 76 + 4 * i));
        quint32 next = firstDifat;
        // The last number of a DIFAT sector links to the next one, so 512 bytes carry 127
        // locations.
        const int perDifat = m_sectorSize / 4 - 1;
        for (quint32 n = 0; n < difatSectors && quint32(fatLocations.size()) < fatSectors; ++n) {
            const char* difat = sector(next);
            if (!difat)
                return false;
            for (int i = 0; i < perDifat && quint32(fatLocations.size()) < fatSectors; ++i)
                fatLocations.append(u32(difat + 4 * i));
            next = u32(difat + 4 * perDifat);
        }
        if (quint32(fatLocations.size()) < fatSectors)
            return false;
        m_fat.reserve(qsizetype(fatSectors) * (m_sectorSize / 4));
        // Order matters: the link of sector n must land at m_fat[n]. With 512-byte sectors the
        // second location covers sectors 128 to 255.
        for (quint32 location : std::as_const(fatLocations)) {
            const char* fat = sector(location);
            if (!fat)
                return false;
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.append(u32(fat + 4 * i));
        }
        return true;
    }

    // The bytes of a chain of regular sectors; maxBytes < 0 means up to the whole file.
    std::optional<QByteArray> chain(quint32 start, const QList<quint32>& fat, qint64 maxBytes) const {
        QByteArray out;
        quint32 current = start;
        // A chain that visits no sector twice ends within m_sectorCount steps, so more steps mean
        // a loop. Whole sectors are copied and the cap is tested before each one, so the result
        // can run past maxBytes: a cap of 5000 can give 5120 bytes with 512-byte sectors, which
        // read() cuts back. A start of kEndOfChain gives an empty array, not a failure.
        for (qint64 steps = 0; current != kEndOfChain; ++steps) {
            const char* data = sector(current);
            if (!data || steps >= m_sectorCount || current >= quint32(fat.size()))
                return std::nullopt;
            if (maxBytes >= 0 && out.size() >= maxBytes)
                break;
            out.append(data, m_sectorSize);
            current = fat.at(current);
        }
        return out;
    }

    std::optional<QByteArray> read(quint32 start, quint64 size, const char* root, qint64 maxBytes) {
        if (size > quint64(maxBytes))
            return std::nullopt;
        if (size >= m_miniCutoff) {
            std::optional<QByteArray> data = chain(start, m_fat, qint64(size));
            if (!data || quint64(data->size()) < size)
                return std::nullopt;
            data->truncate(qsizetype(size));
            return data;
        }
        // Small streams live in 64-byte sectors inside the root entry's stream, chained by the mini FAT.
        const std::optional<QByteArray> miniStream = chain(u32(root + 116), m_fat, -1);
        const std::optional<QByteArray> miniFatBytes = chain(m_firstMiniFat, m_fat, -1);
        if (!miniStream || !miniFatBytes)
            return std::nullopt;
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes->size(); i += 4)
            miniFat.append(u32(miniFatBytes->constData() + i));
        QByteArray out;
        quint32 current = start;
        const qint64 miniSectors = miniStream->size() / 64;
        // For 100 bytes two mini sectors are copied, 128 bytes, and cut to 100 below. A chain that
        // ends early or leaves the mini stream gives nullopt, and the step count stops a loop.
        for (qint64 steps = 0; quint64(out.size()) < size; ++steps) {
            if (current == kEndOfChain || qint64(current) >= miniSectors ||
                current >= quint32(miniFat.size()) || steps > miniSectors)
                return std::nullopt;
            out.append(miniStream->constData() + qsizetype(current) * 64, 64);
            current = miniFat.at(current);
        }
        out.truncate(qsizetype(size));
        return out;
    }

    // A reference, so the caller's bytes must outlive this object.
    const QByteArray& m_file;
    int m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    quint32 m_firstDirectory = kEndOfChain;
    quint32 m_firstMiniFat = kEndOfChain;
    QList<quint32> m_fat;
};

} // namespace

bool isCompoundFile(const QByteArray& bytes) {
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return bytes.size() >= 8 && std::memcmp(bytes.constData(), kSignature, 8) == 0;
}

std::optional<QByteArray> compoundFileStream(const QByteArray& file, const QStringList& names,
                                             qint64 maxBytes) {
    CompoundFile compound(file);
    if (!compound.open())
        return std::nullopt;
    return compound.stream(names, maxBytes);
}

} // namespace zentrova::spreadsheet
