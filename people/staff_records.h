#pragma once

#include "core/records/staff.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova {

// One row of a staff import as it is sent.
struct StaffImportRow {
    QString firstName;
    QString surname;
    QString staffId;
    QString gender;
    QString phoneNumber;
    QString email;
    QString staffType;
    QStringList permissions; // delegated officer roles, lower case

    // Only rows with these four are sent.
    bool isComplete() const;
    friend bool operator==(const StaffImportRow&, const StaffImportRow&) = default;
};

namespace staff {

inline constexpr const char* kAll = "ALL";

// The thirteen role strings in their order.
const QStringList& roleStrings();
// The roles a member can be given: all but director.
const QStringList& assignableRoles();
const QStringList& leadershipRoles();
// In the order the editor offers them as delegated permissions.
const QStringList& delegableRoles();
const QStringList& academicSupportRoles();
// The role string with its first hyphen replaced by a space: "head master", "non academic".
QString roleLabel(const QString& role);

// The first two characters of the full name in capitals.
QString avatarText(const StaffMember& m);

// The members the search (name, e-mail, staff ID or a subject, any case) and the role filter let
// through, in the list's order.
QList<StaffMember> filtered(const QList<StaffMember>& list, const QString& search, const QString& role);

// A signed-in user outside the leadership roles (and not a universal director) may manage only
// academic and support staff, and may not delegate officer roles.
bool isRestrictedManager(const QJsonObject& profile);
// The roles the picker offers; a current role outside them comes first so that it shows.
QStringList pickerRoles(bool restricted, const QString& currentRole = {});
// The delegated permissions the editor offers.
QStringList offeredPermissions(bool restricted);
// Whether Edit, Reset Password and Toggle Active Status are offered for this member. For a restricted
// manager only academic and support staff who hold no delegated permission: editing or resetting an
// account that carries an officer role would reach powers the manager does not hold.
bool mayManage(bool restricted, const StaffMember& m);

// The import's rows from the first sheet of a workbook.
QList<StaffImportRow> importRows(const SpreadsheetRows& sheet);
QList<StaffImportRow> completeRows(const QList<StaffImportRow>& rows);
// Why the row is not sent, by the editor's rules for this manager (complete, a role the picker offers,
// only the permissions it offers); empty when it is sent.
QString importRefusal(const StaffImportRow& row, bool restricted);
QList<StaffImportRow> sendableRows(const QList<StaffImportRow>& rows, bool restricted);
QJsonObject importRowJson(const StaffImportRow& row);

// The directory workbook of these members.
SpreadsheetTable directoryTable(const QList<StaffMember>& list);
QString directoryFileName();
// A workbook with exactly the header row the import reads and one example row.
SpreadsheetTable importTemplate();
QString templateFileName();

} // namespace staff

} // namespace zentrova
