#include "core/records/subjects.h"

#include "core/records/fields.h"

namespace zentrova::records {

SubjectRecord subjectFromJson(const QJsonObject& r) {
    return {textOf(r, "_id"),         textOf(r, "subjectName"),
            textOf(r, "subjectCode"), textOf(r.value(QLatin1String("section")), "name"),
            textOf(r, "status"),      r.value(QLatin1String("createdBy"))};
}

QList<SubjectRecord> subjectsFrom(const QJsonArray& list) {
    return recordsFrom<SubjectRecord>(list, subjectFromJson);
}

QList<SubjectRecord> subjectsFrom(const QList<QJsonObject>& list) {
    QList<SubjectRecord> out;
    out.reserve(list.size());
    for (const QJsonObject& r : list)
        out.append(subjectFromJson(r));
    return out;
}

} // namespace zentrova::records
