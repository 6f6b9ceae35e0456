#include "core/writes/settings.h"

#include "core/writes/endpoints.h"

namespace zentrova::writes {

namespace {

MutationDescriptor live(Write write, QJsonValue payload, QString summary, const QStringList& ids = {}) {
    MutationDescriptor d = describe(write, std::move(payload), ids);
    d.summary = std::move(summary);
    d.live = true;
    if (!ids.isEmpty())
        d.entityId = ids.first();
    return d;
}

} // namespace

MutationDescriptor setProfilePicture(const QString& imageUrl) {
    return live(Write::SetProfilePicture, QJsonObject{{QStringLiteral("image"), imageUrl}},
                QStringLiteral("Profile picture"));
}

MutationDescriptor changePassword(const QString& currentPassword, const QString& newPassword) {
    return live(Write::ChangePassword,
                QJsonObject{{QStringLiteral("currentPassword"), currentPassword},
                            {QStringLiteral("newPassword"), newPassword}},
                QStringLiteral("Password change"));
}

MutationDescriptor saveSchoolInfo(const QJsonObject& body, const QString& schoolName) {
    return live(Write::SaveSchoolInfo, body, schoolName);
}

MutationDescriptor setSchoolLogo(const QString& logoUrl) {
    return live(Write::SetSchoolLogo, QJsonObject{{QStringLiteral("logo"), logoUrl}},
                QStringLiteral("School logo"));
}

MutationDescriptor addBankAccount(const QJsonObject& body) {
    return live(Write::AddBankAccount, body,
                body.value(QLatin1String("bankName")).toString() + QStringLiteral(" — ") +
                    body.value(QLatin1String("accountNumber")).toString());
}

MutationDescriptor createPortalSettings(const QJsonObject& body) {
    return live(Write::CreatePortalSettings, body, QStringLiteral("Exam portal settings"));
}

MutationDescriptor changePortalDates(const QString& settingId, const QJsonObject& body) {
    return live(Write::ChangePortalDates, body, QStringLiteral("Exam portal dates"), {settingId});
}

MutationDescriptor togglePortal(const QString& settingId, bool examPortal) {
    return live(examPortal ? Write::ToggleExamPortal : Write::ToggleCaPortal, QJsonValue::Undefined,
                examPortal ? QStringLiteral("Exam portal") : QStringLiteral("CA portal"), {settingId});
}

MutationDescriptor deletePortalSettings(const QString& settingId) {
    return live(Write::DeletePortalSettings, QJsonValue::Undefined, QStringLiteral("Exam portal settings"),
                {settingId});
}

MutationDescriptor saveSchoolSettings(const QJsonObject& body) {
    return live(Write::SaveSchoolSettings, body, QStringLiteral("School settings"));
}

} // namespace zentrova::writes
