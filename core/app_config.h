#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

namespace zentrova {

// Where the program talks to and keeps its files, fixed at start.
struct AppConfig {
    QString apiBaseUrl;            // e.g. https://api.zentrova.app/api/v1, no trailing slash
    QString updateFeedUrl;         // the release manifest (latest.json); empty when updates are off
    QString updatesDisabledReason; // why the feed address was refused; the program runs without updates
    QString dataDir;               // local databases live here
};

struct AppConfigResult {
    std::optional<AppConfig> config;
    QString error; // set when the configuration was refused
};

// True for 127.0.0.0/8, ::1 and localhost.
bool isLoopbackUrl(const QUrl& url);

// Empty when `url` may carry the bearer token or the update feed: https, or http(s) on a loopback host.
// Otherwise the reason it is refused; `name` says where the value came from.
QString serviceUrlProblem(const QString& name, const QString& url);

// Build settings, overridden by ZENTROVA_API_BASE_URL, ZENTROVA_UPDATE_FEED_URL and ZENTROVA_DATA_DIR.
// Creates the data folder. Needs the application name set when ZENTROVA_DATA_DIR is not given.
AppConfigResult resolveAppConfig(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace zentrova
