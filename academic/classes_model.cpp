#include "academic/classes_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/messages.h"
#include "shell/kit/page_slice.h"
#include "shell/kit/write_result.h"

#include <QPointer>

#include <algorithm>

namespace zentrova {

namespace {

RequestOptions withParams(QueryParams params) {
    RequestOptions o;
    o.params = std::move(params);
    return o;
}

QueryParams limitOf(int n) {
    return {{QStringLiteral("limit"), n}};
}

QString classPath(const QString& id) {
    return QStringLiteral("/class/") + ApiRequest::encodeComponent(id);
}

MutationDescriptor classesWrite(const char* operation, QByteArray method, QString path) {
    MutationDescriptor d;
    d.feature = QStringLiteral("classes");
    d.operation = QString::fromLatin1(operation);
    d.method = std::move(method);
    d.path = std::move(path);
    return d;
}

QString failureTextOf(ClassesModel::Dialog dialog) {
    switch (dialog) {
    case ClassesModel::Dialog::Add:
        return QStringLiteral("Could not create class arm.");
    case ClassesModel::Dialog::Bulk:
        return QStringLiteral("Could not generate bulk class arms.");
    case ClassesModel::Dialog::Edit:
        return QStringLiteral("Could not update class arm.");
    case ClassesModel::Dialog::Master:
        return QStringLiteral("Could not assign form master.");
    }
    return {};
}

QString deleteFailureText() {
    return QStringLiteral("Could not delete class arm.");
}

QString classesFailureText() {
    return QStringLiteral("Failed to load classes.");
}

// One list of the auxiliary load: the named member of the body, else (when `orData`) the envelope's
// data; none when the call failed or the answer holds no list.
QCoro::Task<std::optional<QJsonArray>> fetchList(ApiClient* api, QString path, QueryParams params,
                                                 QString member, bool orData) {
    try {
        QCoro::Task<ApiResponse> call = api->get(path, withParams(params));
        const ApiResponse response = co_await call;
        const QJsonValue named = response.data.toObject().value(member);
        if (named.isArray())
            co_return named.toArray();
        if (!orData)
            co_return QJsonArray();
        const QJsonValue data = json::unwrap(response.data);
        if (data.isArray())
            co_return data.toArray();
    } catch (const std::exception&) {
        // A failed picker list keeps what it had; nothing to report.
    }
    co_return std::nullopt;
}

QString problem(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

ClassesModel::ClassesModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

QCoro::Task<> ClassesModel::load() {
    QCoro::Task<> arms = loadClasses(false);
    QCoro::Task<> auxiliary = loadAuxiliary();
    co_await arms;
    co_await auxiliary;
}

QCoro::Task<> ClassesModel::loadClasses(bool silent) {
    QPointer<ClassesModel> self(this);
    ApiClient* api = &m_services.api();
    const int generation = ++m_classGeneration;
    if (!silent)
        m_state.loading = true;
    m_state.error.clear();
    commit();

    QList<ClassArm> arms;
    std::optional<QString> failure;
    try {
        QCoro::Task<ApiResponse> call = api->get(QString::fromLatin1("/class"), withParams(limitOf(200)));
        const ApiResponse response = co_await call;
        arms = classes::armsFrom(records::flattenClassGroups(json::unwrap(response.data)));
    } catch (const std::exception& e) {
        failure = errorText(e, classesFailureText());
    }
    if (!failure && self) {
        std::optional<QHash<QString, QString>> masters;
        try {
            QCoro::Task<ApiResponse> call = api->get(QString::fromLatin1("/teacherClass/history"));
            const ApiResponse response = co_await call;
            const QJsonValue history = json::unwrap(response.data);
            if (history.isArray())
                masters = classes::currentFormMasters(history.toArray());
        } catch (const std::exception&) {
            // The arms keep the form masters the class list gave.
        }
        classes::fillFormMasters(arms, masters ? &*masters : nullptr);
    }
    if (!self || generation != m_classGeneration)
        co_return;
    if (failure) {
        m_state.classes.clear();
        m_state.error = *failure;
    } else {
        m_state.classes = arms;
    }
    m_state.loading = false;
    commit();
}

QCoro::Task<> ClassesModel::loadAuxiliary() {
    QPointer<ClassesModel> self(this);
    ApiClient* api = &m_services.api();
    // Requested together; each list is replaced once its answer is in.
    QCoro::Task<std::optional<QJsonArray>> sections =
        fetchList(api, QString::fromLatin1("/section"), limitOf(100), QString::fromLatin1("sections"), false);
    QCoro::Task<std::optional<QJsonArray>> teachers =
        fetchList(api, QString::fromLatin1("/staff"),
                  {{QString::fromLatin1("staffType"), QString::fromLatin1("teacher")},
                   {QString::fromLatin1("limit"), 200}},
                  QString::fromLatin1("staffMembers"), true);
    QCoro::Task<std::optional<QJsonArray>> sessions =
        fetchList(api, QString::fromLatin1("/session"), limitOf(100), QString::fromLatin1("sessions"), false);
    QCoro::Task<std::optional<QJsonArray>> terms =
        fetchList(api, QString::fromLatin1("/term"), limitOf(100), QString::fromLatin1("terms"), false);

    const std::optional<QJsonArray> sectionList = co_await sections;
    if (!self)
        co_return;
    if (sectionList) {
        m_state.sections = records::sectionsFrom(*sectionList);
        applyStartingValues();
        commit();
    }
    const std::optional<QJsonArray> teacherList = co_await teachers;
    if (!self)
        co_return;
    if (teacherList) {
        m_state.teachers = records::staffFrom(*teacherList);
        commit();
    }
    const std::optional<QJsonArray> sessionList = co_await sessions;
    if (!self)
        co_return;
    if (sessionList) {
        m_state.sessions = records::sessionsFrom(*sessionList);
        applyStartingValues();
        commit();
    }
    const std::optional<QJsonArray> termList = co_await terms;
    if (!self)
        co_return;
    if (termList) {
        m_state.terms = records::termsFrom(*termList);
        applyStartingValues();
        commit();
    }
}

QCoro::Task<> ClassesModel::refresh() {
    if (m_state.refreshing)
        co_return;
    QPointer<ClassesModel> self(this);
    m_state.refreshing = true;
    commit();
    QCoro::Task<> reload = loadClasses(true);
    co_await reload;
    if (!self)
        co_return;
    m_state.refreshing = false;
    commit();
}

void ClassesModel::applyStartingValues() {
    if (m_state.addForm.sectionId.isEmpty() && !m_state.sections.isEmpty())
        m_state.addForm.sectionId = m_state.sections.first().id;
    if (m_state.bulkForm.sectionName.isEmpty() && !m_state.sections.isEmpty())
        m_state.bulkForm.sectionName = m_state.sections.first().name;
    if (m_state.masterForm.sessionId.isEmpty() && !m_state.sessions.isEmpty())
        m_state.masterForm.sessionId = m_state.sessions.first().id;
    if (m_state.masterForm.termId.isEmpty() && !m_state.terms.isEmpty())
        m_state.masterForm.termId = m_state.terms.first().id;
}

void ClassesModel::setSearch(const QString& search) {
    if (m_state.search == search)
        return;
    m_state.search = search;
    m_state.page = 1;
    commit();
}

void ClassesModel::setSectionFilter(const QString& sectionName) {
    if (m_state.sectionFilter == sectionName)
        return;
    m_state.sectionFilter = sectionName;
    m_state.page = 1;
    commit();
}

void ClassesModel::setPage(int page) {
    if (m_state.page == page)
        return;
    m_state.page = page;
    commit();
}

void ClassesModel::setPageSize(int pageSize) {
    if (m_state.pageSize == pageSize || pageSize < 1)
        return;
    m_state.pageSize = pageSize;
    m_state.page = 1;
    commit();
}

QList<ClassArm> ClassesModel::filteredClasses() const {
    return classes::filtered(m_state.classes, m_state.search, m_state.sectionFilter);
}

QList<ClassArm> ClassesModel::pageClasses() const {
    return kit::pageSlice(filteredClasses(), m_state.page, m_state.pageSize);
}

const ClassArm* ClassesModel::arm(const QString& id) const {
    const auto it = std::find_if(m_state.classes.cbegin(), m_state.classes.cend(),
                                 [&id](const ClassArm& a) { return a.id == id; });
    return it == m_state.classes.cend() ? nullptr : &*it;
}

bool& ClassesModel::dialogFlag(Dialog dialog) {
    switch (dialog) {
    case Dialog::Bulk:
        return m_state.bulkOpen;
    case Dialog::Edit:
        return m_state.editOpen;
    case Dialog::Master:
        return m_state.masterOpen;
    case Dialog::Add:
        break;
    }
    return m_state.addOpen;
}

void ClassesModel::openAdd() {
    m_state.dialogError.clear();
    m_state.fieldProblems.clear();
    m_state.addOpen = true;
    commit();
}

void ClassesModel::openBulk() {
    m_state.dialogError.clear();
    m_state.fieldProblems.clear();
    m_state.bulkOpen = true;
    commit();
}

void ClassesModel::openEdit(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a)
        return;
    m_state.editingId = a->id;
    m_state.editForm = {a->code, a->subclass, classes::sectionIdOf(a->section, m_state.sections)};
    m_state.dialogError.clear();
    m_state.fieldProblems.clear();
    m_state.editOpen = true;
    commit();
}

void ClassesModel::openMaster(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a)
        return;
    m_state.masterArm = *a;
    m_state.dialogError.clear();
    m_state.fieldProblems.clear();
    m_state.masterOpen = true;
    commit();
}

void ClassesModel::closeDialog(Dialog dialog) {
    bool& open = dialogFlag(dialog);
    if (!open)
        return;
    open = false;
    if (dialog == Dialog::Master)
        m_state.masterArm.reset();
    commit();
}

void ClassesModel::setAddForm(const AddForm& form) {
    if (form.sectionId != m_state.addForm.sectionId)
        m_state.fieldProblems.remove(QLatin1String(kSectionField));
    if (form.code != m_state.addForm.code)
        m_state.fieldProblems.remove(QLatin1String(kCodeField));
    m_state.addForm = form;
    commit();
}

void ClassesModel::setBulkForm(const BulkForm& form) {
    if (form.sectionName != m_state.bulkForm.sectionName)
        m_state.fieldProblems.remove(QLatin1String(kSectionField));
    if (form.level != m_state.bulkForm.level)
        m_state.fieldProblems.remove(QLatin1String(kCodeField));
    if (form.names != m_state.bulkForm.names)
        m_state.fieldProblems.remove(QLatin1String(kNamesField));
    m_state.bulkForm = form;
    commit();
}

void ClassesModel::setEditForm(const EditForm& form) {
    if (form.sectionId != m_state.editForm.sectionId)
        m_state.fieldProblems.remove(QLatin1String(kSectionField));
    if (form.code != m_state.editForm.code)
        m_state.fieldProblems.remove(QLatin1String(kCodeField));
    m_state.editForm = form;
    commit();
}

void ClassesModel::setMasterForm(const MasterForm& form) {
    if (form.teacherId != m_state.masterForm.teacherId)
        m_state.fieldProblems.remove(QLatin1String(kTeacherField));
    if (form.sessionId != m_state.masterForm.sessionId)
        m_state.fieldProblems.remove(QLatin1String(kSessionField));
    if (form.termId != m_state.masterForm.termId)
        m_state.fieldProblems.remove(QLatin1String(kTermField));
    m_state.masterForm = form;
    commit();
}

QHash<QString, QString> ClassesModel::addProblems(const AddForm& f) const {
    QHash<QString, QString> p;
    const bool known = std::any_of(m_state.sections.cbegin(), m_state.sections.cend(),
                                   [&f](const SectionRecord& s) { return s.id == f.sectionId; });
    if (f.sectionId.isEmpty() || !known)
        p.insert(QLatin1String(kSectionField), problem("Choose a section."));
    if (f.code.trimmed().isEmpty())
        p.insert(QLatin1String(kCodeField), problem("Enter the class code."));
    return p;
}

QHash<QString, QString> ClassesModel::bulkProblems(const BulkForm& f) const {
    QHash<QString, QString> p;
    const bool known = std::any_of(m_state.sections.cbegin(), m_state.sections.cend(),
                                   [&f](const SectionRecord& s) { return s.name == f.sectionName; });
    if (f.level.trimmed().isEmpty())
        p.insert(QLatin1String(kCodeField), problem("Enter the class level."));
    if (classes::bulkArmNames(f.names).isEmpty())
        p.insert(QLatin1String(kNamesField), problem("Enter at least one arm name."));
    if (f.sectionName.isEmpty() || !known)
        p.insert(QLatin1String(kSectionField), problem("Choose a section."));
    return p;
}

QHash<QString, QString> ClassesModel::editProblems(const EditForm& f) const {
    QHash<QString, QString> p;
    const bool known = std::any_of(m_state.sections.cbegin(), m_state.sections.cend(),
                                   [&f](const SectionRecord& s) { return s.id == f.sectionId; });
    if (f.code.trimmed().isEmpty())
        p.insert(QLatin1String(kCodeField), problem("Enter the class code."));
    if (f.sectionId.isEmpty() || !known)
        p.insert(QLatin1String(kSectionField), problem("Choose a section."));
    return p;
}

QHash<QString, QString> ClassesModel::masterProblems(const MasterForm& f) const {
    QHash<QString, QString> p;
    if (f.teacherId.isEmpty())
        p.insert(QLatin1String(kTeacherField), problem("Choose a teacher."));
    if (f.sessionId.isEmpty())
        p.insert(QLatin1String(kSessionField), problem("Choose a session."));
    if (f.termId.isEmpty())
        p.insert(QLatin1String(kTermField), problem("Choose a term."));
    return p;
}

QCoro::Task<bool> ClassesModel::submitAdd() {
    if (m_state.saving)
        co_return false;
    QHash<QString, QString> p = addProblems(m_state.addForm);
    if (!p.isEmpty()) {
        m_state.fieldProblems = std::move(p);
        commit();
        co_return false;
    }
    QCoro::Task<bool> write = runWrite(addWrite(m_state.addForm), Dialog::Add, failureTextOf(Dialog::Add));
    co_return co_await write;
}

QCoro::Task<bool> ClassesModel::submitBulk() {
    if (m_state.saving)
        co_return false;
    QHash<QString, QString> p = bulkProblems(m_state.bulkForm);
    if (!p.isEmpty()) {
        m_state.fieldProblems = std::move(p);
        commit();
        co_return false;
    }
    QCoro::Task<bool> write =
        runWrite(bulkWrite(m_state.bulkForm), Dialog::Bulk, failureTextOf(Dialog::Bulk));
    co_return co_await write;
}

QCoro::Task<bool> ClassesModel::submitEdit() {
    if (m_state.saving || m_state.editingId.isEmpty())
        co_return false;
    QHash<QString, QString> p = editProblems(m_state.editForm);
    if (!p.isEmpty()) {
        m_state.fieldProblems = std::move(p);
        commit();
        co_return false;
    }
    QString sectionName;
    for (const SectionRecord& s : m_state.sections) {
        if (s.id == m_state.editForm.sectionId)
            sectionName = s.name;
    }
    QCoro::Task<bool> write = runWrite(editWrite(m_state.editingId, m_state.editForm, sectionName),
                                       Dialog::Edit, failureTextOf(Dialog::Edit));
    co_return co_await write;
}

QCoro::Task<bool> ClassesModel::submitMaster() {
    if (m_state.masterSaving || !m_state.masterArm)
        co_return false;
    QHash<QString, QString> p = masterProblems(m_state.masterForm);
    if (!p.isEmpty()) {
        m_state.fieldProblems = std::move(p);
        commit();
        co_return false;
    }
    QCoro::Task<bool> write = runWrite(masterWrite(m_state.masterArm->id, m_state.masterForm), Dialog::Master,
                                       failureTextOf(Dialog::Master));
    co_return co_await write;
}

QCoro::Task<bool> ClassesModel::runWrite(MutationDescriptor write, Dialog dialog, QString failureText) {
    QPointer<ClassesModel> self(this);
    MutationQueue* queue = &m_services.queue();
    bool& saving = dialog == Dialog::Master ? m_state.masterSaving : m_state.saving;
    saving = true;
    m_state.dialogError.clear();
    commit();
    QCoro::Task<kit::WriteResult> run =
        kit::sendWrite(queue, std::move(write), kit::MessagePolicy::write(failureText));
    const kit::WriteResult result = co_await run;
    const std::optional<QString> refusal =
        result.refused() ? std::optional<QString>(result.error) : std::nullopt;
    if (!self)
        co_return !refusal;
    (dialog == Dialog::Master ? m_state.masterSaving : m_state.saving) = false;
    if (refusal) {
        m_state.dialogError = *refusal;
        commit();
        co_return false;
    }
    // Sent or queued: as after a success.
    dialogFlag(dialog) = false;
    switch (dialog) {
    case Dialog::Add:
        m_state.addForm.code.clear();
        m_state.addForm.subclass.clear();
        break;
    case Dialog::Bulk:
        m_state.bulkForm.names.clear();
        break;
    case Dialog::Edit:
        m_state.editingId.clear();
        break;
    case Dialog::Master:
        m_state.masterArm.reset();
        break;
    }
    commit();
    QCoro::Task<> reload = loadClasses(true);
    co_await reload;
    co_return true;
}

void ClassesModel::askDelete(const QString& armId) {
    const ClassArm* a = arm(armId);
    if (!a || m_state.deleting)
        return;
    m_state.deleteCandidate = *a;
    commit();
}

void ClassesModel::cancelDelete() {
    if (!m_state.deleteCandidate || m_state.deleting)
        return;
    m_state.deleteCandidate.reset();
    commit();
}

QCoro::Task<bool> ClassesModel::confirmDelete() {
    if (!m_state.deleteCandidate || m_state.deleting)
        co_return false;
    QPointer<ClassesModel> self(this);
    MutationQueue* queue = &m_services.queue();
    const QString id = m_state.deleteCandidate->id;
    m_state.deleting = true;
    commit();
    QCoro::Task<kit::WriteResult> run =
        kit::sendWrite(queue, deleteWrite(id), kit::MessagePolicy::write(deleteFailureText()));
    const kit::WriteResult result = co_await run;
    const std::optional<QString> refusal =
        result.refused() ? std::optional<QString>(result.error) : std::nullopt;
    if (!self)
        co_return !refusal;
    m_state.deleting = false;
    m_state.deleteCandidate.reset();
    if (refusal) {
        m_state.alert = *refusal;
        commit();
        co_return false;
    }
    commit();
    QCoro::Task<> reload = loadClasses(true);
    co_await reload;
    co_return true;
}

void ClassesModel::dismissAlert() {
    if (m_state.alert.isEmpty())
        return;
    m_state.alert.clear();
    commit();
}

MutationDescriptor ClassesModel::addWrite(const AddForm& form) {
    MutationDescriptor d = classesWrite("CREATE", "POST", QStringLiteral("/class"));
    QJsonObject body{{QStringLiteral("sectionId"), form.sectionId},
                     {QStringLiteral("code"), form.code.trimmed()}};
    // A class with a single arm is sent without one.
    if (!form.subclass.trimmed().isEmpty())
        body.insert(QStringLiteral("subclass"), form.subclass.trimmed());
    d.payload = body;
    return d;
}

MutationDescriptor ClassesModel::bulkWrite(const BulkForm& form) {
    MutationDescriptor d = classesWrite("CREATE", "POST", QStringLiteral("/class/bulk"));
    QJsonArray entries;
    const QString level = form.level.trimmed();
    for (const QString& name : classes::bulkArmNames(form.names))
        entries.append(QJsonObject{{QStringLiteral("section"), form.sectionName},
                                   {QStringLiteral("code"), level},
                                   {QStringLiteral("subclass"), name}});
    d.payload = QJsonObject{{QStringLiteral("classes"), entries}};
    return d;
}

MutationDescriptor ClassesModel::editWrite(const QString& armId, const EditForm& form,
                                           const QString& sectionName) {
    MutationDescriptor d = classesWrite("UPDATE", "PUT", classPath(armId));
    // The arm name is sent even when emptied, so that an arm can lose its name.
    d.payload = QJsonObject{{QStringLiteral("section"), sectionName},
                            {QStringLiteral("code"), form.code.trimmed()},
                            {QStringLiteral("subclass"), form.subclass.trimmed()}};
    d.entityId = armId;
    return d;
}

MutationDescriptor ClassesModel::deleteWrite(const QString& armId) {
    MutationDescriptor d = classesWrite("DELETE", "DELETE", classPath(armId));
    d.entityId = armId;
    return d;
}

MutationDescriptor ClassesModel::masterWrite(const QString& armId, const MasterForm& form) {
    MutationDescriptor d = classesWrite("UPDATE", "POST", QStringLiteral("/teacherClass/assign"));
    d.payload = QJsonObject{{QStringLiteral("classId"), armId},
                            {QStringLiteral("teacherId"), form.teacherId},
                            {QStringLiteral("termId"), form.termId},
                            {QStringLiteral("sessionId"), form.sessionId}};
    return d;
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

} // namespace classes

} // namespace zentrova
