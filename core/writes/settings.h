#pragma once

#include "core/queued_mutation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zentrova::writes {

// The settings writes are sent at once and never queued (`live`): without a connection they are refused.
MutationDescriptor setProfilePicture(const QString& imageUrl);
MutationDescriptor changePassword(const QString& currentPassword, const QString& newPassword);
// `body`: schoolName, address, phoneNumber, email, motto, state, lga, features.
MutationDescriptor saveSchoolInfo(const QJsonObject& body, const QString& schoolName);
MutationDescriptor setSchoolLogo(const QString& logoUrl);
// `body`: bankName, accountNumber, accountName, bankCode, autoSettlement.
MutationDescriptor addBankAccount(const QJsonObject& body);
// `body`: term, session (ids), ca and exam windows.
MutationDescriptor createPortalSettings(const QJsonObject& body);
MutationDescriptor changePortalDates(const QString& settingId, const QJsonObject& body);
MutationDescriptor togglePortal(const QString& settingId, bool examPortal);
MutationDescriptor deletePortalSettings(const QString& settingId);
// `body`: the general settings, and `gradeBands` when a grading button sends them.
MutationDescriptor saveSchoolSettings(const QJsonObject& body);

} // namespace zentrova::writes
