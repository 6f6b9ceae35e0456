#include "core/queued_mutation.h"

#include <QRandomGenerator>
#include <QUuid>

namespace zentrova {

namespace {

// Absent text is written as an explicit JSON null, which optionalText reads back as absent.
QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Numbers become their JSON text, so ids given as 42 and as "42" end up as the same kind of value.
// Null, undefined, booleans, lists and records all count as absent.
std::optional<QString> optionalText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) // an id the screen gave as a number
        return QString::fromUtf8(compactJson(value));
    return std::nullopt;
}

} // namespace

QString mutationStatusText(MutationStatus status) {
    switch (status) {
    case MutationStatus::Pending:
        return QStringLiteral("PENDING");
    case MutationStatus::Syncing:
        return QStringLiteral("SYNCING");
    case MutationStatus::Failed:
        return QStringLiteral("FAILED");
    }
    // Reached only by a value outside the enumerators; it gives the same status that fromJson
    // falls back to.
    return QStringLiteral("PENDING");
}

// The match is exact and case-sensitive. Other text gives no value, leaving the fallback to the
// caller.
std::optional<MutationStatus> mutationStatusFromText(const QString& text) {
    if (text == QLatin1String("PENDING"))
        return MutationStatus::Pending;
    if (text == QLatin1String("SYNCING"))
        return MutationStatus::Syncing;
    if (text == QLatin1String("FAILED"))
        return MutationStatus::Failed;
    return std::nullopt;
}

QJsonObject MutationOwner::toJson() const {
    return {{QStringLiteral("staffId"), staffId}, {QStringLiteral("schoolId"), schoolId}};
}

// The staff id is required, while an absent school id becomes an empty string. Without a usable
// staff id the result is no owner at all, not an owner with blank fields.
std::optional<MutationOwner> MutationOwner::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    MutationOwner owner{optionalText(o.value(QLatin1String("staffId"))).value_or(QString()),
                        optionalText(o.value(QLatin1String("schoolId"))).value_or(QString())};
    if (owner.staffId.isEmpty())
        return std::nullopt;
    return owner;
}

std::optional<MutationOwner> MutationOwner::fromProfile(const QJsonObject& profile) {
    QString staff = optionalText(profile.value(QLatin1String("_id"))).value_or(QString());
    if (staff.isEmpty())
        staff = optionalText(profile.value(QLatin1String("id"))).value_or(QString());
    if (staff.isEmpty())
        return std::nullopt;
    // The school may be a nested record with its own id or just the bare id; a separate schoolId
    // field is consulted only when neither gives one.
    const QJsonValue school = profile.value(QLatin1String("school"));
    QString schoolId;
    if (school.isObject()) {
        const QJsonObject s = school.toObject();
        schoolId = optionalText(s.value(QLatin1String("_id")))
                       .value_or(optionalText(s.value(QLatin1String("id"))).value_or(QString()));
    } else {
        schoolId = optionalText(school).value_or(QString());
    }
    if (schoolId.isEmpty())
        schoolId = optionalText(profile.value(QLatin1String("schoolId"))).value_or(QString());
    return MutationOwner{staff, schoolId};
}

// A record without an owner matches everyone, even when there is no current user. An owned record
// needs a current user equal to its owner.
bool QueuedMutation::belongsTo(const std::optional<MutationOwner>& current) const {
    return !owner || (current && *owner == *current);
}

// Five base-36 digits give 36^5 = 60,466,176 suffixes, so ids made in the same millisecond are
// unlikely to collide, though uniqueness is not checked.
QString newMutationLocalId(qint64 msSinceEpoch) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (int i = 0; i < 5; ++i)
        suffix.append(QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]));
    return QStringLiteral("offline-mut-%1-%2").arg(msSinceEpoch).arg(suffix);
}

QString newIdempotencyKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString sentAgainText() {
    return QStringLiteral("Sent again after the program stopped — check it was not recorded twice");
}

QueuedMutation QueuedMutation::fromDescriptor(const MutationDescriptor& d, QString localId,
                                              QString idempotencyKey, const QDateTime& createdAt) {
    QueuedMutation m;
    m.localId = std::move(localId);
    m.feature = d.feature;
    m.operation = d.operation;
    m.method = d.method.toUpper();
    m.path = d.path;
    m.payload = d.payload;
    m.entityId = d.entityId;
    m.displaySnapshot = d.displaySnapshot;
    m.summary = d.summary.trimmed();
    m.createdAt = createdAt.toUTC().toString(Qt::ISODateWithMs);
    m.status = MutationStatus::Pending;
    m.idempotencyKey = std::move(idempotencyKey);
    m.probe = d.probe ? d.probe : probeForWrite(m.method, m.path, m.payload);
    return m;
}

ApiRequest QueuedMutation::request() const {
    ApiRequest r(method, path);
    r.withPayload(payload);
    r.setHeader(QString::fromLatin1(kIdempotencyHeader), idempotencyKey);
    return r;
}

QJsonObject QueuedMutation::toJson() const {
    QJsonObject o{
        {QStringLiteral("localId"), localId},
        {QStringLiteral("feature"), feature},
        {QStringLiteral("operation"), operation},
        {QStringLiteral("method"), QString::fromLatin1(method)},
        {QStringLiteral("path"), path},
        {QStringLiteral("entityId"), orNull(entityId)},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("status"), mutationStatusText(status)},
        {QStringLiteral("errorMessage"), orNull(errorMessage)},
        {QStringLiteral("idempotencyKey"), idempotencyKey},
    };
    // Undefined stays absent, so "no body" and a JSON null body remain different.
    if (!payload.isUndefined())
        o.insert(QStringLiteral("payload"), payload);
    if (!displaySnapshot.isUndefined())
        o.insert(QStringLiteral("displaySnapshot"), displaySnapshot);
    if (!summary.isEmpty())
        o.insert(QStringLiteral("summary"), summary);
    if (probe)
        o.insert(QStringLiteral("probe"), probe->toJson());
    if (inDoubt)
        o.insert(QStringLiteral("inDoubt"), true);
    if (sendStartedAt)
        o.insert(QStringLiteral("sendStartedAt"), double(*sendStartedAt));
    if (sentAgainUnchecked)
        o.insert(QStringLiteral("sentAgainUnchecked"), true);
    if (owner)
        o.insert(QStringLiteral("owner"), owner->toJson());
    return o;
}

std::optional<QueuedMutation> QueuedMutation::fromJson(const QJsonObject& o, QString* problem) {
    auto refuse = [problem](const char* why) -> std::optional<QueuedMutation> {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    const QJsonValue method = o.value(QLatin1String("method"));
    const QJsonValue path = o.value(QLatin1String("path"));
    if (!method.isString() || method.toString().trimmed().isEmpty())
        return refuse("no method");
    if (!path.isString() || path.toString().isEmpty())
        return refuse("no path");

    QueuedMutation m;
    m.method = method.toString().trimmed().toUpper().toLatin1();
    m.path = path.toString();
    m.localId = o.value(QLatin1String("localId")).toString();
    m.feature = o.value(QLatin1String("feature")).toString(QStringLiteral("general"));
    m.operation = o.value(QLatin1String("operation")).toString();
    m.payload = o.value(QLatin1String("payload"));
    m.entityId = optionalText(o.value(QLatin1String("entityId")));
    m.displaySnapshot = o.value(QLatin1String("displaySnapshot"));
    m.summary = o.value(QLatin1String("summary")).toString();
    m.createdAt = o.value(QLatin1String("createdAt")).toString();
    // An unknown status is replayed rather than dropped.
    m.status =
        mutationStatusFromText(o.value(QLatin1String("status")).toString()).value_or(MutationStatus::Pending);
    m.errorMessage = optionalText(o.value(QLatin1String("errorMessage")));
    m.idempotencyKey = o.value(QLatin1String("idempotencyKey")).toString();
    m.owner = MutationOwner::fromJson(o.value(QLatin1String("owner")));

    // Records written before these fields existed still get them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m.localId.isEmpty())
        m.localId = newMutationLocalId(now.toMSecsSinceEpoch());
    if (m.createdAt.isEmpty())
        m.createdAt = now.toString(Qt::ISODateWithMs);
    if (m.idempotencyKey.isEmpty())
        m.idempotencyKey = newIdempotencyKey();
    if (m.status != MutationStatus::Failed)
        m.errorMessage.reset();
    // A record from before probes were kept (or with one that cannot be read) gets its probe again.
    m.probe = WriteProbe::fromJson(o.value(QLatin1String("probe")));
    if (!m.probe)
        m.probe = probeForWrite(m.method, m.path, m.payload);
    m.inDoubt = o.value(QLatin1String("inDoubt")).toBool();
    m.sentAgainUnchecked = o.value(QLatin1String("sentAgainUnchecked")).toBool();
    if (const QJsonValue started = o.value(QLatin1String("sendStartedAt")); started.isDouble())
        m.sendStartedAt = qint64(started.toDouble());
    return m;
}

} // namespace zentrova
