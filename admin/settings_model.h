#pragma once

#include "admin/settings_rules.h"
#include "core/queued_mutation.h"
#include "core/records/periods.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QTimer>

namespace zentrova {

// The Settings screen: the member's own profile and password, the school's record, logo and bank accounts,
// the exam portal windows and the grading settings. Nothing here is queued: every write goes to the
// service at once or is refused with the offline text.
class SettingsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    static constexpr int kFlashMs = 3500;

    struct Flash {
        QString text;
        bool good = false;
    };
    struct PortalForm {
        QString editingId; // empty: creating
        QString title;
        QString caOpen, caClose, examOpen, examClose; // picker texts, local time
        QString sessionId, termId;
    };
    struct State {
        QList<settings::Tab> tabs;
        settings::Tab tab = settings::Tab::Profile;
        Flash flash;

        settings::Profile profile;
        settings::PasswordForm password;
        bool uploadingAvatar = false;
        bool savingPassword = false;

        settings::SchoolForm school;
        QString logoFile; // chosen, not yet saved
        bool savingSchool = false;
        bool uploadingLogo = false;

        QList<settings::BankAccount> accounts;
        settings::BankForm bankForm;
        bool bankDialogOpen = false;
        bool savingBank = false;

        QList<settings::PortalSetting> portals;
        bool portalDialogOpen = false;
        PortalForm portalForm;
        QHash<QString, QString> portalProblems; // picker field → its refusal
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        bool savingPortal = false;
        bool togglingPortal = false;
        kit::ConfirmState<settings::PortalSetting> deleting;

        settings::GeneralSettings general;
        bool editingGeneral = false;
        bool savingGeneral = false;
        QList<settings::BandRow> bands = settings::rowsOf(grading::standardScale());
        bool savingGrading = false; // one flag for the three saving buttons of the grading tab
    };

    explicit SettingsModel(AppServices& services, QObject* parent = nullptr);
    const State& state() const { return m_state; }

    // The five loads of the opening, all at once; a failure is only logged.
    QCoro::Task<> load();
    void chooseTab(settings::Tab tab);

    // Profile.
    QCoro::Task<> changeAvatar(QString filePath);
    void setPassword(const settings::PasswordForm& form);
    QCoro::Task<> changePassword();

    // School information.
    void setSchool(const settings::SchoolForm& form);
    void chooseState(const QString& state);
    void setFeature(const QString& key, bool on);
    void chooseLogo(const QString& filePath);
    QCoro::Task<> saveSchool();
    QCoro::Task<> saveLogo();

    // Bank details.
    void openBankDialog(bool open);
    void setBankForm(const settings::BankForm& form);
    QCoro::Task<> addBankAccount();

    // Exam settings.
    QCoro::Task<> openCreatePortal(); // loads sessions and terms
    void openEditPortal(const QString& id);
    void closePortalDialog();
    void setPortalForm(const PortalForm& form);
    void choosePortalSession(const QString& sessionId);
    QList<TermRecord> termsForChosenSession() const;
    QCoro::Task<> savePortal();
    QCoro::Task<> togglePortal(QString id, bool examPortal);
    void askDelete(const QString& id);
    void cancelDelete();
    QCoro::Task<> confirmDelete();

    // Grading & Ranking.
    void editGeneral(bool editing);
    void setGeneral(const settings::GeneralSettings& general);
    QCoro::Task<> saveGeneral();
    void setBandRow(int row, const settings::BandRow& band);
    void addBandRow();
    void removeBandRow(int row);
    QCoro::Task<> saveGrading();
    QCoro::Task<> useStandardScale();

    static MutationDescriptor profilePictureWrite(const QString& url);
    static MutationDescriptor passwordWrite(const settings::PasswordForm& form);
    static MutationDescriptor schoolWrite(const settings::SchoolForm& form);
    static MutationDescriptor logoWrite(const QString& url);
    static MutationDescriptor bankWrite(const settings::BankForm& form);
    static MutationDescriptor portalCreateWrite(const PortalForm& form);
    static MutationDescriptor portalDatesWrite(const PortalForm& form);
    static MutationDescriptor portalToggleWrite(const QString& id, bool examPortal);
    static MutationDescriptor portalDeleteWrite(const QString& id);
    static MutationDescriptor schoolSettingsWrite(const settings::GeneralSettings& general,
                                                  const QJsonValue& gradeBands = QJsonValue::Undefined);

private:
    void flash(const QString& text, bool good);
    QCoro::Task<> loadProfile();
    QCoro::Task<> loadSchool();
    QCoro::Task<> loadPortals();
    QCoro::Task<> loadSchoolSettings();
    QCoro::Task<> loadBanks();
    QCoro::Task<> loadPortalChoices();
    QCoro::Task<> saveSchoolSettings(QJsonValue gradeBands, QString success, QString failure);
    void afterSchoolSettingsSaved(const kit::WriteResult& result, const QString& success);
    void preselectPortalChoices();
    void takeSchool(const QJsonObject& record);

    State m_state;
    QTimer m_flashTimer;
};

} // namespace zentrova
