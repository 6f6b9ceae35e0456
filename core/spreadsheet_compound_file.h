#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace zentrova::spreadsheet {

// True when the bytes start with the signature of a compound file (the container of .xls workbooks).
bool isCompoundFile(const QByteArray& bytes);

// The first stream, in the order of `names`, found in a compound file (compared without regard to case),
// at most maxBytes long. Nothing when the container is damaged, holds none of them or the stream is
// longer. Every sector chain is bounded by the file's size, so loops in a damaged file end.
std::optional<QByteArray> compoundFileStream(const QByteArray& file, const QStringList& names,
                                             qint64 maxBytes);

} // namespace zentrova::spreadsheet
