// The audit trail: every applied write, newest first, filtered and paged by the service.
#include "activity_log.h"
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

QString snake(QString key) {
    return key.replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
}

// The action of a write: the route's last fixed segment after the family ("/inventory/:id/issue" is
// ISSUE), else what the method does.
QString actionOf(const QString& method, const QStringList& pattern) {
    for (qsizetype i = pattern.size() - 1; i >= 1; --i) {
        if (!pattern.at(i).startsWith(QLatin1Char(':')))
            return snake(pattern.at(i)).toUpper();
    }
    if (method == QLatin1String("POST"))
        return QStringLiteral("CREATE");
    if (method == QLatin1String("DELETE"))
        return QStringLiteral("DELETE");
    return QStringLiteral("UPDATE");
}

} // namespace

QString activityModule(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QStringLiteral("general");
    const QString family = segments.first().toLower();
    if (family == QLatin1String("staff") && segments.size() > 1 &&
        segments.at(1) == QLatin1String("update-password"))
        return QStringLiteral("auth");
    static const QHash<QString, QString> modules{
        {QStringLiteral("schoolfees"), QStringLiteral("fees")},
        {QStringLiteral("payment"), QStringLiteral("fees")},
        {QStringLiteral("expenses"), QStringLiteral("expense")},
        {QStringLiteral("teacherclass"), QStringLiteral("class")},
        {QStringLiteral("subject-class"), QStringLiteral("subject")},
        {QStringLiteral("schools"), QStringLiteral("school_settings")},
        {QStringLiteral("branches"), QStringLiteral("branch")},
        {QStringLiteral("complain"), QStringLiteral("complaint")},
        {QStringLiteral("application"), QStringLiteral("admission")},
    };
    return modules.value(family, snake(family));
}

void recordActivity(const Call& call, const QStringList& pattern, const Reply& reply) {
    const QString message = reply.body.value(QLatin1String("message")).toString().trimmed();
    call.insert(collections::Activities,
                QJsonObject{{QStringLiteral("module"), activityModule(call.path())},
                            {QStringLiteral("action"), actionOf(call.method(), pattern)},
                            {QStringLiteral("details"),
                             message.isEmpty() ? call.method() + QLatin1Char(' ') + call.path() : message},
                            {QStringLiteral("status"), QStringLiteral("success")},
                            {QStringLiteral("method"), call.method()},
                            {QStringLiteral("path"), call.path()},
                            {QStringLiteral("userId"), call.staffId()}});
}

void registerActivityRoutes(Server& server) {
    server.get(
        QStringLiteral("/activity-logs/school"),
        roles::only(roles::administration(),
                    QStringLiteral("You do not have permission to view the activity log."), [](Call& call) {
                        const QString module = call.query(QStringLiteral("module")).toLower();
                        const QString status = call.query(QStringLiteral("status")).toLower();
                        QList<QJsonObject> records;
                        for (const QJsonObject& doc : call.all(collections::Activities)) {
                            if (!module.isEmpty() && str(doc, "module").toLower() != module)
                                continue;
                            if (!status.isEmpty() && str(doc, "status").toLower() != status)
                                continue;
                            records.append(doc);
                        }
                        // Newest first; entries of the same instant keep the order they were filed in.
                        std::ranges::stable_sort(records, [](const QJsonObject& a, const QJsonObject& b) {
                            return str(a, "createdAt") > str(b, "createdAt");
                        });
                        const ListPage page = pageOf(records, call.paging());
                        Embeds embeds(call);
                        QJsonArray activities;
                        for (const QJsonValue& value : page.items) {
                            QJsonObject doc = value.toObject();
                            const QJsonValue user = embeds.person(str(doc, "userId"));
                            if (user.isObject()) {
                                QJsonObject person = user.toObject();
                                person.insert(QStringLiteral("_id"), str(doc, "userId"));
                                doc.insert(QStringLiteral("userId"), person);
                            }
                            activities.append(doc);
                        }
                        return Reply::ok(
                                   QJsonObject{
                                       {QStringLiteral("activities"), activities},
                                       {QStringLiteral("totalActivities"), qsizetype(records.size())},
                                       {QStringLiteral("page"), page.pagination.value(QLatin1String("page"))},
                                       {QStringLiteral("totalPages"),
                                        page.pagination.value(QLatin1String("totalPages"))},
                                   })
                            .with(QStringLiteral("pagination"), page.pagination);
                    }));
}

} // namespace zentrova::service
