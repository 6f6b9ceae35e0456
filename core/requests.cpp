#include "core/requests.h"

namespace zentrova::requests {

namespace {

// Callers pass the bare path: list("/term", 100) asks for /term with limit=100 as a query value.
ApiRequest list(const char* path, int limit) {
    ApiRequest r = ApiRequest::get(QString::fromLatin1(path), {{QStringLiteral("limit"), limit}});
    r.expecting(AnswerShape::List);
    return r;
}

ApiRequest plain(const char* path) {
    return ApiRequest::get(QString::fromLatin1(path));
}

} // namespace

ApiRequest sessions() {
    return list("/session", 100);
}
ApiRequest terms() {
    return list("/term", 100);
}
ApiRequest sections() {
    return list("/section", 100);
}
ApiRequest classes() {
    return list("/class", 200);
}
ApiRequest subjects() {
    return list("/subject", 200);
}
ApiRequest students() {
    return list("/student", 500);
}
ApiRequest subjectClasses() {
    return list("/subject-class/get", 200);
}
ApiRequest notifications() {
    return list("/notification", 100);
}
ApiRequest schoolComplaints() {
    return plain("/complain/school");
}
ApiRequest schoolSettings() {
    return plain("/school-settings");
}
ApiRequest examSettings() {
    return plain("/exam-settings");
}
ApiRequest myAttendanceClasses() {
    return plain("/attendance/my-classes");
}
ApiRequest teachers() {
    return ApiRequest::get(
        QStringLiteral("/staff"),
        {{QStringLiteral("staffType"), QStringLiteral("teacher")}, {QStringLiteral("limit"), 200}});
}
ApiRequest staff() {
    return list("/staff", 300);
}
ApiRequest results() {
    return list("/result/results", 200);
}
ApiRequest schoolFees() {
    return list("/schoolfees", 100);
}
ApiRequest feeTransactions() {
    return list("/payment/get-all-school-fees-transaction", 200);
}
ApiRequest expenses() {
    return list("/expenses", 200);
}
ApiRequest inventory() {
    return list("/inventory", 500);
}
ApiRequest calendar() {
    return plain("/calendar");
}
ApiRequest branchesPage(QueryParams params) {
    return ApiRequest::get(QStringLiteral("/branches"), std::move(params));
}
ApiRequest activityLogPage(QueryParams params) {
    return ApiRequest::get(QStringLiteral("/activity-logs/school"), std::move(params));
}

ApiRequest formMasterHistory() {
    return plain("/teacherClass/history");
}
ApiRequest admissionCycles() {
    return ApiRequest::get(QStringLiteral("/application"), {{QStringLiteral("limit"), 100}});
}
ApiRequest applications(const QString& cycleId) {
    return ApiRequest::get(QStringLiteral("/admission"),
                           {{QStringLiteral("applicationId"), cycleId}, {QStringLiteral("limit"), 200}});
}
ApiRequest teacherAssignments(const QString& teacherId) {
    return ApiRequest::get(QStringLiteral("/subject-class/get"),
                           {{QStringLiteral("teacher"), teacherId}, {QStringLiteral("limit"), 200}});
}
ApiRequest sectionSubjects(const QString& sectionId) {
    return ApiRequest::get(QStringLiteral("/subject"),
                           {{QStringLiteral("section"), sectionId}, {QStringLiteral("limit"), 200}});
}
ApiRequest timetable(const QString& session, const QString& term, const QString& classArm,
                     const QString& section) {
    return ApiRequest::get(QStringLiteral("/timetable/get"), {{QStringLiteral("session"), session},
                                                              {QStringLiteral("term"), term},
                                                              {QStringLiteral("class"), classArm},
                                                              {QStringLiteral("section"), section}});
}
ApiRequest scoreSheet(const QString& subjectClassId) {
    return ApiRequest::get(QStringLiteral("/result/get-assignment"),
                           {{QStringLiteral("subjectClass"), subjectClassId}});
}
ApiRequest feeReceipt(const QString& paymentId) {
    return ApiRequest::get(QStringLiteral("/payment/receipt/") + ApiRequest::encodeComponent(paymentId));
}
ApiRequest paymentVerification(const QString& reference) {
    return ApiRequest::get(QStringLiteral("/payment/verify-paystack-payment"),
                           {{QStringLiteral("reference"), reference}});
}
ApiRequest attendanceRegister(const QString& classId, const QString& date) {
    return ApiRequest::get(QStringLiteral("/attendance/register"),
                           {{QStringLiteral("classId"), classId}, {QStringLiteral("date"), date}});
}
ApiRequest attendanceSummary(const QString& classId, const QString& from, const QString& to) {
    return ApiRequest::get(
        QStringLiteral("/attendance/summary"),
        {{QStringLiteral("classId"), classId}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
}
ApiRequest ownProfile() {
    return plain("/staff/me");
}
ApiRequest ownSchool() {
    return plain("/schools/director/school");
}
ApiRequest bankDetails() {
    return plain("/school-bank-details");
}

std::optional<QString> everyPageMember(const ApiRequest& request) {
    if (!request.isGet())
        return std::nullopt;
    const QString endpoint = request.endpoint();
    const std::pair<ApiRequest, const char*> lists[] = {{students(), "students"},
                                                        {staff(), "staffMembers"},
                                                        {expenses(), "expenses"},
                                                        {feeTransactions(), ""}};
    for (const auto& [list, member] : lists) {
        if (endpoint == list.path && request.params == list.params)
            return QString::fromLatin1(member);
    }
    return std::nullopt;
}

} // namespace zentrova::requests
