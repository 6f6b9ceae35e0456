// The Grading & Ranking tab of the settings model: general settings and the grading scale.
#include "admin/settings_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/settings.h"

#include <QLoggingCategory>

namespace zentrova {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace {

QCoro::Task<kit::Fetched<QJsonValue>> settingsRecord(ApiClient* api) {
    QCoro::Task<ApiResponse> read = api->request(requests::schoolSettings());
    const ApiResponse response = co_await read;
    co_return kit::Fetched<QJsonValue>{response.data.toObject().value(QLatin1String("data")),
                                       lists::originOf(response)};
}

QCoro::Task<> refreshStore(SchoolStore* store) {
    QCoro::Task<int> fetching = store->fetchSettings();
    co_await fetching;
}

} // namespace

QCoro::Task<> SettingsModel::loadSchoolSettings() {
    return fetch<QJsonValue>(QStringLiteral("schoolSettings"), settingsRecord(&services().api()),
                             kit::MessagePolicy::load(QStringLiteral("Failed to load school settings.")),
                             [this](kit::Loaded<QJsonValue> answer) {
                                 if (!answer.ok()) {
                                     qCWarning(lcSettings).noquote()
                                         << "Failed to load /school-settings:" << answer.error;
                                     return;
                                 }
                                 const QJsonObject record = answer.value->toObject();
                                 m_state.general = settings::generalFrom(record);
                                 m_state.bands = settings::rowsFrom(record);
                             });
}

void SettingsModel::editGeneral(bool editing) {
    if (m_state.editingGeneral == editing)
        return;
    m_state.editingGeneral = editing;
    commit();
}

void SettingsModel::setGeneral(const settings::GeneralSettings& general) {
    m_state.general = general;
}

MutationDescriptor SettingsModel::schoolSettingsWrite(const settings::GeneralSettings& general,
                                                      const QJsonValue& gradeBands) {
    QJsonObject body = settings::generalBody(general);
    if (!gradeBands.isUndefined())
        body.insert(QStringLiteral("gradeBands"), gradeBands);
    return writes::saveSchoolSettings(body);
}

QCoro::Task<> SettingsModel::saveGeneral() {
    const QString problem = settings::generalProblem(m_state.general);
    if (!problem.isEmpty()) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving = write(
        {schoolSettingsWrite(m_state.general),
         kit::MessagePolicy::load(QString::fromLatin1("Failed to save school settings")),
         &m_state.savingGeneral},
        [this](const kit::WriteResult& r) {
            if (!r.sent())
                return flash(r.error, false);
            m_state.editingGeneral = false;
            flash(QStringLiteral("School settings updated successfully"), true);
        },
        [this] { return refreshStore(&services().school()); });
    co_await saving;
}

void SettingsModel::setBandRow(int row, const settings::BandRow& band) {
    if (row >= 0 && row < m_state.bands.size())
        m_state.bands[row] = band;
}

void SettingsModel::addBandRow() {
    if (m_state.bands.size() >= settings::kMaxBandRows)
        return;
    m_state.bands.append(settings::BandRow{});
    commit();
}

void SettingsModel::removeBandRow(int row) {
    if (m_state.bands.size() <= settings::kMinBandRows || row < 0 || row >= m_state.bands.size())
        return;
    m_state.bands.removeAt(row);
    commit();
}

QCoro::Task<> SettingsModel::saveGrading() {
    QString problem;
    const std::optional<QJsonArray> bands = settings::bandsToSend(m_state.bands, &problem);
    if (!bands) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<> saving = saveSchoolSettings(*bands, QString::fromLatin1("Grading scale saved"),
                                              QString::fromLatin1("Failed to save grading scale"));
    co_await saving;
}

QCoro::Task<> SettingsModel::useStandardScale() {
    return saveSchoolSettings(QJsonValue::Null, QStringLiteral("Grading reset to the standard scale"),
                              QStringLiteral("Failed to save grading scale"));
}

QCoro::Task<> SettingsModel::saveSchoolSettings(QJsonValue gradeBands, QString success, QString failureText) {
    const QString problem = settings::generalProblem(m_state.general);
    if (!problem.isEmpty()) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving = write(
        {schoolSettingsWrite(m_state.general, gradeBands), kit::MessagePolicy::load(failureText),
         &m_state.savingGrading},
        [this, success](const kit::WriteResult& r) { afterSchoolSettingsSaved(r, success); },
        [this] {
            return followedBy(loadSchoolSettings(), [this] { return refreshStore(&services().school()); });
        });
    co_await saving;
}

void SettingsModel::afterSchoolSettingsSaved(const kit::WriteResult& r, const QString& success) {
    if (!r.sent())
        return flash(r.error, false);
    flash(success, true);
}

} // namespace zentrova
