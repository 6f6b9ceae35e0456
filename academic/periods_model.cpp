#include "academic/periods_model.h"

#include "shell/kit/write_result.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/messages.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"
#include "core/workspace_store.h"

#include <QJsonObject>
#include <QPointer>
#include <QTime>

#include <algorithm>

namespace zentrova {

namespace {

constexpr int kListLimit = 100;

struct ListCall {
    const char* path;
    const char* member;
    const char* failure;
    bool notFoundIsEmpty = false;
};

const ListCall kSessionsCall{"/session", "sessions", "Failed to load academic sessions."};
// A school without terms is answered with 404: simply no terms.
const ListCall kTermsCall{"/term", "terms", "Failed to load academic terms.", true};
const ListCall kSectionsCall{"/section", "sections", "Failed to load school sections."};

struct ListAnswer {
    QJsonArray list;
    std::optional<QString> failure;
};

// The same parameters as the sync-down's pre-fetch, so that the cache answers them offline.
RequestOptions listOptions() {
    RequestOptions o;
    o.params = {{QStringLiteral("limit"), kListLimit}};
    return o;
}

// One list, read from the top level of the body (not its `data`); a failure gives the text to show.
QCoro::Task<ListAnswer> fetchList(ApiClient* api, ListCall call) {
    ListAnswer answer;
    try {
        QCoro::Task<ApiResponse> get = api->get(QString::fromLatin1(call.path), listOptions());
        const ApiResponse response = co_await get;
        answer.list = records::topLevelList(response.data, QString::fromLatin1(call.member));
    } catch (const ApiError& e) {
        if (!(call.notFoundIsEmpty && e.status() == 404))
            answer.failure = errorText(e, QString::fromLatin1(call.failure));
    } catch (const std::exception& e) {
        answer.failure = errorText(e, QString::fromLatin1(call.failure));
    }
    co_return answer;
}

QString problemRequired(const char* what) {
    return QStringLiteral("Choose the %1.").arg(QLatin1String(what));
}

QString activateFailure(PeriodsModel::View list) {
    return list == PeriodsModel::View::Sessions ? QStringLiteral("Could not activate this session.")
                                                : QStringLiteral("Could not activate this term.");
}

QString createFailure(PeriodsModel::Dialog dialog) {
    switch (dialog) {
    case PeriodsModel::Dialog::Session:
        return QStringLiteral("Could not create session.");
    case PeriodsModel::Dialog::Term:
        return QStringLiteral("Could not create term.");
    case PeriodsModel::Dialog::Section:
        return QStringLiteral("Could not create section.");
    }
    return {};
}

// The activation as sent while online: the status in the query and, for the service's sake, in a body.
MutationQueue::Call activationCall(ApiClient* api, QByteArray method, QString path, QJsonValue body) {
    return [api, method, path, body](QString key) {
        ApiRequest request(method, path, {{QStringLiteral("status"), QStringLiteral("active")}});
        request.withJson(body).withHeader(QString::fromLatin1(kIdempotencyHeader), key);
        return api->request(std::move(request));
    };
}

QString sessionActivationPath(const QString& id) {
    return QStringLiteral("/session/deactivate/") + ApiRequest::encodeComponent(id);
}

QString termActivationPath(const QString& id) {
    return QStringLiteral("/term/") + ApiRequest::encodeComponent(id);
}

QString activeQuery() {
    return QStringLiteral("?status=active");
}

QJsonObject activeStatusBody() {
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("active")}};
}

// A write of the academic periods, which the queue files under "general".
MutationDescriptor generalWrite(const char* operation, QByteArray method, QString path) {
    MutationDescriptor d;
    d.feature = QStringLiteral("general");
    d.operation = QString::fromLatin1(operation);
    d.method = std::move(method);
    d.path = std::move(path);
    return d;
}

// Midnight UTC of the chosen day.
QString isoMidnight(const QDate& date) {
    return ApiRequest::isoDate(QDateTime(date, QTime(0, 0), Qt::UTC));
}

} // namespace

PeriodsModel::PeriodsModel(AppServices& services, const QString& tabId, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    m_state.view = viewForTab(tabId);
    m_lastActiveTab = services.workspace().state().activeTabId;
    connect(&services.workspace(), &WorkspaceStore::changed, this, [this] {
        const QString active = m_services.workspace().state().activeTabId;
        if (active == m_lastActiveTab)
            return;
        m_lastActiveTab = active;
        followTab(active);
    });
    // The header chip shows the current period.
    connect(&services.school(), &SchoolStore::changed, this, &PeriodsModel::changed);
}

QCoro::Task<> PeriodsModel::load() {
    m_state.error.clear();
    commit();
    // Started together; each clears its own flag.
    QCoro::Task<> sessions = loadSessions();
    QCoro::Task<> terms = loadTerms();
    QCoro::Task<> sections = loadSections();
    co_await sessions;
    co_await terms;
    co_await sections;
}

QCoro::Task<> PeriodsModel::refresh() {
    if (m_state.refreshing)
        co_return;
    QPointer<PeriodsModel> self(this);
    m_state.refreshing = true;
    commit();
    QCoro::Task<> all = load();
    co_await all;
    if (!self)
        co_return;
    m_state.refreshing = false;
    commit();
}

QCoro::Task<> PeriodsModel::loadSessions() {
    return loadList(View::Sessions);
}

QCoro::Task<> PeriodsModel::loadTerms() {
    return loadList(View::Terms);
}

QCoro::Task<> PeriodsModel::loadSections() {
    return loadList(View::Sections);
}

QCoro::Task<> PeriodsModel::loadList(View list) {
    QPointer<PeriodsModel> self(this);
    const int i = int(list);
    const int generation = ++m_generation[i];
    bool* const loading[] = {&m_state.sessionsLoading, &m_state.termsLoading, &m_state.sectionsLoading};
    *loading[i] = true;
    commit();
    const ListCall* const calls[] = {&kSessionsCall, &kTermsCall, &kSectionsCall};
    QCoro::Task<ListAnswer> fetch = fetchList(&m_services.api(), *calls[i]);
    const ListAnswer answer = co_await fetch;
    if (!self || generation != m_generation[i])
        co_return;
    switch (list) {
    case View::Sessions:
        m_state.sessions = records::sessionsFrom(answer.list);
        if (m_state.termForm.session.isEmpty())
            m_state.termForm.session = startingSessionTitle(m_state.sessions);
        break;
    case View::Terms:
        m_state.terms = records::termsFrom(answer.list);
        break;
    case View::Sections:
        m_state.sections = records::sectionsFrom(answer.list);
        break;
    }
    if (answer.failure)
        m_state.error = *answer.failure;
    *loading[i] = false;
    commit();
}

PeriodsModel::View PeriodsModel::viewForTab(const QString& tabId) {
    if (tabId == QLatin1String("term"))
        return View::Terms;
    if (tabId == QLatin1String("section"))
        return View::Sections;
    return View::Sessions;
}

void PeriodsModel::setView(View view) {
    if (m_state.view == view)
        return;
    m_state.view = view;
    commit();
}

void PeriodsModel::followTab(const QString& tabId) {
    if (tabId == QLatin1String("session") || tabId == QLatin1String("term") ||
        tabId == QLatin1String("section"))
        setView(viewForTab(tabId));
}

void PeriodsModel::setPage(View list, int page) {
    Pager& p = pagerOf(list);
    if (p.page == page)
        return;
    p.page = page;
    commit();
}

void PeriodsModel::setPageSize(View list, int pageSize) {
    Pager& p = pagerOf(list);
    if (p.pageSize == pageSize || pageSize < 1)
        return;
    p.pageSize = pageSize;
    p.page = 1;
    commit();
}

PeriodsModel::Pager& PeriodsModel::pagerOf(View list) {
    switch (list) {
    case View::Terms:
        return m_state.termsPager;
    case View::Sections:
        return m_state.sectionsPager;
    case View::Sessions:
        break;
    }
    return m_state.sessionsPager;
}

void PeriodsModel::openDialog(Dialog dialog) {
    m_state.dialogError.clear();
    m_state.fieldProblems.clear();
    m_state.sessionDialogOpen = dialog == Dialog::Session;
    m_state.termDialogOpen = dialog == Dialog::Term;
    m_state.sectionDialogOpen = dialog == Dialog::Section;
    commit();
}

void PeriodsModel::closeDialog(Dialog dialog) {
    bool& open = dialog == Dialog::Session ? m_state.sessionDialogOpen
                 : dialog == Dialog::Term  ? m_state.termDialogOpen
                                           : m_state.sectionDialogOpen;
    if (!open)
        return;
    open = false;
    commit();
}

void PeriodsModel::setSessionForm(const SessionForm& form) {
    const SessionForm& old = m_state.sessionForm;
    if (old.title != form.title)
        m_state.fieldProblems.remove(QLatin1String(kTitleField));
    if (old.startDate != form.startDate)
        m_state.fieldProblems.remove(QLatin1String(kStartField));
    if (old.endDate != form.endDate)
        m_state.fieldProblems.remove(QLatin1String(kEndField));
    m_state.sessionForm = form;
    commit();
}

void PeriodsModel::setTermForm(const TermForm& form) {
    const TermForm& old = m_state.termForm;
    if (old.session != form.session)
        m_state.fieldProblems.remove(QLatin1String(kSessionField));
    if (old.openDate != form.openDate)
        m_state.fieldProblems.remove(QLatin1String(kStartField));
    if (old.closeDate != form.closeDate)
        m_state.fieldProblems.remove(QLatin1String(kEndField));
    m_state.termForm = form;
    commit();
}

void PeriodsModel::setSectionForm(const SectionForm& form) {
    if (m_state.sectionForm.name != form.name)
        m_state.fieldProblems.remove(QLatin1String(kNameField));
    m_state.sectionForm = form;
    commit();
}

void PeriodsModel::setProblems(QHash<QString, QString> problems) {
    m_state.fieldProblems = std::move(problems);
    commit();
}

QCoro::Task<bool> PeriodsModel::submitSession() {
    return submit(Dialog::Session);
}

QCoro::Task<bool> PeriodsModel::submitTerm() {
    return submit(Dialog::Term);
}

QCoro::Task<bool> PeriodsModel::submitSection() {
    return submit(Dialog::Section);
}

QCoro::Task<bool> PeriodsModel::submit(Dialog dialog) {
    if (m_state.saving)
        co_return false;
    QHash<QString, QString> problems = dialog == Dialog::Session ? sessionFormProblems(m_state.sessionForm)
                                       : dialog == Dialog::Term  ? termFormProblems(m_state.termForm)
                                                                 : sectionFormProblems(m_state.sectionForm);
    if (!problems.isEmpty()) {
        setProblems(std::move(problems));
        co_return false;
    }
    MutationDescriptor write = dialog == Dialog::Session ? createSessionWrite(m_state.sessionForm)
                               : dialog == Dialog::Term  ? createTermWrite(m_state.termForm)
                                                         : createSectionWrite(m_state.sectionForm);
    QCoro::Task<bool> create = runCreate(std::move(write), dialog);
    co_return co_await create;
}

QHash<QString, QString> PeriodsModel::sessionFormProblems(const SessionForm& f) {
    QHash<QString, QString> problems;
    const QString title = f.title.trimmed();
    if (title.isEmpty())
        problems.insert(QLatin1String(kTitleField), QStringLiteral("Enter the session title."));
    else if (!records::isValidSessionTitle(title))
        problems.insert(QLatin1String(kTitleField),
                        QStringLiteral("Use the format YYYY/YYYY, e.g. 2025/2026."));
    if (f.startDate.isNull())
        problems.insert(QLatin1String(kStartField), problemRequired("start date"));
    if (f.endDate.isNull())
        problems.insert(QLatin1String(kEndField), problemRequired("end date"));
    return problems;
}

QHash<QString, QString> PeriodsModel::termFormProblems(const TermForm& f) {
    QHash<QString, QString> problems;
    if (f.session.isEmpty())
        problems.insert(QLatin1String(kSessionField), problemRequired("academic session"));
    if (f.openDate.isNull())
        problems.insert(QLatin1String(kStartField), problemRequired("resumption date"));
    if (f.closeDate.isNull())
        problems.insert(QLatin1String(kEndField), problemRequired("vacation date"));
    return problems;
}

QHash<QString, QString> PeriodsModel::sectionFormProblems(const SectionForm& f) {
    QHash<QString, QString> problems;
    if (f.name.trimmed().isEmpty())
        problems.insert(QLatin1String(kNameField), QStringLiteral("Enter the section name."));
    return problems;
}

QCoro::Task<bool> PeriodsModel::runCreate(MutationDescriptor write, Dialog dialog) {
    QPointer<PeriodsModel> self(this);
    MutationQueue* queue = &m_services.queue();
    const QString failureText = createFailure(dialog);
    m_state.saving = true;
    m_state.dialogError.clear();
    commit();
    QCoro::Task<kit::WriteResult> run =
        kit::sendWrite(queue, std::move(write), kit::MessagePolicy::write(failureText));
    const kit::WriteResult result = co_await run;
    const std::optional<QString> refusal =
        result.refused() ? std::optional<QString>(result.error) : std::nullopt;
    if (!self)
        co_return !refusal;
    m_state.saving = false;
    if (refusal) {
        m_state.dialogError = *refusal;
        commit();
        co_return false;
    }
    // Sent or queued: the dialog closes and what the save used up is emptied.
    switch (dialog) {
    case Dialog::Session:
        m_state.sessionDialogOpen = false;
        m_state.sessionForm = SessionForm();
        break;
    case Dialog::Term:
        m_state.termDialogOpen = false;
        m_state.termForm.openDate = QDate();
        m_state.termForm.closeDate = QDate();
        break;
    case Dialog::Section:
        m_state.sectionDialogOpen = false;
        m_state.sectionForm = SectionForm();
        break;
    }
    commit();
    QCoro::Task<> reload = dialog == Dialog::Session ? loadSessions()
                           : dialog == Dialog::Term  ? loadTerms()
                                                     : loadSections();
    co_await reload;
    co_return true;
}

QCoro::Task<bool> PeriodsModel::activateSession(QString id) {
    const auto it = std::find_if(m_state.sessions.cbegin(), m_state.sessions.cend(),
                                 [&id](const SessionRecord& s) { return s.id == id; });
    if (it == m_state.sessions.cend())
        co_return false;
    const SessionRecord session = *it;
    QCoro::Task<bool> run = runActivation(
        View::Sessions, id, [session](const std::optional<QString>&, const std::optional<QString>& term) {
            return periodAfterSessionActivation(session, term);
        });
    co_return co_await run;
}

QCoro::Task<bool> PeriodsModel::activateTerm(QString id) {
    const auto it = std::find_if(m_state.terms.cbegin(), m_state.terms.cend(),
                                 [&id](const TermRecord& t) { return t.id == id; });
    if (it == m_state.terms.cend())
        co_return false;
    const TermRecord term = *it;
    QCoro::Task<bool> run = runActivation(
        View::Terms, id, [term](const std::optional<QString>& session, const std::optional<QString>&) {
            return periodAfterTermActivation(term, session);
        });
    co_return co_await run;
}

QCoro::Task<bool> PeriodsModel::runActivation(View list, QString id, PeriodAfter periodAfter) {
    if (!m_state.activatingId.isEmpty())
        co_return false;
    QPointer<PeriodsModel> self(this);
    MutationQueue* queue = &m_services.queue();
    SchoolStore* school = &m_services.school();
    const bool session = list == View::Sessions;
    MutationQueue::Call call =
        session ? activationCall(&m_services.api(), "PATCH", sessionActivationPath(id), QJsonObject())
                : activationCall(&m_services.api(), "PATCH", termActivationPath(id), activeStatusBody());
    m_state.activatingId = id;
    commit();
    QCoro::Task<kit::WriteResult> run =
        kit::sendWrite(queue, session ? activateSessionWrite(id) : activateTermWrite(id),
                       kit::MessagePolicy::write(activateFailure(list)), std::move(call));
    const kit::WriteResult result = co_await run;
    const std::optional<QString> refusal =
        result.refused() ? std::optional<QString>(result.error) : std::nullopt;
    if (self) {
        m_state.activatingId.clear();
        if (refusal)
            m_state.alert = *refusal;
        commit();
    }
    if (refusal)
        co_return false;
    // Set whatever the service reports afterwards, and even when the screen has closed meanwhile.
    const SchoolStore::State& current = school->state();
    const auto period = periodAfter(current.currentSession, current.currentTerm);
    school->setAcademicPeriod(period.first, period.second);
    if (!self)
        co_return true;
    QCoro::Task<> reload = session ? loadSessions() : loadTerms();
    co_await reload;
    co_return true;
}

void PeriodsModel::dismissAlert() {
    if (m_state.alert.isEmpty())
        return;
    m_state.alert.clear();
    commit();
}

MutationDescriptor PeriodsModel::createSessionWrite(const SessionForm& form) {
    MutationDescriptor d = generalWrite("CREATE", "POST", QStringLiteral("/session/create"));
    d.payload = QJsonObject{{QStringLiteral("session"), form.title.trimmed()},
                            {QStringLiteral("openDate"), isoMidnight(form.startDate)},
                            {QStringLiteral("closeDate"), isoMidnight(form.endDate)}};
    return d;
}

MutationDescriptor PeriodsModel::activateSessionWrite(const QString& id) {
    MutationDescriptor d = generalWrite("UPDATE", "PATCH", sessionActivationPath(id) + activeQuery());
    d.entityId = id;
    return d;
}

MutationDescriptor PeriodsModel::createTermWrite(const TermForm& form) {
    MutationDescriptor d = generalWrite("CREATE", "POST", QStringLiteral("/term"));
    d.payload = QJsonObject{{QStringLiteral("term"), form.term},
                            {QStringLiteral("session"), form.session},
                            {QStringLiteral("openDate"), form.openDate.toString(Qt::ISODate)},
                            {QStringLiteral("closeDate"), form.closeDate.toString(Qt::ISODate)}};
    return d;
}

MutationDescriptor PeriodsModel::activateTermWrite(const QString& id) {
    MutationDescriptor d = generalWrite("UPDATE", "PATCH", termActivationPath(id) + activeQuery());
    d.entityId = id;
    return d;
}

MutationDescriptor PeriodsModel::createSectionWrite(const SectionForm& form) {
    MutationDescriptor d = generalWrite("CREATE", "POST", QStringLiteral("/section/create"));
    d.payload = QJsonObject{{QStringLiteral("name"), form.name.trimmed()}};
    return d;
}

std::pair<QString, QString>
PeriodsModel::periodAfterSessionActivation(const SessionRecord& session,
                                           const std::optional<QString>& currentTerm) {
    return {session.session, currentTerm.value_or(QString())};
}

std::pair<QString, QString>
PeriodsModel::periodAfterTermActivation(const TermRecord& term,
                                        const std::optional<QString>& currentSession) {
    const QString session = !term.session.isEmpty() ? term.session : currentSession.value_or(QString());
    return {session, records::termLabel(term.term)};
}

QString PeriodsModel::startingSessionTitle(const QList<SessionRecord>& sessions) {
    for (const SessionRecord& s : sessions) {
        if (s.isActive())
            return s.session;
    }
    return sessions.isEmpty() ? QString() : sessions.first().session;
}

} // namespace zentrova
