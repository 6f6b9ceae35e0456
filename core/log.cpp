/*
 * Defines the logging categories and the form of a log line. `line` builds in code the same text
 * that installFormat has Qt print through its message pattern, so a change to one must be made in
 * the other.
 */
#include "core/log.h"

Q_LOGGING_CATEGORY(lcApiClient, "apiClient")
Q_LOGGING_CATEGORY(lcAppConfig, "appConfig")
Q_LOGGING_CATEGORY(lcAppRoot, "appRoot")
Q_LOGGING_CATEGORY(lcAuthStore, "authStore")
Q_LOGGING_CATEGORY(lcDashboard, "dashboard")
Q_LOGGING_CATEGORY(lcLocalSettings, "localSettings")
Q_LOGGING_CATEGORY(lcMutationQueue, "mutationQueue")
Q_LOGGING_CATEGORY(lcOfflineCache, "offlineCache")
Q_LOGGING_CATEGORY(lcPrint, "print")
Q_LOGGING_CATEGORY(lcSaveFile, "saveFile")
Q_LOGGING_CATEGORY(lcSchoolStore, "schoolStore")
Q_LOGGING_CATEGORY(lcSecureStorage, "secureStorage")
Q_LOGGING_CATEGORY(lcSubjects, "subjects")
Q_LOGGING_CATEGORY(lcSyncService, "SyncService")
Q_LOGGING_CATEGORY(lcTheme, "theme")
Q_LOGGING_CATEGORY(lcUpdater, "Zentrova Updater")
Q_LOGGING_CATEGORY(lcWorkspace, "workspace")

namespace zentrova::log {

QString line(const QMessageLogContext& context, const QString& message) {
    // A context without a category counts as Qt's default one, so its message stays bare. A
    // message "loaded" in category "theme" becomes "[theme] loaded".
    const QLatin1StringView category(context.category ? context.category : "default");
    if (category == QLatin1StringView("default"))
        return message;
    return u'[' + category + QLatin1StringView("] ") + message;
}

void installFormat() {
    qSetMessagePattern(QStringLiteral("%{if-category}[%{category}] %{endif}%{message}"));
}

} // namespace zentrova::log
