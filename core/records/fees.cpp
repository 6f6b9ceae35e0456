#include "core/records/fees.h"

#include "core/formatting.h"
#include "core/records/fields.h"

#include <QStringList>

namespace zentrova::fees {

namespace {

using records::textOf;

QString termLabelOf(const QJsonObject& o) {
    const QString term = labelOf(o, "term", "term");
    return termLabel(term);
}

} // namespace

QString labelOf(const QJsonObject& o, const char* member, const char* key) {
    const QString text = textOf(o.value(QLatin1String(member)).toObject(), key).trimmed();
    return text.isEmpty() ? QString::fromUtf8(kDash) : text;
}

QString datePart(const QJsonValue& value) {
    if (!value.isString())
        return {};
    const QString text = value.toString();
    const qsizetype t = text.indexOf(u'T');
    return t < 0 ? text : text.left(t);
}

QString studentName(const QJsonObject& student) {
    QStringList names;
    for (const char* key : {"firstName", "middleName", "lastName"}) {
        const QString name = textOf(student, key).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? QStringLiteral("Student") : names.join(u' ');
}

FeeSchedule scheduleFromJson(const QJsonObject& r) {
    FeeSchedule s;
    s.id = textOf(r, "_id");
    s.session = labelOf(r, "session", "session");
    s.term = termLabelOf(r);
    s.section = labelOf(r, "section", "name");
    s.amount = moneyValue(r.value(QLatin1String("amount")));
    s.lateFees = moneyValue(r.value(QLatin1String("lateFees")));
    s.openDate = datePart(r.value(QLatin1String("openDate")));
    s.closeDate = datePart(r.value(QLatin1String("closeDate")));
    s.status = textOf(r, "status") == QLatin1String("active") ? QStringLiteral("active")
                                                              : QStringLiteral("inactive");
    return s;
}

QList<FeeSchedule> schedulesFrom(const QJsonArray& list) {
    QList<FeeSchedule> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        if (v.isObject())
            out.append(scheduleFromJson(v.toObject()));
    }
    return out;
}

FeeTransaction transactionFromJson(const QJsonObject& r) {
    FeeTransaction t;
    t.id = textOf(r, "_id");
    t.reference = textOf(r, "reference");
    const QJsonObject student = r.value(QLatin1String("studentId")).toObject();
    t.studentName = studentName(student);
    t.registrationNumber = textOf(student, "registrationNumber");
    const QJsonValue cls = student.value(QLatin1String("class"));
    if (cls.isObject())
        t.classCode = textOf(cls.toObject(), "code");
    t.amount = moneyValue(r.value(QLatin1String("amount")));
    const QJsonObject schedule = r.value(QLatin1String("schoolFeesId")).toObject();
    t.section = labelOf(schedule, "section", "name");
    t.term = termLabelOf(schedule);
    t.session = labelOf(schedule, "session", "session");
    t.createdAt = textOf(r, "createdAt");
    t.date = datePart(r.value(QLatin1String("createdAt")));
    t.status = textOf(r, "status");
    return t;
}

QList<FeeTransaction> transactionsFrom(const QJsonArray& list) {
    QList<FeeTransaction> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        if (v.isObject())
            out.append(transactionFromJson(v.toObject()));
    }
    return out;
}

} // namespace zentrova::fees
