#include "people/admission_records.h"

#include "core/formatting.h"
#include "core/records/fields.h"

#include <QJsonValue>

#include <cmath>

namespace zentrova {

namespace admissions {

namespace {

QString textAt(const QJsonObject& o, const char* key) {
    return records::textOf(o, key);
}

std::optional<qint64> wholeNumber(const QJsonValue& v) {
    // Beyond 2^53 a double holds no exact whole number, and beyond 2^63 the cast is undefined.
    if (v.isDouble() && std::abs(v.toDouble()) <= 9007199254740992.0)
        return qint64(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

} // namespace

AdmissionCycle cycleFromJson(const QJsonObject& r) {
    AdmissionCycle c;
    c.id = textAt(r, "_id");
    c.title = textAt(r, "title");
    c.description = textAt(r, "description");
    // The session name can be read only when sessionId holds an object. Otherwise sessionName
    // stays empty and sessionText() shows a dash.
    const QJsonValue session = r.value(QLatin1String("sessionId"));
    if (session.isObject())
        c.sessionName = records::textOf(session.toObject(), "session");
    const QJsonValue fee = r.value(QLatin1String("applicationFee"));
    c.applicationFee = fee.isDouble() ? fee.toDouble() : fee.toString().toDouble();
    if (!std::isfinite(c.applicationFee))
        c.applicationFee = 0;
    c.startDate = textAt(r, "startDate");
    c.endDate = textAt(r, "endDate");
    // A cap of 0 caps nothing.
    const std::optional<qint64> cap = wholeNumber(r.value(QLatin1String("maxApplications")));
    // Negative caps are dropped as well. An unset cap makes applicationsText() show the count
    // alone.
    if (cap && *cap > 0)
        c.maxApplications = cap;
    c.currentApplications = wholeNumber(r.value(QLatin1String("currentApplications"))).value_or(0);
    c.status = textAt(r, "status");
    return c;
}

QList<AdmissionCycle> cyclesFrom(const QJsonArray& list) {
    return records::recordsFrom<AdmissionCycle>(list, cycleFromJson);
}

// The child's details and the parent's email sit in nested objects. If one is missing, toObject()
// gives an empty object, so the lookups still run and simply find no key.
AdmissionApplication applicationFromJson(const QJsonObject& r) {
    AdmissionApplication a;
    a.id = textAt(r, "_id");
    a.trackingId = textAt(r, "trackingId");
    a.childFullName = textAt(r, "childFullName");
    const QJsonObject child = r.value(QLatin1String("child")).toObject();
    a.gender = textAt(child, "gender");
    a.classToBeEnrolled = textAt(child, "classToBeEnrolled");
    a.dateOfBirth = textAt(child, "dateOfBirth");
    a.previousSchool = textAt(child, "previousSchool");
    a.address = textAt(child, "address");
    a.parentFullName = textAt(r, "parentFullName");
    a.parentPhone = textAt(r, "parentFullPhoneNumber");
    a.parentEmail = textAt(r.value(QLatin1String("parent")).toObject(), "email");
    a.paymentStatus = textAt(r, "paymentStatus");
    a.applicationStatus = textAt(r, "applicationStatus");
    a.reviewNotes = textAt(r, "reviewNotes");
    return a;
}

QList<AdmissionApplication> applicationsFrom(const QJsonArray& list) {
    return records::recordsFrom<AdmissionApplication>(list, applicationFromJson);
}

QString sessionText(const AdmissionCycle& c) {
    return c.sessionName.isEmpty() ? QStringLiteral("\u2014") : c.sessionName;
}

QString feeText(const AdmissionCycle& c) {
    return formatNaira(c.applicationFee);
}

// "2024-09-01T00:00:00Z" becomes "2024-09-01". The text is cut, not parsed, so a value that is no
// date passes through, shortened to ten characters. Blank text gives the caller's missing text.
QString datePart(const QString& value, const QString& missing) {
    if (value.trimmed().isEmpty())
        return missing;
    // The calendar date as written: a midnight stamp must not move a day in another time zone.
    return value.left(10);
}

QString periodText(const AdmissionCycle& c) {
    return datePart(c.startDate, QStringLiteral("\u2014")) + QStringLiteral(" to ") +
           datePart(c.endDate, QStringLiteral("\u2014"));
}

// Twelve applications read "12 / 50" under a cap of 50 and "12" without one.
QString applicationsText(const AdmissionCycle& c) {
    const QString count = QString::number(c.currentApplications);
    return c.maxApplications ? count + QStringLiteral(" / ") + QString::number(*c.maxApplications) : count;
}

QString portalStatusText(const AdmissionCycle& c) {
    if (c.status.isEmpty())
        return c.status;
    return c.status.left(1).toUpper() + c.status.mid(1);
}

Tone portalTone(const AdmissionCycle& c) {
    return c.isOpen() ? Tone::Good : Tone::Neutral;
}

// Viewing is offered for every cycle and comes first. A draft gets nothing more, an open cycle can
// be closed, and any other can be reopened.
QStringList cycleActions(const AdmissionCycle& c) {
    QStringList out{QString::fromLatin1(kViewAction)};
    if (!c.isDraft())
        out << QString::fromLatin1(c.isOpen() ? kCloseAction : kReopenAction);
    return out;
}

// The key is the value stored in applicationStatus and the label is what people read; the two
// differ for "approved", which is shown as "Accepted". The table is static, so the pointers
// infoOf() hands out stay valid.
const QList<StatusInfo>& statuses() {
    static const QList<StatusInfo> table{
        {QStringLiteral("submitted"), QStringLiteral("Submitted"), Tone::Waiting, QStringLiteral("clock")},
        {QStringLiteral("under_review"), QStringLiteral("Under Review"), Tone::Info, QStringLiteral("clock")},
        {QStringLiteral("approved"), QStringLiteral("Accepted"), Tone::Good, QStringLiteral("check")},
        {QStringLiteral("rejected"), QStringLiteral("Rejected"), Tone::Bad, QStringLiteral("x")},
        {QStringLiteral("waitlisted"), QStringLiteral("Waitlisted"), Tone::Neutral, QString()},
    };
    return table;
}

namespace {
// Returns null for a key that is not in the table, and each caller supplies its own fallback.
const StatusInfo* infoOf(const QString& key) {
    for (const StatusInfo& s : statuses()) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}
} // namespace

// An unknown status is shown by its raw key, so a new one from the server remains visible.
QString statusLabel(const QString& key) {
    const StatusInfo* s = infoOf(key);
    return s ? s->label : key;
}

Tone statusTone(const QString& key) {
    const StatusInfo* s = infoOf(key);
    return s ? s->tone : Tone::Neutral;
}

// An empty mark can mean either an unknown status or "waitlisted", which has none.
QString statusMark(const QString& key) {
    const StatusInfo* s = infoOf(key);
    return s ? s->mark : QString();
}

QString paymentText(const AdmissionApplication& a) {
    return a.paymentStatus.isEmpty() ? QStringLiteral("\u2014") : a.paymentStatus;
}

QString genderText(const AdmissionApplication& a) {
    if (a.gender.isEmpty())
        return QStringLiteral("\u2014");
    return a.gender.left(1).toUpper() + a.gender.mid(1);
}

// Only the exact text "paid" counts as good; an empty status is treated as waiting.
Tone paymentTone(const AdmissionApplication& a) {
    return a.paymentStatus == QLatin1String("paid") ? Tone::Good : Tone::Waiting;
}

bool keeps(const AdmissionApplication& a, const QString& search, const QString& statusFilter) {
    const QString needle = search.toLower();
    const bool all = statusFilter.isEmpty() || statusFilter == QLatin1String(kAll);
    const bool found = a.childFullName.toLower().contains(needle) ||
                       a.trackingId.toLower().contains(needle) || a.parentFullName.toLower().contains(needle);
    return found && (all || a.applicationStatus == statusFilter);
}

QList<AdmissionApplication> filtered(const QList<AdmissionApplication>& list, const QString& search,
                                     const QString& statusFilter) {
    QList<AdmissionApplication> out;
    for (const AdmissionApplication& a : list) {
        if (keeps(a, search, statusFilter))
            out.append(a);
    }
    return out;
}

// The order is approve, decline, letter. An approved application can still be declined and has a
// letter; a rejected one can still be approved; one that is neither offers both decisions and no
// letter.
DossierButtons dossierButtons(const AdmissionApplication& a) {
    return {!a.isApproved(), !a.isRejected(), a.isApproved()};
}

bool reasonGiven(const QString& reason) {
    return !reason.trimmed().isEmpty();
}

// Tries the school inside the user record, then the separate school record, then a fixed name. A
// blank name, or a school that is not an object, moves on to the next source, so the result is
// never blank.
QString letterSchoolName(const std::optional<QJsonObject>& user, const std::optional<QJsonObject>& school) {
    if (user) {
        const QJsonValue own = user->value(QLatin1String("school"));
        if (own.isObject()) {
            const QJsonValue name = own.toObject().value(QLatin1String("schoolName"));
            if (name.isString() && !name.toString().trimmed().isEmpty())
                return name.toString();
        }
    }
    if (school) {
        const QJsonValue name = school->value(QLatin1String("schoolName"));
        if (name.isString() && !name.toString().trimmed().isEmpty())
            return name.toString();
    }
    return QStringLiteral("Zentrova Academy");
}

QString approvalNote() {
    return QStringLiteral("Application approved after review");
}

QString cyclesButtonText(int count) {
    return QStringLiteral("Admission Cycles (%1)").arg(count);
}

QString applicantsButtonText(int count) {
    return QStringLiteral("Candidates & Applicants (%1)").arg(count);
}

} // namespace admissions

} // namespace zentrova
