#include "academic/subjects_model.h"
#include "core/log.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/mutation_queue.h"
#include "core/records/lists.h"
#include "core/spreadsheet_reader.h"
#include "core/workspace_store.h"
#include "core/writes/endpoints.h"
#include "shell/kit/page_slice.h"

#include <QtDebug>

#include <algorithm>

namespace zentrova {

namespace {

// Gives the submit methods that are not coroutines themselves a finished task to return when their
// form is not valid, so callers can await the result either way.
QCoro::Task<bool> falseTask() {
    co_return false;
}

// The same for a load that has nothing to fetch: awaiting it ends at once.
QCoro::Task<> noWork() {
    co_return;
}

// A list of the service's records as objects: the envelope's groups flattened, or the payload itself.
QCoro::Task<kit::Fetched<QList<QJsonObject>>> recordList(ApiClient* api, ApiRequest request, bool groups) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    const QJsonValue payload = json::unwrap(response.data);
    co_return kit::Fetched<QList<QJsonObject>>{
        groups ? subjects::flattenGroups(payload) : subjects::objectsOf(payload), lists::originOf(response)};
}

} // namespace

SubjectsModel::SubjectsModel(AppServices& services, QObject* parent)
    : kit::ScreenModel(services, parent) {
    followConnection([this] { return refresh(); });
}

// Empty until the sections have loaded, so callers must cope with an empty name.
QString SubjectsModel::firstSection() const {
    return m_state.sections.isEmpty() ? QString() : m_state.sections.first().name;
}

QList<subjects::ClassChoice> SubjectsModel::classChoices() const {
    return subjects::classChoices(m_state.classes);
}

QList<subjects::Subject> SubjectsModel::filteredSubjects() const {
    return subjects::filterSubjects(m_state.subjects, m_state.search);
}

// Filters first and slices afterwards, so page numbers count matching subjects, not all of them.
// With 35 subjects, 12 matches and 10 per page, page 2 holds the last 2 matches.
QList<subjects::Subject> SubjectsModel::subjectPage() const {
    return m_state.pager.slice(filteredSubjects());
}

// The search does not apply here; the assignments have their own pager and are sliced whole.
QList<subjects::Assignment> SubjectsModel::assignmentPageRows() const {
    return m_state.assignmentPager.slice(m_state.assignments);
}

QString SubjectsModel::subjectDialogTitle() const {
    return m_state.editing ? QStringLiteral("Edit Subject") : QStringLiteral("Add New Subject");
}

QString SubjectsModel::subjectSubmitText() const {
    return m_state.editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Subject");
}

// Builds the same body as submitSubject() and discards it, so the button and the submit cannot
// disagree about what a valid form is.
bool SubjectsModel::canSubmitSubject() const {
    return !m_state.saving && subjects::subjectBody(m_state.subjectForm).has_value();
}

bool SubjectsModel::canSubmitAssignment() const {
    return !m_state.saving && subjects::assignBody(m_state.assignForm).has_value();
}

// Counts the rows as read, before submitImport() leaves out those that cannot be sent.
QString SubjectsModel::importSubmitText() const {
    return subjects::importButtonText(int(m_state.importRows.size()));
}

// Loads may overlap, so m_loads counts them and the flags drop only when the last one ends. If a
// refresh starts during the first load, the count goes to 2; the first to finish leaves 1 and both
// flags stay set, the second brings 0 and clears them.
QCoro::Task<> SubjectsModel::load(bool silent) {
    ++m_loads;
    if (silent)
        m_state.refreshing = true;
    else
        m_state.loading = true;
    m_state.error.clear();
    update();
    return after(loadAll(), [this] {
        if (--m_loads == 0) {
            m_state.loading = false;
            m_state.refreshing = false;
        }
    });
}

QCoro::Task<> SubjectsModel::loadAll() {
    // Started together; each writes its own list as it ends.
    QCoro::Task<> subjectList = loadSubjects();
    QCoro::Task<> assignmentList = loadAssignments();
    QCoro::Task<> ownList = loadOwnAssignments();
    QCoro::Task<> references = loadReferences();
    // A QCoro task runs as soon as it is created, so awaiting them one by one only waits for the
    // slowest and does not put the requests in sequence.
    co_await subjectList;
    co_await assignmentList;
    co_await ownList;
    co_await references;
}

QCoro::Task<> SubjectsModel::loadSubjects() {
    return fetch<QList<QJsonObject>>(
        QStringLiteral("subjects"), recordList(&services().api(), subjects::subjectsRequest(), false),
        kit::MessagePolicy::load(subjects::loadFailedText()), [this](kit::Loaded<QList<QJsonObject>> r) {
            // Without a value the list becomes empty instead of keeping the earlier subjects.
            m_state.subjects = subjects::subjectsFrom(r.value.value_or(QList<QJsonObject>()));
            if (!r.ok())
                m_state.error = r.error;
        });
}

// The service groups these records, hence the flattening flag. The error field is shared with
// loadSubjects(): if both fail, the one that ends last sets the message.
QCoro::Task<> SubjectsModel::loadAssignments() {
    return fetch<QList<QJsonObject>>(
        QStringLiteral("assignments"), recordList(&services().api(), subjects::assignmentsRequest(), true),
        kit::MessagePolicy::load(subjects::loadFailedText()), [this](kit::Loaded<QList<QJsonObject>> r) {
            m_state.assignments = subjects::assignmentsFrom(r.value.value_or(QList<QJsonObject>()));
            // No assignment yet is a 404, not a failure.
            if (!r.ok() && !(r.failure && r.failure->status() == 404))
                m_state.error = r.error;
        });
}

QCoro::Task<> SubjectsModel::loadOwnAssignments() {
    const QString teacherId =
        services().auth().state().user.value_or(QJsonObject()).value(QLatin1String("_id")).toString();
    // Without a signed-in user's id there is nothing to ask for; clearing the list keeps a
    // previous user's assignments from staying on screen.
    if (teacherId.isEmpty()) {
        m_state.myAssignments.clear();
        update();
        return noWork();
    }
    // An empty message policy, and a callback that leaves the error field alone: a failure here
    // just shows an empty list.
    return fetch<QList<QJsonObject>>(
        QStringLiteral("own assignments"),
        recordList(&services().api(), subjects::ownAssignmentsRequest(teacherId), true), {},
        [this](kit::Loaded<QList<QJsonObject>> r) {
            m_state.myAssignments = subjects::assignmentsFrom(r.value.value_or(QList<QJsonObject>()));
        });
}

namespace {

QCoro::Task<> allOf(QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c) {
    co_await a;
    co_await b;
    co_await c;
}

} // namespace

QCoro::Task<> SubjectsModel::loadReferences() {
    ApiClient* api = &services().api();
    QCoro::Task<> sections = fetch<QList<SectionRecord>>(
        QString::fromLatin1("sections"), lists::sections(api), {},
        kit::replaceWhenLoaded(&m_state.sections, [this] { applyStartingValues(); }));
    QCoro::Task<> sessions = fetch<QList<SessionRecord>>(
        QString::fromLatin1("sessions"), lists::sessions(api), {},
        kit::replaceWhenLoaded(&m_state.sessions, [this] { applyStartingValues(); }));
    QCoro::Task<> terms =
        fetch<QList<TermRecord>>(QString::fromLatin1("terms"), lists::terms(api), {},
                                 kit::replaceWhenLoaded(&m_state.terms, [this] { applyStartingValues(); }));
    // The class arms only after the pickers, and only while the model lives (a screen closed meanwhile
    // is gone by the time the terms answer).
    return followedBy(allOf(std::move(sections), std::move(sessions), std::move(terms)),
                      [this] { return loadClasses(); });
}

QCoro::Task<> SubjectsModel::loadClasses() {
    return fetch<QList<ClassArm>>(
        QStringLiteral("classes"), lists::classes(&services().api()), {},
        [this](kit::Loaded<QList<ClassArm>> r) { m_state.classes = r.value.value_or(QList<ClassArm>()); });
}

// Runs after each reference list, so it must be harmless to repeat. It fills only empty fields,
// which lets a choice made by the user survive a refresh.
void SubjectsModel::applyStartingValues() {
    if (m_state.subjectForm.section.isEmpty() && !m_state.sections.isEmpty())
        m_state.subjectForm.section = m_state.sections.first().name;
    if (m_state.assignForm.session.isEmpty() && !m_state.sessions.isEmpty())
        m_state.assignForm.session = m_state.sessions.first().id;
    if (m_state.assignForm.term.isEmpty() && !m_state.terms.isEmpty())
        m_state.assignForm.term = m_state.terms.first().id;
}

// Leaves the search and both pagers as they are, so going back to a view finds it as it was left.
void SubjectsModel::setView(subjects::SubView view) {
    m_state.view = view;
    update();
}

void SubjectsModel::setSearch(const QString& search) {
    // Setting the same text again must not throw the user back to page 1.
    if (search == m_state.search)
        return;
    m_state.search = search;
    // A narrower search may have fewer pages than the current one: page 4 at 10 per page starts at
    // row 31, past the end of a search with 3 matches.
    m_state.pager.page = 1;
    update();
}

void SubjectsModel::setPage(int page) {
    // Only the lower bound is enforced here: 0 or a negative number becomes 1.
    m_state.pager.setPage(std::max(1, page));
    update();
}

void SubjectsModel::setPageSize(int size) {
    m_state.pager.setPageSize(std::max(1, size));
    update();
}

void SubjectsModel::setAssignmentPage(int page) {
    m_state.assignmentPager.setPage(std::max(1, page));
    update();
}

void SubjectsModel::setAssignmentPageSize(int size) {
    m_state.assignmentPager.setPageSize(std::max(1, size));
    update();
}

void SubjectsModel::openAddSubject() {
    // The empty edit slot is what makes submitSubject() create instead of edit. The section is
    // kept from the last use or the starting value.
    m_state.editing.reset();
    m_state.subjectForm.title.clear();
    m_state.subjectForm.code.clear();
    m_state.dialog.show(Dialog::Subject);
    update();
}

// An id that is not in the list opens nothing. The edited subject is held as a copy, so a reload
// of the list does not change it under the dialog.
void SubjectsModel::openEditSubject(const QString& subjectId) {
    for (const subjects::Subject& subject : std::as_const(m_state.subjects)) {
        if (subject.id != subjectId)
            continue;
        m_state.editing = subject;
        m_state.subjectForm.title = subject.name;
        m_state.subjectForm.code = subject.code;
        // A subject for every section has no section name, yet the form cannot be submitted
        // without one, so the first section is preselected.
        m_state.subjectForm.section = subject.section.isEmpty() ? firstSection() : subject.section;
        m_state.dialog.show(Dialog::Subject);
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

// Takes its arguments by value because a coroutine's references could dangle once it suspends.
// Callers pass the address of m_state.saving inside the write, which ties it to the guard below.
QCoro::Task<bool> SubjectsModel::submit(kit::Write w, Dialog dialog, std::function<void()> reset,
                                        std::function<QCoro::Task<>()> reload) {
    if (m_state.saving)
        co_return false;
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = write(
        std::move(w),
        [this, dialog, reset](const kit::WriteResult& r) {
            // A refusal keeps the dialog and its fields, so the user can correct them and send
            // again. Any other outcome closes the dialog and clears the fields through the
            // caller's reset.
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(dialog);
            reset();
        },
        std::move(reload));
    const kit::WriteResult result = co_await sending; // `this` may be gone from here on
    co_return result.ok();
}

QCoro::Task<bool> SubjectsModel::submitSubject() {
    const std::optional<writes::SubjectBody> body = subjects::subjectBody(m_state.subjectForm);
    if (!body)
        return falseTask();
    MutationDescriptor descriptor = m_state.editing ? subjects::editSubjectWrite(m_state.editing->id, *body)
                                                    : subjects::createSubjectWrite(*body);
    return submit(
        {std::move(descriptor), kit::MessagePolicy::write(subjects::saveFailedText()), &m_state.saving},
        Dialog::Subject,
        [this] {
            m_state.editing.reset();
            m_state.subjectForm.title.clear();
            m_state.subjectForm.code.clear();
        },
        [this] { return loadSubjects(); });
}

QCoro::Task<bool> SubjectsModel::toggleStatus(QString subjectId) {
    QString status;
    for (const subjects::Subject& subject : std::as_const(m_state.subjects)) {
        if (subject.id == subjectId)
            status = subjects::nextStatus(subject);
    }
    if (status.isEmpty())
        co_return false;
    // Sent with the status as a query parameter and an empty body; queued (and replayed) with the
    // status in the path and no body.
    MutationDescriptor queued = subjects::statusWrite(subjectId, status);
    MutationQueue::Call call = MutationQueue::sendAs(
        services().api(), writes::sentAs(queued, {{QString::fromLatin1("status"), status}}, QJsonObject()));
    QCoro::Task<kit::WriteResult> sending = write(
        {std::move(queued), kit::MessagePolicy::write(subjects::statusFailedText()), &m_state.changingStatus,
         std::move(call)},
        [this](const kit::WriteResult& r) {
            if (r.refused())
                m_state.alert = r.error;
        },
        [this] { return loadSubjects(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void SubjectsModel::dismissAlert() {
    m_state.alert.clear();
    update();
}

void SubjectsModel::openAssign() {
    m_state.dialog.show(Dialog::Assign);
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
    const std::optional<writes::SubjectAssignment> body = subjects::assignBody(m_state.assignForm);
    if (!body)
        return falseTask();
    return submit(
        {subjects::assignWrite(*body), kit::MessagePolicy::write(subjects::assignFailedText()),
         &m_state.saving},
        Dialog::Assign, [this] { m_state.assignForm.email.clear(); }, [this] { return reloadAssignments(); });
}

// A new assignment may belong to the signed-in user, so both lists are read again, side by side.
QCoro::Task<> SubjectsModel::reloadAssignments() {
    QCoro::Task<> all = loadAssignments();
    QCoro::Task<> own = loadOwnAssignments();
    co_await all;
    co_await own;
}

// Rows and error from an earlier file are dropped first, since closing the dialog leaves the rows
// in place.
void SubjectsModel::openImport() {
    m_state.dialog.error.clear();
    m_state.importRows.clear();
    m_state.dialog.show(Dialog::Import);
    update();
}

void SubjectsModel::readImportFile(const QString& path) {
    takeImportSheet(readSpreadsheet(path));
}

void SubjectsModel::takeImportSheet(const SpreadsheetReadResult& result) {
    if (!result.ok()) {
        qCWarning(lcSubjects).noquote() << "Spreadsheet not read:" << spreadsheetErrorName(result.error);
        // Rows of a file read earlier must go, or they could still be submitted beneath the error
        // message.
        m_state.importRows.clear();
        m_state.dialog.error = subjects::invalidSpreadsheetText();
    } else {
        m_state.importRows = subjects::importRows(result.sheet, firstSection());
        m_state.dialog.error.clear();
    }
    update();
}

void SubjectsModel::clearImportRows() {
    m_state.importRows.clear();
    update();
}

QCoro::Task<bool> SubjectsModel::submitImport() {
    // Rows without a name or section are left out: 12 rows with 2 blank names send 10. If none
    // remain, nothing is sent and the dialog stays open.
    const QList<subjects::ImportRow> rows = subjects::importableRows(m_state.importRows);
    if (rows.isEmpty())
        return falseTask();
    return submit(
        {subjects::bulkWrite(rows), kit::MessagePolicy::write(subjects::importFailedText()), &m_state.saving},
        Dialog::Import, [this] { m_state.importRows.clear(); }, [this] { return loadSubjects(); });
}

void SubjectsModel::closeDialog() {
    // Must come before the reset below, after which no dialog counts as open.
    if (m_state.dialog.isOpen(Dialog::Subject))
        m_state.editing.reset();
    m_state.dialog.open.reset();
    update();
}

// Changes nothing in this model, so no update() is needed; the assignment's id tells the results
// tab which sheet to show.
void SubjectsModel::openScoreSheet(const subjects::Assignment& assignment) {
    WorkspaceStore::OpenTabOptions options;
    options.title = subjects::scoreSheetTitle(assignment);
    options.params = QJsonObject{{QStringLiteral("subjectClassId"), assignment.id}};
    options.replace = true;
    services().workspace().openTab(QStringLiteral("results"), options);
}

} // namespace zentrova
