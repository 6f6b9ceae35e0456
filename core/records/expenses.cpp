#include "core/records/expenses.h"

#include "core/formatting.h"
#include "core/records/fields.h"

#include <QStringList>

namespace zentrova::expenses {

namespace {

using records::textOf;

// An embedded object's id and one of its fields; a bare id keeps only the id.
void readRef(const QJsonValue& v, const char* field, QString* id, QString* value) {
    if (v.isObject()) {
        *id = textOf(v.toObject(), "_id");
        *value = textOf(v.toObject(), field);
    } else if (v.isString()) {
        *id = v.toString();
    }
}

} // namespace

Expense expenseFromJson(const QJsonObject& r) {
    Expense e;
    e.id = textOf(r, "_id");
    e.reason = textOf(r, "reason");
    e.amount = moneyValue(r.value(QLatin1String("amountSpent")));
    readRef(r.value(QLatin1String("section")), "name", &e.sectionId, &e.sectionName);
    readRef(r.value(QLatin1String("term")), "term", &e.termId, &e.term);
    readRef(r.value(QLatin1String("session")), "session", &e.sessionId, &e.session);
    e.status = textOf(r, "status");
    e.createdAt = textOf(r, "createdAt");
    e.note = textOf(r, "note");
    const QJsonValue createdBy = r.value(QLatin1String("createdBy"));
    e.createdById = createdBy.isObject() ? textOf(createdBy.toObject(), "_id") : createdBy.toString();
    e.createdBy = staffName(createdBy);
    e.approvedBy = staffName(r.value(QLatin1String("approvedBy")));
    e.rejectedBy = staffName(r.value(QLatin1String("rejectedBy")));
    return e;
}

QList<Expense> expensesFrom(const QJsonArray& list) {
    return records::recordsFrom<Expense>(list, expenseFromJson);
}

QString staffName(const QJsonValue& staff) {
    const QJsonObject o = staff.toObject();
    QStringList parts;
    for (const char* key : {"firstName", "surname"}) {
        const QString part = textOf(o, key).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? QStringLiteral("\u2014") : parts.join(u' ');
}

} // namespace zentrova::expenses
