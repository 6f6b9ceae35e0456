#include "people/students_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/list_pages.h"
#include "core/offline_cache.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/students.h"

#include <algorithm>

namespace zentrova {

namespace {

using Dialog = StudentsModel::Dialog;

// Gives nullptr for an empty id as well as for an unknown one, so callers can use it as the test
// for a valid choice. The pointer leads into `arms` and holds only while that list is neither
// changed nor destroyed.
const ClassArm* armOf(const QList<ClassArm>& arms, const QString& id) {
    const auto it = std::find_if(arms.cbegin(), arms.cend(), [&id](const ClassArm& a) { return a.id == id; });
    return id.isEmpty() || it == arms.cend() ? nullptr : &*it;
}

// The arm and, when the arm carries it as a record, its section.
writes::Placement placement(const QString& classId, const QList<ClassArm>& arms) {
    writes::Placement p{classId, QString()};
    if (const ClassArm* arm = armOf(arms, classId))
        p.sectionId = students::embeddedSectionId(*arm);
    return p;
}

// Every page of the list answer's `students`, kept as the directory's own copy; after a failure that copy,
// when there is one, marked as coming from the cache.
QCoro::Task<kit::Fetched<QList<StudentRecord>>> studentList(ApiClient* api, OfflineCache* cache,
                                                            PageProgressFn progress) {
    const QString key = QString::fromLatin1(students::kCacheKey);
    std::optional<ApiError> failure;
    try {
        QCoro::Task<WholeList> call =
            readWholeList(api, requests::students(), QString::fromLatin1("students"), std::move(progress));
        const WholeList whole = co_await call;
        // An answer the cache gave is not fresher than the copy it came from.
        if (!whole.response.isFromOfflineCache())
            cache->putCached(key, whole.items, key);
        co_return kit::Fetched<QList<StudentRecord>>{students::studentsFrom(whole.items),
                                                     lists::originOf(whole.response), false,
                                                     lists::coverageOf(whole)};
    } catch (const ApiError& e) {
        failure = e;
    }
    const std::optional<CacheEntry> kept = cache->getCached(key);
    if (kept && kept->data.isArray()) {
        // The bare copy does not say whether it was whole: one of exactly the limit may not have been.
        const QJsonArray list = kept->data.toArray();
        const bool atLimit = list.size() == limitOf(requests::students());
        co_return kit::Fetched<QList<StudentRecord>>{students::studentsFrom(list),
                                                     kit::Origin{true, kept->cachedAt}, false,
                                                     kit::Coverage{atLimit, list.size()}};
    }
    throw *failure;
}

// Adds an entry only for a failed check, so an empty hash means that the form may be sent. The key
// is the field's name, which lets the dialog tie the message to its input.
void need(QHash<QString, QString>& p, bool ok, const char* field, const char* problem) {
    if (!ok)
        p.insert(QLatin1String(field), QString::fromLatin1(problem));
}

// Text made only of spaces counts as empty. This agrees with the write builders, which trim: "  "
// would otherwise pass the check and be sent as "".
bool filled(const QString& s) {
    return !s.trimmed().isEmpty();
}

} // namespace

StudentsModel::Services::Services(AppServices& app)
    : Services(app, app.offlineCache(), app.school()) {}

StudentsModel::StudentsModel(Services services, QObject* parent)
    : AccountsModel(services.screen, parent)
    , m_cache(services.cache)
    , m_school(services.school) {
    ownNotices();
    followConnection([this] { return refresh(); });
}

QCoro::Task<> StudentsModel::load() {
    ApiClient* client = &api();
    const kit::MessagePolicy quiet; // a failed picker list leaves it empty
    QCoro::Task<> list = loadStudents(false);
    QCoro::Task<> arms = fetch<QList<ClassArm>>(QString::fromLatin1("classes"), lists::classes(client), quiet,
                                                kit::replaceWhenLoaded(&m_state.classes));
    QCoro::Task<> sessions =
        fetch<QList<SessionRecord>>(QString::fromLatin1("sessions"), lists::sessions(client), quiet,
                                    kit::replaceWhenLoaded(&m_state.sessions));
    co_await list;
    co_await arms;
    co_await sessions;
}

QCoro::Task<> StudentsModel::loadStudents(bool silent) {
    if (!silent)
        m_state.students.loading = true;
    m_state.students.error.clear();
    commit();
    return fetch<QList<StudentRecord>>(
        QStringLiteral("students"), studentList(&api(), m_cache, progressInto(&m_state.students.progress)),
        kit::MessagePolicy::load(QStringLiteral("Failed to load students.")).ownWordsWithoutAnswer(),
        [this](kit::Loaded<QList<StudentRecord>> r) {
            kit::take(m_state.students, std::move(r));
            if (m_state.profile) {
                const StudentRecord* s = student(m_state.profile->id);
                m_state.profile = s ? std::optional<StudentRecord>(*s) : std::nullopt;
            }
        });
}

// Uses the silent load, so `refreshing` marks this reload instead of `loading`. The flag is
// lowered in the callback given to after().
QCoro::Task<> StudentsModel::refresh() {
    m_state.refreshing = true;
    commit();
    return after(loadStudents(true), [this] { m_state.refreshing = false; });
}

void StudentsModel::openEnrol() {
    // The form keeps what was typed when it was closed without saving.
    m_state.dialog.show(Dialog::Enrol);
    commit();
}

void StudentsModel::openEdit(const QString& studentId) {
    const StudentRecord* s = student(studentId);
    if (!s)
        return;
    // A copy, so a reload while the dialog is open changes neither the student being edited nor
    // the id that submitEdit() sends.
    m_state.editing = *s;
    const QString gender = s->gender.toLower();
    // The values are matched to EditForm by position: first, last, then middle name, unlike
    // StudentRecord, where the middle name comes second. Reordering the fields of EditForm would
    // silently mix up these strings. A gender of "Male" becomes "male", and an empty one becomes
    // "male" too.
    m_state.editForm = {
        s->firstName, s->lastName,     s->middleName,    gender.isEmpty() ? QStringLiteral("male") : gender,
        s->classId,   s->guardianName, s->guardianPhone, s->guardianRelationship};
    m_state.dialog.show(Dialog::Edit);
    commit();
}

void StudentsModel::closeDialog(Dialog dialog) {
    if (!m_state.dialog.close(dialog))
        return;
    // Without `editing`, submitEdit() refuses to run. The enrolment form is deliberately not
    // touched here.
    if (dialog == Dialog::Edit)
        m_state.editing.reset();
    commit();
}

// Reports to the dialog state which checked fields differ from the stored form. Only fields that
// enrolProblems() can complain about are listed; a new rule there needs its line here as well.
void StudentsModel::setEnrolForm(const EnrolForm& f) {
    const EnrolForm& o = m_state.enrolForm;
    m_state.dialog.edited(f.firstName != o.firstName, kFirstNameField);
    m_state.dialog.edited(f.lastName != o.lastName, kLastNameField);
    m_state.dialog.edited(f.registrationNumber != o.registrationNumber, kRegistrationField);
    m_state.dialog.edited(f.classId != o.classId, kClassField);
    m_state.dialog.edited(f.address != o.address, kAddressField);
    m_state.dialog.edited(f.city != o.city, kCityField);
    m_state.dialog.edited(f.state != o.state, kStateField);
    m_state.dialog.edited(f.guardianName != o.guardianName, kGuardianField);
    m_state.dialog.edited(f.relationship != o.relationship, kRelationshipField);
    // Must come after the comparisons: `o` refers to this same stored form, so assigning earlier
    // would make every field look unchanged.
    m_state.enrolForm = f;
    commit();
}

void StudentsModel::setEditForm(const EditForm& f) {
    m_state.dialog.edited(f.firstName != m_state.editForm.firstName, kFirstNameField);
    m_state.dialog.edited(f.lastName != m_state.editForm.lastName, kLastNameField);
    m_state.dialog.edited(f.classId != m_state.editForm.classId, kClassField);
    m_state.editForm = f;
    commit();
}

QHash<QString, QString> StudentsModel::enrolProblems(const EnrolForm& f) const {
    QHash<QString, QString> p;
    need(p, filled(f.firstName), kFirstNameField, "Enter the first name.");
    need(p, filled(f.lastName), kLastNameField, "Enter the last name.");
    need(p, filled(f.registrationNumber), kRegistrationField, "Enter the registration number.");
    // The arm has to be in the loaded list, not merely chosen. While the class list is empty, for
    // instance after its load failed, no enrolment passes this check.
    need(p, armOf(m_state.classes, f.classId) != nullptr, kClassField, "Choose a class arm.");
    need(p, filled(f.address), kAddressField, "Enter the address.");
    need(p, filled(f.city), kCityField, "Enter the city.");
    need(p, filled(f.state), kStateField, "Enter the state.");
    need(p, filled(f.guardianName), kGuardianField, "Enter the guardian's name.");
    need(p, filled(f.relationship), kRelationshipField, "Enter the relationship.");
    return p;
}

QHash<QString, QString> StudentsModel::editProblems(const EditForm& f) const {
    QHash<QString, QString> p;
    need(p, filled(f.firstName), kFirstNameField, "Enter the first name.");
    need(p, filled(f.lastName), kLastNameField, "Enter the last name.");
    // No arm chosen, or the student's own arm no longer listed (or the list failed to load): the student
    // stays where they are and the rest is saved. Only a newly chosen arm must be one the school has.
    const bool keepsPlacement =
        f.classId.isEmpty() || (m_state.editing && f.classId == m_state.editing->classId);
    need(p, keepsPlacement || armOf(m_state.classes, f.classId) != nullptr, kClassField,
         "Choose a class arm.");
    return p;
}

QCoro::Task<bool> StudentsModel::submitEnrol() {
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Enrol))
        co_return false;
    QHash<QString, QString> problems = enrolProblems(m_state.enrolForm);
    if (!problems.isEmpty()) {
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    const EnrolForm form = m_state.enrolForm;
    const CredentialFallback fallback{form.firstName.trimmed() + QLatin1Char(' ') + form.lastName.trimmed(),
                                      form.registrationNumber.trimmed()};
    QCoro::Task<kit::WriteResult> sending = write(
        {enrolWrite(form, m_state.classes),
         kit::MessagePolicy::write(QString::fromLatin1("Could not enroll student.")), &m_state.saving},
        [this, fallback](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_school->incrementStudentCount(true);
            m_state.dialog.close(Dialog::Enrol);
            if (r.queued())
                setNotice(students::queuedEnrolmentText());
            else
                handOver(extractCredentials(r.data, fallback));
            // Gender and class arm stay for the next student.
            EnrolForm next;
            next.gender = m_state.enrolForm.gender;
            next.classId = m_state.enrolForm.classId;
            m_state.enrolForm = next;
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// Needs `editing` as well as the open dialog, because the form itself does not hold the student's
// id. On refusal both stay, so the same edit can be sent again.
QCoro::Task<bool> StudentsModel::submitEdit() {
    if (m_state.saving || !m_state.editing || !m_state.dialog.isOpen(Dialog::Edit))
        co_return false;
    QHash<QString, QString> problems = editProblems(m_state.editForm);
    if (!problems.isEmpty()) {
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = write(
        {editWrite(m_state.editing->id, m_state.editForm, m_state.classes),
         kit::MessagePolicy::write(QString::fromLatin1("Could not update student record.")), &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Edit);
            m_state.editing.reset();
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// The id is taken by value, so the coroutine owns its copy. The record pointer is used only to
// work out the next status, before the first suspension, because the reload replaces the list it
// leads into.
QCoro::Task<bool> StudentsModel::toggleStatus(QString studentId) {
    const StudentRecord* s = student(studentId);
    if (!s)
        co_return false;
    const QString next = s->isActive() ? QString::fromLatin1("inactive") : QString::fromLatin1("active");
    QCoro::Task<kit::WriteResult> sending = write(
        {statusWrite(studentId, next),
         kit::MessagePolicy::write(QString::fromLatin1("Could not update student status.")),
         &m_state.statusSaving},
        [this](const kit::WriteResult& r) {
            if (r.refused())
                showAlert(QString::fromLatin1("Status not changed"), r.error);
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void StudentsModel::askReset(const QString& studentId) {
    if (const StudentRecord* s = student(studentId))
        askResetFor(*s, students::offlineResetText());
}

kit::ResetCall StudentsModel::resetCall(const StudentRecord& s) const {
    return {
        resetWrite(s.id),
        kit::MessagePolicy::write(QStringLiteral("Could not reset the password.")).ownWordsWithoutAnswer(),
        CredentialFallback{s.firstName + QLatin1Char(' ') + s.lastName, s.registrationNumber}};
}

void StudentsModel::openProfile(const QString& studentId) {
    const StudentRecord* s = student(studentId);
    if (!s)
        return;
    m_state.profile = *s;
    commit();
}

void StudentsModel::closeProfile() {
    clearState(m_state.profile);
}

MutationDescriptor StudentsModel::enrolWrite(const EnrolForm& f, const QList<ClassArm>& arms) {
    writes::NewStudent body{f.firstName.trimmed(),
                            f.lastName.trimmed(),
                            f.middleName.trimmed(),
                            f.gender,
                            f.registrationNumber.trimmed(),
                            f.address.trimmed(),
                            f.city.trimmed(),
                            f.state.trimmed(),
                            f.guardianName.trimmed(),
                            f.guardianPhone.trimmed(),
                            f.relationship.trimmed(),
                            std::nullopt,
                            std::nullopt,
                            placement(f.classId, arms)};
    if (filled(f.email))
        body.email = f.email.trimmed();
    if (filled(f.guardianEmail))
        body.nextOfKinEmail = f.guardianEmail.trimmed();
    MutationDescriptor d = writes::createStudent(body);
    d.summary = QStringList{f.firstName.trimmed(), f.lastName.trimmed()}.join(u' ').trimmed();
    return d;
}

MutationDescriptor StudentsModel::editWrite(const QString& studentId, const EditForm& f,
                                            const QList<ClassArm>& arms) {
    writes::StudentEdit body{
        f.firstName.trimmed(),    f.lastName.trimmed(),      f.middleName.trimmed(),   f.gender,
        f.guardianName.trimmed(), f.guardianPhone.trimmed(), f.relationship.trimmed(), std::nullopt};
    // Without a listed arm the student stays where they are.
    if (armOf(arms, f.classId))
        body.placement = placement(f.classId, arms);
    return writes::editStudent(studentId, body);
}

MutationDescriptor StudentsModel::statusWrite(const QString& studentId, const QString& status) {
    return writes::setStudentStatus(studentId, status);
}

MutationDescriptor StudentsModel::resetWrite(const QString& studentId) {
    return writes::resetStudentPassword(studentId);
}

namespace students {

bool keeps(const StudentRecord& s, const kit::ListView<StudentRecord>& view) {
    const QString all = QString::fromLatin1(kAll);
    return matches(s, view.search.toLower(), view.filter(QStringLiteral("class"), all),
                   view.filter(QStringLiteral("gender"), all));
}
} // namespace students

} // namespace zentrova
