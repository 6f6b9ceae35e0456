#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {
class ApiClient;
class OfflineCache;
} // namespace zentrova

// The school's logo for printed documents. The record names it by address; documents only ever embed
// pictures, so the logo is fetched once through the API client, checked, and kept in the offline cache as a
// data: URL that every document can carry.
namespace zentrova::school_logo {

inline constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
inline constexpr int kMaxSide = 4096; // pixels; a larger picture is refused before it is decoded

// Why the logo at `logoUrl` is not fetched: another host than the service's, or plain http away from
// loopback. Empty when it may be.
QString refusal(const QString& logoUrl, const QString& serviceBaseUrl);
// Why `bytes` are not a logo (not PNG, JPEG or GIF, too large, too many pixels); empty when they are.
QString pictureProblem(const QByteArray& bytes);
// Width and height from the picture's header; empty when the header cannot be read.
QSize headerSize(const QByteArray& bytes);

// The logo held for `logoUrl` as a data: URL; empty when none is held.
QString cached(const OfflineCache& cache, const QString& logoUrl);
// The held logo, else fetched and kept; empty (the reason logged) when it cannot be had. Never raises.
// What it finds is also held for this run, so documents laid out later embed it without waiting.
// Kept in the API client's offline cache.
QCoro::Task<QString> fetch(ApiClient* api, QString logoUrl);
// As fetch, for the signed-in school's own logo, which letterheads print in place of the program's mark.
QCoro::Task<QString> fetchCurrent(ApiClient* api, QString logoUrl);

// What a document embeds for a logo source: a data: picture or a program resource as it is, an address held
// this run as its data: URL, else nothing.
QString embedded(const QString& source);
// The signed-in school's logo as a data: URL; empty until fetchCurrent found one.
QString current();

} // namespace zentrova::school_logo
