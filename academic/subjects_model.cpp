#include "academic/subjects_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/mutation_queue.h"
#include "core/spreadsheet_reader.h"
#include "core/workspace_store.h"
#include "shell/kit/page_slice.h"

#include <QPointer>
#include <QtDebug>

#include <algorithm>

namespace zentrova {

namespace {

constexpr const char* kLog = "[subjects]";

QString idOf(const QJsonObject& record) {
    return record.value(QLatin1String("_id")).toString();
}

QString firstText(const QList<QJsonObject>& records, const char* field) {
    return records.isEmpty() ? QString() : records.first().value(QLatin1String(field)).toString();
}

} // namespace

SubjectsModel::SubjectsModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

QList<QJsonObject> SubjectsModel::filteredSubjects() const {
    return subjects::filterSubjects(m_state.subjects, m_state.search);
}

QList<QJsonObject> SubjectsModel::subjectPage() const {
    return kit::pageSlice(filteredSubjects(), m_state.page, m_state.pageSize);
}

QList<QJsonObject> SubjectsModel::assignmentPageRows() const {
    return kit::pageSlice(m_state.assignments, m_state.assignmentPage, m_state.assignmentPageSize);
}

QString SubjectsModel::subjectDialogTitle() const {
    return m_state.editing ? QStringLiteral("Edit Subject") : QStringLiteral("Add New Subject");
}

QString SubjectsModel::subjectSubmitText() const {
    return m_state.editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Subject");
}

bool SubjectsModel::canSubmitSubject() const {
    return !m_state.saving && subjects::subjectBody(m_state.subjectForm).has_value();
}

bool SubjectsModel::canSubmitAssignment() const {
    return !m_state.saving && subjects::assignBody(m_state.assignForm).has_value();
}

QString SubjectsModel::importSubmitText() const {
    return subjects::importButtonText(int(m_state.importRows.size()));
}

QCoro::Task<> SubjectsModel::load(bool silent) {
    QPointer<SubjectsModel> self(this);
    ++m_loads;
    if (silent)
        m_state.refreshing = true;
    else
        m_state.loading = true;
    m_state.error.clear();
    update();

    // Started together; each writes its own list as it ends.
    QCoro::Task<> subjectList = loadSubjects();
    QCoro::Task<> assignmentList = loadAssignments();
    QCoro::Task<> ownList = loadOwnAssignments();
    QCoro::Task<> references = loadReferences();
    co_await subjectList;
    co_await assignmentList;
    co_await ownList;
    co_await references;
    if (!self)
        co_return;
    if (--m_loads == 0) {
        m_state.loading = false;
        m_state.refreshing = false;
    }
    update();
}

QCoro::Task<> SubjectsModel::loadSubjects() {
    QPointer<SubjectsModel> self(this);
    ApiClient* api = &m_services.api();
    QList<QJsonObject> list;
    std::optional<QString> failure;
    try {
        QCoro::Task<ApiResponse> call = api->request(subjects::subjectsRequest());
        const ApiResponse response = co_await call;
        list = subjects::objectsOf(json::unwrap(response.data));
    } catch (const std::exception& e) {
        failure = errorText(e, subjects::loadFailedText());
    }
    if (!self)
        co_return;
    m_state.subjects = list;
    if (failure)
        m_state.error = *failure;
    update();
}

QCoro::Task<> SubjectsModel::loadAssignments() {
    QPointer<SubjectsModel> self(this);
    ApiClient* api = &m_services.api();
    QList<QJsonObject> list;
    std::optional<QString> failure;
    try {
        QCoro::Task<ApiResponse> call = api->request(subjects::assignmentsRequest());
        const ApiResponse response = co_await call;
        list = subjects::flattenGroups(json::unwrap(response.data));
    } catch (const ApiError& e) {
        if (e.status() != 404)
            failure = errorText(e, subjects::loadFailedText());
    } catch (const std::exception& e) {
        failure = errorText(e, subjects::loadFailedText());
    }
    if (!self)
        co_return;
    m_state.assignments = list;
    if (failure)
        m_state.error = *failure;
    update();
}

QCoro::Task<> SubjectsModel::loadOwnAssignments() {
    QPointer<SubjectsModel> self(this);
    const QString teacherId =
        m_services.auth().state().user.value_or(QJsonObject()).value(QLatin1String("_id")).toString();
    QList<QJsonObject> list;
    if (!teacherId.isEmpty()) {
        QCoro::Task<std::optional<QJsonValue>> call =
            subjects::fetchBody(&m_services.api(), subjects::ownAssignmentsRequest(teacherId));
        const std::optional<QJsonValue> body = co_await call;
        if (!self)
            co_return;
        if (body)
            list = subjects::flattenGroups(json::unwrap(*body));
    }
    m_state.myAssignments = list;
    update();
}

QCoro::Task<> SubjectsModel::loadReferences() {
    QPointer<SubjectsModel> self(this);
    ApiClient* api = &m_services.api();
    QCoro::Task<std::optional<QJsonValue>> sectionCall =
        subjects::fetchBody(api, subjects::sectionsRequest());
    QCoro::Task<std::optional<QJsonValue>> sessionCall =
        subjects::fetchBody(api, subjects::sessionsRequest());
    QCoro::Task<std::optional<QJsonValue>> termCall = subjects::fetchBody(api, subjects::termsRequest());
    const std::optional<QJsonValue> sections = co_await sectionCall;
    const std::optional<QJsonValue> sessions = co_await sessionCall;
    const std::optional<QJsonValue> terms = co_await termCall;
    if (!self)
        co_return;
    if (sections)
        m_state.sections = subjects::objectsOf(sections->toObject().value(QLatin1String("sections")));
    if (sessions)
        m_state.sessions = subjects::objectsOf(sessions->toObject().value(QLatin1String("sessions")));
    if (terms)
        m_state.terms = subjects::objectsOf(terms->toObject().value(QLatin1String("terms")));
    applyStartingValues();
    update();

    QCoro::Task<std::optional<QJsonValue>> classCall = subjects::fetchBody(api, subjects::classesRequest());
    const std::optional<QJsonValue> classes = co_await classCall;
    if (!self)
        co_return;
    m_state.classes = classes ? subjects::flattenGroups(json::unwrap(*classes)) : QList<QJsonObject>();
    update();
}

void SubjectsModel::applyStartingValues() {
    if (m_state.subjectForm.section.isEmpty())
        m_state.subjectForm.section = firstText(m_state.sections, "name");
    if (m_state.assignForm.session.isEmpty())
        m_state.assignForm.session = firstText(m_state.sessions, "_id");
    if (m_state.assignForm.term.isEmpty())
        m_state.assignForm.term = firstText(m_state.terms, "_id");
}

void SubjectsModel::setView(subjects::SubView view) {
    m_state.view = view;
    update();
}

void SubjectsModel::setSearch(const QString& search) {
    if (search == m_state.search)
        return;
    m_state.search = search;
    m_state.page = 1;
    update();
}

void SubjectsModel::setPage(int page) {
    m_state.page = std::max(1, page);
    update();
}

void SubjectsModel::setPageSize(int size) {
    m_state.pageSize = std::max(1, size);
    m_state.page = 1;
    update();
}

void SubjectsModel::setAssignmentPage(int page) {
    m_state.assignmentPage = std::max(1, page);
    update();
}

void SubjectsModel::setAssignmentPageSize(int size) {
    m_state.assignmentPageSize = std::max(1, size);
    m_state.assignmentPage = 1;
    update();
}

void SubjectsModel::openAddSubject() {
    m_state.editing.reset();
    m_state.subjectForm.title.clear();
    m_state.subjectForm.code.clear();
    m_state.dialogError.clear();
    m_state.dialog = Dialog::Subject;
    update();
}

void SubjectsModel::openEditSubject(const QString& subjectId) {
    for (const QJsonObject& subject : std::as_const(m_state.subjects)) {
        if (idOf(subject) != subjectId)
            continue;
        m_state.editing = subject;
        m_state.subjectForm.title = subject.value(QLatin1String("subjectName")).toString();
        m_state.subjectForm.code = subject.value(QLatin1String("subjectCode")).toString();
        const QString section = subjects::sectionName(subject);
        m_state.subjectForm.section = section.isEmpty() ? firstText(m_state.sections, "name") : section;
        m_state.dialogError.clear();
        m_state.dialog = Dialog::Subject;
        update();
        return;
    }
}

void SubjectsModel::setSubjectTitle(const QString& title) {
    m_state.subjectForm.title = title;
    update();
}

void SubjectsModel::setSubjectCode(const QString& code) {
    m_state.subjectForm.code = code;
    update();
}

void SubjectsModel::setSubjectSection(const QString& section) {
    m_state.subjectForm.section = section;
    update();
}

QCoro::Task<bool> SubjectsModel::send(MutationDescriptor descriptor, QString fallback) {
    QPointer<SubjectsModel> self(this);
    m_state.saving = true;
    m_state.dialogError.clear();
    update();
    std::optional<QString> refusal;
    try {
        QCoro::Task<RunResult> run = m_services.queue().run(std::move(descriptor));
        co_await run;
    } catch (const std::exception& e) {
        refusal = errorText(e, fallback, false);
    }
    if (!self)
        co_return false;
    m_state.saving = false;
    if (refusal)
        m_state.dialogError = *refusal;
    update();
    co_return !refusal;
}

QCoro::Task<bool> SubjectsModel::submitSubject() {
    const std::optional<QJsonObject> body = subjects::subjectBody(m_state.subjectForm);
    if (!body || m_state.saving)
        co_return false;
    QPointer<SubjectsModel> self(this);
    MutationDescriptor descriptor = m_state.editing
                                        ? subjects::editSubjectWrite(idOf(*m_state.editing), *body)
                                        : subjects::createSubjectWrite(*body);
    QCoro::Task<bool> sending = send(std::move(descriptor), subjects::saveFailedText());
    const bool sent = co_await sending;
    if (!self || !sent)
        co_return sent;
    if (m_state.dialog == Dialog::Subject)
        m_state.dialog = Dialog::None;
    m_state.editing.reset();
    m_state.subjectForm.title.clear();
    m_state.subjectForm.code.clear();
    update();
    QCoro::Task<> reload = loadSubjects();
    co_await reload;
    co_return true;
}

QCoro::Task<bool> SubjectsModel::toggleStatus(QString subjectId) {
    QPointer<SubjectsModel> self(this);
    QString status;
    for (const QJsonObject& subject : std::as_const(m_state.subjects)) {
        if (idOf(subject) == subjectId)
            status = subjects::nextStatus(subject);
    }
    if (status.isEmpty())
        co_return false;
    ApiClient* api = &m_services.api();
    // The live call carries the status as a query parameter with an empty body; a replay uses the path.
    MutationQueue::Call call = [api, subjectId, status](QString key) {
        ApiRequest request("PATCH", subjects::statusPath(subjectId), {{QStringLiteral("status"), status}});
        request.withJson(QJsonObject()).withHeader(QString::fromLatin1(kIdempotencyHeader), key);
        return api->request(std::move(request));
    };
    std::optional<QString> refusal;
    try {
        QCoro::Task<RunResult> run = m_services.queue().run(subjects::statusWrite(subjectId, status), call);
        co_await run;
    } catch (const std::exception& e) {
        refusal = errorText(e, subjects::statusFailedText(), false);
    }
    if (!self)
        co_return false;
    if (refusal) {
        m_state.alert = *refusal;
        update();
        co_return false;
    }
    QCoro::Task<> reload = loadSubjects();
    co_await reload;
    co_return true;
}

void SubjectsModel::dismissAlert() {
    m_state.alert.clear();
    update();
}

void SubjectsModel::openAssign() {
    m_state.dialogError.clear();
    m_state.dialog = Dialog::Assign;
    update();
}

void SubjectsModel::setAssignSubject(const QString& subjectName) {
    m_state.assignForm.subject = subjectName;
    update();
}

void SubjectsModel::setAssignClass(const QString& classCode) {
    m_state.assignForm.classCode = classCode;
    update();
}

void SubjectsModel::setAssignEmail(const QString& email) {
    m_state.assignForm.email = email;
    update();
}

void SubjectsModel::setAssignSession(const QString& sessionId) {
    m_state.assignForm.session = sessionId;
    update();
}

void SubjectsModel::setAssignTerm(const QString& termId) {
    m_state.assignForm.term = termId;
    update();
}

QCoro::Task<bool> SubjectsModel::submitAssignment() {
    const std::optional<QJsonObject> body = subjects::assignBody(m_state.assignForm);
    if (!body || m_state.saving)
        co_return false;
    QPointer<SubjectsModel> self(this);
    QCoro::Task<bool> sending = send(subjects::assignWrite(*body), subjects::assignFailedText());
    const bool sent = co_await sending;
    if (!self || !sent)
        co_return sent;
    if (m_state.dialog == Dialog::Assign)
        m_state.dialog = Dialog::None;
    m_state.assignForm.email.clear();
    update();
    QCoro::Task<> all = loadAssignments();
    QCoro::Task<> own = loadOwnAssignments();
    co_await all;
    co_await own;
    co_return true;
}

void SubjectsModel::openImport() {
    m_state.dialogError.clear();
    m_state.importRows.clear();
    m_state.dialog = Dialog::Import;
    update();
}

void SubjectsModel::readImportFile(const QString& path) {
    takeImportSheet(readSpreadsheet(path));
}

void SubjectsModel::takeImportSheet(const SpreadsheetReadResult& result) {
    if (!result.ok()) {
        qWarning().noquote() << kLog << "Spreadsheet not read:" << spreadsheetErrorName(result.error);
        m_state.importRows.clear();
        m_state.dialogError = subjects::invalidSpreadsheetText();
    } else {
        m_state.importRows = subjects::importRows(result.sheet, firstText(m_state.sections, "name"));
        m_state.dialogError.clear();
    }
    update();
}

void SubjectsModel::clearImportRows() {
    m_state.importRows.clear();
    update();
}

QCoro::Task<bool> SubjectsModel::submitImport() {
    const QList<subjects::ImportRow> rows = subjects::importableRows(m_state.importRows);
    if (rows.isEmpty() || m_state.saving)
        co_return false;
    QPointer<SubjectsModel> self(this);
    QCoro::Task<bool> sending = send(subjects::bulkWrite(rows), subjects::importFailedText());
    const bool sent = co_await sending;
    if (!self || !sent)
        co_return sent;
    if (m_state.dialog == Dialog::Import)
        m_state.dialog = Dialog::None;
    m_state.importRows.clear();
    update();
    QCoro::Task<> reload = loadSubjects();
    co_await reload;
    co_return true;
}

void SubjectsModel::closeDialog() {
    if (m_state.dialog == Dialog::Subject)
        m_state.editing.reset();
    m_state.dialog = Dialog::None;
    update();
}

void SubjectsModel::openScoreSheet(const QJsonObject& assignment) {
    WorkspaceStore::OpenTabOptions options;
    options.title = subjects::scoreSheetTitle(assignment);
    options.params = QJsonObject{{QStringLiteral("subjectClassId"), idOf(assignment)}};
    m_services.workspace().openTab(QStringLiteral("results"), options);
}

void SubjectsModel::update() {
    emit changed();
}

} // namespace zentrova
