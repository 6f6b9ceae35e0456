#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova::spreadsheet {

enum BiffRecordType : quint16 {
    kBiffFormula = 0x0006,
    kBiffEof = 0x000A,
    kBiffDateMode = 0x0022,
    kBiffFilePass = 0x002F,
    kBiffContinue = 0x003C,
    kBiffCodePage = 0x0042,
    kBiffBoundSheet = 0x0085,
    kBiffMulRk = 0x00BD,
    kBiffRString = 0x00D6,
    kBiffXf = 0x00E0,
    kBiffSst = 0x00FC,
    kBiffLabelSst = 0x00FD,
    kBiffNumber = 0x0203,
    kBiffLabel = 0x0204,
    kBiffBoolErr = 0x0205,
    kBiffString = 0x0207,
    kBiffArray = 0x0221,
    kBiffTable = 0x0236,
    kBiffRk = 0x027E,
    kBiffFormat = 0x041E,
    kBiffSharedFormula = 0x04BC,
    kBiffBof = 0x0809,
};

inline quint16 biffU16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

inline quint32 biffU32(const char* p) {
    return quint32(biffU16(p)) | quint32(biffU16(p + 2)) << 16;
}

// An RK number: a shortened double or a 30-bit integer, either possibly divided by 100.
double biffRkValue(quint32 rk);

// 8-byte little-endian IEEE double.
double biffDouble(const char* p);

struct BiffRecord {
    quint16 type = 0;
    QByteArrayView data;
};

// The records of a workbook stream from an offset; a record that runs past the end ends the sequence.
class BiffRecords {
public:
    BiffRecords(const QByteArray& stream, qsizetype offset)
        : m_stream(stream)
        , m_position(offset) {}
    std::optional<BiffRecord> peek() const;
    std::optional<BiffRecord> next();
    // The CONTINUE records right after the one just read.
    QList<QByteArrayView> takeContinues();

private:
    const QByteArray& m_stream;
    qsizetype m_position;
};

// Reads across a record and its CONTINUE records. Character data split by a record boundary picks up its
// width again from the first byte of the next record; other data continues plainly.
class BiffSegments {
public:
    explicit BiffSegments(QList<QByteArrayView> segments)
        : m_segments(std::move(segments)) {}

    bool ok() const { return m_ok; }
    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 bytes);
    // `count` characters, one byte each (the low half of UTF-16, or `codePage` for BIFF5) or two.
    QString characters(int count, bool wide, int codePage);
    // BIFF8 string with a 16-bit (XLUnicodeString) or 8-bit (ShortXLUnicodeString) length, or a BIFF5
    // byte string in the code page.
    QString unicodeString(bool longLength, bool biff8, int codePage);
    // One entry of the shared string table: rich-text runs and phonetic data are skipped.
    QString richExtendedString();

private:
    const char* take(qsizetype bytes); // within the current segment only
    qsizetype available() const;
    bool nextSegment();

    QList<QByteArrayView> m_segments;
    qsizetype m_segment = 0;
    qsizetype m_position = 0;
    bool m_ok = true;
};

} // namespace zentrova::spreadsheet
