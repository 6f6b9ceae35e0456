#pragma once

#include <QLoggingCategory>
#include <QString>

// One category per module; the category name is what the log line shows in brackets.
Q_DECLARE_LOGGING_CATEGORY(lcApiClient)
Q_DECLARE_LOGGING_CATEGORY(lcAppConfig)
Q_DECLARE_LOGGING_CATEGORY(lcAppRoot)
Q_DECLARE_LOGGING_CATEGORY(lcAuthStore)
Q_DECLARE_LOGGING_CATEGORY(lcDashboard)
Q_DECLARE_LOGGING_CATEGORY(lcLocalSettings)
Q_DECLARE_LOGGING_CATEGORY(lcMutationQueue)
Q_DECLARE_LOGGING_CATEGORY(lcOfflineCache)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcSaveFile)
Q_DECLARE_LOGGING_CATEGORY(lcSchoolStore)
Q_DECLARE_LOGGING_CATEGORY(lcSecureStorage)
Q_DECLARE_LOGGING_CATEGORY(lcSubjects)
Q_DECLARE_LOGGING_CATEGORY(lcSyncService)
Q_DECLARE_LOGGING_CATEGORY(lcTheme)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

namespace zentrova::log {

// The line as the program prints it: "[category] message" for a named category, the message alone for
// Qt's default one.
QString line(const QMessageLogContext& context, const QString& message);

// Prints every later message as `line` does; called once at start.
void installFormat();

} // namespace zentrova::log
