#include "academic/classes_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/classes.h"

#include <algorithm>

namespace zentrova {

namespace {

using Dialog = ClassesModel::Dialog;

// The arms with their form masters: the history's current entries, else (its call failed) the class
// list's own.
QCoro::Task<kit::Fetched<QList<ClassArm>>> armsWithMasters(ApiClient* api) {
    QCoro::Task<kit::Fetched<QList<ClassArm>>> arms = lists::classes(api);
    kit::Fetched<QList<ClassArm>> fetched = co_await arms;
    std::optional<QHash<QString, QString>> masters;
    try {
        QCoro::Task<ApiResponse> call = api->request(requests::formMasterHistory());
        const ApiResponse response = co_await call;
        const QJsonValue history = json::unwrap(response.data);
        if (history.isArray())
            masters = classes::currentFormMasters(history.toArray());
    } catch (const std::exception&) {
        // The arms keep the form masters the class list gave.
    }
    classes::fillFormMasters(fetched.value, masters ? &*masters : nullptr);
    co_return fetched;
}

// The member pointer lets one check serve both ids and names. An empty value never counts as
// found, even if a record has an empty field.
template <typename Record> bool has(const QList<Record>& list, QString Record::*field, const QString& value) {
    return !value.isEmpty() &&
           std::any_of(list.cbegin(), list.cend(), [&](const Record& r) { return r.*field == value; });
}

// Only a failed check leaves an entry, so an empty hash means that the form can be sent.
void need(QHash<QString, QString>& p, bool ok, const char* field, const char* problem) {
    if (!ok)
        p.insert(QLatin1String(field), QString::fromLatin1(problem));
}

} // namespace

ClassesModel::ClassesModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return refresh(); });
}

QCoro::Task<> ClassesModel::load() {
    // Both loads are started before the first await, because a QCoro task begins when it is
    // called. Awaiting each one as it is created would hold the picker lists back until the arms
    // had arrived.
    QCoro::Task<> arms = loadClasses(false);
    QCoro::Task<> auxiliary = loadAuxiliary();
    co_await arms;
    co_await auxiliary;
}

// A silent load leaves the loading flag as it is and is used by refresh() and after writes; the
// old error is cleared either way. This is not itself a coroutine, so the state change and the
// commit happen at the call, before anyone awaits the returned task.
QCoro::Task<> ClassesModel::loadClasses(bool silent) {
    if (!silent)
        m_state.classes.loading = true;
    m_state.classes.error.clear();
    commit();
    return fetch<QList<ClassArm>>(
        QStringLiteral("classes"), armsWithMasters(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Failed to load classes.")),
        [this](kit::Loaded<QList<ClassArm>> r) { kit::take(m_state.classes, std::move(r)); });
}

QCoro::Task<> ClassesModel::loadAuxiliary() {
    ApiClient* api = &services().api();
    const kit::MessagePolicy quiet; // a failed picker list reports nothing
    // The four answers can arrive in any order, so each fetch gets this callback, and
    // applyStartingValues() fills in whatever the lists present so far allow.
    auto starting = [this] {
        applyStartingValues();
    };
    // Requested together; each list is replaced once its answer is in.
    QCoro::Task<> sections =
        fetch<QList<SectionRecord>>(QString::fromLatin1("sections"), lists::sections(api), quiet,
                                    kit::replaceWhenLoaded(&m_state.sections, starting));
    QCoro::Task<> teachers =
        fetch<QList<StaffRecord>>(QString::fromLatin1("teachers"), lists::teachers(api), quiet,
                                  kit::replaceWhenLoaded(&m_state.teachers, starting));
    QCoro::Task<> sessions =
        fetch<QList<SessionRecord>>(QString::fromLatin1("sessions"), lists::sessions(api), quiet,
                                    kit::replaceWhenLoaded(&m_state.sessions, starting));
    QCoro::Task<> terms = fetch<QList<TermRecord>>(QString::fromLatin1("terms"), lists::terms(api), quiet,
                                                   kit::replaceWhenLoaded(&m_state.terms, starting));
    // All four requests are already running here. The awaits only make this task end after the
    // last of them.
    co_await sections;
    co_await teachers;
    co_await sessions;
    co_await terms;
}

// The flag is set and committed before the load begins, so a second call made meanwhile gets a
// task that is already finished and sends nothing. The lambda given to after() clears the flag
// again.
QCoro::Task<> ClassesModel::refresh() {
    if (m_state.refreshing)
        return []() -> QCoro::Task<> {
            co_return;
        }(); // one refresh at a time
    m_state.refreshing = true;
    commit();
    return after(loadClasses(true), [this] { m_state.refreshing = false; });
}

// Fills only choices that are still empty, so it can run after each list arrives without
// overwriting what the user picked. The teacher is left alone, and masterProblems() asks for one.
// The edit form is not touched either, since openEdit() fills it from the arm.
void ClassesModel::applyStartingValues() {
    AddForm& add = m_state.addForm;
    if (add.sectionId.isEmpty() && !m_state.sections.isEmpty())
        add.sectionId = m_state.sections.first().id;
    if (m_state.bulkForm.sectionName.isEmpty() && !m_state.sections.isEmpty())
        m_state.bulkForm.sectionName = m_state.sections.first().name;
    if (m_state.masterForm.sessionId.isEmpty() && !m_state.sessions.isEmpty())
        m_state.masterForm.sessionId = m_state.sessions.first().id;
    if (m_state.masterForm.termId.isEmpty() && !m_state.terms.isEmpty())
        m_state.masterForm.termId = m_state.terms.first().id;
}

// Setting the same text again changes nothing and keeps the current page. A new text goes back to
// page 1, because the narrower result may not reach the page now shown.
void ClassesModel::setSearch(const QString& search) {
    if (m_state.search == search)
        return;
    m_state.search = search;
    m_state.pager.page = 1;
    commit();
}

// Takes a section's name and not its id, because filtered() compares names.
void ClassesModel::setSectionFilter(const QString& sectionName) {
    if (m_state.sectionFilter == sectionName)
        return;
    m_state.sectionFilter = sectionName;
    m_state.pager.page = 1;
    commit();
}

void ClassesModel::setPage(int page) {
    // The pager reports whether the page really changed, which avoids a commit for a click that
    // has no effect.
    if (m_state.pager.setPage(page))
        commit();
}

void ClassesModel::setPageSize(int pageSize) {
    if (m_state.pager.setPageSize(pageSize))
        commit();
}

// Computed anew from the full list at each call and returned by value, so a caller that needs it
// several times does better to keep the result.
QList<ClassArm> ClassesModel::filteredClasses() const {
    return classes::filtered(m_state.classes.items, m_state.search, m_state.sectionFilter);
}

// The pointer leads into the stored list and holds only until that list changes, for example
// through a reload. Code that needs the arm for longer must copy it, as openMaster() and
// askDelete() do. An unknown id gives nullptr, and the callers here then do nothing.
const ClassArm* ClassesModel::arm(const QString& id) const {
    const QList<ClassArm>& arms = m_state.classes.items;
    const auto it = std::find_if(arms.cbegin(), arms.cend(), [&id](const ClassArm& a) { return a.id == id; });
    return it == arms.cend() ? nullptr : &*it;
}

void ClassesModel::openAdd() {
    m_state.dialog.show(Dialog::Add);
    commit();
}

void ClassesModel::openBulk() {
    m_state.dialog.show(Dialog::Bulk);
    commit();
}

// The form stores a section id, while the arm may carry only a name, so the loaded sections are
// needed to translate it. If they are not there yet, the id stays empty and saving asks for a
// section.
void ClassesModel::openEdit(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a)
        return;
    m_state.editingId = a->id;
    m_state.editForm = {a->code, a->subclass, classes::sectionIdOf(a->section, m_state.sections)};
    m_state.dialog.show(Dialog::Edit);
    commit();
}

// Keeps a copy of the arm, so the dialog and its write still have their target if a reload
// replaces the list. The form is not reset: the teacher, session and term chosen earlier are
// offered again for the next arm.
void ClassesModel::openMaster(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a)
        return;
    m_state.masterArm = *a;
    m_state.dialog.show(Dialog::Master);
    commit();
}

// Returns without a commit when close() reports that nothing was closed. The forms keep what was
// typed, so an add that was cancelled shows its text again when reopened.
void ClassesModel::closeDialog(Dialog dialog) {
    if (!m_state.dialog.close(dialog))
        return;
    if (dialog == Dialog::Master)
        m_state.masterArm.reset();
    commit();
}

void ClassesModel::setAddForm(const AddForm& f) {
    m_state.dialog.take(m_state.addForm, f, kit::field(&AddForm::sectionId, kSectionField),
                        kit::field(&AddForm::code, kCodeField));
    commit();
}

void ClassesModel::setBulkForm(const BulkForm& f) {
    m_state.dialog.take(m_state.bulkForm, f, kit::field(&BulkForm::sectionName, kSectionField),
                        kit::field(&BulkForm::level, kCodeField), kit::field(&BulkForm::names, kNamesField));
    commit();
}

void ClassesModel::setEditForm(const EditForm& f) {
    m_state.dialog.take(m_state.editForm, f, kit::field(&EditForm::sectionId, kSectionField),
                        kit::field(&EditForm::code, kCodeField));
    commit();
}

void ClassesModel::setMasterForm(const MasterForm& f) {
    m_state.dialog.take(m_state.masterForm, f, kit::field(&MasterForm::teacherId, kTeacherField),
                        kit::field(&MasterForm::sessionId, kSessionField),
                        kit::field(&MasterForm::termId, kTermField));
    commit();
}

// The section has to be among the loaded ones and not merely non-empty, so nothing can be added
// before the sections arrive. A code made only of spaces fails, because addWrite() would trim it
// to nothing.
QHash<QString, QString> ClassesModel::addProblems(const AddForm& f) const {
    QHash<QString, QString> p;
    need(p, has(m_state.sections, &SectionRecord::id, f.sectionId), kSectionField, "Choose a section.");
    need(p, !f.code.trimmed().isEmpty(), kCodeField, "Enter the class code.");
    return p;
}

QHash<QString, QString> ClassesModel::bulkProblems(const BulkForm& f) const {
    QHash<QString, QString> p;
    need(p, !f.level.trimmed().isEmpty(), kCodeField, "Enter the class level.");
    // Tests the parsed names and not the raw text, so ", ," is refused like an empty field.
    need(p, !classes::bulkArmNames(f.names).isEmpty(), kNamesField, "Enter at least one arm name.");
    need(p, has(m_state.sections, &SectionRecord::name, f.sectionName), kSectionField, "Choose a section.");
    return p;
}

QHash<QString, QString> ClassesModel::editProblems(const EditForm& f) const {
    QHash<QString, QString> p;
    need(p, !f.code.trimmed().isEmpty(), kCodeField, "Enter the class code.");
    need(p, has(m_state.sections, &SectionRecord::id, f.sectionId), kSectionField, "Choose a section.");
    return p;
}

// Only looks for missing choices. Unlike sections, these ids are not looked up in the loaded
// lists.
QHash<QString, QString> ClassesModel::masterProblems(const MasterForm& f) const {
    QHash<QString, QString> p;
    need(p, !f.teacherId.isEmpty(), kTeacherField, "Choose a teacher.");
    need(p, !f.sessionId.isEmpty(), kSessionField, "Choose a session.");
    need(p, !f.termId.isEmpty(), kTermField, "Choose a term.");
    return p;
}

// The problems and the write are both built before submit() looks at either. If there are
// problems, the finished descriptor is simply discarded.
QCoro::Task<bool> ClassesModel::submitAdd() {
    return submit(Dialog::Add, addProblems(m_state.addForm), addWrite(m_state.addForm));
}

QCoro::Task<bool> ClassesModel::submitBulk() {
    return submit(Dialog::Bulk, bulkProblems(m_state.bulkForm), bulkWrite(m_state.bulkForm));
}

QCoro::Task<bool> ClassesModel::submitEdit() {
    // The form holds an id but the update sends the section's name. If the id matches no loaded
    // section the name stays empty, and editProblems() then reports the section, so the empty name
    // is not sent.
    QString sectionName;
    for (const SectionRecord& s : m_state.sections) {
        if (s.id == m_state.editForm.sectionId)
            sectionName = s.name;
    }
    return submit(Dialog::Edit, editProblems(m_state.editForm),
                  editWrite(m_state.editingId, m_state.editForm, sectionName));
}

QCoro::Task<bool> ClassesModel::submitMaster() {
    // The empty id used without a target arm is never sent, because submit() returns early in that
    // case.
    return submit(Dialog::Master, masterProblems(m_state.masterForm),
                  masterWrite(m_state.masterArm ? m_state.masterArm->id : QString(), m_state.masterForm));
}

// The common path of the four forms. It returns true only when the write succeeded; a send that
// was blocked, a form with problems and a result that is not ok all give false.
QCoro::Task<bool> ClassesModel::submit(Dialog dialog, QHash<QString, QString> problems,
                                       MutationDescriptor write) {
    const bool master = dialog == Dialog::Master;
    // The address of the flag goes along with the write, so it must point into m_state and not to
    // a local variable. With two flags, a form master can be saved while another form's write is
    // still running.
    bool* busy = master ? &m_state.masterSaving : &m_state.saving;
    // An assignment needs its target arm and an edit needs the id of the arm being edited. Add and
    // bulk create new arms and need neither.
    const bool ready =
        master ? bool(m_state.masterArm) : dialog != Dialog::Edit || !m_state.editingId.isEmpty();
    if (*busy || !ready)
        co_return false;
    if (!problems.isEmpty()) {
        // Replaces the whole set, so problems from an earlier attempt that have since been solved
        // disappear.
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    // `this->` is required because the parameter `write` hides the member function of that name.
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(write), kit::MessagePolicy::write(classes::failureText(dialog)), busy},
        [this, dialog](const kit::WriteResult& r) { afterWrite(dialog, r); },
        [this] { return loadClasses(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// A refusal leaves the dialog open and its form and target untouched, so the user can correct it
// and send again.
void ClassesModel::afterWrite(Dialog dialog, const kit::WriteResult& result) {
    if (result.refused()) {
        m_state.dialog.error = result.error;
        return;
    }
    // Sent or queued: as after a success.
    m_state.dialog.close(dialog);
    switch (dialog) {
    case Dialog::Add:
        // The section stays chosen for the next arm. The bulk form likewise keeps its level and
        // section and loses only the names.
        m_state.addForm.code.clear();
        m_state.addForm.subclass.clear();
        break;
    case Dialog::Bulk:
        m_state.bulkForm.names.clear();
        break;
    case Dialog::Edit:
        // Without an id submit() refuses a further edit until openEdit() sets one. Resetting
        // masterArm below does the same for assignments.
        m_state.editingId.clear();
        break;
    case Dialog::Master:
        m_state.masterArm.reset();
        break;
    }
}

// No new arm is accepted while a delete is running: the callback in confirmDelete() resets the
// candidate when it ends and would drop the new question. The arm is copied because the list may
// be reloaded while the question is shown.
void ClassesModel::askDelete(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a || m_state.deletion.busy)
        return;
    m_state.deletion.candidate = *a;
    commit();
}

void ClassesModel::cancelDelete() {
    if (!m_state.deletion.asking())
        return;
    m_state.deletion.candidate.reset();
    commit();
}

QCoro::Task<bool> ClassesModel::confirmDelete() {
    // A reference into m_state and not to a local, so the callback below can use it for as long as
    // the model exists.
    kit::ConfirmState<ClassArm>& d = m_state.deletion;
    if (!d.candidate)
        co_return false;
    // deleteWrite() puts the id into the descriptor first, so the callback may reset the candidate
    // without affecting what was sent.
    QCoro::Task<kit::WriteResult> sending = write(
        {deleteWrite(d.candidate->id),
         kit::MessagePolicy::write(QString::fromLatin1("Could not delete class arm.")), &d.busy},
        [&d](const kit::WriteResult& r) {
            // The candidate goes on success and on failure alike, so a failed delete has to be
            // asked for again. An empty error leaves the alert empty, which dismissAlert() treats
            // as no alert.
            d.candidate.reset();
            d.alert = r.error;
        },
        [this] { return loadClasses(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void ClassesModel::dismissAlert() {
    if (m_state.deletion.alert.isEmpty())
        return;
    m_state.deletion.alert.clear();
    commit();
}

MutationDescriptor ClassesModel::addWrite(const AddForm& form) {
    return writes::createClass({form.sectionId, form.code.trimmed(), form.subclass.trimmed()});
}

MutationDescriptor ClassesModel::bulkWrite(const BulkForm& form) {
    QList<writes::ClassRow> rows;
    const QString level = form.level.trimmed();
    for (const QString& name : classes::bulkArmNames(form.names))
        rows.append({form.sectionName, level, name});
    return writes::createClasses(rows);
}

MutationDescriptor ClassesModel::editWrite(const QString& armId, const EditForm& form,
                                           const QString& sectionName) {
    return writes::editClass(armId, {sectionName, form.code.trimmed(), form.subclass.trimmed()});
}

MutationDescriptor ClassesModel::deleteWrite(const QString& armId) {
    return writes::deleteClass(armId);
}

MutationDescriptor ClassesModel::masterWrite(const QString& armId, const MasterForm& form) {
    return writes::assignFormMaster({armId, form.teacherId, form.termId, form.sessionId});
}

namespace classes {

QString title() {
    return QStringLiteral("Classes, Arms & Streams");
}

QString subtitle() {
    return QStringLiteral("Academic divisions, classroom allocations, and designated form masters");
}

QString loadingText() {
    return QStringLiteral("Loading classes\u2026");
}

QString emptyTitle() {
    return QStringLiteral("No classes found");
}

QString emptyText() {
    return QStringLiteral("Try adjusting your search criteria or create a new class arm.");
}

QString searchPlaceholder() {
    return QStringLiteral("Search class, arm, section, teacher...");
}

QString allSectionsText() {
    return QStringLiteral("All Sections");
}

// submit() takes this text before sending and hands it to the write's message policy. The last
// return serves only values outside the four cases, so a new dialog needs its own text here.
QString failureText(ClassesModel::Dialog dialog) {
    switch (dialog) {
    case Dialog::Add:
        return QStringLiteral("Could not create class arm.");
    case Dialog::Bulk:
        return QStringLiteral("Could not generate bulk class arms.");
    case Dialog::Edit:
        return QStringLiteral("Could not update class arm.");
    case Dialog::Master:
        return QStringLiteral("Could not assign form master.");
    }
    return {};
}

} // namespace classes

} // namespace zentrova
