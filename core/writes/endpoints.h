#pragma once

#include "core/queued_mutation.h"
#include "core/write_probes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace zentrova::writes {

// Every write the program sends. Each has one row in the endpoint table; the functions in the other headers
// of core/writes/ make their descriptors from it.
enum class Write {
    CreateSession,
    ActivateSession,
    CreateTerm,
    ActivateTerm,
    CreateSection,
    CreateClass,
    CreateClasses,
    EditClass,
    DeleteClass,
    AssignFormMaster,
    CreateSubject,
    CreateSubjects,
    EditSubject,
    SetSubjectStatus,
    AssignSubject,
    SaveTimetable,
    CreateStudent,
    CreateStudents,
    EditStudent,
    SetStudentStatus,
    ResetStudentPassword,
    PromoteStudents,
    GraduateStudents,
    CreateStaff,
    CreateStaffMembers,
    EditStaff,
    SetStaffStatus,
    ResetStaffPassword,
    OpenAdmissions,
    CloseAdmissions,
    ReopenAdmissions,
    SetApplicationStatus,
    SaveRegister,
    SaveScores,
    GenerateResults,
    SaveResultComments,
    SetProfilePicture,
    ChangePassword,
    SaveSchoolInfo,
    SetSchoolLogo,
    AddBankAccount,
    CreatePortalSettings,
    ChangePortalDates,
    ToggleCaPortal,
    ToggleExamPortal,
    DeletePortalSettings,
    SaveSchoolSettings,
    CreateFeeSchedule,
    RecordExpense,
    EditExpense,
    ApproveExpense,
    RejectExpense,
    PublishNotice,
    EditNotice,
    SetNoticeStatus,
    DeleteNotice,
    FileTicketToPlatform,
    FileTicketToSchool,
    ReplyToTicket,
    ResolveTicket,
    CreateInventoryItem,
    EditInventoryItem,
    RestockInventoryItem,
    IssueInventoryItem,
    DeleteInventoryItem,
    CreateCalendarEvent,
    EditCalendarEvent,
    DeleteCalendarEvent,
    CreateBranch,
    EditBranch,
    SetMainBranch,
    DeleteBranch,
};

// The natural key of the records a write makes, read from its body; none when it lacks one.
using ProbeRule = std::optional<WriteProbe> (*)(const QJsonObject& body);

struct Endpoint {
    Write write;
    const char* method;
    // "/student/update/{id}": a segment in braces stands for one encoded identifier; never query text.
    const char* pattern;
    const char* feature;
    const char* operation;
    // Sending it a second time leaves the same state as sending it once: it sets or replaces what it names
    // rather than adding a record.
    bool resendHarmless;
    ProbeRule probe; // null: the write makes no record a list shows by a natural key
};

// The whole table, in the order of `Write`.
std::span<const Endpoint> endpoints();
const Endpoint& endpoint(Write write);

// The row a sent or stored write belongs to, by its method and path (query text and a trailing slash
// ignored); none for a write of no known endpoint.
const Endpoint* endpointFor(const QByteArray& method, const QString& path);

// A descriptor of `write`: the pattern with its braced segments filled from `ids` in order (each encoded as
// one path component), `query` appended after "?" when given, and the probe found from `payload`.
MutationDescriptor describe(Write write, QJsonValue payload = QJsonValue::Undefined,
                            const QStringList& ids = {}, const QString& query = {});

// The request `write` is sent as while connected when the service wants its query as parameters and a body:
// the descriptor's path without its query text, `params` and `body`.
ApiRequest sentAs(const MutationDescriptor& write, QueryParams params, const QJsonValue& body);

} // namespace zentrova::writes
