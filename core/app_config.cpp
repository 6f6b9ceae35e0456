/*
 * Works out the service address, the update feed address and the data folder at start, taking each
 * from the environment or else from a default. Both addresses pass through serviceUrlProblem,
 * which leans on isLoopbackUrl to let plain http through on the local machine. The outcomes
 * differ: a refused API address or an undeterminable data folder yields an error and no
 * configuration, while a refused feed just turns updates off.
 */
#include "core/app_config.h"
#include "core/log.h"

#include "build_config.h"

#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>

namespace zentrova {

bool isLoopbackUrl(const QUrl& url) {
    QString host = url.host().toLower();
    // A trailing dot marks a fully qualified name, so "localhost." is reduced to "localhost"
    // before the comparison.
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString serviceUrlProblem(const QString& name, const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // The text ends up in logs and error messages, so a user name and password in a valid URL are
    // left out of it.
    const QString shown = parsed.isValid() ? parsed.toDisplayString(QUrl::RemoveUserInfo) : url;
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("%1 is not an absolute URL: %2").arg(name, shown);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackUrl(parsed))
        return {};
    return QStringLiteral(
               "%1 must use https:// or point at a loopback address (127.0.0.0/8, ::1, localhost), "
               "so that credentials never travel in clear text: %2")
        .arg(name, shown);
}

static QString withoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

AppConfigResult resolveAppConfig(const QProcessEnvironment& env) {
    AppConfig config;

    // Trimming makes a variable that holds nothing but spaces count as unset.
    const QString baseOverride = env.value(QStringLiteral("ZENTROVA_API_BASE_URL")).trimmed();
    if (baseOverride.isEmpty()) {
        config.apiBaseUrl = QStringLiteral("https://%1/api/v1").arg(QString::fromUtf8(build::apiHost));
        if (const QString problem =
                serviceUrlProblem(QStringLiteral("The API host build setting"), config.apiBaseUrl);
            !problem.isEmpty())
            return {std::nullopt, problem};
    } else {
        if (const QString problem = serviceUrlProblem(QStringLiteral("ZENTROVA_API_BASE_URL"), baseOverride);
            !problem.isEmpty())
            return {std::nullopt, problem};
        config.apiBaseUrl = withoutTrailingSlashes(baseOverride);
    }

    const QString feedOverride = env.value(QStringLiteral("ZENTROVA_UPDATE_FEED_URL")).trimmed();
    const QString feedName = feedOverride.isEmpty() ? QStringLiteral("The update feed build setting")
                                                    : QStringLiteral("ZENTROVA_UPDATE_FEED_URL");
    config.updateFeedUrl = feedOverride.isEmpty() ? QString::fromUtf8(build::updateFeedUrl) : feedOverride;
    // A refused feed turns updates off for this run; it does not stop the program.
    if (const QString problem = serviceUrlProblem(feedName, config.updateFeedUrl); !problem.isEmpty()) {
        qCWarning(lcAppConfig).noquote() << "Updates are off:" << problem;
        config.updatesDisabledReason = QStringLiteral("Updates are turned off: ") + problem;
        // An empty address is how the rest of the program sees that updates are off, so the
        // refused one must not stay here.
        config.updateFeedUrl.clear();
    }

    const QString dirOverride = env.value(QStringLiteral("ZENTROVA_DATA_DIR")).trimmed();
    // A relative override is resolved against the working directory at start, so a later change of
    // directory does not move the data: "data" started from /home/u gives /home/u/data.
    config.dataDir = dirOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                           : QDir::cleanPath(QDir(dirOverride).absolutePath());
    if (config.dataDir.isEmpty())
        return {std::nullopt, QStringLiteral("No folder for the application data could be determined")};
    // The stores fall back to memory when the folder stays unusable; that is theirs to report.
    if (!QDir().mkpath(config.dataDir))
        qCWarning(lcAppConfig).noquote() << "could not create the data folder" << config.dataDir;

    return {std::move(config), {}};
}

} // namespace zentrova
