#pragma once

#include "core/credentials.h"
#include "people/staff_records.h"
#include "shell/kit/accounts_model.h"
#include "shell/kit/list_view.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class ApiClient;
class AuthStore;

namespace staff {
// What the directory's search and role filter keep.
bool keeps(const StaffMember& m, const kit::ListView<StaffMember>& view);
} // namespace staff

// The staff directory: the loaded list with search, role filter and pager; the editor (with delegated
// permissions on create), status changes and password resets with the hand-over of new sign-in details,
// the spreadsheet import and export. What a manager outside the leadership may touch follows
// staff::mayManage; the model holds to it as well as the screen.
class StaffModel : public kit::AccountsModel<StaffMember> {
    Q_OBJECT
public:
    enum class Dialog { Editor, Import };

    // What the model uses: the kit's services and the session (the signed-in user's reach).
    struct Services {
        kit::ScreenServices screen;
        const AuthStore* auth;
        Services(kit::ScreenServices base, const AuthStore& session)
            : screen(base)
            , auth(&session) {}
        Services(AppServices& app); // NOLINT(google-explicit-constructor)
    };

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
        kit::ListView<StaffMember> staff{[](const StaffMember& m) { return m.id; }, zentrova::staff::keeps,
                                         9};
        bool refreshing = false;

        kit::DialogState<Dialog> dialog;
        bool saving = false; // the editor's and the import's writes
        EditorForm form;
        std::optional<StaffMember> editing; // set while updating
        std::optional<StaffMember> profile;

        kit::ConfirmState<StaffMember> toggle;

        QList<StaffImportRow> importRows;
    };

    static constexpr const char* kFirstNameField = "firstName";
    static constexpr const char* kSurnameField = "surname";
    static constexpr const char* kStaffIdField = "staffId";
    static constexpr const char* kEmailField = "email";
    static constexpr const char* kPhoneField = "phoneNumber";

    explicit StaffModel(Services services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    QCoro::Task<> load();
    // `silent` keeps the cards on screen (no loading placeholder).
    QCoro::Task<> loadStaff(bool silent = false);
    QCoro::Task<> refresh();

    void setSearch(const QString& search) { changeIf(m_state.staff.setSearch(search)); }
    void setRoleFilter(const QString& role) {
        changeIf(m_state.staff.setFilter(QStringLiteral("role"), role));
    }
    void setPage(int page) { changeIf(m_state.staff.setPage(page)); }
    void setPageSize(int pageSize) { changeIf(m_state.staff.setPageSize(pageSize)); }

    QList<StaffMember> filteredStaff() const { return m_state.staff.visible(); }
    const StaffMember* member(const QString& id) const { return m_state.staff.find(id); }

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

    void askToggle(const QString& id) { changeIf(manageable(id) && m_state.toggle.ask(*member(id))); }
    void cancelToggle() { changeIf(m_state.toggle.cancel()); }
    QCoro::Task<bool> confirmToggle();

    // Refused at once while offline; otherwise asks first, and confirmReset sends it.
    void askReset(const QString& id);

    void openProfile(const QString& id);
    void closeProfile();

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
    kit::ResetCall resetCall(const StaffMember& m) const override;
    bool manageable(const QString& id) const;

    const AuthStore* m_auth;
    State m_state;
};

namespace staff {

inline QString title() {
    return QStringLiteral("Staff & Faculty Directory");
}
inline QString subtitle() {
    return QStringLiteral(
        "Teaching faculty, department heads, bursary accounts, and administrative officers");
}
inline QString loadingText() {
    return QStringLiteral("Loading staff directory\u2026");
}
inline QString searchPlaceholder() {
    return QStringLiteral("Search by name, email, or subject...");
}
inline QString emptyTitle() {
    return QStringLiteral("No staff found");
}
inline QString emptyText() {
    return QStringLiteral("Try adjusting your search criteria or add a new staff member.");
}
inline QString queuedCreateText() {
    return QStringLiteral("Saved on this computer. The account is created when you are back online; its "
                          "sign-in details are then shown to you here.");
}
inline QString queuedImportText() {
    return QStringLiteral("Import saved on this computer. It will run when you are back online; the sign-in "
                          "details are then shown to you here.");
}
inline QString offlineResetText() {
    return QStringLiteral("Resetting a password needs an internet connection.");
}
inline QString toggleQuestion(const StaffMember& m) {
    return QStringLiteral("Toggle account status for %1?").arg(m.name);
}
inline QString resetQuestion(const StaffMember& m) {
    return QStringLiteral("Reset the password for %1? Their current password will stop working.").arg(m.name);
}
inline QString loginLabel() {
    return QStringLiteral("Email / staff ID");
}

} // namespace staff

} // namespace zentrova
