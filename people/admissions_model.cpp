#include "people/admissions_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/records/fields.h"
#include "core/records/list_of.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/admissions.h"
#include "shell/kit/money_field.h"

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

QCoro::Task<kit::Fetched<QList<AdmissionCycle>>> cycleList(ApiClient* api) {
    return lists::listOf<AdmissionCycle>(api, requests::admissionCycles(), [](const QJsonValue& body) {
        return admissions::cyclesFrom(records::topLevelList(body, QStringLiteral("data")));
    });
}

QCoro::Task<kit::Fetched<QList<AdmissionApplication>>> applicationList(ApiClient* api,
                                                                       const QString& cycleId) {
    return lists::listOf<AdmissionApplication>(
        api, requests::applications(cycleId), [](const QJsonValue& body) {
            return admissions::applicationsFrom(records::topLevelList(body, QStringLiteral("data")));
        });
}

} // namespace

AdmissionsModel::AdmissionsModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    m_state.applications.loading = false; // until a cycle is chosen
    followConnection([this] { return refresh(); });
}

QCoro::Task<> AdmissionsModel::load() {
    QCoro::Task<> cycles = loadCycles(false);
    QCoro::Task<> sessions = loadPickers({&m_state.sessions}, [this] {
        if (m_state.cycleForm.sessionId.isEmpty() && !m_state.sessions.isEmpty())
            m_state.cycleForm.sessionId = m_state.sessions.first().id;
    });
    co_await cycles;
    co_await sessions;
}

// A silent load leaves the loading flag alone, so the screen keeps its rows instead of switching
// to the spinner. Reloads after a write and refresh() use it. This is not a coroutine: the flag
// and the commit take effect during the call, before the request is made.
QCoro::Task<> AdmissionsModel::loadCycles(bool silent) {
    if (!silent)
        m_state.cycles.loading = true;
    m_state.cycles.error.clear();
    commit();
    return fetch<QList<AdmissionCycle>>(
        QStringLiteral("cycles"), cycleList(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Failed to load admission cycles.")),
        [this](kit::Loaded<QList<AdmissionCycle>> r) {
            // The new list has to be in place first, because cycle() below searches
            // m_state.cycles.items. If the selected id is not found there, the earlier copy stays
            // selected.
            kit::take(m_state.cycles, std::move(r));
            if (m_state.selected) {
                // The selected cycle's counts follow the list.
                if (const AdmissionCycle* c = cycle(m_state.selected->id))
                    m_state.selected = *c;
            }
        });
}

QCoro::Task<> AdmissionsModel::loadApplications(bool silent) {
    if (!m_state.selected)
        return kit::nothing();
    if (!silent)
        m_state.applications.loading = true;
    commit();
    // A failed load shows nothing but an empty list; offline, another cycle's copy shows none of its
    // applicants and says that this cycle's are not available.
    return fetch<QList<AdmissionApplication>>(
        QStringLiteral("applications"), applicationList(&services().api(), m_state.selected->id),
        kit::MessagePolicy().naming(QStringLiteral("this cycle's applicants")),
        [this](kit::Loaded<QList<AdmissionApplication>> r) {
            kit::take(m_state.applications, std::move(r));
            if (!m_state.applications.unavailableOffline)
                m_state.applications.error.clear();
        });
}

// The flag is committed before the request so that the page can show activity at once. The loads
// are silent, and this flag is what marks them as running until the callback drops it.
QCoro::Task<> AdmissionsModel::refresh() {
    m_state.refreshing = true;
    commit();
    return after(m_state.selected ? loadApplications(true) : loadCycles(true),
                 [this] { m_state.refreshing = false; });
}

// Returning to the cycles keeps the selection, so the applicants view can be opened again without
// choosing the cycle a second time.
void AdmissionsModel::setView(View view) {
    if (view == m_state.view || (view == View::Applicants && !m_state.selected))
        return;
    m_state.view = view;
    commit();
}

QCoro::Task<> AdmissionsModel::selectCycle(QString cycleId) {
    const AdmissionCycle* c = cycle(cycleId);
    if (!c)
        return kit::nothing();
    const bool other = !m_state.selected || m_state.selected->id != cycleId;
    m_state.selected = *c;
    m_state.view = View::Applicants;
    if (other) {
        m_state.applications.items.clear();
        m_state.applications.pager.page = 1;
    }
    return loadApplications(false);
}

// Returns false without a request for an unknown id or a draft. Otherwise the result tells whether
// the write succeeded.
QCoro::Task<bool> AdmissionsModel::toggleCycle(QString cycleId) {
    const AdmissionCycle* c = cycle(cycleId);
    if (!c || c->isDraft())
        co_return false;
    // The status held now decides the request: "open" leads to the close path, anything else that
    // is not a draft to the reopen path. The pointer is used up here, before the first suspension,
    // because the reload that follows replaces the list it points into.
    MutationDescriptor d = c->isOpen() ? closeWrite(cycleId) : reopenWrite(cycleId);
    QCoro::Task<kit::WriteResult> sending = write(
        {std::move(d), kit::MessagePolicy::write(QString::fromLatin1("Could not update cycle status.")),
         &m_state.toggling},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.alertTitle = QString::fromLatin1("Cycle not changed");
                m_state.alert = r.error;
            }
        },
        [this] { return loadCycles(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// The dossier is a copy, so it stays open and readable while a reload replaces the list. The price
// is that setStatus() has to update it by hand.
void AdmissionsModel::openDossier(const QString& applicationId) {
    const AdmissionApplication* a = application(applicationId);
    if (!a)
        return;
    m_state.dossier = *a;
    commit();
}

void AdmissionsModel::closeDossier() {
    if (!m_state.dossier)
        return;
    m_state.dossier.reset();
    m_state.dialog.close(Dialog::Decline);
    commit();
}

// A rejected application can still be approved; only one that is already approved is turned away.
// The standard approval note is sent as the review note.
QCoro::Task<bool> AdmissionsModel::approve() {
    if (!m_state.dossier || m_state.dossier->isApproved())
        co_return false;
    QCoro::Task<bool> sending =
        setStatus(QString::fromLatin1(admissions::kApproved), admissions::approvalNote());
    co_return co_await sending;
}

void AdmissionsModel::openDecline() {
    if (!m_state.dossier || m_state.dossier->isRejected())
        return;
    m_state.dialog.show(Dialog::Decline);
    m_state.declineReason.clear();
    commit();
}

void AdmissionsModel::setDeclineReason(const QString& reason) {
    if (m_state.declineReason == reason)
        return;
    m_state.declineReason = reason;
    commit();
}

void AdmissionsModel::cancelDecline() {
    changeIf(m_state.dialog.close(Dialog::Decline));
}

QCoro::Task<bool> AdmissionsModel::confirmDecline() {
    if (!m_state.dialog.isOpen(Dialog::Decline) || !m_state.dossier || m_state.saving ||
        !admissions::reasonGiven(m_state.declineReason))
        co_return false;
    const QString reason = m_state.declineReason.trimmed();
    QCoro::Task<bool> sending = setStatus(QString::fromLatin1(admissions::kRejected), reason);
    co_return co_await sending;
}

QCoro::Task<bool> AdmissionsModel::setStatus(QString status, QString note) {
    const QString id = m_state.dossier->id;
    QCoro::Task<kit::WriteResult> sending = write(
        {statusWrite(id, status, note),
         kit::MessagePolicy::write(QString::fromLatin1("Could not update application status.")),
         &m_state.saving},
        [this, id, status, note](const kit::WriteResult& r) {
            // The decline dialog closes whatever the answer.
            if (m_state.dialog.close(Dialog::Decline))
                m_state.declineReason.clear();
            if (r.refused()) {
                m_state.alertTitle = QString::fromLatin1("Status not changed");
                m_state.alert = r.error;
                return;
            }
            if (m_state.dossier && m_state.dossier->id == id) {
                m_state.dossier->applicationStatus = status;
                m_state.dossier->reviewNotes = note;
            }
        },
        [this] { return loadApplications(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void AdmissionsModel::openLetter(const QString& applicationId) {
    std::optional<AdmissionApplication> a;
    if (m_state.dossier && m_state.dossier->id == applicationId)
        a = m_state.dossier;
    else if (const AdmissionApplication* listed = application(applicationId))
        a = *listed;
    // Only an accepted candidate has an offer to print.
    if (!a || !a->isApproved())
        return;
    m_state.dossier.reset();
    m_state.dialog.close(Dialog::Decline);
    m_state.letter = a;
    commit();
}

void AdmissionsModel::closeLetter() {
    clearState(m_state.letter);
}

void AdmissionsModel::openNewCycle() {
    m_state.dialog.show(Dialog::Cycle);
    if (m_state.cycleForm.sessionId.isEmpty() && !m_state.sessions.isEmpty())
        m_state.cycleForm.sessionId = m_state.sessions.first().id;
    commit();
}

void AdmissionsModel::closeNewCycle() {
    changeIf(m_state.dialog.close(Dialog::Cycle));
}

void AdmissionsModel::setCycleForm(const CycleForm& f) {
    using F = CycleForm;
    m_state.dialog.take(m_state.cycleForm, f, kit::field(&F::title, kTitleField),
                        kit::field(&F::description, kDescriptionField),
                        kit::field(&F::sessionId, kSessionField), kit::field(&F::startDate, kStartField),
                        kit::field(&F::endDate, kEndField));
    commit();
}

QHash<QString, QString> AdmissionsModel::cycleProblems(const CycleForm& f) const {
    QHash<QString, QString> p;
    kit::need(p, !f.title.trimmed().isEmpty(), kTitleField, "Enter the cycle title.");
    kit::need(p, !f.description.trimmed().isEmpty(), kDescriptionField, "Enter a description.");
    const bool known = std::any_of(m_state.sessions.cbegin(), m_state.sessions.cend(),
                                   [&f](const SessionRecord& s) { return s.id == f.sessionId; });
    kit::need(p, !f.sessionId.isEmpty() && known, kSessionField, "Choose a session.");
    // An empty fee is none; one that does not read as an amount is never sent as 0.
    if (const QString fee = money::problemText(money::read(f.fee)); !fee.isEmpty())
        p.insert(QLatin1String(kFeeField), fee);
    kit::need(p, f.startDate.isValid(), kStartField, "Pick the opening date.");
    kit::need(p, f.endDate.isValid(), kEndField, "Pick the closing date.");
    return p;
}

QCoro::Task<bool> AdmissionsModel::submitCycle() {
    // Nothing is sent while a required field is missing; the fields say what.
    if (!readyToSend(m_state.dialog, Dialog::Cycle, cycleProblems(m_state.cycleForm), m_state.saving))
        co_return false;
    QCoro::Task<kit::WriteResult> sending = write(
        {cycleWrite(m_state.cycleForm),
         kit::MessagePolicy::write(QString::fromLatin1("Could not create admission cycle.")),
         &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Cycle);
            // Session and dates stay for the next cycle.
            m_state.cycleForm.title.clear();
            m_state.cycleForm.description.clear();
            m_state.cycleForm.fee.clear();
            m_state.cycleForm.cap.clear();
        },
        [this] { return loadCycles(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

// Only the text is cleared. The old title may stay, because the places that raise an alert set a
// title along with it.
void AdmissionsModel::dismissAlert() {
    clearState(m_state.alert);
}

// Read from the two stores at each call and not kept in the state, so it follows the signed-in
// user and the current school.
QString AdmissionsModel::letterSchoolName() const {
    return admissions::letterSchoolName(services().auth().state().user, services().school().state().school);
}

MutationDescriptor AdmissionsModel::cycleWrite(const CycleForm& f) {
    const money::Reading reading = money::read(f.fee);
    writes::NewAdmissionCycle body{f.title.trimmed(),
                                   f.description.trimmed(),
                                   f.sessionId,
                                   reading.isAmount() ? reading.value : 0,
                                   f.startDate.toString(Qt::ISODate),
                                   f.endDate.toString(Qt::ISODate),
                                   std::nullopt};
    const QString cap = f.cap.trimmed();
    if (!cap.isEmpty()) {
        bool ok = false;
        const qint64 n = cap.toLongLong(&ok, 10);
        // Digits only reach here (the field takes nothing else); an unreadable cap is left out, never sent
        // as a broken number.
        if (ok)
            body.maxApplications = double(n);
    }
    return writes::openAdmissions(body);
}

MutationDescriptor AdmissionsModel::closeWrite(const QString& cycleId) {
    return writes::closeAdmissions(cycleId);
}

MutationDescriptor AdmissionsModel::reopenWrite(const QString& cycleId) {
    return writes::reopenAdmissions(cycleId);
}

MutationDescriptor AdmissionsModel::statusWrite(const QString& applicationId, const QString& status,
                                                const QString& note) {
    return writes::setApplicationStatus(applicationId, {status, note});
}

namespace admissions {

QString title() {
    return QStringLiteral("Admissions");
}

QString subtitle() {
    return QStringLiteral("Online admission portals, applicant review and offer letters");
}

QString cyclesLoadingText() {
    return QStringLiteral("Loading admission cycles\u2026");
}

QString applicantsLoadingText() {
    return QStringLiteral("Loading applicants\u2026");
}

QString searchPlaceholder() {
    return QStringLiteral("Search candidate name, tracking no, or parent...");
}

} // namespace admissions

} // namespace zentrova
