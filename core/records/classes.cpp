#include "core/records/classes.h"

#include "core/records/fields.h"

namespace zentrova::records {

QJsonArray flattenClassGroups(const QJsonValue& payload) {
    QJsonArray out;
    for (const QJsonValue& entry : payload.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonValue list = entry.toObject().value(QLatin1String("classes"));
        if (list.isArray()) {
            for (const QJsonValue& record : list.toArray())
                out.append(record);
        } else if (!entry.toObject().value(QLatin1String("_id")).toString().isEmpty()) {
            out.append(entry); // a plain class
        }
    }
    return out;
}

QList<ClassArm> classListFrom(const QJsonValue& payload) {
    return classesFrom(flattenClassGroups(payload));
}

ClassArm classFromJson(const QJsonObject& r) {
    ClassArm arm;
    arm.id = textOf(r, "_id");
    arm.code = textOf(r, "code");
    if (arm.code.isEmpty())
        arm.code = textOf(r, "name");
    arm.subclass = textOf(r, "subclass");
    arm.section = r.value(QLatin1String("section"));
    arm.status = textOf(r, "status");
    arm.createdBy = r.value(QLatin1String("createdBy"));
    arm.serviceFormMaster = textOf(r, "formMaster");
    arm.formMaster = arm.serviceFormMaster;
    return arm;
}

QList<ClassArm> classesFrom(const QJsonArray& list) {
    return recordsFrom<ClassArm>(list, classFromJson);
}

} // namespace zentrova::records
