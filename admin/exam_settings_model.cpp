// The Exam Settings tab of the settings model: portal windows per term.
#include "admin/settings_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/settings.h"

#include <QLoggingCategory>

namespace zentrova {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace {

const QStringList kPickers{QStringLiteral("caOpen"), QStringLiteral("caClose"), QStringLiteral("examOpen"),
                           QStringLiteral("examClose")};

QString pickerOf(const SettingsModel::PortalForm& form, const QString& name) {
    if (name == QLatin1String("caOpen"))
        return form.caOpen;
    if (name == QLatin1String("caClose"))
        return form.caClose;
    if (name == QLatin1String("examOpen"))
        return form.examOpen;
    return form.examClose;
}

QDateTime picked(const QString& text) {
    return settings::readPicker(text).value_or(QDateTime());
}

QJsonObject datesBody(const SettingsModel::PortalForm& form) {
    return {{QStringLiteral("ca"), settings::windowBody(picked(form.caOpen), picked(form.caClose))},
            {QStringLiteral("exam"), settings::windowBody(picked(form.examOpen), picked(form.examClose))}};
}

kit::MessagePolicy failure(const QString& fallback) {
    return kit::MessagePolicy::load(fallback);
}

QString portalState(bool wasOpen) {
    return wasOpen ? QStringLiteral("Closed") : QStringLiteral("Open");
}

QCoro::Task<kit::Fetched<QJsonValue>> portalList(ApiClient* api) {
    QCoro::Task<ApiResponse> read = api->request(requests::examSettings());
    const ApiResponse response = co_await read;
    const QJsonObject body = response.data.toObject();
    const QJsonValue list = body.value(QLatin1String("data")).isArray()
                                ? body.value(QLatin1String("data"))
                                : body.value(QLatin1String("examSettings"));
    co_return kit::Fetched<QJsonValue>{list, lists::originOf(response)};
}

QCoro::Task<> bothOf(QCoro::Task<> first, QCoro::Task<> second) {
    co_await first;
    co_await second;
}

} // namespace

QCoro::Task<> SettingsModel::loadPortals() {
    return fetch<QJsonValue>(
        QStringLiteral("portals"), portalList(&services().api()),
        failure(QStringLiteral("Failed to load exam settings.")), [this](kit::Loaded<QJsonValue> answer) {
            if (!answer.ok()) {
                qCWarning(lcSettings).noquote() << "Failed to load /exam-settings:" << answer.error;
                return;
            }
            m_state.portals = settings::portalSettingsFrom(*answer.value);
        });
}

QCoro::Task<> SettingsModel::openCreatePortal() {
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 day = 24LL * 3600;
    m_state.portalForm = PortalForm{};
    m_state.portalForm.title = QString::fromLatin1("Create Exam Settings");
    m_state.portalForm.caOpen = settings::pickerText(now);
    m_state.portalForm.caClose = settings::pickerText(now.addSecs(14 * day));
    m_state.portalForm.examOpen = settings::pickerText(now.addSecs(21 * day));
    m_state.portalForm.examClose = settings::pickerText(now.addSecs(28 * day));
    m_state.portalProblems.clear();
    m_state.sessions.clear();
    m_state.terms.clear();
    m_state.portalDialogOpen = true;
    commit();
    QCoro::Task<> choices = loadPortalChoices();
    co_await choices;
}

QCoro::Task<> SettingsModel::loadPortalChoices() {
    ApiClient* api = &services().api();
    const kit::MessagePolicy quiet = failure(QStringLiteral("Failed to load the sessions and terms."));
    QCoro::Task<> sessions =
        fetch<QList<SessionRecord>>(QStringLiteral("portalSessions"), lists::sessions(api), quiet,
                                    kit::replaceWhenLoaded(&m_state.sessions));
    QCoro::Task<> terms = fetch<QList<TermRecord>>(QStringLiteral("portalTerms"), lists::terms(api), quiet,
                                                   kit::replaceWhenLoaded(&m_state.terms));
    // Once both have answered (or failed): the active term and its session.
    return after(bothOf(std::move(sessions), std::move(terms)), [this] {
        preselectPortalChoices();
        commit();
    });
}

void SettingsModel::preselectPortalChoices() {
    PortalForm& form = m_state.portalForm;
    if (!form.editingId.isEmpty() || !m_state.portalDialogOpen)
        return;
    const auto active = std::find_if(m_state.terms.cbegin(), m_state.terms.cend(),
                                     [](const TermRecord& t) { return t.isActive(); });
    if (active != m_state.terms.cend()) {
        form.termId = active->id;
        for (const SessionRecord& s : m_state.sessions) {
            if (s.id == active->session || s.session == active->session)
                form.sessionId = s.id;
        }
    } else if (!m_state.sessions.isEmpty()) {
        form.sessionId = m_state.sessions.first().id;
    }
}

void SettingsModel::openEditPortal(const QString& id) {
    const auto it = std::find_if(m_state.portals.cbegin(), m_state.portals.cend(),
                                 [&](const settings::PortalSetting& p) { return p.id == id; });
    if (it == m_state.portals.cend())
        return;
    PortalForm form;
    form.editingId = id;
    form.title = QStringLiteral("Edit dates · %1 %2").arg(it->term, it->session).trimmed();
    form.caOpen = settings::pickerText(settings::localMinute(it->ca.openDate));
    form.caClose = settings::pickerText(settings::localMinute(it->ca.closeDate));
    form.examOpen = settings::pickerText(settings::localMinute(it->exam.openDate));
    form.examClose = settings::pickerText(settings::localMinute(it->exam.closeDate));
    m_state.portalForm = form;
    m_state.portalProblems.clear();
    m_state.portalDialogOpen = true;
    commit();
}

void SettingsModel::closePortalDialog() {
    if (!m_state.portalDialogOpen)
        return;
    m_state.portalDialogOpen = false;
    commit();
}

void SettingsModel::setPortalForm(const PortalForm& form) {
    m_state.portalForm = form;
}

void SettingsModel::choosePortalSession(const QString& sessionId) {
    if (m_state.portalForm.sessionId == sessionId)
        return;
    m_state.portalForm.sessionId = sessionId;
    m_state.portalForm.termId.clear();
    commit();
}

QList<TermRecord> SettingsModel::termsForChosenSession() const {
    const auto session =
        std::find_if(m_state.sessions.cbegin(), m_state.sessions.cend(),
                     [&](const SessionRecord& s) { return s.id == m_state.portalForm.sessionId; });
    if (session == m_state.sessions.cend())
        return m_state.terms;
    QList<TermRecord> terms;
    for (const TermRecord& t : m_state.terms) {
        if (t.session.isEmpty() || t.session == session->id || t.session == session->session)
            terms.append(t);
    }
    return terms;
}

MutationDescriptor SettingsModel::portalCreateWrite(const PortalForm& form) {
    QJsonObject body = datesBody(form);
    body.insert(QStringLiteral("term"), form.termId);
    body.insert(QStringLiteral("session"), form.sessionId);
    return writes::createPortalSettings(body);
}

MutationDescriptor SettingsModel::portalDatesWrite(const PortalForm& form) {
    return writes::changePortalDates(form.editingId, datesBody(form));
}

MutationDescriptor SettingsModel::portalToggleWrite(const QString& id, bool examPortal) {
    return writes::togglePortal(id, examPortal);
}

MutationDescriptor SettingsModel::portalDeleteWrite(const QString& id) {
    return writes::deletePortalSettings(id);
}

QCoro::Task<> SettingsModel::savePortal() {
    const PortalForm form = m_state.portalForm;
    const bool creating = form.editingId.isEmpty();
    if (creating && (form.sessionId.isEmpty() || form.termId.isEmpty())) {
        flash(QString::fromLatin1("Choose the session and term."), false);
        co_return;
    }
    // A picker whose text cannot be read is refused at its field: sending it as empty would clear a date.
    m_state.portalProblems.clear();
    for (const QString& name : kPickers) {
        if (!settings::readPicker(pickerOf(form, name)))
            m_state.portalProblems.insert(name, settings::pickerHint());
    }
    if (!m_state.portalProblems.isEmpty()) {
        commit();
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving = write(
        {creating ? portalCreateWrite(form) : portalDatesWrite(form),
         failure(QString::fromLatin1("Failed to save exam settings")), &m_state.savingPortal},
        [this, creating](const kit::WriteResult& r) {
            if (!r.sent())
                return flash(r.error, false);
            m_state.portalDialogOpen = false;
            flash(creating ? QString::fromLatin1("Exam settings created successfully")
                           : QString::fromLatin1("Exam dates updated"),
                  true);
        },
        [this] { return loadPortals(); });
    co_await saving;
}

QCoro::Task<> SettingsModel::togglePortal(QString id, bool examPortal) {
    const auto it = std::find_if(m_state.portals.cbegin(), m_state.portals.cend(),
                                 [&](const settings::PortalSetting& p) { return p.id == id; });
    if (it == m_state.portals.cend())
        co_return;
    const bool wasOpen = examPortal ? it->exam.isOpen : it->ca.isOpen;
    const QString fallback = examPortal ? QString::fromLatin1("Toggle Exam portal failed")
                                        : QString::fromLatin1("Toggle CA portal failed");
    QCoro::Task<kit::WriteResult> saving = write(
        {portalToggleWrite(id, examPortal), failure(fallback), &m_state.togglingPortal},
        [this, id, examPortal, wasOpen](const kit::WriteResult& r) {
            if (!r.sent())
                return flash(r.error, false);
            for (settings::PortalSetting& p : m_state.portals) {
                if (p.id == id)
                    (examPortal ? p.exam : p.ca).isOpen = !wasOpen;
            }
            flash((examPortal ? QStringLiteral("Exam Portal is now ") : QStringLiteral("CA Portal is now ")) +
                      portalState(wasOpen),
                  true);
        });
    co_await saving;
}

void SettingsModel::askDelete(const QString& id) {
    for (const settings::PortalSetting& p : m_state.portals) {
        if (p.id == id) {
            m_state.deleting = {p, false, {}};
            commit();
        }
    }
}

void SettingsModel::cancelDelete() {
    clearState(m_state.deleting.candidate);
}

QCoro::Task<> SettingsModel::confirmDelete() {
    if (!m_state.deleting.candidate)
        co_return;
    const QString id = m_state.deleting.candidate->id;
    QCoro::Task<kit::WriteResult> saving =
        write({portalDeleteWrite(id), failure(QString::fromLatin1("Failed to delete exam settings")),
               &m_state.deleting.busy},
              [this, id](const kit::WriteResult& r) {
                  m_state.deleting.candidate.reset();
                  if (!r.sent())
                      return flash(r.error, false);
                  m_state.portals.removeIf([&](const settings::PortalSetting& p) { return p.id == id; });
                  flash(QString::fromLatin1("Exam settings deleted"), true);
              });
    co_await saving;
}

} // namespace zentrova
