#pragma once

#include "core/app_services.h"
#include "core/http_transport.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace zentrova::bench {

// Answers each path under /api/v1 with a fixed body (404 for the rest), at once: a screen benchmark measures
// the screen, not a service.
class AnswerTransport : public HttpTransport {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel) override {
        Q_UNUSED(cancel);
        HttpResponse response;
        QString path = request.url.path();
        path.remove(0, path.indexOf(QLatin1String("/api/v1")) + 7);
        const auto it = m_answers.constFind(path);
        response.status = it == m_answers.cend() ? 404 : 200;
        response.headers = {{"Content-Type", "application/json"}};
        response.body =
            QJsonDocument(it == m_answers.cend() ? QJsonObject() : *it).toJson(QJsonDocument::Compact);
        co_return response;
    }

protected:
    QHash<QString, QJsonObject> m_answers;
};

// A client on `dataDir` whose requests a canned transport answers, online from the start.
inline AppServicesOptions screenOptions(const QString& dataDir) {
    AppServicesOptions options;
    options.baseUrl = QStringLiteral("https://bench.test/api/v1");
    options.dataDir = dataDir;
    options.initialOffline = false;
    return options;
}

// One key typed into a widget, as the keyboard sends it.
inline void press(QWidget* target, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

} // namespace zentrova::bench
