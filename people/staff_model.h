#pragma once

#include "core/credentials.h"
#include "people/staff_records.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The staff directory: the loaded list with search, role filter and pager; the editor (with delegated
// permissions on create), status changes and password resets with the hand-over of new sign-in details,
// the spreadsheet import and export. What a manager outside the leadership may touch follows
// staff::mayManage; the model holds to it as well as the screen.
class StaffModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Editor, Import };

    struct EditorForm {
        QString firstName;
        QString surname;
        QString otherName;
        QString staffId;
        QString email;
        QString phoneNumber;
        QString gender = QStringLiteral("Male");
        QString staffType = QStringLiteral("teacher");
        QStringList permissions; // in the order ticked
    };

    struct State {
        kit::ListState<StaffMember> staff;
        bool refreshing = false;
        QString search;
        QString roleFilter = QString::fromLatin1(staff::kAll);
        kit::ClientPager pager{1, 9};

        kit::DialogState<Dialog> dialog;
        bool saving = false; // the editor's and the import's writes
        EditorForm form;
        std::optional<StaffMember> editing; // set while updating
        std::optional<StaffMember> profile;

        kit::ConfirmState<StaffMember> toggle;
        kit::ConfirmState<StaffMember> reset;

        QList<StaffImportRow> importRows;

        QString notice;              // the green banner
        QList<HandoverRow> handover; // new sign-in details, until their dialog closes
        QString alertTitle;
        QString alert;
    };

    static constexpr const char* kFirstNameField = "firstName";
    static constexpr const char* kSurnameField = "surname";
    static constexpr const char* kStaffIdField = "staffId";
    static constexpr const char* kEmailField = "email";
    static constexpr const char* kPhoneField = "phoneNumber";

    explicit StaffModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    QCoro::Task<> load();
    // `silent` keeps the cards on screen (no loading placeholder).
    QCoro::Task<> loadStaff(bool silent = false);
    QCoro::Task<> refresh();

    void setSearch(const QString& search);
    void setRoleFilter(const QString& role);
    void setPage(int page);
    void setPageSize(int pageSize);

    QList<StaffMember> filteredStaff() const;
    QList<StaffMember> pageStaff() const { return m_state.pager.slice(filteredStaff()); }
    const StaffMember* member(const QString& id) const;

    // The signed-in user's reach, read from the session each time.
    bool isRestricted() const;
    bool mayManage(const StaffMember& m) const { return staff::mayManage(isRestricted(), m); }
    QStringList pickerRoles() const;
    QStringList offeredPermissions() const { return staff::offeredPermissions(isRestricted()); }

    void openAdd();
    void openEdit(const QString& id);
    void closeDialog(Dialog dialog);
    void setForm(const EditorForm& form);
    void setPermission(const QString& role, bool held);
    // True when the write was sent or queued.
    QCoro::Task<bool> submitEditor();
    QHash<QString, QString> problems(const EditorForm& form) const;

    void askToggle(const QString& id);
    void cancelToggle();
    QCoro::Task<bool> confirmToggle();

    // Refused at once while offline; otherwise asks first, and confirmReset sends it.
    void askReset(const QString& id);
    void cancelReset();
    QCoro::Task<bool> confirmReset();

    void openProfile(const QString& id);
    void closeProfile();
    void closeHandover();
    void dismissNotice();
    void dismissAlert();

    // The import dialog opens empty; a closed one keeps its rows until then.
    void openImport();
    void readImportFile(const QString& path);
    void takeImportSheet(const SpreadsheetReadResult& result);
    void clearImportRows();
    QCoro::Task<bool> submitImport();
    QString importSubmitText() const;

    // The filtered list, all pages.
    SpreadsheetTable exportTable() const { return staff::directoryTable(filteredStaff()); }

    // A restricted manager's create never carries permissions.
    static MutationDescriptor createWrite(const EditorForm& form, bool restricted);
    static MutationDescriptor updateWrite(const QString& id, const EditorForm& form);
    static MutationDescriptor statusWrite(const QString& id, const QString& status);
    static MutationDescriptor resetWrite(const QString& id);
    static MutationDescriptor importWrite(const QList<StaffImportRow>& rows);

private:
    void showAlert(const QString& title, const QString& text);
    bool manageable(const QString& id) const;

    State m_state;
};

namespace staff {

QString title();
QString subtitle();
QString loadingText();
QString searchPlaceholder();
QString emptyTitle();
QString emptyText();
QString queuedCreateText();
QString queuedImportText();
QString offlineResetText();
QString toggleQuestion(const StaffMember& m);
QString resetQuestion(const StaffMember& m);
QString loginLabel();

} // namespace staff

} // namespace zentrova
