#include "academic/class_records.h"

#include "core/records/fields.h"

#include <algorithm>

namespace zentrova::classes {

using records::joinedName;
using records::textOf;

QList<ClassArm> armsFrom(const QJsonArray& list) {
    QList<ClassArm> arms = records::classesFrom(list);
    fillFormMasters(arms, nullptr);
    return arms;
}

QHash<QString, QString> currentFormMasters(const QJsonArray& history) {
    QHash<QString, QString> masters;
    for (const QJsonValue& v : history) {
        const QJsonObject entry = v.toObject();
        // toBool() gives false for a missing or non-boolean value, so such an entry counts as not
        // current.
        if (entry.value(QLatin1String("isCurrent")).toBool() != true)
            continue;
        // toObject() gives an empty object when the class is not embedded. An entry without a
        // class id has no key to be stored under and is skipped.
        const QString classId = textOf(entry.value(QLatin1String("class")).toObject(), "_id");
        if (classId.isEmpty())
            continue;
        const QString name = joinedName(entry.value(QLatin1String("teacher")).toObject());
        masters.insert(classId, name.isEmpty() ? QStringLiteral("Assigned Teacher") : name);
    }
    return masters;
}

// An empty map is not the same as no map: with an empty one each arm becomes "Unassigned", even if
// the service named a form master. serviceFormMaster itself is left alone, so this can run again
// on the same arms with another map.
void fillFormMasters(QList<ClassArm>& arms, const QHash<QString, QString>* masters) {
    for (ClassArm& arm : arms) {
        if (masters)
            arm.formMaster = masters->value(arm.id, unassignedText());
        else
            arm.formMaster = arm.serviceFormMaster.isEmpty() ? unassignedText() : arm.serviceFormMaster;
    }
}

QString unassignedText() {
    return QStringLiteral("Unassigned");
}

QString teacherOptionText(const StaffRecord& t) {
    // Trimming removes the joining space when the first name or the surname is empty.
    const QString name = (t.firstName + u' ' + t.surname).trimmed();
    return t.email.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, t.email);
}

// The result is never empty: null, a number, an empty string or an object without a name all give
// the default. Arms without a section can therefore be found by filtering or searching for
// "General Section".
QString sectionName(const QJsonValue& section) {
    if (section.isObject()) {
        const QString name = section.toObject().value(QLatin1String("name")).toString();
        if (!name.isEmpty())
            return name;
    } else if (section.isString() && !section.toString().isEmpty()) {
        return section.toString();
    }
    return QStringLiteral("General Section");
}

// An embedded section's id is returned without checking that `sections` contains it. A section
// given as text must match a name exactly, including case, and the first match wins.
QString sectionIdOf(const QJsonValue& section, const QList<SectionRecord>& sections) {
    if (section.isObject())
        return section.toObject().value(QLatin1String("_id")).toString();
    if (section.isString()) {
        for (const SectionRecord& s : sections) {
            if (s.name == section.toString())
                return s.id;
        }
    }
    return {};
}

QString armTitle(const ClassArm& arm) {
    return arm.subclass.isEmpty() ? arm.code : QStringLiteral("%1 (%2)").arg(arm.code, arm.subclass);
}

bool isInactive(const ClassArm& arm) {
    return arm.status == QLatin1String("inactive");
}

QString statusText(const ClassArm& arm) {
    return arm.status.isEmpty() ? QStringLiteral("active") : arm.status;
}

QStringList bulkArmNames(const QString& field) {
    QStringList names;
    // "Gold, ,Silver," splits into four pieces, of which "Gold" and "Silver" remain.
    for (const QString& piece : field.split(u',')) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString bulkHint(int count) {
    return QStringLiteral("Creates %1 distinct arms automatically").arg(count);
}

// An arm must pass both the section filter and the search. An empty filter means every section,
// just as kAllSections does, but that word is compared with its exact case. The search text is not
// trimmed, so spaces around it count. Searching "gold" under "ALL" keeps code "JSS 1" with
// subclass "Gold".
QList<ClassArm> filtered(const QList<ClassArm>& arms, const QString& search, const QString& sectionFilter) {
    const bool allSections = sectionFilter.isEmpty() || sectionFilter == QLatin1String(kAllSections);
    QList<ClassArm> out;
    out.reserve(arms.size());
    std::copy_if(arms.cbegin(), arms.cend(), std::back_inserter(out), [&](const ClassArm& arm) {
        const QString section = sectionName(arm.section);
        if (!allSections && section.compare(sectionFilter, Qt::CaseInsensitive) != 0)
            return false;
        if (search.isEmpty())
            return true;
        return arm.code.contains(search, Qt::CaseInsensitive) ||
               arm.subclass.contains(search, Qt::CaseInsensitive) ||
               section.contains(search, Qt::CaseInsensitive) ||
               arm.formMaster.contains(search, Qt::CaseInsensitive);
    });
    return out;
}

QString deleteQuestion(const ClassArm& arm) {
    // Gives "JSS 1 Gold" without the parentheses of armTitle(), and "JSS 1" when there is no arm
    // name.
    const QString name = (arm.code + u' ' + arm.subclass).trimmed();
    return QStringLiteral("Delete class arm \"%1\"? This cannot be undone.").arg(name);
}

} // namespace zentrova::classes
