#include "admin/activity_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/records/lists.h"
#include "core/requests.h"

#include <QJsonArray>
#include <QLocale>

namespace zentrova {

namespace {

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

struct ActivityPage {
    QList<Activity> items;
    qint64 total = 0;
};

QCoro::Task<kit::Fetched<ActivityPage>> activityPage(ApiClient* api, ApiRequest request) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    const QJsonObject data = response.data.toObject().value(QLatin1String("data")).toObject();
    ActivityPage page;
    for (const QJsonValue& v : data.value(QLatin1String("activities")).toArray())
        page.items.append(Activity::fromJson(v.toObject()));
    page.total = qint64(data.value(QLatin1String("totalActivities")).toDouble());
    co_return kit::Fetched<ActivityPage>{page, lists::originOf(response)};
}

} // namespace

Activity Activity::fromJson(const QJsonObject& o) {
    Activity a;
    a.id = str(o, "_id");
    a.module = str(o, "module");
    a.action = str(o, "action");
    a.details = str(o, "details");
    a.status = str(o, "status");
    a.createdAt = QDateTime::fromString(str(o, "createdAt"), Qt::ISODateWithMs);
    const QJsonObject user = o.value(QLatin1String("userId")).toObject();
    a.firstName = str(user, "firstName");
    a.surname = str(user, "surname");
    a.staffType = str(user, "staffType");
    return a;
}

ActivityModel::ActivityModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(); });
}

QCoro::Task<> ActivityModel::load() {
    m_state.activities.loading = true;
    m_state.activities.error.clear();
    commit();
    QueryParams params{{QStringLiteral("page"), m_state.page}, {QStringLiteral("limit"), m_state.pageSize}};
    if (m_state.module != QLatin1String("all"))
        params.append({QStringLiteral("module"), m_state.module});
    if (m_state.status != QLatin1String("all"))
        params.append({QStringLiteral("status"), m_state.status});
    return fetch<ActivityPage>(
        QStringLiteral("activities"), activityPage(&services().api(), requests::activityLogPage(params)),
        kit::MessagePolicy::load(QStringLiteral("Failed to load activity logs.")),
        [this](kit::Loaded<ActivityPage> r) {
            m_state.total = r.value ? r.value->total : 0;
            kit::take(m_state.activities, kit::Loaded<QList<Activity>>{
                                              r.value ? std::optional(r.value->items) : std::nullopt, r.error,
                                              r.failure, r.origin, r.coverage, r.unavailableOffline});
        });
}

void ActivityModel::setSearch(const QString& text) {
    if (m_state.search == text)
        return;
    m_state.search = text;
    commit();
}

void ActivityModel::setModule(const QString& module) {
    if (m_state.module == module)
        return;
    m_state.module = module;
    m_state.page = 1;
    load();
}

void ActivityModel::setStatus(const QString& status) {
    if (m_state.status == status)
        return;
    m_state.status = status;
    m_state.page = 1;
    load();
}

void ActivityModel::setPage(int page) {
    if (page == m_state.page || page < 1)
        return;
    m_state.page = page;
    load();
}

void ActivityModel::setPageSize(int size) {
    if (size == m_state.pageSize || size < 1)
        return;
    m_state.pageSize = size;
    m_state.page = 1;
    load();
}

QList<Activity> ActivityModel::shown() const {
    return activity::searched(m_state.activities.items, m_state.search);
}

namespace activity {

const QStringList& modules() {
    static const QStringList list{
        QStringLiteral("auth"),    QStringLiteral("staff"),   QStringLiteral("student"),
        QStringLiteral("class"),   QStringLiteral("subject"), QStringLiteral("fees"),
        QStringLiteral("result"),  QStringLiteral("exam"),    QStringLiteral("expense"),
        QStringLiteral("session"), QStringLiteral("term")};
    return list;
}

QString moduleLabel(const QString& key) {
    return QString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
}

Badge badgeOf(const QString& module) {
    const QString key = module.toLower();
    if (key == QLatin1String("result") || key == QLatin1String("exam"))
        return {QStringLiteral("Results"), QStringLiteral("indigo")};
    if (key == QLatin1String("fees") || key == QLatin1String("school_fees_payment") ||
        key == QLatin1String("expense"))
        return {QStringLiteral("Finance"), QStringLiteral("green")};
    if (key == QLatin1String("student"))
        return {QStringLiteral("Students"), QStringLiteral("blue")};
    if (key == QLatin1String("school_settings") || key == QLatin1String("exam_settings"))
        return {QStringLiteral("Settings"), QStringLiteral("purple")};
    if (key == QLatin1String("auth"))
        return {QStringLiteral("Authentication"), QStringLiteral("grey")};
    return {moduleLabel(module), QStringLiteral("grey")};
}

QString userText(const Activity& a) {
    QString name = a.firstName.isEmpty() ? QStringLiteral("Staff")
                                         : (a.firstName + QLatin1Char(' ') + a.surname).trimmed();
    if (!a.staffType.isEmpty())
        name += QStringLiteral(" (%1)").arg(a.staffType);
    return name;
}

QList<Activity> searched(const QList<Activity>& page, const QString& search) {
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return page;
    QList<Activity> out;
    for (const Activity& a : page) {
        if (a.details.toLower().contains(needle) || a.action.toLower().contains(needle) ||
            a.surname.toLower().contains(needle))
            out.append(a);
    }
    return out;
}

QList<Group> byDay(const QList<Activity>& activities, const QDate& today) {
    QList<Group> groups;
    QList<QDate> days;
    for (const Activity& a : activities) {
        const QDate day = a.createdAt.toLocalTime().date();
        qsizetype at = days.indexOf(day);
        if (at < 0) {
            days.append(day);
            const QString title = day == today ? QStringLiteral("Today")
                                  : day == today.addDays(-1)
                                      ? QStringLiteral("Yesterday")
                                      : QLocale::c().toString(day, QStringLiteral("ddd MMM dd yyyy"));
            groups.append({title, {}});
            at = groups.size() - 1;
        }
        groups[at].entries.append(a);
    }
    return groups;
}

QString countText(qint64 total) {
    return QStringLiteral("%1 Recorded Activities").arg(total);
}

} // namespace activity

} // namespace zentrova
