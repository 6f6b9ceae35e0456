#include "core/records/results.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace zentrova::results {

namespace {

QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

QJsonObject object(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toObject();
}

} // namespace

QString ResultRow::key() const {
    const QString id = text(record, "resultId");
    if (!id.isEmpty())
        return id;
    const QString docId = text(record, "_id");
    return docId.isEmpty() ? resultReference : docId;
}

QList<ResultRow> rowsFrom(const QJsonValue& groups) {
    QList<ResultRow> out;
    for (const QJsonValue& g : groups.toArray()) {
        const QJsonObject group = g.toObject();
        const QString section = text(group, "section");
        for (const QJsonValue& c : group.value(QLatin1String("classes")).toArray()) {
            for (const QJsonValue& r : c.toObject().value(QLatin1String("results")).toArray()) {
                const QJsonObject record = r.toObject();
                const QJsonObject info = object(record, "academicInfo");
                const QJsonObject arm = object(record, "classInfo");
                ResultRow row;
                row.section = section;
                row.resultReference = text(record, "resultReference");
                row.studentName = text(object(record, "studentInfo"), "name");
                row.registrationNumber = text(object(record, "studentInfo"), "registrationNumber");
                row.classCode = (text(arm, "code") + QLatin1Char(' ') + text(arm, "subclass")).trimmed();
                row.session = text(object(record, "session"), "session");
                row.term = text(object(record, "term"), "term");
                row.average = info.value(QLatin1String("average")).toDouble(0);
                const QJsonValue position = info.value(QLatin1String("position"));
                if (text(info, "rankingMethod") == QLatin1String("position"))
                    row.position = rankCount(position);
                row.scoresChanged = scoresChangedSince(record);
                row.record = record;
                out.append(row);
            }
        }
    }
    return out;
}

bool scoresChangedSince(const QJsonObject& record) {
    const auto when = [](const QString& iso) {
        return QDateTime::fromString(iso, Qt::ISODateWithMs);
    };
    const QDateTime saved = when(text(record, "scoresUpdatedAt"));
    QDateTime generated = when(text(record, "generatedAt"));
    if (!generated.isValid())
        generated = when(text(record, "updatedAt"));
    return saved.isValid() && generated.isValid() && saved > generated;
}

std::optional<int> rankCount(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double n = value.toDouble();
    if (!(n >= 1 && n <= 100000) || n != std::floor(n))
        return std::nullopt;
    return int(n);
}

} // namespace zentrova::results
