#include "core/writes/endpoints.h"

#include "core/requests.h"

#include <QJsonArray>

#include <array>

namespace zentrova::writes {

namespace {

QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble() || value.isBool())
        return QString::fromUtf8(compactJson(value));
    return {};
}

QString field(const QJsonObject& body, const char* name) {
    return textOf(body.value(QLatin1String(name)));
}

WriteProbe listProbe(const ApiRequest& read, QString member, QString nested = {}) {
    WriteProbe p;
    p.path = read.path;
    p.params = read.params;
    p.member = std::move(member);
    p.nested = std::move(nested);
    return p;
}

std::optional<WriteProbe> withKeys(WriteProbe probe, std::optional<QList<QJsonObject>> keys) {
    if (!keys)
        return std::nullopt;
    probe.records = std::move(*keys);
    return probe;
}

std::optional<WriteProbe> withKey(WriteProbe probe, std::optional<QJsonObject> key) {
    if (!key)
        return std::nullopt;
    return withKeys(std::move(probe), QList<QJsonObject>{*key});
}

// One key per element of a bulk write's list; none when an element lacks its key.
template <typename KeyOf> std::optional<QList<QJsonObject>> keysOfList(const QJsonValue& list, KeyOf keyOf) {
    if (!list.isArray() || list.toArray().isEmpty())
        return std::nullopt;
    QList<QJsonObject> keys;
    for (const QJsonValue& v : list.toArray()) {
        std::optional<QJsonObject> key = keyOf(v.toObject());
        if (!key)
            return std::nullopt;
        keys.append(*key);
    }
    return keys;
}

std::optional<QJsonObject> allOf(const QJsonObject& b, std::initializer_list<const char*> names) {
    QJsonObject key;
    for (const char* name : names) {
        const QString value = field(b, name);
        if (value.isEmpty())
            return std::nullopt;
        key.insert(QLatin1String(name), value);
    }
    return key;
}

std::optional<QJsonObject> sectionKey(const QJsonObject& b) {
    const QString name = field(b, "name");
    if (name.isEmpty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("name"), name}};
}

std::optional<QJsonObject> subjectKey(const QJsonObject& b) {
    const QString name = field(b, "subjectName");
    if (name.isEmpty())
        return std::nullopt;
    QJsonObject key{{QStringLiteral("subjectName"), name}};
    if (const QString section = field(b, "section"); !section.isEmpty())
        key.insert(QStringLiteral("section"), section);
    return key;
}

std::optional<QJsonObject> armKey(const QJsonObject& b, const char* sectionField) {
    const QString section = field(b, sectionField);
    const QString code = field(b, "code");
    if (section.isEmpty() || code.isEmpty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("section"), section},
                       {QStringLiteral("code"), code},
                       {QStringLiteral("subclass"), field(b, "subclass")}};
}

// Besides its key, the names the record shows: a record that only shares the key with the write (a taken
// e-mail address or registration number, which the service refuses) must not pass for it.
void addNames(QJsonObject& key, const QJsonObject& b, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const QString value = field(b, name); !value.isEmpty())
            key.insert(QLatin1String(name), value);
    }
}

// A staff member is known by e-mail address, else by staff id.
std::optional<QJsonObject> staffKey(const QJsonObject& b) {
    QJsonObject key;
    if (const QString email = field(b, "email"); !email.isEmpty())
        key.insert(QStringLiteral("email"), email);
    else if (const QString staffId = field(b, "staffId"); !staffId.isEmpty())
        key.insert(QStringLiteral("staffId"), staffId);
    else
        return std::nullopt;
    addNames(key, b, {"firstName", "surname"});
    return key;
}

std::optional<QJsonObject> studentKey(const QJsonObject& b) {
    const QString number = field(b, "registrationNumber");
    if (number.isEmpty())
        return std::nullopt;
    QJsonObject key{{QStringLiteral("registrationNumber"), number}};
    addNames(key, b, {"firstName", "lastName"});
    return key;
}

std::optional<WriteProbe> sessionProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::sessions(), QStringLiteral("sessions")), allOf(b, {"session"}));
}

std::optional<WriteProbe> termProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::terms(), QStringLiteral("terms")), allOf(b, {"term", "session"}));
}

std::optional<WriteProbe> sectionProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::sections(), QStringLiteral("sections")), sectionKey(b));
}

WriteProbe armList() {
    return listProbe(requests::classes(), QString(), QStringLiteral("classes"));
}

std::optional<WriteProbe> armProbe(const QJsonObject& b) {
    return withKey(armList(), armKey(b, "sectionId"));
}

std::optional<WriteProbe> armsProbe(const QJsonObject& b) {
    return withKeys(armList(), keysOfList(b.value(QLatin1String("classes")),
                                          [](const QJsonObject& row) { return armKey(row, "section"); }));
}

std::optional<WriteProbe> subjectProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::subjects(), QString()), subjectKey(b));
}

std::optional<WriteProbe> subjectsProbe(const QJsonObject& b) {
    return withKeys(listProbe(requests::subjects(), QString()),
                    keysOfList(b.value(QLatin1String("subjects")), subjectKey));
}

std::optional<WriteProbe> assignmentProbe(const QJsonObject& b) {
    std::optional<QJsonObject> key = allOf(b, {"session", "term"});
    const QString subject = field(b, "subjectName");
    const QString classCode = field(b, "classCode");
    if (!key || subject.isEmpty() || classCode.isEmpty())
        return std::nullopt;
    key->insert(QStringLiteral("subject.subjectName"), subject);
    key->insert(QStringLiteral("class.code"), classCode);
    return withKey(listProbe(requests::subjectClasses(), QString(), QStringLiteral("classes")), key);
}

std::optional<WriteProbe> studentProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::students(), QStringLiteral("students")), studentKey(b));
}

WriteProbe staffList() {
    return listProbe(requests::staff(), QStringLiteral("staffMembers"));
}

std::optional<WriteProbe> staffProbe(const QJsonObject& b) {
    return withKey(staffList(), staffKey(b));
}

std::optional<WriteProbe> staffMembersProbe(const QJsonObject& b) {
    return withKeys(staffList(), keysOfList(b.value(QLatin1String("staffArray")), staffKey));
}

std::optional<WriteProbe> feeScheduleProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::schoolFees(), QStringLiteral("schoolFeess")),
                   allOf(b, {"section", "term", "session"}));
}

std::optional<WriteProbe> noticeProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::notifications(), QStringLiteral("notifications")),
                   allOf(b, {"header", "message", "notificationType"}));
}

std::optional<WriteProbe> ticketProbe(const QJsonObject& b) {
    return withKey(listProbe(requests::schoolComplaints(), QString()), allOf(b, {"subject", "message"}));
}

constexpr bool kReplaces = true; // a second send sets the same state again
constexpr bool kAdds = false;    // a second send can make a second record or apply twice

// clang-format off
constexpr std::array kTable{
    // Sessions, terms and sections.
    Endpoint{Write::CreateSession, "POST", "/session/create", "general", "CREATE", kAdds, &sessionProbe},
    Endpoint{Write::ActivateSession, "PATCH", "/session/deactivate/{session}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::CreateTerm, "POST", "/term", "general", "CREATE", kAdds, &termProbe},
    Endpoint{Write::ActivateTerm, "PATCH", "/term/{term}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::CreateSection, "POST", "/section/create", "general", "CREATE", kAdds, &sectionProbe},
    // Classes and their arms.
    Endpoint{Write::CreateClass, "POST", "/class", "classes", "CREATE", kAdds, &armProbe},
    Endpoint{Write::CreateClasses, "POST", "/class/bulk", "classes", "CREATE", kAdds, &armsProbe},
    Endpoint{Write::EditClass, "PUT", "/class/{arm}", "classes", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::DeleteClass, "DELETE", "/class/{arm}", "classes", "DELETE", kReplaces, nullptr},
    // The teacher becomes the current form master and the previous assignment is retired.
    Endpoint{Write::AssignFormMaster, "POST", "/teacherClass/assign", "classes", "UPDATE", kReplaces, nullptr},
    // Subjects and who teaches them.
    Endpoint{Write::CreateSubject, "POST", "/subject", "general", "CREATE", kAdds, &subjectProbe},
    Endpoint{Write::CreateSubjects, "POST", "/subject/bulk", "general", "CREATE", kAdds, &subjectsProbe},
    Endpoint{Write::EditSubject, "PUT", "/subject/update/{subject}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetSubjectStatus, "PATCH", "/subject/{subject}/deactivate", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::AssignSubject, "POST", "/subject-class/create", "general", "CREATE", kAdds, &assignmentProbe},
    // A class's timetable for a session and term is replaced as a whole.
    Endpoint{Write::SaveTimetable, "POST", "/timetable/manage", "general", "UPDATE", kReplaces, nullptr},
    // Students.
    Endpoint{Write::CreateStudent, "POST", "/student/create", "students", "CREATE", kAdds, &studentProbe},
    Endpoint{Write::CreateStudents, "POST", "/student/bulk-create", "students", "CREATE", kAdds, nullptr},
    Endpoint{Write::EditStudent, "PUT", "/student/update/{student}", "students", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetStudentStatus, "PATCH", "/student/deactivate/{student}", "students", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::ResetStudentPassword, "POST", "/student/{student}/reset-password", "students", "UPDATE", kAdds, nullptr},
    Endpoint{Write::PromoteStudents, "POST", "/student/promote", "students", "UPDATE", kAdds, nullptr},
    Endpoint{Write::GraduateStudents, "POST", "/student/graduate", "students", "UPDATE", kAdds, nullptr},
    // Staff.
    Endpoint{Write::CreateStaff, "POST", "/staff/create", "general", "CREATE", kAdds, &staffProbe},
    Endpoint{Write::CreateStaffMembers, "POST", "/staff/bulk-create", "general", "CREATE", kAdds, &staffMembersProbe},
    Endpoint{Write::EditStaff, "PUT", "/staff/{staff}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetStaffStatus, "PATCH", "/staff/deactivate/{staff}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::ResetStaffPassword, "POST", "/staff/{staff}/reset-password", "general", "UPDATE", kAdds, nullptr},
    // Admissions.
    Endpoint{Write::OpenAdmissions, "POST", "/application", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::CloseAdmissions, "PATCH", "/application/{cycle}/close", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::ReopenAdmissions, "PATCH", "/application/{cycle}/reopen", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetApplicationStatus, "PATCH", "/admission/{application}/status", "general", "UPDATE", kReplaces, nullptr},
    // The register of a class and day is replaced as a whole.
    Endpoint{Write::SaveRegister, "PUT", "/attendance/register", "attendance", "RECORD", kReplaces, nullptr},
    // Scores and results.
    Endpoint{Write::SaveScores, "POST", "/result/add-assignment/{subjectClass}", "results", "UPDATE", kAdds, nullptr},
    Endpoint{Write::GenerateResults, "POST", "/result/generate-result", "results", "CREATE", kAdds, nullptr},
    Endpoint{Write::SaveResultComments, "PATCH", "/result/{result}/primary-details", "results", "UPDATE", kAdds, nullptr},

    Endpoint{Write::SetProfilePicture, "PUT", "/staff/upload-profile", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::ChangePassword, "PUT", "/staff/update-password", "general", "UPDATE", kAdds, nullptr},
    Endpoint{Write::SaveSchoolInfo, "PUT", "/schools/update-by-director", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetSchoolLogo, "PUT", "/schools/update-logo", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::AddBankAccount, "POST", "/school-bank-details", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::CreatePortalSettings, "POST", "/exam-settings", "results", "CREATE", kAdds, nullptr},
    Endpoint{Write::ChangePortalDates, "PUT", "/exam-settings/{setting}", "results", "UPDATE", kReplaces, nullptr},
    // A toggle sent twice undoes itself.
    Endpoint{Write::ToggleCaPortal, "PATCH", "/exam-settings/{setting}/ca-portal", "results", "UPDATE", kAdds, nullptr},
    Endpoint{Write::ToggleExamPortal, "PATCH", "/exam-settings/{setting}/exam-portal", "results", "UPDATE", kAdds, nullptr},
    Endpoint{Write::DeletePortalSettings, "DELETE", "/exam-settings/{setting}", "results", "DELETE", kReplaces, nullptr},
    Endpoint{Write::SaveSchoolSettings, "POST", "/school-settings", "results", "UPDATE", kReplaces, nullptr},
    // Fees and expenses.
    Endpoint{Write::CreateFeeSchedule, "POST", "/schoolfees/create", "fees", "CREATE", kAdds, &feeScheduleProbe},
    Endpoint{Write::RecordExpense, "POST", "/expenses", "expenses", "CREATE", kAdds, nullptr},
    Endpoint{Write::EditExpense, "PUT", "/expenses/{expense}", "expenses", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::ApproveExpense, "PATCH", "/expenses/approve/{expense}", "expenses", "UPDATE", kAdds, nullptr},
    Endpoint{Write::RejectExpense, "PATCH", "/expenses/reject/{expense}", "expenses", "UPDATE", kAdds, nullptr},
    // The notice board; the status of a switch goes in the query.
    Endpoint{Write::PublishNotice, "POST", "/notification", "general", "CREATE", kAdds, &noticeProbe},
    Endpoint{Write::EditNotice, "PUT", "/notification/{notice}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetNoticeStatus, "PATCH", "/notification/{notice}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::DeleteNotice, "DELETE", "/notification/{notice}", "general", "DELETE", kReplaces, nullptr},
    // The complaints desk.
    Endpoint{Write::FileTicketToPlatform, "POST", "/complain/school-to-admin", "general", "CREATE", kAdds, &ticketProbe},
    Endpoint{Write::FileTicketToSchool, "POST", "/complain/staff-to-school", "general", "CREATE", kAdds, &ticketProbe},
    Endpoint{Write::ReplyToTicket, "POST", "/complain/school/{ticket}/reply", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::ResolveTicket, "PATCH", "/complain/school/{ticket}/resolve", "general", "UPDATE", kReplaces, nullptr},
    // Inventory: a restock or an issue moves the stock each time it is applied. No probes here: neither an
    // item's name nor an event's title and day is unique, so a record found by them proves nothing.
    Endpoint{Write::CreateInventoryItem, "POST", "/inventory", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::EditInventoryItem, "PUT", "/inventory/{item}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::RestockInventoryItem, "PATCH", "/inventory/{item}/restock", "general", "UPDATE", kAdds, nullptr},
    Endpoint{Write::IssueInventoryItem, "PATCH", "/inventory/{item}/issue", "general", "UPDATE", kAdds, nullptr},
    Endpoint{Write::DeleteInventoryItem, "DELETE", "/inventory/{item}", "general", "DELETE", kReplaces, nullptr},
    // The school calendar.
    Endpoint{Write::CreateCalendarEvent, "POST", "/calendar", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::EditCalendarEvent, "PUT", "/calendar/{event}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::DeleteCalendarEvent, "DELETE", "/calendar/{event}", "general", "DELETE", kReplaces, nullptr},
    // Branches: the main flag moves to the branch named.
    Endpoint{Write::CreateBranch, "POST", "/branches", "general", "CREATE", kAdds, nullptr},
    Endpoint{Write::EditBranch, "PUT", "/branches/{branch}", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::SetMainBranch, "PATCH", "/branches/{branch}/set-main", "general", "UPDATE", kReplaces, nullptr},
    Endpoint{Write::DeleteBranch, "DELETE", "/branches/{branch}", "general", "DELETE", kReplaces, nullptr},
};
// clang-format on

constexpr bool inOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (std::size_t(kTable[i].write) != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "one row per write, in the order of the enum");
static_assert(std::size_t(Write::DeleteBranch) + 1 == kTable.size(), "every write has its row");

QStringList segmentsOf(const QString& path) {
    QString p = path.section(QLatin1Char('?'), 0, 0);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.split(QLatin1Char('/'));
}

bool isSlot(const QString& segment) {
    return segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

// How many braced segments the pattern needed to match `path`; none when it does not.
std::optional<int> bracedMatched(const Endpoint& e, const QStringList& path) {
    const QStringList pattern = QString::fromLatin1(e.pattern).split(QLatin1Char('/'));
    if (pattern.size() != path.size())
        return std::nullopt;
    int braced = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isSlot(pattern.at(i))) {
            if (path.at(i).isEmpty())
                return std::nullopt;
            ++braced;
        } else if (pattern.at(i) != path.at(i)) {
            return std::nullopt;
        }
    }
    return braced;
}

} // namespace

std::span<const Endpoint> endpoints() {
    return kTable;
}

const Endpoint& endpoint(Write write) {
    return kTable[std::size_t(write)];
}

const Endpoint* endpointFor(const QByteArray& method, const QString& path) {
    const QByteArray m = method.trimmed().toUpper();
    const QStringList segments = segmentsOf(path);
    const Endpoint* best = nullptr;
    int bestBraced = 0;
    // A literal segment wins over a braced one: "/student/create" is not a student named "create".
    for (const Endpoint& e : kTable) {
        if (m != e.method)
            continue;
        const std::optional<int> braced = bracedMatched(e, segments);
        if (braced && (!best || *braced < bestBraced)) {
            best = &e;
            bestBraced = *braced;
        }
    }
    return best;
}

MutationDescriptor describe(Write write, QJsonValue payload, const QStringList& ids, const QString& query) {
    const Endpoint& e = endpoint(write);
    QStringList parts = QString::fromLatin1(e.pattern).split(QLatin1Char('/'));
    qsizetype next = 0;
    for (QString& part : parts) {
        if (!isSlot(part))
            continue;
        Q_ASSERT(next < ids.size());
        // Identifiers come from the service or a file: encoded so that none can reach another path.
        part = ApiRequest::encodeComponent(next < ids.size() ? ids.at(next) : QString());
        ++next;
    }
    Q_ASSERT(next == ids.size());

    MutationDescriptor d;
    d.feature = QString::fromLatin1(e.feature);
    d.operation = QString::fromLatin1(e.operation);
    d.method = e.method;
    d.path = parts.join(QLatin1Char('/'));
    if (!query.isEmpty())
        d.path += QLatin1Char('?') + query;
    d.payload = std::move(payload);
    if (e.probe && d.payload.isObject())
        d.probe = e.probe(d.payload.toObject());
    d.resendHarmless = e.resendHarmless;
    return d;
}

ApiRequest sentAs(const MutationDescriptor& write, QueryParams params, const QJsonValue& body) {
    ApiRequest r(write.method, write.path.section(QLatin1Char('?'), 0, 0), std::move(params));
    r.withJson(body);
    return r;
}

} // namespace zentrova::writes
