#include "people/staff_records.h"

#include <QRegularExpression>

#include "core/navigation.h"
#include "core/records/fields.h"

namespace zentrova::staff {

namespace {

QString cell(const QMap<QString, QString>& row, const char* column) {
    return row.value(QLatin1String(column)).trimmed();
}

bool has(const QMap<QString, QString>& row, const char* column) {
    return !cell(row, column).isEmpty();
}

} // namespace

} // namespace zentrova::staff

namespace zentrova {
// Gender, e-mail and role may be empty. A cell of spaces counts as missing because importRows has
// already trimmed it.
bool StaffImportRow::isComplete() const {
    return !firstName.isEmpty() && !surname.isEmpty() && !staffId.isEmpty() && !phoneNumber.isEmpty();
}
} // namespace zentrova

namespace zentrova::staff {

// The order matters: assignableRoles, leadershipRoles and academicSupportRoles cut their lists out
// of this one by position. A role inserted or moved here can shift those cuts, and with them who
// may manage whom.
const QStringList& roleStrings() {
    static const QStringList roles{
        QStringLiteral("director"),        QStringLiteral("principal"),     QStringLiteral("head-master"),
        QStringLiteral("head-mistress"),   QStringLiteral("admin-officer"), QStringLiteral("exam-officer"),
        QStringLiteral("finance-officer"), QStringLiteral("teacher"),       QStringLiteral("non-academic"),
        QStringLiteral("librarian"),       QStringLiteral("counselor"),     QStringLiteral("proprietor"),
        QStringLiteral("chairman")};
    return roles;
}

const QStringList& assignableRoles() {
    static const QStringList roles = roleStrings().mid(1);
    return roles;
}

// Positions 0 to 3: director, principal, head-master and head-mistress. isRestrictedManager leaves
// these unrestricted.
const QStringList& leadershipRoles() {
    static const QStringList roles = roleStrings().mid(0, 4);
    return roles;
}

const QStringList& delegableRoles() {
    static const QStringList roles{QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
                                   QStringLiteral("admin-officer")};
    return roles;
}

// Positions 7 to 10: teacher, non-academic, librarian and counselor. They are both the roles a
// restricted manager is offered and the ones mayManage lets through.
const QStringList& academicSupportRoles() {
    static const QStringList roles = roleStrings().mid(7, 4);
    return roles;
}

QString roleLabel(const QString& role) {
    QString label = role;
    const qsizetype hyphen = label.indexOf(QLatin1Char('-'));
    if (hyphen >= 0)
        label[hyphen] = QLatin1Char(' ');
    return label;
}

QString avatarText(const StaffMember& m) {
    return m.name.left(2).toUpper();
}

// An empty search lets everyone through, and so does an empty role. The search is lowered to match
// searchKey but not trimmed, so spaces typed around a word count. The role must equal the
// lower-case staffType exactly.
QList<StaffMember> filtered(const QList<StaffMember>& list, const QString& search, const QString& role) {
    const QString needle = search.toLower();
    const bool anyRole = role.isEmpty() || role == QLatin1String(kAll);
    QList<StaffMember> out;
    for (const StaffMember& m : list) {
        if (!anyRole && m.staffType != role)
            continue;
        // The key's line breaks keep a search from matching across two fields.
        if (!needle.isEmpty() && (needle.contains(QLatin1Char('\n')) || !m.searchKey.contains(needle)))
            continue;
        out.append(m);
    }
    return out;
}

// A profile without a staffType reads as an empty role, which is not a leadership role, so that
// user counts as restricted.
bool isRestrictedManager(const QJsonObject& profile) {
    if (nav::isUniversalDirector(profile))
        return false;
    return !leadershipRoles().contains(
        profile.value(QLatin1String("staffType")).toString().trimmed().toLower());
}

// For a restricted manager and the current role "Principal" the result is principal, teacher,
// non-academic, librarian, counselor. prepend changes this function's own copy; the shared static
// list stays as it was.
QStringList pickerRoles(bool restricted, const QString& currentRole) {
    QStringList roles = restricted ? academicSupportRoles() : assignableRoles();
    const QString current = currentRole.toLower();
    if (!current.isEmpty() && !roles.contains(current))
        roles.prepend(current);
    return roles;
}

QStringList offeredPermissions(bool restricted) {
    return restricted ? QStringList() : delegableRoles();
}

// For a restricted manager a teacher without permissions passes; the same teacher holding
// exam-officer does not, and neither does an admin-officer.
bool mayManage(bool restricted, const StaffMember& m) {
    return !restricted || (academicSupportRoles().contains(m.staffType) && m.permissions.isEmpty());
}

QList<StaffImportRow> importRows(const SpreadsheetRows& sheet) {
    QList<StaffImportRow> out;
    out.reserve(sheet.rows.size());
    for (const QMap<QString, QString>& row : sheet.rows) {
        StaffImportRow r;
        const QStringList words = cell(row, "Full Name").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        r.firstName = has(row, "First Name") ? cell(row, "First Name") : words.value(0);
        r.surname = has(row, "Surname")     ? cell(row, "Surname")
                    : has(row, "Last Name") ? cell(row, "Last Name")
                                            : words.mid(1).join(QLatin1Char(' '));
        r.staffId = cell(row, "Staff ID");
        r.gender = has(row, "Gender") ? cell(row, "Gender") : QStringLiteral("Male");
        r.phoneNumber = cell(row, "Phone");
        r.email = cell(row, "Email");
        r.staffType = has(row, "Role") ? cell(row, "Role").toLower() : QStringLiteral("teacher");
        for (const QString& p : cell(row, "Permissions").split(QRegularExpression(QStringLiteral("[,;]"))))
            if (!p.trimmed().isEmpty() && !r.permissions.contains(p.trimmed().toLower()))
                r.permissions.append(p.trimmed().toLower());
        out.append(r);
    }
    return out;
}

QList<StaffImportRow> completeRows(const QList<StaffImportRow>& rows) {
    QList<StaffImportRow> out;
    for (const StaffImportRow& r : rows) {
        if (r.isComplete())
            out.append(r);
    }
    return out;
}

QString importRefusal(const StaffImportRow& r, bool restricted) {
    if (!r.isComplete())
        return QStringLiteral("First name, surname, staff ID and phone are required.");
    if (!pickerRoles(restricted).contains(r.staffType)) {
        if (restricted && assignableRoles().contains(r.staffType))
            return QStringLiteral("You may import teaching and support staff only, not %1.")
                .arg(roleLabel(r.staffType));
        return QStringLiteral("\"%1\" is not a role that can be given.").arg(r.staffType);
    }
    if (!r.permissions.isEmpty() && restricted)
        return QStringLiteral("You may not give delegated permissions.");
    const QStringList offered = offeredPermissions(restricted);
    for (const QString& p : r.permissions) {
        if (!offered.contains(p))
            return QStringLiteral("\"%1\" is not a permission that can be given.").arg(p);
    }
    return {};
}

QList<StaffImportRow> sendableRows(const QList<StaffImportRow>& rows, bool restricted) {
    QList<StaffImportRow> out;
    for (const StaffImportRow& r : rows) {
        if (importRefusal(r, restricted).isEmpty())
            out.append(r);
    }
    return out;
}

QJsonObject importRowJson(const StaffImportRow& r) {
    QJsonObject o{{QStringLiteral("firstName"), r.firstName},     {QStringLiteral("surname"), r.surname},
                  {QStringLiteral("staffId"), r.staffId},         {QStringLiteral("gender"), r.gender},
                  {QStringLiteral("phoneNumber"), r.phoneNumber}, {QStringLiteral("email"), r.email},
                  {QStringLiteral("staffType"), r.staffType}};
    if (!r.permissions.isEmpty())
        o.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(r.permissions));
    return o;
}

// Columns and values are matched by position, so both lists must keep the same length and order.
// The row map sorts its keys, which leaves t.columns as the one place that holds the column order.
SpreadsheetTable directoryTable(const QList<StaffMember>& list) {
    SpreadsheetTable t;
    t.sheetName = QStringLiteral("Staff");
    t.columns = {QStringLiteral("Staff ID"),
                 QStringLiteral("Full Name"),
                 QStringLiteral("Email"),
                 QStringLiteral("Phone"),
                 QStringLiteral("Role"),
                 QStringLiteral("Assigned Subjects"),
                 QStringLiteral("Assigned Classes"),
                 QStringLiteral("Status")};
    for (const StaffMember& m : list) {
        // Every value a text: the writer never turns one into a formula.
        const QStringList values{m.staffId,
                                 m.name,
                                 m.email,
                                 m.phoneNumber,
                                 m.staffType,
                                 m.subjects.join(QStringLiteral(", ")),
                                 m.classes.join(QStringLiteral(", ")),
                                 m.status};
        QVariantMap row;
        for (qsizetype i = 0; i < values.size(); ++i)
            row.insert(t.columns.at(i), values.at(i));
        t.rows.append(row);
    }
    return t;
}

QString directoryFileName() {
    return QStringLiteral("Zentrova_Faculty_Directory.xlsx");
}

// The headings must be spelled as importRows looks them up. It also accepts Last Name and Full
// Name, which the template leaves out in favour of separate name columns.
SpreadsheetTable importTemplate() {
    SpreadsheetTable t;
    t.sheetName = QStringLiteral("Staff");
    t.columns = {QStringLiteral("First Name"), QStringLiteral("Surname"), QStringLiteral("Staff ID"),
                 QStringLiteral("Email"),      QStringLiteral("Phone"),   QStringLiteral("Gender"),
                 QStringLiteral("Role")};
    // The phone as text keeps its leading zero.
    const QStringList example{QStringLiteral("Amina"),       QStringLiteral("Yusuf"),
                              QStringLiteral("STF/001"),     QStringLiteral("amina.yusuf@example.com"),
                              QStringLiteral("08012345678"), QStringLiteral("Female"),
                              QStringLiteral("teacher")};
    QVariantMap row;
    for (qsizetype i = 0; i < example.size(); ++i)
        row.insert(t.columns.at(i), example.at(i));
    t.rows.append(row);
    return t;
}

QString templateFileName() {
    return QStringLiteral("Zentrova_Staff_Import_Template.xlsx");
}

} // namespace zentrova::staff
