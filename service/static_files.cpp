#include "static_files.h"

#include "json_util.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include <httplib.h>

namespace zentrova::service {

namespace {

void refuse(httplib::Response& response, int status, const QString& message) {
    response.status = status;
    const QByteArray body = jsonBytes(QJsonObject{{QStringLiteral("message"), message}});
    response.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
}

const char* contentType(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("minisig") || suffix == QLatin1String("txt") ||
        suffix == QLatin1String("pub"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    if (suffix == QLatin1String("bmp"))
        return "image/bmp";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    return "application/octet-stream";
}

} // namespace

StaticFiles::StaticFiles(const QString& dir, QString mount)
    : mount_(std::move(mount)) {
    const QFileInfo info(dir);
    if (info.isDir())
        root_ = info.canonicalFilePath();
}

void StaticFiles::serve(const httplib::Request& request, httplib::Response& response) const {
    // request.path is already percent-decoded, so "%2e%2e" arrives here as "..".
    const QString path = QString::fromStdString(request.path);
    const QString relative = path.mid(mount_.size());
    const QStringList segments = relative.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") ||
            segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0))) {
            refuse(response, 404, QStringLiteral("File not found."));
            return;
        }
    }
    const QFileInfo info(root_ + QLatin1Char('/') + relative);
    const QString canonical = info.canonicalFilePath(); // empty when missing; links resolved
    if (canonical.isEmpty() || !canonical.startsWith(root_ + QLatin1Char('/')) ||
        !QFileInfo(canonical).isFile()) {
        refuse(response, 404, QStringLiteral("File not found."));
        return;
    }
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(response, 404, QStringLiteral("File not found."));
        return;
    }
    const QByteArray bytes = file.readAll();
    response.status = 200;
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(bytes.constData(), size_t(bytes.size()), contentType(canonical));
}

} // namespace zentrova::service
