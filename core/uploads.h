#pragma once

#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {
class ApiClient;
}

namespace zentrova::uploads {

struct Rule {
    qint64 maxBytes = 5 * 1024 * 1024;
    bool imagesOnly = false;
};

struct Result {
    bool ok = false;
    QString url;
    QString error; // the text to show the person
};

// POST /upload/single, multipart with one part `file` (name and file name escaped, content type from the
// file's type); refused before sending when over maxBytes or not an image where imagesOnly; never queued;
// offline → the kit's offline text.
QCoro::Task<Result> send(ApiClient* api, QString filePath, Rule rule);

// The checks made before anything is sent; empty when the file may go.
QString problemBeforeSending(const QString& filePath, const Rule& rule);

// The file's address in the service's answer (`fileUrl`, else `data.url`); empty when it has none.
QString urlFrom(const QJsonValue& answer);

inline constexpr const char* kUploadPath = "/upload/single";
QString noUrlText(); // "File upload did not return URL"
QString tooLargeText(qint64 maxBytes);
QString notAnImageText();

} // namespace zentrova::uploads
