#include "core/school_logo.h"

#include "core/api_client.h"
#include "core/offline_cache.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QUrl>

namespace zentrova::school_logo {

namespace {

Q_LOGGING_CATEGORY(lcLogo, "schoolLogo")

struct Held {
    QHash<QString, QString> byAddress;
    QString current;
    quint64 asked = 0; // the newest fetchCurrent wins, whichever answers last
};
Held& held() {
    static Held h;
    return h;
}

QString cacheKey(const QString& logoUrl) {
    return QStringLiteral("school-logo:") + logoUrl;
}

QByteArray typeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    return {};
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

quint32 bigEndian(const QByteArray& b, qsizetype at, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(b.at(at + i));
    return value;
}

// The frame size of a JPEG: the first start-of-frame marker's height and width.
QSize jpegSize(const QByteArray& b) {
    qsizetype at = 2;
    while (at + 9 < b.size()) {
        if (quint8(b.at(at)) != 0xFF)
            return {};
        const quint8 marker = quint8(b.at(at + 1));
        const quint32 length = bigEndian(b, at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return QSize(int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2)));
        if (length < 2)
            return {};
        at += 2 + length;
    }
    return {};
}

} // namespace

QString refusal(const QString& logoUrl, const QString& serviceBaseUrl) {
    const QUrl logo(logoUrl.trimmed(), QUrl::StrictMode);
    const QUrl service(serviceBaseUrl);
    if (!logo.isValid() || logo.host().isEmpty())
        return QStringLiteral("the logo address is not a web address");
    if (logo.host().compare(service.host(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("the logo is on another host (%1) than the service (%2)")
            .arg(logo.host(), service.host());
    const bool https = logo.scheme() == QLatin1String("https");
    const bool loopbackHttp = logo.scheme() == QLatin1String("http") && isLoopback(logo.host());
    if (!https && !loopbackHttp)
        return QStringLiteral("the logo is not served over https");
    return {};
}

QSize headerSize(const QByteArray& b) {
    const QByteArray type = typeOf(b);
    if (type == "image/png" && b.size() >= 24)
        return QSize(int(bigEndian(b, 16, 4)), int(bigEndian(b, 20, 4)));
    if (type == "image/gif" && b.size() >= 10)
        return QSize(quint8(b.at(6)) | (quint8(b.at(7)) << 8), quint8(b.at(8)) | (quint8(b.at(9)) << 8));
    if (type == "image/jpeg")
        return jpegSize(b);
    return {};
}

QString pictureProblem(const QByteArray& bytes) {
    if (bytes.size() > kMaxBytes)
        return QStringLiteral("the logo is larger than 2 MB");
    if (typeOf(bytes).isEmpty())
        return QStringLiteral("the logo is not a PNG, JPEG or GIF picture");
    const QSize size = headerSize(bytes);
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("the logo's size cannot be read");
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return QStringLiteral("the logo has too many pixels (%1 x %2)").arg(size.width()).arg(size.height());
    return {};
}

QString cached(const OfflineCache& cache, const QString& logoUrl) {
    if (logoUrl.trimmed().isEmpty())
        return {};
    const std::optional<CacheEntry> entry = cache.getCached(cacheKey(logoUrl.trimmed()));
    return entry ? entry->data.toString() : QString();
}

QCoro::Task<QString> fetch(ApiClient* api, QString logoUrl) {
    OfflineCache* cache = api->offlineCache();
    logoUrl = logoUrl.trimmed();
    if (logoUrl.isEmpty())
        co_return QString();
    if (const QString inMemory = held().byAddress.value(logoUrl); !inMemory.isEmpty())
        co_return inMemory;
    if (cache) {
        const QString kept = cached(*cache, logoUrl);
        if (!kept.isEmpty()) {
            held().byAddress.insert(logoUrl, kept);
            co_return kept;
        }
    }
    const QString refused = refusal(logoUrl, api->baseUrl());
    if (!refused.isEmpty()) {
        qCWarning(lcLogo).noquote() << "Printing without the logo:" << refused;
        co_return QString();
    }
    ApiRequest request = ApiRequest::get(logoUrl);
    request.expecting(AnswerShape::Any);
    QByteArray bytes;
    try {
        QCoro::Task<ApiResponse> call = api->request(std::move(request));
        const ApiResponse response = co_await call;
        bytes = response.body;
    } catch (const ApiError& e) {
        qCWarning(lcLogo).noquote() << "Printing without the logo: it could not be fetched:" << e.message();
        co_return QString();
    }
    const QString problem = pictureProblem(bytes);
    if (!problem.isEmpty()) {
        qCWarning(lcLogo).noquote() << "Printing without the logo:" << problem;
        co_return QString();
    }
    const QString dataUrl = QString::fromLatin1("data:") + QString::fromLatin1(typeOf(bytes)) +
                            QString::fromLatin1(";base64,") + QString::fromLatin1(bytes.toBase64());
    if (cache)
        cache->putCached(cacheKey(logoUrl), dataUrl, QString::fromLatin1("/school-logo"));
    held().byAddress.insert(logoUrl, dataUrl);
    co_return dataUrl;
}

QCoro::Task<QString> fetchCurrent(ApiClient* api, QString logoUrl) {
    const quint64 ask = ++held().asked;
    QCoro::Task<QString> fetching = fetch(api, logoUrl);
    const QString dataUrl = co_await fetching;
    if (ask == held().asked)
        held().current = dataUrl;
    co_return dataUrl;
}

QString embedded(const QString& source) {
    const QString s = source.trimmed();
    if (s.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive) || s.startsWith(QLatin1String(":/")))
        return s;
    return held().byAddress.value(s);
}

QString current() {
    return held().current;
}

} // namespace zentrova::school_logo
