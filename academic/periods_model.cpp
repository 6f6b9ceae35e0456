#include "academic/periods_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/school_store.h"
#include "core/workspace_store.h"
#include "core/writes/periods.h"
#include "shell/kit/reference_lists.h"

#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <memory>

namespace zentrova {

namespace {

using View = PeriodsModel::View;
using Dialog = PeriodsModel::Dialog;

// The words are read as Latin-1 and set into the sentence, so "start date" gives "Choose the start
// date."
QString problemRequired(const char* what) {
    return QStringLiteral("Choose the %1.").arg(QLatin1String(what));
}

QString createFailure(Dialog dialog) {
    switch (dialog) {
    case Dialog::Session:
        return QStringLiteral("Could not create session.");
    case Dialog::Term:
        return QStringLiteral("Could not create term.");
    case Dialog::Section:
        return QStringLiteral("Could not create section.");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new Dialog has no text here.
    return {};
}

// While online an activation also carries a body (the service reads the status from it); the queued form
// keeps the status only in its path. The first attempt is that request, with the queue's idempotency key.
MutationQueue::Call sentWithBody(ApiClient* api, MutationDescriptor queued, QJsonValue body) {
    // `queued` is this function's own copy, so the body added here does not reach the descriptor
    // the caller puts in the queue.
    queued.payload = std::move(body);
    return MutationQueue::sendAs(
        *api, QueuedMutation::fromDescriptor(queued, QString(), QString(), QDateTime()).request());
}

// Midnight UTC of the chosen day.
QString isoMidnight(const QDate& date) {
    // The time is fixed to UTC so the day does not depend on the computer's zone: 8 September 2025
    // becomes 2025-09-08 00:00 UTC. Taken as local time one hour ahead of UTC, it would be 23:00
    // on 7 September.
    return ApiRequest::isoDate(QDateTime(date, QTime(0, 0), Qt::UTC));
}

template <typename R> const R* byId(const QList<R>& list, const QString& id) {
    // The result points into `list` and holds only until that list changes; callers that wait for
    // an answer copy the record first. No match gives null.
    const auto it = std::find_if(list.cbegin(), list.cend(), [&id](const R& r) { return r.id == id; });
    return it == list.cend() ? nullptr : &*it;
}

} // namespace

PeriodsModel::PeriodsModel(AppServices& services, const QString& tabId, QObject* parent)
    : ScreenModel(services, parent) {
    m_state.view = viewForTab(tabId);
    followConnection([this] { return refresh(); });
    m_lastActiveTab = services.workspace().state().activeTabId;
    connect(&services.workspace(), &WorkspaceStore::changed, this, [this] {
        const QString active = this->services().workspace().state().activeTabId;
        if (active == m_lastActiveTab)
            return;
        m_lastActiveTab = active;
        followTab(active);
    });
    // The header chip shows the current period.
    connect(&services.school(), &SchoolStore::changed, this, &PeriodsModel::changed);
}

QCoro::Task<> PeriodsModel::load() {
    // Cleared once, before any list starts, so a failure from one of the three loads is not wiped
    // by another.
    m_state.error.clear();
    commit();
    // Started together; each clears its own flag.
    QCoro::Task<> sessions = loadSessions();
    // A QCoro task starts running when it is created, so all three requests are under way before
    // the first co_await; the awaits below only wait for the slowest.
    QCoro::Task<> terms = loadTerms();
    QCoro::Task<> sections = loadSections();
    co_await sessions;
    co_await terms;
    co_await sections;
}

// Plain function, not a coroutine: it returns either a task that is already finished or the load
// with a step that resets the flag. A second call during a refresh does not wait for the first.
QCoro::Task<> PeriodsModel::refresh() {
    if (m_state.refreshing)
        return after(QCoro::Task<>([]() -> QCoro::Task<> {
                         co_return;
                     }()),
                     [] {});
    m_state.refreshing = true;
    commit();
    return after(load(), [this] { m_state.refreshing = false; });
}

template <typename T>
void PeriodsModel::took(kit::ListState<T>& list, kit::Loaded<QList<T>> answer, bool notFoundIsEmpty) {
    // Only the text is cleared, and it must happen before kit::take() so that the list does not
    // store it. Other failures, and a 404 for a list that did not ask for this, keep their text.
    if (notFoundIsEmpty && answer.failure && answer.failure->status() == 404)
        answer.error.clear();
    // The error is tested after the answer is in the list. A success leaves the banner as it is,
    // so another list's failure stays visible until load() clears it.
    kit::take(list, std::move(answer));
    if (!list.error.isEmpty())
        m_state.error = list.error;
}

QCoro::Task<> PeriodsModel::loadSessions() {
    m_state.sessions.loading = true;
    commit();
    return fetch<QList<SessionRecord>>(
        QStringLiteral("sessions"), lists::sessions(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Failed to load academic sessions.")),
        [this](kit::Loaded<QList<SessionRecord>> r) {
            took(m_state.sessions, std::move(r));
            // Filled only while empty, so a reload does not replace a session the user has chosen.
            // It runs after took(), since it reads the new items.
            if (m_state.termForm.session.isEmpty())
                m_state.termForm.session = startingSessionTitle(m_state.sessions.items);
        });
}

QCoro::Task<> PeriodsModel::loadTerms() {
    m_state.terms.loading = true;
    commit();
    return fetch<QList<TermRecord>>(
        QStringLiteral("terms"), lists::terms(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Failed to load academic terms.")),
        [this](kit::Loaded<QList<TermRecord>> r) {
            // A school without terms is answered with 404: simply no terms.
            took(m_state.terms, std::move(r), true);
        });
}

QCoro::Task<> PeriodsModel::loadSections() {
    m_state.sections.loading = true;
    commit();
    return fetch<QList<SectionRecord>>(
        QStringLiteral("sections"), lists::sections(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Failed to load school sections.")),
        [this](kit::Loaded<QList<SectionRecord>> r) { took(m_state.sections, std::move(r)); });
}

PeriodsModel::View PeriodsModel::viewForTab(const QString& tabId) {
    if (tabId == QLatin1String("term"))
        return View::Terms;
    if (tabId == QLatin1String("section"))
        return View::Sections;
    return View::Sessions;
}

void PeriodsModel::setView(View view) {
    // Showing the same view again commits nothing, so the tab and the button may both ask for it.
    if (m_state.view == view)
        return;
    m_state.view = view;
    commit();
}

void PeriodsModel::followTab(const QString& tabId) {
    // The ids are tested first because viewForTab() turns any other id into the sessions view.
    if (tabId == QLatin1String("session") || tabId == QLatin1String("term") ||
        tabId == QLatin1String("section"))
        setView(viewForTab(tabId));
}

void PeriodsModel::setPage(View list, int page) {
    // The pager tells whether the page really changed; without a change there is no commit and no
    // redraw.
    if (pagerOf(list).setPage(page))
        commit();
}

void PeriodsModel::setPageSize(View list, int pageSize) {
    if (pagerOf(list).setPageSize(pageSize))
        commit();
}

kit::ClientPager& PeriodsModel::pagerOf(View list) {
    switch (list) {
    case View::Terms:
        return m_state.termsPager;
    case View::Sections:
        return m_state.sectionsPager;
    case View::Sessions:
        break;
    }
    // Sessions leaves the switch by break, so every path returns a pager that belongs to m_state,
    // and the reference lives as long as the model.
    return m_state.sessionsPager;
}

void PeriodsModel::openDialog(Dialog dialog) {
    m_state.dialog.show(dialog);
    commit();
}

void PeriodsModel::closeDialog(Dialog dialog) {
    if (m_state.dialog.close(dialog))
        commit();
}

void PeriodsModel::setSessionForm(const SessionForm& f) {
    // Each field is compared with the stored form before that form is replaced. After the
    // assignment the two would be equal and no edit would be noticed.
    m_state.dialog.edited(f.title != m_state.sessionForm.title, kTitleField);
    m_state.dialog.edited(f.startDate != m_state.sessionForm.startDate, kStartField);
    m_state.dialog.edited(f.endDate != m_state.sessionForm.endDate, kEndField);
    m_state.sessionForm = f;
    commit();
}

void PeriodsModel::setTermForm(const TermForm& f) {
    // The term name is not compared because termFormProblems() reports no problem for it.
    m_state.dialog.edited(f.session != m_state.termForm.session, kSessionField);
    m_state.dialog.edited(f.openDate != m_state.termForm.openDate, kStartField);
    m_state.dialog.edited(f.closeDate != m_state.termForm.closeDate, kEndField);
    m_state.termForm = f;
    commit();
}

void PeriodsModel::setSectionForm(const SectionForm& f) {
    m_state.dialog.edited(f.name != m_state.sectionForm.name, kNameField);
    m_state.sectionForm = f;
    commit();
}

QCoro::Task<bool> PeriodsModel::submitSession() {
    // The problems and the write are both taken from the form as it is now, so typing during the
    // send does not alter what is sent. With problems present, submit() drops the write.
    return submit(Dialog::Session, sessionFormProblems(m_state.sessionForm),
                  createSessionWrite(m_state.sessionForm));
}

QCoro::Task<bool> PeriodsModel::submitTerm() {
    return submit(Dialog::Term, termFormProblems(m_state.termForm), createTermWrite(m_state.termForm));
}

QCoro::Task<bool> PeriodsModel::submitSection() {
    return submit(Dialog::Section, sectionFormProblems(m_state.sectionForm),
                  createSectionWrite(m_state.sectionForm));
}

QCoro::Task<bool> PeriodsModel::submit(Dialog dialog, QHash<QString, QString> problems,
                                       MutationDescriptor write) {
    // One flag serves all three dialogs, so a second save is turned away while any create is
    // running.
    if (m_state.saving)
        co_return false;
    if (!problems.isEmpty()) {
        // The new set replaces the old one whole, so a field that has been put right loses its
        // message.
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    // The parameter `write` hides the method of that name, hence this->. The address of `saving`
    // goes along with the request, as this method itself only reads the flag.
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(write), kit::MessagePolicy::write(createFailure(dialog)), &m_state.saving},
        [this, dialog](const kit::WriteResult& r) { afterCreate(dialog, r); },
        [this, dialog] {
            // Only the list that gained a record is loaded again.
            return dialog == Dialog::Session ? loadSessions()
                   : dialog == Dialog::Term  ? loadTerms()
                                             : loadSections();
        });
    // Past this point only the local result is read, no member of the model.
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void PeriodsModel::afterCreate(Dialog dialog, const kit::WriteResult& result) {
    // The form is left untouched, so the user can correct it and save again in the dialog that is
    // still open.
    if (result.refused()) {
        m_state.dialog.error = result.error;
        return;
    }
    // Sent or queued: the dialog closes and what the save used up is emptied.
    m_state.dialog.close(dialog);
    switch (dialog) {
    case Dialog::Session:
        m_state.sessionForm = SessionForm();
        break;
    case Dialog::Term:
        // Term name and session stay for the next entry: after "1st" of 2025/2026 is saved, only
        // the two dates are empty.
        m_state.termForm.openDate = QDate();
        m_state.termForm.closeDate = QDate();
        break;
    case Dialog::Section:
        m_state.sectionForm = SectionForm();
        break;
    }
}

QHash<QString, QString> PeriodsModel::sessionFormProblems(const SessionForm& f) {
    QHash<QString, QString> problems;
    // createSessionWrite() trims in the same way, so " 2025/2026 " passes here and is sent as
    // "2025/2026".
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
    // The date keys below are the same as in the session form; the screen tells the two dialogs
    // apart by a property on each field.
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

QCoro::Task<bool> PeriodsModel::activateSession(QString id) {
    const SessionRecord* found = byId(m_state.sessions.items, id);
    // An id that is no longer in the list sends nothing. The small coroutine ends at once and
    // gives this plain function a finished task to return.
    if (!found)
        return QCoro::Task<bool>([]() -> QCoro::Task<bool> {
            co_return false;
        }());
    // A copy, because the reload after the write may replace the list while the callback still
    // needs the record.
    const SessionRecord session = *found;
    return activate(View::Sessions, std::move(id),
                    [session](const std::optional<QString>&, const std::optional<QString>& term) {
                        return periodAfterSessionActivation(session, term);
                    });
}

QCoro::Task<bool> PeriodsModel::activateTerm(QString id) {
    const TermRecord* found = byId(m_state.terms.items, id);
    if (!found)
        return QCoro::Task<bool>([]() -> QCoro::Task<bool> {
            co_return false;
        }());
    // Copied for the same reason as in activateSession().
    const TermRecord term = *found;
    return activate(View::Terms, std::move(id),
                    [term](const std::optional<QString>& session, const std::optional<QString>&) {
                        return periodAfterTermActivation(term, session);
                    });
}

QCoro::Task<bool> PeriodsModel::activate(View list, QString id, PeriodAfter periodAfter) {
    // One activation at a time for sessions and terms together, which is why a single activatingId
    // is enough.
    if (m_state.activating)
        co_return false;
    const bool session = list == View::Sessions;
    SchoolStore* school = &services().school();
    MutationDescriptor queued = session ? activateSessionWrite(id) : activateTermWrite(id);
    // Built before `queued` is moved into write() below. A session sends an empty object as its
    // body, a term sends its status.
    MutationQueue::Call call =
        sentWithBody(&services().api(), queued,
                     session ? QJsonObject()
                             : QJsonObject{{QString::fromLatin1("status"), QString::fromLatin1("active")}});
    const QString failure = session ? QString::fromLatin1("Could not activate this session.")
                                    : QString::fromLatin1("Could not activate this term.");
    // The period follows a sent or queued activation whatever the service reports afterwards, and even
    // when the screen has closed meanwhile; it is set before the reload.
    auto periodSet = std::make_shared<bool>(false);
    // Holds the store and no pointer to the model, so it can run after the model is gone. The flag
    // is shared because the lambda is copied into the callback; a plain bool would be separate in
    // each copy and the period could be set twice.
    auto setPeriod = [school, periodAfter, periodSet] {
        if (*periodSet)
            return;
        *periodSet = true;
        // Read when the activation has been accepted, not when it began, so a period changed in
        // between is taken into account.
        const SchoolStore::State& current = school->state();
        const auto period = periodAfter(current.currentSession, current.currentTerm);
        school->setAcademicPeriod(period.first, period.second);
    };
    // Set before the write starts, since the screen marks the row whose id matches it.
    m_state.activatingId = id;
    QCoro::Task<kit::WriteResult> sending = write(
        {std::move(queued), kit::MessagePolicy::write(failure), &m_state.activating, std::move(call)},
        [this, setPeriod](const kit::WriteResult& r) {
            // Cleared on success and on refusal alike, so the row does not stay marked as running.
            m_state.activatingId.clear();
            m_state.alert = r.error;
            if (r.ok())
                setPeriod();
        },
        [this, session] { return session ? loadSessions() : loadTerms(); });
    const kit::WriteResult result = co_await sending;
    // Covers the case where the callback did not run; otherwise the shared flag makes this call do
    // nothing.
    if (result.ok())
        setPeriod();
    co_return result.ok();
}

void PeriodsModel::dismissAlert() {
    clearState(m_state.alert);
}

MutationDescriptor PeriodsModel::createSessionWrite(const SessionForm& form) {
    return writes::createSession(
        {form.title.trimmed(), isoMidnight(form.startDate), isoMidnight(form.endDate)});
}

MutationDescriptor PeriodsModel::activateSessionWrite(const QString& id) {
    return writes::activateSession(id);
}

MutationDescriptor PeriodsModel::createTermWrite(const TermForm& form) {
    return writes::createTerm(
        {form.term, form.session, form.openDate.toString(Qt::ISODate), form.closeDate.toString(Qt::ISODate)});
}

MutationDescriptor PeriodsModel::activateTermWrite(const QString& id) {
    return writes::activateTerm(id);
}

MutationDescriptor PeriodsModel::createSectionWrite(const SectionForm& form) {
    return writes::createSection({form.name.trimmed()});
}

std::pair<QString, QString>
PeriodsModel::periodAfterSessionActivation(const SessionRecord& session,
                                           const std::optional<QString>& currentTerm) {
    // The current term is kept as it is; with none set, the second value is empty.
    return {session.session, currentTerm.value_or(QString())};
}

std::pair<QString, QString>
PeriodsModel::periodAfterTermActivation(const TermRecord& term,
                                        const std::optional<QString>& currentSession) {
    const QString session = !term.session.isEmpty() ? term.session : currentSession.value_or(QString());
    return {session, term.term};
}

QString PeriodsModel::startingSessionTitle(const QList<SessionRecord>& sessions) {
    // With 2024/2025 inactive and 2025/2026 active the result is 2025/2026; with neither active it
    // is the first in the list. An empty list gives an empty title, so the next load of sessions
    // tries again.
    for (const SessionRecord& s : sessions) {
        if (s.isActive())
            return s.session;
    }
    return sessions.isEmpty() ? QString() : sessions.first().session;
}

} // namespace zentrova
