// Many records at once, for the client's lists that span several pages.
#include "seed_fill.h"

#include "collections.h"
#include "db.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

namespace zentrova::service {

namespace {

const QStringList& fillable() {
    static const QStringList kinds{QStringLiteral("payments"), QStringLiteral("expenses"),
                                   QStringLiteral("students"), QStringLiteral("staff")};
    return kinds;
}

QString collectionOf(const QString& kind) {
    if (kind == QLatin1String("payments"))
        return collections::Payments;
    if (kind == QLatin1String("expenses"))
        return collections::Expenses;
    if (kind == QLatin1String("students"))
        return collections::Students;
    return collections::Staff;
}

// The record made from `model` as the `n`th extra one, `at` its creation time.
QJsonObject numbered(const QString& kind, QJsonObject doc, int n, const QDateTime& at) {
    doc.remove(QStringLiteral("_id"));
    doc.insert(QStringLiteral("createdAt"), at.toString(Qt::ISODateWithMs));
    const QString number = QString::number(n).rightJustified(5, QLatin1Char('0'));
    if (kind == QLatin1String("payments")) {
        doc.insert(QStringLiteral("reference"), QStringLiteral("ZDA-FILL-%1").arg(number));
        doc.insert(QStringLiteral("amount"), 1000 + n);
        doc.insert(QStringLiteral("status"), QStringLiteral("successful"));
        for (const char* key : {"method", "source", "tellerReference", "note", "recordedById"})
            doc.remove(QLatin1String(key));
    } else if (kind == QLatin1String("expenses")) {
        doc.insert(QStringLiteral("reason"), QStringLiteral("Filled expense %1").arg(number));
        doc.insert(QStringLiteral("amountSpent"), 500 + n);
        doc.insert(QStringLiteral("status"), QStringLiteral("pending"));
        for (const char* key : {"note", "approvedById", "rejectedById"})
            doc.remove(QLatin1String(key));
    } else if (kind == QLatin1String("students")) {
        doc.insert(QStringLiteral("firstName"), QStringLiteral("Filled"));
        doc.insert(QStringLiteral("middleName"), QString());
        doc.insert(QStringLiteral("lastName"), QStringLiteral("Student %1").arg(number));
        doc.insert(QStringLiteral("registrationNumber"), QStringLiteral("ZDA/FILL/%1").arg(number));
        doc.remove(QStringLiteral("email"));
    } else {
        doc.insert(QStringLiteral("firstName"), QStringLiteral("Filled"));
        doc.insert(QStringLiteral("surname"), QStringLiteral("Staff %1").arg(number));
        doc.insert(QStringLiteral("otherName"), QString());
        doc.insert(QStringLiteral("staffId"), QStringLiteral("FILL/%1").arg(number));
        doc.insert(QStringLiteral("email"), QStringLiteral("fill.%1@zentrova-academy.test").arg(number));
        doc.insert(QStringLiteral("staffType"), QStringLiteral("teacher"));
        doc.remove(QStringLiteral("permissions"));
    }
    return doc;
}

} // namespace

std::optional<QHash<QString, int>> parseFill(const QString& text, QString* error) {
    QHash<QString, int> counts;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char('='));
        bool ok = false;
        const int n = pair.size() == 2 ? pair.at(1).trimmed().toInt(&ok) : 0;
        const QString kind = pair.value(0).trimmed();
        if (!ok || n < 0 || n > 100000 || !fillable().contains(kind)) {
            *error = QStringLiteral("--fill takes kind=count pairs, kinds: %1").arg(fillable().join(u", "));
            return std::nullopt;
        }
        counts.insert(kind, n);
    }
    return counts;
}

QString fillRecords(Db& db, const QString& schoolId, const QHash<QString, int>& counts) {
    Transaction tx(db);
    for (const QString& kind : fillable()) {
        const int count = counts.value(kind);
        if (count == 0)
            continue;
        const QString collection = collectionOf(kind);
        const QList<QJsonObject> existing = db.all(collection, schoolId);
        QJsonObject model;
        for (const QJsonObject& doc : existing) {
            // Staff accounts: a teacher's record, never an account that signs in as someone else's role.
            if (kind != QLatin1String("staff") ||
                doc.value(QLatin1String("staffType")) == QLatin1String("teacher")) {
                model = doc;
                break;
            }
        }
        if (model.isEmpty())
            return QStringLiteral("--fill %1 needs a school with one such record (--seed demo)").arg(kind);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int n = 1; n <= count - existing.size(); ++n)
            db.insert(collection, schoolId, numbered(kind, model, n, start.addSecs(n)));
    }
    tx.commit();
    return {};
}

} // namespace zentrova::service
