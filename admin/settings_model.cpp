#include "admin/settings_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_logo.h"
#include "core/school_store.h"
#include "core/uploads.h"
#include "core/writes/settings.h"

#include <QLoggingCategory>

namespace zentrova {

Q_LOGGING_CATEGORY(lcSettings, "settings")

namespace {

// The payload of a read: the first of `members` the answer holds.
QCoro::Task<kit::Fetched<QJsonValue>> payloadOf(ApiClient* api, ApiRequest request, QStringList members) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    const QJsonObject body = response.data.toObject();
    QJsonValue value;
    for (const QString& member : members) {
        if (body.contains(member) && !body.value(member).isNull()) {
            value = body.value(member);
            break;
        }
    }
    co_return kit::Fetched<QJsonValue>{value, lists::originOf(response)};
}

// Load failures are not shown: the part stays at its defaults and the log says why.
std::function<void(kit::Loaded<QJsonValue>)> orLog(QString path,
                                                   std::function<void(const QJsonValue&)> take) {
    return [path, take](kit::Loaded<QJsonValue> answer) {
        if (!answer.ok()) {
            qCWarning(lcSettings).noquote() << "Failed to load" << path + QLatin1Char(':') << answer.error;
            return;
        }
        take(*answer.value);
    };
}

// The service's `message`, else the failure's own text, else the operation's words.
kit::MessagePolicy failure(const QString& fallback) {
    return kit::MessagePolicy::load(fallback);
}

uploads::Rule pictureRule() {
    return uploads::Rule{5 * 1024 * 1024, true};
}

} // namespace

SettingsModel::SettingsModel(AppServices& services, QObject* parent)
    : kit::ScreenModel(services, parent) {
    const std::optional<QJsonObject>& user = services.auth().state().user;
    m_state.tabs = settings::tabsFor(settings::settingsRole(user.value_or(QJsonObject())));
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(kFlashMs);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] { clearState(m_state.flash.text); });
}

void SettingsModel::flash(const QString& text, bool good) {
    m_state.flash = {text, good};
    m_flashTimer.start();
    commit();
}

void SettingsModel::chooseTab(settings::Tab tab) {
    if (!m_state.tabs.contains(tab) || m_state.tab == tab)
        return;
    m_state.tab = tab;
    commit();
}

QCoro::Task<> SettingsModel::load() {
    QCoro::Task<> profile = loadProfile();
    QCoro::Task<> school = loadSchool();
    QCoro::Task<> portals = loadPortals();
    QCoro::Task<> settingsLoad = loadSchoolSettings();
    QCoro::Task<> banks = loadBanks();
    co_await profile;
    co_await school;
    co_await portals;
    co_await settingsLoad;
    co_await banks;
}

QCoro::Task<> SettingsModel::loadProfile() {
    return fetch<QJsonValue>(QStringLiteral("profile"),
                             payloadOf(&services().api(), requests::ownProfile(),
                                       {QStringLiteral("staffMember"), QStringLiteral("data")}),
                             failure(QStringLiteral("Failed to load your profile.")),
                             orLog(requests::ownProfile().path, [this](const QJsonValue& v) {
                                 m_state.profile = settings::Profile::from(v.toObject());
                             }));
}

QCoro::Task<> SettingsModel::loadSchool() {
    return fetch<QJsonValue>(
        QStringLiteral("school"),
        payloadOf(&services().api(), requests::ownSchool(),
                  {QStringLiteral("data"), QStringLiteral("school")}),
        failure(QStringLiteral("Failed to load the school.")),
        orLog(requests::ownSchool().path, [this](const QJsonValue& v) { takeSchool(v.toObject()); }));
}

void SettingsModel::takeSchool(const QJsonObject& record) {
    m_state.school = settings::SchoolForm::from(record);
    // Held for the documents printed later.
    school_logo::fetchCurrent(&services().api(), m_state.school.logo);
}

QCoro::Task<> SettingsModel::loadBanks() {
    return fetch<QJsonValue>(QStringLiteral("banks"),
                             payloadOf(&services().api(), requests::bankDetails(), {QStringLiteral("data")}),
                             failure(QStringLiteral("Failed to load bank details.")),
                             orLog(requests::bankDetails().path, [this](const QJsonValue& v) {
                                 m_state.accounts = settings::bankAccountsFrom(v);
                             }));
}

// Profile -----------------------------------------------------------------------------------------------

MutationDescriptor SettingsModel::profilePictureWrite(const QString& url) {
    return writes::setProfilePicture(url);
}

QCoro::Task<> SettingsModel::changeAvatar(QString filePath) {
    if (m_state.uploadingAvatar)
        co_return;
    m_state.uploadingAvatar = true;
    commit();
    QPointer<SettingsModel> self(this);
    QCoro::Task<uploads::Result> sending = uploads::send(&services().api(), filePath, pictureRule());
    const uploads::Result upload = co_await sending;
    if (!self)
        co_return;
    m_state.uploadingAvatar = false;
    if (!upload.ok) {
        flash(upload.error.isEmpty() ? QString::fromLatin1("Avatar upload failed") : upload.error, false);
        co_return;
    }
    const QString url = upload.url;
    QCoro::Task<kit::WriteResult> saving =
        write({profilePictureWrite(url), failure(QString::fromLatin1("Avatar upload failed")),
               &m_state.uploadingAvatar},
              [this, url](const kit::WriteResult& r) {
                  if (!r.sent())
                      return flash(r.error, false);
                  m_state.profile.image = url;
                  flash(QString::fromLatin1("Profile picture updated successfully"), true);
              });
    co_await saving;
}

void SettingsModel::setPassword(const settings::PasswordForm& form) {
    m_state.password = form;
}

MutationDescriptor SettingsModel::passwordWrite(const settings::PasswordForm& form) {
    return writes::changePassword(form.current, form.next);
}

QCoro::Task<> SettingsModel::changePassword() {
    const QString problem = settings::passwordProblem(m_state.password);
    if (!problem.isEmpty()) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving =
        write({passwordWrite(m_state.password), failure(QString::fromLatin1("Failed to update password")),
               &m_state.savingPassword},
              [this](const kit::WriteResult& r) {
                  if (!r.sent())
                      return flash(r.error, false);
                  m_state.password = {};
                  flash(QString::fromLatin1("Password updated successfully"), true);
              });
    co_await saving;
}

// School information ------------------------------------------------------------------------------------

void SettingsModel::setSchool(const settings::SchoolForm& form) {
    m_state.school = form;
}

void SettingsModel::chooseState(const QString& state) {
    settings::chooseState(m_state.school, state);
    commit();
}

void SettingsModel::setFeature(const QString& key, bool on) {
    m_state.school.features = settings::toggleFeature(m_state.school.features, key, on);
    commit();
}

void SettingsModel::chooseLogo(const QString& filePath) {
    m_state.logoFile = filePath;
    commit();
}

MutationDescriptor SettingsModel::schoolWrite(const settings::SchoolForm& form) {
    return writes::saveSchoolInfo(form.body(), form.schoolName.trimmed());
}

MutationDescriptor SettingsModel::logoWrite(const QString& url) {
    return writes::setSchoolLogo(url);
}

QCoro::Task<> SettingsModel::saveSchool() {
    const QString problem = settings::schoolFormProblem(m_state.school);
    if (!problem.isEmpty()) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving =
        write({schoolWrite(m_state.school), failure(QString::fromLatin1("Failed to update school info")),
               &m_state.savingSchool},
              [this](const kit::WriteResult& r) {
                  if (!r.sent())
                      return flash(r.error, false);
                  const QJsonObject saved = r.data.toObject().value(QLatin1String("data")).toObject();
                  if (!saved.isEmpty()) {
                      takeSchool(saved);
                      // Other screens and the documents read the school from the store.
                      services().school().setSchool(saved);
                  }
                  flash(QString::fromLatin1("School information updated successfully"), true);
              });
    co_await saving;
}

QCoro::Task<> SettingsModel::saveLogo() {
    if (m_state.logoFile.isEmpty()) {
        flash(QString::fromLatin1("Please select a logo file first"), false);
        co_return;
    }
    if (m_state.uploadingLogo)
        co_return;
    m_state.uploadingLogo = true;
    commit();
    QPointer<SettingsModel> self(this);
    QCoro::Task<uploads::Result> sending = uploads::send(&services().api(), m_state.logoFile, pictureRule());
    const uploads::Result upload = co_await sending;
    if (!self)
        co_return;
    m_state.uploadingLogo = false;
    if (!upload.ok) {
        flash(upload.error == uploads::noUrlText() ? QString::fromLatin1("Logo upload failed") : upload.error,
              false);
        co_return;
    }
    const QString url = upload.url;
    QCoro::Task<kit::WriteResult> saving =
        write({logoWrite(url), failure(QString::fromLatin1("Failed to update logo")), &m_state.uploadingLogo},
              [this, url](const kit::WriteResult& r) {
                  if (!r.sent())
                      return flash(r.error, false);
                  m_state.school.logo = url;
                  m_state.logoFile.clear();
                  school_logo::fetchCurrent(&services().api(), url); // held for the documents
                  const QJsonObject saved = r.data.toObject().value(QLatin1String("data")).toObject();
                  if (!saved.isEmpty())
                      services().school().setSchool(saved);
                  flash(QString::fromLatin1("School logo updated successfully"), true);
              });
    co_await saving;
}

// Bank details ------------------------------------------------------------------------------------------

void SettingsModel::openBankDialog(bool open) {
    if (m_state.bankDialogOpen == open)
        return;
    m_state.bankDialogOpen = open;
    commit();
}

void SettingsModel::setBankForm(const settings::BankForm& form) {
    m_state.bankForm = form;
}

MutationDescriptor SettingsModel::bankWrite(const settings::BankForm& form) {
    return writes::addBankAccount(settings::bankBody(form));
}

QCoro::Task<> SettingsModel::addBankAccount() {
    const QString problem = settings::bankFormProblem(m_state.bankForm);
    if (!problem.isEmpty()) {
        flash(problem, false);
        co_return;
    }
    QCoro::Task<kit::WriteResult> saving = write(
        {bankWrite(m_state.bankForm), failure(QString::fromLatin1("Failed to save bank details")),
         &m_state.savingBank},
        [this](const kit::WriteResult& r) {
            if (!r.sent())
                return flash(r.error, false);
            m_state.bankDialogOpen = false;
            flash(QString::fromLatin1("Bank details saved successfully"), true);
        },
        [this] { return loadBanks(); });
    co_await saving;
}

} // namespace zentrova
