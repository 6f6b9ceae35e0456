#include "core/writes/staff.h"

#include "core/writes/endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::writes {

namespace {

void putPermissions(QJsonObject& body, const QStringList& permissions) {
    if (!permissions.isEmpty())
        body.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(permissions));
}

} // namespace

MutationDescriptor createStaff(const NewStaff& b) {
    QJsonObject body{{QStringLiteral("firstName"), b.firstName},     {QStringLiteral("surname"), b.surname},
                     {QStringLiteral("otherName"), b.otherName},     {QStringLiteral("email"), b.email},
                     {QStringLiteral("phoneNumber"), b.phoneNumber}, {QStringLiteral("gender"), b.gender},
                     {QStringLiteral("staffType"), b.staffType},     {QStringLiteral("staffId"), b.staffId}};
    putPermissions(body, b.permissions);
    return describe(Write::CreateStaff, body);
}

MutationDescriptor createStaffMembers(const QList<StaffRow>& rows) {
    QJsonArray list;
    for (const StaffRow& r : rows) {
        QJsonObject o{{QStringLiteral("firstName"), r.firstName},     {QStringLiteral("surname"), r.surname},
                      {QStringLiteral("staffId"), r.staffId},         {QStringLiteral("gender"), r.gender},
                      {QStringLiteral("phoneNumber"), r.phoneNumber}, {QStringLiteral("email"), r.email},
                      {QStringLiteral("staffType"), r.staffType}};
        putPermissions(o, r.permissions);
        list.append(o);
    }
    return describe(Write::CreateStaffMembers, QJsonObject{{QStringLiteral("staffArray"), list}});
}

MutationDescriptor editStaff(const QString& staffId, const StaffEdit& b) {
    MutationDescriptor d = describe(Write::EditStaff,
                                    QJsonObject{{QStringLiteral("firstName"), b.firstName},
                                                {QStringLiteral("surname"), b.surname},
                                                {QStringLiteral("otherName"), b.otherName},
                                                {QStringLiteral("staffId"), b.staffId},
                                                {QStringLiteral("phoneNumber"), b.phoneNumber},
                                                {QStringLiteral("email"), b.email},
                                                {QStringLiteral("gender"), b.gender},
                                                {QStringLiteral("staffType"), b.staffType}},
                                    {staffId});
    d.entityId = staffId;
    return d;
}

MutationDescriptor setStaffStatus(const QString& staffId, const QString& status) {
    MutationDescriptor d = describe(Write::SetStaffStatus, QJsonValue::Undefined, {staffId},
                                    QStringLiteral("status=") + ApiRequest::encodeComponent(status));
    d.entityId = staffId;
    return d;
}

MutationDescriptor resetStaffPassword(const QString& staffId) {
    MutationDescriptor d = describe(Write::ResetStaffPassword, QJsonValue::Undefined, {staffId});
    d.live = true;
    d.entityId = staffId;
    return d;
}

bool isStaffPath(const QString& path) {
    return path.startsWith(QLatin1String("/staff"));
}

ChangeFilter staffChanges() {
    return ChangeFilter{QStringLiteral("general"), {QStringLiteral("/staff/")}};
}

} // namespace zentrova::writes
