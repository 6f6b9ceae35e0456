// The staff directory: accounts, their roles and delegated permissions, status and temporary passwords.
#include "accounts.h"
#include "collections.h"
#include "db.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "roles.h"
#include "routes.h"
#include "secrets.h"
#include "server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace zentrova::service {

namespace {

// These roles lift the limits of isRestricted(). Adding one here gives it power over staff of any
// role, officers and directors included.
const QStringList kLeadership{QStringLiteral("director"), QStringLiteral("principal"),
                              QStringLiteral("head-master"), QStringLiteral("head-mistress")};
// The values accepted in a permissions list. They are lower case because input is lowered before
// it is compared, which holds for the other role lists too.
const QStringList kDelegable{QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
                             QStringLiteral("admin-officer")};
// The only roles a restricted manager may add, edit or assign. Proprietor and chairman are not
// among them, so accounts with those roles are left to the leadership.
const QStringList kAcademicSupport{QStringLiteral("teacher"), QStringLiteral("non-academic"),
                                   QStringLiteral("librarian"), QStringLiteral("counselor")};
// Every role but director, which only the school's creation gives.
const QStringList kAssignable{
    QStringLiteral("principal"),     QStringLiteral("head-master"),  QStringLiteral("head-mistress"),
    QStringLiteral("admin-officer"), QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
    QStringLiteral("teacher"),       QStringLiteral("non-academic"), QStringLiteral("librarian"),
    QStringLiteral("counselor"),     QStringLiteral("proprietor"),   QStringLiteral("chairman")};

// A missing or non-string field reads as empty text, which the code below takes as not set.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Role checks go through this lowered form, so a stored "Principal" still matches the lower-case
// lists.
QString roleOf(const QJsonObject& staff) {
    return str(staff, "staffType").toLower();
}

// A manager outside the leadership roles: it may only manage academic and support staff, and may not
// hand out an officer role by delegation either.
bool isRestricted(const QJsonObject& caller) {
    // True for an ordinary teacher as well, since it only says the caller lacks leadership rights.
    // It must be paired with isStaffManager() before it is read as permission to manage anyone.
    return !caller.value(QLatin1String("isUniversalDirector")).toBool() &&
           !kLeadership.contains(roleOf(caller));
}

// Staff accounts are managed by the leadership and by admin officers, by role or by delegation.
bool isStaffManager(const QJsonObject& caller) {
    // Anyone unrestricted is a manager at once; only the remaining callers need the admin-officer
    // role or delegation.
    if (!isRestricted(caller))
        return true;
    if (roleOf(caller) == QLatin1String("admin-officer"))
        return true;
    for (const QJsonValue& p : caller.value(QLatin1String("permissions")).toArray()) {
        if (p.toString().toLower() == QLatin1String("admin-officer"))
            return true;
    }
    return false;
}

// Looks only at whether the list has entries, not at which ones, so any delegated permission puts
// a member out of reach of restricted managers.
bool holdsPermission(const QJsonObject& staff) {
    return !staff.value(QLatin1String("permissions")).toArray().isEmpty();
}

// Whether the caller may edit, reset or switch this member.
bool mayManage(const QJsonObject& caller, const QJsonObject& member) {
    if (!isStaffManager(caller))
        return false;
    if (!isRestricted(caller))
        return true;
    // For example, an admin officer may edit a plain teacher but not a teacher delegated
    // exam-officer. It also keeps restricted managers off their own record, because they either
    // have the admin-officer role, which is not in the list, or hold a permission.
    return kAcademicSupport.contains(roleOf(member)) && !holdsPermission(member);
}

Reply forbidden() {
    return Reply::refuse(403, QStringLiteral("You may only manage teaching and support staff who hold no "
                                             "delegated permissions."));
}

bool isEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

// Maps any letter case to the two stored spellings. An empty or missing value reads as Male with
// ok true; only an unknown word sets ok to false, and the returned text is then empty and must not
// be stored.
QString genderOf(const QJsonObject& body, bool* ok) {
    const QString raw = text(body, QStringLiteral("gender")).toLower();
    *ok = true;
    if (raw.isEmpty() || raw == QLatin1String("male"))
        return QStringLiteral("Male");
    if (raw == QLatin1String("female"))
        return QStringLiteral("Female");
    *ok = false;
    return {};
}

QJsonObject show(Call& call, const QJsonObject& staff) {
    Embeds embeds(call);
    return staffRecord(staff, embeds);
}

// Either fields or refusal is meaningful, never both. Success is an empty refusal, not a status
// value: status starts at 400 and stays there for an accepted member, and fields may be half
// filled when a check fails.
struct NewStaff {
    QJsonObject fields;
    QString refusal;
    int status = 400;
};

// A create body (one member or one import row) checked against the caller's rights and the school's
// other staff; `taken` holds the staff ids and e-mail addresses already in use, lower-cased.
NewStaff readNewStaff(const QJsonObject& caller, const QJsonObject& body, const QSet<QString>& taken) {
    NewStaff out;
    QJsonObject& f = out.fields;
    // Rights come first, so a caller who may not add staff learns nothing about the validity or
    // uniqueness of the data sent.
    if (!isStaffManager(caller)) {
        out.status = 403;
        out.refusal = QStringLiteral("Only school administrators can add staff accounts.");
        return out;
    }
    // The error text uses the request key itself, for example "phoneNumber is required.", so
    // renaming a key here also changes the message.
    for (const char* key : {"firstName", "surname", "staffId", "phoneNumber"}) {
        const QString value = text(body, QLatin1String(key));
        if (value.isEmpty()) {
            out.refusal = QStringLiteral("%1 is required.").arg(QLatin1String(key));
            return out;
        }
        f.insert(QLatin1String(key), value);
    }
    f.insert(QStringLiteral("otherName"), text(body, QStringLiteral("otherName")));
    const QString email = text(body, QStringLiteral("email"));
    if (!email.isEmpty() && !isEmail(email)) {
        out.refusal = QStringLiteral("email is not a valid e-mail address.");
        return out;
    }
    f.insert(QStringLiteral("email"), email);
    bool genderOk = false;
    f.insert(QStringLiteral("gender"), genderOf(body, &genderOk));
    if (!genderOk) {
        out.refusal = QStringLiteral("gender must be Male or Female.");
        return out;
    }
    const QString role = text(body, QStringLiteral("staffType")).toLower();
    if (!kAssignable.contains(role)) {
        out.refusal = QStringLiteral("staffType %1 is not a role that can be assigned.")
                          .arg(role.isEmpty() ? QStringLiteral("(empty)") : role);
        return out;
    }
    f.insert(QStringLiteral("staffType"), role);
    QJsonArray permissions;
    if (body.contains(QLatin1String("permissions"))) {
        if (!body.value(QLatin1String("permissions")).isArray()) {
            out.refusal = QStringLiteral("permissions must be a list of officer roles.");
            return out;
        }
        // Each name is lowered and kept once, so ["Exam-Officer", "exam-officer"] is stored as a
        // single exam-officer. An entry that is not a string reads as empty and is refused like an
        // unknown name.
        for (const QJsonValue& p : body.value(QLatin1String("permissions")).toArray()) {
            const QString permission = p.toString().toLower();
            if (!kDelegable.contains(permission)) {
                out.refusal = QStringLiteral("permissions may only name exam-officer, finance-officer or "
                                             "admin-officer.");
                return out;
            }
            if (!permissions.contains(permission))
                permissions.append(permission);
        }
    }
    // This needs both the role and the finished permission list, so it follows their parsing. An
    // empty permissions list in the body is fine for a restricted caller; a single entry brings
    // the 403.
    if (isRestricted(caller) && (!kAcademicSupport.contains(role) || !permissions.isEmpty())) {
        out.status = 403;
        out.refusal = QStringLiteral("You may only add teaching and support staff, without delegated "
                                     "permissions.");
        return out;
    }
    f.insert(QStringLiteral("permissions"), permissions);
    // Staff ids and e-mail addresses share one set because either can be a sign-in name. A new
    // staff ID that equals someone's e-mail address is refused too, and letter case makes no
    // difference.
    if (taken.contains(str(f, "staffId").toLower())) {
        out.status = 409;
        out.refusal =
            QStringLiteral("A staff member with staff ID %1 already exists.").arg(str(f, "staffId"));
        return out;
    }
    if (!email.isEmpty() && taken.contains(email.toLower())) {
        out.status = 409;
        out.refusal = QStringLiteral("A staff member with e-mail %1 already exists.").arg(email);
        return out;
    }
    // These three are set by the server and not read from the body, so a request cannot create a
    // universal director or skip the password change flag.
    f.insert(QStringLiteral("status"), QStringLiteral("active"));
    f.insert(QStringLiteral("isUniversalDirector"), false);
    f.insert(QStringLiteral("passwordUpdateRequired"), true);
    return out;
}

// Collects keys from the Staff collection without looking at status, so an inactive member's staff
// ID and e-mail stay reserved. Empty addresses are left out, since many members may have none.
QSet<QString> takenKeys(Call& call) {
    QSet<QString> taken;
    for (const QJsonObject& member : call.all(collections::Staff)) {
        taken.insert(str(member, "staffId").toLower());
        if (!str(member, "email").isEmpty())
            taken.insert(str(member, "email").toLower());
    }
    return taken;
}

// The name the member signs in with: the e-mail address, else the staff ID.
QString signInName(const QJsonObject& member) {
    // createStaff() and resetStaffPassword() reach this through issuePassword(), and updateStaff()
    // uses it directly. All must agree on the name, or the account row and the staff record would
    // point to different sign-ins.
    return str(member, "email").isEmpty() ? str(member, "staffId") : str(member, "email");
}

// A new temporary password for the member's sign-in; only its hash is kept.
QString issuePassword(Call& call, const QJsonObject& member) {
    // The clear password exists only in the return value, so the caller must put it in its reply;
    // it cannot be read back later. The member passed in must be a stored record, because its _id
    // ties the account to it.
    const QString password = temporaryPassword();
    const QString hash = hashPassword(password);
    // An empty hash signals failure and is turned into an exception, so no account is ever given
    // an empty hash.
    if (hash.isEmpty())
        throw DbError("password hashing failed");
    call.accounts().setPasswordHash(str(member, "_id"), call.schoolId(), signInName(member), hash);
    return password;
}

QString fullName(const QJsonObject& m) {
    return joinNames({str(m, "firstName"), str(m, "otherName"), str(m, "surname")});
}

Reply listStaff(Call& call) {
    const QString role = call.query(QStringLiteral("staffType")).toLower();
    const QString status = call.query(QStringLiteral("status")).toLower();
    // One Embeds serves the whole loop rather than one per member.
    Embeds embeds(call);
    QList<QJsonObject> staff;
    for (const QJsonObject& member : call.all(collections::Staff)) {
        // Both filters are optional and combine: an empty value lets all members through, and with
        // both set a member must match the two.
        if (!role.isEmpty() && member.value(QLatin1String("staffType")).toString().toLower() != role)
            continue;
        if (!status.isEmpty() && member.value(QLatin1String("status")).toString() != status)
            continue;
        staff.append(staffRecord(member, embeds));
    }
    return listReply(staff, call, QStringLiteral("staffMembers"));
}

Reply me(Call& call) {
    Embeds embeds(call);
    const QJsonObject record = staffRecord(call.staff(), embeds);
    return Reply::ok(record).with(QStringLiteral("staffMember"), record);
}

Reply createStaff(Call& call) {
    // The keys are read afresh for each request, so the uniqueness check sees the staff as stored
    // at this moment.
    NewStaff n = readNewStaff(call.staff(), call.body(), takenKeys(call));
    if (!n.refusal.isEmpty())
        return Reply::refuse(n.status, n.refusal);
    const QJsonObject member = call.insert(collections::Staff, n.fields);
    // Uses the record returned by the insert, not n.fields, because the password needs the new
    // _id. The reply is the one place where the temporary password is shown.
    const QString password = issuePassword(call, member);
    const QJsonObject record = show(call, member);
    return Reply::created(record, QStringLiteral("Staff member created successfully."))
        .with(QStringLiteral("staff"), record)
        .with(QStringLiteral("temporaryPassword"), password)
        .with(QStringLiteral("emailSent"), false);
}

Reply bulkCreateStaff(Call& call) {
    const QJsonValue rows = call.body().value(QLatin1String("staffArray"));
    if (!rows.isArray() || rows.toArray().isEmpty())
        return Reply::refuse(400, QStringLiteral("staffArray must be a non-empty list."));
    // The import runs in two passes: all rows are checked first, and records are created only if
    // none failed. This set grows as rows are accepted, which lets the second pass insert without
    // checking again.
    QSet<QString> taken = takenKeys(call);
    QList<QJsonObject> accepted;
    QJsonArray errors;
    int row = 0;
    for (const QJsonValue& value : rows.toArray()) {
        ++row;
        NewStaff n = readNewStaff(call.staff(), value.toObject(), taken);
        // A 403 concerns the caller's rights, not a typing mistake in one row, so it ends the
        // import at once and drops the row errors gathered so far.
        if (n.status == 403)
            return Reply::refuse(403, n.refusal);
        if (!n.refusal.isEmpty()) {
            errors.append(QStringLiteral("Row %1: %2").arg(row).arg(n.refusal));
            continue;
        }
        // Makes rows unique among themselves as well as against stored staff. If rows 1 and 3 both
        // carry staff ID T9, row 1 is accepted and row 3 is reported as already existing. A
        // rejected row adds nothing, so its ID stays free for later rows.
        taken.insert(str(n.fields, "staffId").toLower());
        if (!str(n.fields, "email").isEmpty())
            taken.insert(str(n.fields, "email").toLower());
        accepted.append(n.fields);
    }
    if (!errors.isEmpty()) {
        Reply refusal =
            Reply::refuse(400, QStringLiteral("Some rows could not be imported; nothing was saved."));
        refusal.body.insert(QStringLiteral("errors"), errors);
        return refusal;
    }
    // The two lists run in parallel, in row order: created holds the staff records, credentials
    // the sign-in details with the temporary passwords.
    QJsonArray credentials;
    QJsonArray created;
    for (const QJsonObject& fields : std::as_const(accepted)) {
        const QJsonObject member = call.insert(collections::Staff, fields);
        const QString password = issuePassword(call, member);
        created.append(show(call, member));
        credentials.append(QJsonObject{{QStringLiteral("name"), fullName(member)},
                                       {QStringLiteral("staffId"), str(member, "staffId")},
                                       {QStringLiteral("email"), str(member, "email")},
                                       {QStringLiteral("temporaryPassword"), password},
                                       {QStringLiteral("emailSent"), false}});
    }
    return Reply::created(created, QStringLiteral("%1 staff imported.").arg(created.size()))
        .with(QStringLiteral("createdCount"), int(created.size()))
        .with(QStringLiteral("credentials"), credentials);
}

Reply updateStaff(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Staff, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Staff member not found."));
    // Judged on the member as stored, before the body is read, so a request cannot change the role
    // first and thereby qualify.
    if (!mayManage(call.staff(), *existing))
        return forbidden();
    const QJsonObject& body = call.body();
    // Holds only the keys present in the body. An absent key leaves the stored value alone, while
    // a required name or phone number sent empty is refused instead of being cleared.
    QJsonObject fields;
    for (const char* key : {"firstName", "surname", "phoneNumber"}) {
        if (!body.contains(QLatin1String(key)))
            continue;
        const QString value = text(body, QLatin1String(key));
        if (value.isEmpty())
            return Reply::refuse(400, QStringLiteral("%1 is required.").arg(QLatin1String(key)));
        fields.insert(QLatin1String(key), value);
    }
    if (body.contains(QLatin1String("otherName")))
        fields.insert(QStringLiteral("otherName"), text(body, QStringLiteral("otherName")));
    // Sending the unchanged ID is allowed, so a form may post the whole record back. The ID must
    // stay fixed because signInName() falls back to it.
    if (body.contains(QLatin1String("staffId")) &&
        text(body, QStringLiteral("staffId")) != str(*existing, "staffId"))
        return Reply::refuse(400, QStringLiteral("staffId cannot be changed."));
    if (body.contains(QLatin1String("email"))) {
        const QString email = text(body, QStringLiteral("email"));
        if (!email.isEmpty() && !isEmail(email))
            return Reply::refuse(400, QStringLiteral("email is not a valid e-mail address."));
        for (const QJsonObject& other : call.all(collections::Staff)) {
            // The member's own record is skipped, so saving the same address again, or only
            // changing its letter case, is no conflict. An empty address clears the field and
            // cannot clash.
            if (!email.isEmpty() && str(other, "_id") != id &&
                str(other, "email").compare(email, Qt::CaseInsensitive) == 0)
                return Reply::refuse(
                    409, QStringLiteral("A staff member with e-mail %1 already exists.").arg(email));
        }
        fields.insert(QStringLiteral("email"), email);
    }
    if (body.contains(QLatin1String("gender"))) {
        bool ok = false;
        fields.insert(QStringLiteral("gender"), genderOf(body, &ok));
        if (!ok)
            return Reply::refuse(400, QStringLiteral("gender must be Male or Female."));
    }
    if (body.contains(QLatin1String("staffType"))) {
        const QString role = text(body, QStringLiteral("staffType")).toLower();
        // A member keeps a role no one may assign (director) only when it is left as it is.
        if (role != roleOf(*existing) && !kAssignable.contains(role))
            return Reply::refuse(
                400, QStringLiteral("staffType %1 is not a role that can be assigned.").arg(role));
        // mayManage() only covered the current role; this covers the new one. Without it an admin
        // officer could turn a teacher into a principal.
        if (isRestricted(call.staff()) && !kAcademicSupport.contains(role))
            return forbidden();
        fields.insert(QStringLiteral("staffType"), role);
    }
    // Dereferenced without a test because find() above has already shown that the record exists.
    const QJsonObject updated = *call.update(collections::Staff, id, fields);
    // The account row keeps its own copy of the sign-in name, so it must follow the e-mail
    // address. When the address is cleared, signInName() gives the staff ID and the member signs
    // in with that from then on.
    if (fields.contains(QLatin1String("email"))) {
        Statement st = call.db().prepare("UPDATE accounts SET email = ? WHERE staff_id = ?");
        st.bind(1, signInName(updated)).bind(2, id);
        st.run();
    }
    return Reply::ok(show(call, updated), QStringLiteral("Staff member updated successfully."));
}

Reply setStaffStatus(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    // The query value wins whenever the parameter is present, even if empty: a request with an
    // empty status in the query is refused although its body may say active.
    const QString status =
        (call.hasQuery(QStringLiteral("status")) ? call.query(QStringLiteral("status"))
                                                 : text(call.body(), QStringLiteral("status")))
            .toLower();
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("status must be active or inactive."));
    const std::optional<QJsonObject> existing = call.find(collections::Staff, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Staff member not found."));
    if (!mayManage(call.staff(), *existing))
        return forbidden();
    // Only leaving is blocked; setting one's own account to active goes through. Restricted
    // managers are already stopped by mayManage(), so this guards the leadership against locking
    // themselves out.
    if (id == call.staffId() && status == QLatin1String("inactive"))
        return Reply::refuse(400, QStringLiteral("You cannot deactivate your own account."));
    return Reply::ok(show(call, *call.update(collections::Staff, id, {{QStringLiteral("status"), status}})),
                     QStringLiteral("Staff status changed to %1.").arg(status));
}

// A reset hands the caller the member's new password, so a leader's goes only down the ranks: never to
// oneself, a peer or the director.
std::optional<Reply> refusedReset(const Call& call, const QJsonObject& member) {
    const int mine = roles::rank(roles::of(call.staff()));
    if (str(member, "_id") == call.staffId() || (mine > 0 && roles::rank(roles::of(member)) >= mine))
        return Reply::refuse(
            403, QStringLiteral("You may only reset the passwords of staff below your own role."));
    return std::nullopt;
}

Reply resetStaffPassword(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Staff, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Staff member not found."));
    if (!mayManage(call.staff(), *existing))
        return forbidden();
    if (const auto refused = refusedReset(call, *existing))
        return *refused;
    const QJsonObject member =
        *call.update(collections::Staff, id, {{QStringLiteral("passwordUpdateRequired"), true}});
    const QString password = issuePassword(call, member);
    const QJsonObject record = show(call, member);
    return Reply::ok(record, QStringLiteral("Password reset."))
        .with(QStringLiteral("staff"), record)
        .with(QStringLiteral("temporaryPassword"), password)
        .with(QStringLiteral("emailSent"), false);
}

} // namespace

// The :id segments match the param("id") calls in the handlers and must keep that name. Despite
// its path, /staff/deactivate/:id serves both directions, since setStaffStatus() takes the wanted
// status from the request.
void registerStaffRoutes(Server& server) {
    server.get(QStringLiteral("/staff"), listStaff);
    server.get(QStringLiteral("/staff/me"), me);
    server.post(QStringLiteral("/staff/create"), createStaff);
    server.post(QStringLiteral("/staff/bulk-create"), bulkCreateStaff);
    server.put(QStringLiteral("/staff/:id"), updateStaff);
    server.patch(QStringLiteral("/staff/deactivate/:id"), setStaffStatus);
    server.post(QStringLiteral("/staff/:id/reset-password"), resetStaffPassword);
}

} // namespace zentrova::service
