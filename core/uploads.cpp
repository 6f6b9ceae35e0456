#include "core/uploads.h"

#include "core/api_client.h"
#include "core/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>
#include <QMimeDatabase>

namespace zentrova::uploads {

namespace {

// Judged by the bytes, not the name: a text file renamed to .png is not a picture.
QMimeType contentTypeOf(const QString& filePath) {
    return QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchContent);
}

bool isRasterImage(const QMimeType& type) {
    // SVG is markup that may carry scripts and outside references; pictures here are raster only.
    return type.name().startsWith(QLatin1String("image/")) && !type.inherits(QStringLiteral("image/svg+xml"));
}

QString unreadableFileText() {
    return QStringLiteral("The chosen file could not be read.");
}

} // namespace

QString noUrlText() {
    return QStringLiteral("File upload did not return URL");
}

QString tooLargeText(qint64 maxBytes) {
    return QStringLiteral("This file is too large to upload: at most %1.")
        .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat));
}

QString notAnImageText() {
    return QStringLiteral("Only pictures (JPG, JPEG, PNG, GIF) can be uploaded here.");
}

QString problemBeforeSending(const QString& filePath, const Rule& rule) {
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable())
        return unreadableFileText();
    if (info.size() > rule.maxBytes)
        return tooLargeText(rule.maxBytes);
    if (rule.imagesOnly && !isRasterImage(contentTypeOf(filePath)))
        return notAnImageText();
    return {};
}

QString urlFrom(const QJsonValue& answer) {
    const QJsonObject body = answer.toObject();
    const QString direct = body.value(QLatin1String("fileUrl")).toString();
    if (!direct.trimmed().isEmpty())
        return direct.trimmed();
    return body.value(QLatin1String("data")).toObject().value(QLatin1String("url")).toString().trimmed();
}

QCoro::Task<Result> send(ApiClient* api, QString filePath, Rule rule) {
    Result result;
    result.error = problemBeforeSending(filePath, rule);
    if (!result.error.isEmpty())
        co_return result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > rule.maxBytes) {
        result.error = file.isOpen() ? tooLargeText(rule.maxBytes) : unreadableFileText();
        co_return result;
    }
    MultipartPart part;
    part.name = QString::fromLatin1("file");
    part.fileName = QFileInfo(filePath).fileName();
    part.data = file.read(rule.maxBytes + 1);
    file.close();
    if (part.data.size() > rule.maxBytes) { // grew since it was measured
        result.error = tooLargeText(rule.maxBytes);
        co_return result;
    }
    part.contentType = contentTypeOf(filePath).name().toLatin1();

    ApiRequest request("POST", QString::fromLatin1(kUploadPath));
    request.withMultipart({part});
    try {
        QCoro::Task<ApiResponse> call = api->request(std::move(request));
        const ApiResponse response = co_await call;
        result.url = urlFrom(response.data);
        result.ok = !result.url.isEmpty();
        if (!result.ok)
            result.error = noUrlText();
    } catch (const ApiError& e) {
        if (e.isNoAnswer())
            result.error = offlineMessageText();
        else
            result.error = e.serviceMessage().isEmpty() ? e.message() : e.serviceMessage();
    }
    co_return result;
}

} // namespace zentrova::uploads
