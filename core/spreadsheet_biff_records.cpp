#include "core/spreadsheet_biff_records.h"

#include <algorithm>
#include <bit>

namespace zentrova::spreadsheet {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar byteCharacter(uchar byte, int codePage) {
    if (codePage == 1252 && byte >= 0x80 && byte < 0xA0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte); // Latin-1; other BIFF5 code pages come out approximately
}

} // namespace

double biffRkValue(quint32 rk) {
    double value = 0;
    if (rk & 0x02)
        value = double(qint32(rk) >> 2);
    else
        value = std::bit_cast<double>(quint64(rk & 0xFFFFFFFC) << 32);
    return rk & 0x01 ? value / 100 : value;
}

double biffDouble(const char* p) {
    return std::bit_cast<double>(quint64(biffU32(p)) | quint64(biffU32(p + 4)) << 32);
}

std::optional<BiffRecord> BiffRecords::peek() const {
    if (m_position < 0 || m_position + 4 > m_stream.size())
        return std::nullopt;
    const char* header = m_stream.constData() + m_position;
    const int size = biffU16(header + 2);
    if (m_position + 4 + size > m_stream.size())
        return std::nullopt;
    return BiffRecord{biffU16(header), QByteArrayView(header + 4, size)};
}

std::optional<BiffRecord> BiffRecords::next() {
    std::optional<BiffRecord> record = peek();
    if (record)
        m_position += 4 + record->data.size();
    return record;
}

QList<QByteArrayView> BiffRecords::takeContinues() {
    QList<QByteArrayView> continues;
    while (const std::optional<BiffRecord> record = peek()) {
        if (record->type != kBiffContinue)
            break;
        continues.append(record->data);
        next();
    }
    return continues;
}

qsizetype BiffSegments::available() const {
    return m_segment < m_segments.size() ? m_segments.at(m_segment).size() - m_position : 0;
}

bool BiffSegments::nextSegment() {
    if (m_segment + 1 >= m_segments.size()) {
        m_ok = false;
        return false;
    }
    ++m_segment;
    m_position = 0;
    return true;
}

const char* BiffSegments::take(qsizetype bytes) {
    if (available() < bytes)
        return nullptr;
    const char* data = m_segments.at(m_segment).data() + m_position;
    m_position += bytes;
    return data;
}

quint8 BiffSegments::u8() {
    while (m_ok && available() == 0)
        nextSegment();
    const char* data = m_ok ? take(1) : nullptr;
    return data ? quint8(*data) : 0;
}

quint16 BiffSegments::u16() {
    const quint16 low = u8();
    return quint16(low | u8() << 8);
}

quint32 BiffSegments::u32() {
    const quint32 low = u16();
    return low | quint32(u16()) << 16;
}

void BiffSegments::skip(qint64 bytes) {
    while (bytes > 0 && m_ok) {
        if (available() == 0 && !nextSegment())
            return;
        const qsizetype step = qsizetype(std::min<qint64>(bytes, available()));
        m_position += step;
        bytes -= step;
    }
}

QString BiffSegments::characters(int count, bool wide, int codePage) {
    QString text;
    text.reserve(std::min(count, 4096));
    while (count > 0 && m_ok) {
        if (available() == 0) {
            if (!nextSegment())
                break;
            if (const char* flags = take(1)) // a continued string says again how wide its characters are
                wide = *flags & 1;
            continue;
        }
        const int width = wide ? 2 : 1;
        const int n = int(std::min<qsizetype>(count, available() / width));
        if (n == 0) {
            m_ok = false; // half a character before the boundary
            break;
        }
        const char* data = take(qsizetype(n) * width);
        for (int i = 0; i < n; ++i)
            text.append(wide ? QChar(biffU16(data + 2 * i)) : byteCharacter(uchar(data[i]), codePage));
        count -= n;
    }
    return text;
}

QString BiffSegments::unicodeString(bool longLength, bool biff8, int codePage) {
    const int count = longLength ? u16() : u8();
    if (!biff8)
        return characters(count, false, codePage);
    const bool wide = u8() & 1;
    return characters(count, wide, 0);
}

QString BiffSegments::richExtendedString() {
    const int count = u16();
    const quint8 flags = u8();
    const int runs = flags & 0x08 ? u16() : 0;
    const qint64 extension = flags & 0x04 ? qint64(u32()) : 0;
    QString text = characters(count, flags & 0x01, 0);
    skip(qint64(runs) * 4);
    skip(extension);
    return text;
}

} // namespace zentrova::spreadsheet
