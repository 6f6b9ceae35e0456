#pragma once

#include "core/grading.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::settings {

enum class Tab { Profile, SchoolInfo, ExamSettings, SchoolSettings, BankDetails, Updates };

QString tabId(Tab tab);
QString tabLabel(Tab tab);
// `director` for a universal director, else the lower-cased staffType; delegated permissions do not count.
QString settingsRole(const QJsonObject& user);
// The tabs this settings role sees, in display order.
QList<Tab> tabsFor(const QString& role);

// The signed-in member's own record.
struct Profile {
    QString image, firstName, surname, otherName, email, phoneNumber, gender, staffType;
    static Profile from(const QJsonObject& record);
    QString name() const; // "{firstName} {surname}"
};

// The school record as the School Info form holds it.
struct SchoolForm {
    QString id, schoolName, address, phoneNumber, email, motto, state, lga, logo;
    QStringList features;
    static SchoolForm from(const QJsonObject& record);
    QJsonObject body() const; // what the save sends
};

const QStringList& featureKeys();
// On: appended to the end; off: removed.
QStringList toggleFeature(QStringList features, const QString& key, bool on);
// Choosing another state empties the area; the same state (any case) keeps it.
void chooseState(SchoolForm& form, const QString& state);
// "Enter a valid email address." or empty.
QString schoolFormProblem(const SchoolForm& form);

struct BankAccount {
    QString id, bankName, accountNumber, accountName, bankCode;
    bool autoSettlement = false;
};
// `data` as a list, or a single record taken as a list of one.
QList<BankAccount> bankAccountsFrom(const QJsonValue& payload);

struct BankForm {
    QString bankName = QStringLiteral("First Bank of Nigeria");
    QString accountNumber;
    QString accountName;
    bool autoSettlement = true;
};
// "Account number and name are required" (or another refusal), else empty.
QString bankFormProblem(const BankForm& form);
// The body of the new account: the chosen bank's own code.
QJsonObject bankBody(const BankForm& form);

struct PasswordForm {
    QString current, next, confirm;
};
// The first refusal of the change, in the order the person reads the fields; empty when it may go.
QString passwordProblem(const PasswordForm& form);

// One term's portal windows.
struct Portal {
    bool isOpen = false;
    QString openDate, closeDate; // ISO 8601 UTC as stored
};
struct PortalSetting {
    QString id, term, session;
    Portal ca, exam;
};
QList<PortalSetting> portalSettingsFrom(const QJsonValue& payload);
// "Jan 05, 2026, 14:30" in local time, or "Not set".
QString portalDateText(const QString& iso);
QString portalWindowText(const Portal& portal);
QString deleteQuestion(const PortalSetting& setting);

// A picker's local date-time as the service's UTC text; nothing for an empty or unreadable picker.
std::optional<QString> utcText(const QDateTime& local);
// The stored UTC text as a local date-time to the minute; invalid for a missing or unreadable date.
QDateTime localMinute(const QString& iso);
// A picker's text: "05/01/2026 14:30" (day first, as the school writes dates), empty for no date.
QString pickerText(const QDateTime& local);
// The picker's text read back: an invalid time for an empty text, nothing when it cannot be read.
std::optional<QDateTime> readPicker(const QString& text);
QString pickerHint(); // "Use DD/MM/YYYY HH:MM"
// `{openDate, closeDate}` with each date present only when picked.
QJsonObject windowBody(const QDateTime& open, const QDateTime& close);

struct GeneralSettings {
    QString id;
    QString noOfCa = QStringLiteral("2");
    bool hasBranches = true;
    QString numberOfBranches = QStringLiteral("3");
    QString rankingMethod = QStringLiteral("Position"); // "Position" or "Average"
};
GeneralSettings generalFrom(const QJsonObject& record);
// "Number of CA must be ..." when a field cannot be sent; empty otherwise.
QString generalProblem(const GeneralSettings& general);
QJsonObject generalBody(const GeneralSettings& general);

struct BandRow {
    QString grade, minScore, remark; // as typed
};
QList<BandRow> rowsOf(const QList<grading::Band>& bands);
// The saved bands as rows, the standard scale when there are none.
QList<BandRow> rowsFrom(const QJsonObject& settingsRecord);
// The bands to send: rows without a grade dropped, grades trimmed in capitals, remarks trimmed; empty
// (with `problem` set) when a kept row's score is missing or outside 0 to 100.
std::optional<QJsonArray> bandsToSend(const QList<BandRow>& rows, QString* problem);
inline constexpr int kMinBandRows = 2;
inline constexpr int kMaxBandRows = 12;

} // namespace zentrova::settings
