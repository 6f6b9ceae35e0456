#include "people/staff_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/list_pages.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/endpoints.h"
#include "core/writes/staff.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStaff, "zentrova.staff")

namespace zentrova {

namespace {

using Dialog = StaffModel::Dialog;

// Every page of the body's `staffMembers`.
QCoro::Task<kit::Fetched<QList<StaffMember>>> staffList(ApiClient* api, PageProgressFn progress) {
    QCoro::Task<WholeList> call =
        readWholeList(api, requests::staff(), QString::fromLatin1("staffMembers"), std::move(progress));
    const WholeList whole = co_await call;
    co_return kit::Fetched<QList<StaffMember>>{
        staff::membersFrom(whole.items), lists::originOf(whole.response), false, lists::coverageOf(whole)};
}

void need(QHash<QString, QString>& p, bool ok, const char* field, const char* problem) {
    if (!ok)
        p.insert(QLatin1String(field), QString::fromLatin1(problem));
}

bool filled(const QString& s) {
    return !s.trimmed().isEmpty();
}

bool wellFormedEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email.trimmed()).hasMatch();
}

// The login shown beside a new password: the e-mail address, else the staff ID.
QString loginOf(const QString& email, const QString& staffId) {
    return email.trimmed().isEmpty() ? staffId.trimmed() : email.trimmed();
}

} // namespace

StaffModel::StaffModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return refresh(); });
}

QCoro::Task<> StaffModel::load() {
    return loadStaff(false);
}

QCoro::Task<> StaffModel::loadStaff(bool silent) {
    if (!silent)
        m_state.staff.loading = true;
    m_state.staff.error.clear();
    commit();
    return fetch<QList<StaffMember>>(
        QStringLiteral("staff"), staffList(&services().api(), progressInto(&m_state.staff.progress)),
        kit::MessagePolicy::load(QStringLiteral("Failed to load staff directory.")),
        [this](kit::Loaded<QList<StaffMember>> r) {
            kit::take(m_state.staff, std::move(r));
            if (m_state.profile) {
                const StaffMember* m = member(m_state.profile->id);
                m_state.profile = m ? std::optional<StaffMember>(*m) : std::nullopt;
            }
        });
}

QCoro::Task<> StaffModel::refresh() {
    m_state.refreshing = true;
    commit();
    return after(loadStaff(true), [this] { m_state.refreshing = false; });
}

void StaffModel::setSearch(const QString& search) {
    if (m_state.search == search)
        return;
    m_state.search = search;
    m_state.pager.page = 1;
    commit();
}

void StaffModel::setRoleFilter(const QString& role) {
    if (m_state.roleFilter == role)
        return;
    m_state.roleFilter = role;
    m_state.pager.page = 1;
    commit();
}

void StaffModel::setPage(int page) {
    if (m_state.pager.setPage(page))
        commit();
}

void StaffModel::setPageSize(int pageSize) {
    if (m_state.pager.setPageSize(pageSize))
        commit();
}

QList<StaffMember> StaffModel::filteredStaff() const {
    return staff::filtered(m_state.staff.items, m_state.search, m_state.roleFilter);
}

const StaffMember* StaffModel::member(const QString& id) const {
    const QList<StaffMember>& list = m_state.staff.items;
    const auto it =
        std::find_if(list.cbegin(), list.cend(), [&id](const StaffMember& m) { return m.id == id; });
    return it == list.cend() ? nullptr : &*it;
}

bool StaffModel::isRestricted() const {
    const std::optional<QJsonObject>& user = services().auth().state().user;
    // Without a profile nothing is granted.
    return !user || staff::isRestrictedManager(*user);
}

bool StaffModel::manageable(const QString& id) const {
    const StaffMember* m = member(id);
    return m && mayManage(*m);
}

QStringList StaffModel::pickerRoles() const {
    return staff::pickerRoles(isRestricted(), m_state.editing ? m_state.editing->staffType : QString());
}

void StaffModel::openAdd() {
    m_state.editing.reset();
    m_state.form = EditorForm();
    m_state.dialog.show(Dialog::Editor);
    commit();
}

void StaffModel::openEdit(const QString& id) {
    if (!manageable(id))
        return;
    const StaffMember& m = *member(id);
    m_state.editing = m;
    EditorForm f;
    f.firstName = m.firstName;
    f.surname = m.surname;
    f.otherName = m.otherName;
    f.staffId = m.staffId;
    f.email = m.email;
    f.phoneNumber = m.phoneNumber;
    f.gender = m.gender.isEmpty() ? QStringLiteral("Male") : m.gender;
    f.staffType = m.staffType;
    m_state.form = f;
    m_state.profile.reset();
    m_state.dialog.show(Dialog::Editor);
    commit();
}

void StaffModel::closeDialog(Dialog dialog) {
    if (!m_state.dialog.close(dialog))
        return;
    if (dialog == Dialog::Editor)
        m_state.editing.reset();
    commit();
}

void StaffModel::setForm(const EditorForm& f) {
    const EditorForm& o = m_state.form;
    m_state.dialog.edited(f.firstName != o.firstName, kFirstNameField);
    m_state.dialog.edited(f.surname != o.surname, kSurnameField);
    m_state.dialog.edited(f.staffId != o.staffId, kStaffIdField);
    m_state.dialog.edited(f.email != o.email, kEmailField);
    m_state.dialog.edited(f.phoneNumber != o.phoneNumber, kPhoneField);
    m_state.form = f;
    if (m_state.editing)
        m_state.form.staffId = m_state.editing->staffId; // fixed after creation
    commit();
}

void StaffModel::setPermission(const QString& role, bool held) {
    if (m_state.editing || !offeredPermissions().contains(role))
        return;
    QStringList& p = m_state.form.permissions;
    if (held == p.contains(role))
        return;
    if (held)
        p.append(role);
    else
        p.removeAll(role);
    commit();
}

QHash<QString, QString> StaffModel::problems(const EditorForm& f) const {
    QHash<QString, QString> p;
    need(p, filled(f.firstName), kFirstNameField, "Enter the first name.");
    need(p, filled(f.surname), kSurnameField, "Enter the surname.");
    need(p, filled(f.staffId), kStaffIdField, "Enter the staff ID.");
    need(p, filled(f.phoneNumber), kPhoneField, "Enter the phone number.");
    need(p, !filled(f.email) || wellFormedEmail(f.email), kEmailField, "Enter a valid e-mail address.");
    return p;
}

QCoro::Task<bool> StaffModel::submitEditor() {
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Editor))
        co_return false;
    QHash<QString, QString> found = problems(m_state.form);
    if (!found.isEmpty()) {
        m_state.dialog.problems = std::move(found);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    const EditorForm form = m_state.form;
    const bool updating = m_state.editing.has_value();
    // The role picker is the model's too: a role it does not offer is not sent.
    if (!pickerRoles().contains(form.staffType.toLower())) {
        m_state.dialog.error = QString::fromLatin1("Choose one of the offered roles.");
        commit();
        co_return false;
    }
    const MutationDescriptor descriptor =
        updating ? updateWrite(m_state.editing->id, form) : createWrite(form, isRestricted());
    const CredentialFallback fallback{form.firstName.trimmed() + QLatin1Char(' ') + form.surname.trimmed(),
                                      loginOf(form.email, form.staffId)};
    QCoro::Task<kit::WriteResult> sending = write(
        {descriptor, kit::MessagePolicy::write(QString::fromLatin1("Could not save staff member.")),
         &m_state.saving},
        [this, updating, fallback](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Editor);
            m_state.editing.reset();
            if (updating)
                return;
            if (r.queued())
                m_state.notice = staff::queuedCreateText();
            else
                m_state.handover = extractCredentials(r.data, fallback);
            m_state.form = EditorForm();
        },
        [this] { return loadStaff(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void StaffModel::askToggle(const QString& id) {
    if (!manageable(id) || m_state.toggle.busy)
        return;
    m_state.toggle.candidate = *member(id);
    commit();
}

void StaffModel::cancelToggle() {
    if (!m_state.toggle.candidate || m_state.toggle.busy)
        return;
    m_state.toggle.candidate.reset();
    commit();
}

QCoro::Task<bool> StaffModel::confirmToggle() {
    if (!m_state.toggle.candidate || m_state.toggle.busy)
        co_return false;
    const StaffMember m = *m_state.toggle.candidate;
    const QString next = m.isActive() ? QString::fromLatin1("inactive") : QString::fromLatin1("active");
    // Sent with the status in the query and an empty body; queued with the status in the path, no body.
    MutationDescriptor queued = statusWrite(m.id, next);
    MutationQueue::Call call = MutationQueue::sendAs(
        services().api(), writes::sentAs(queued, {{QString::fromLatin1("status"), next}}, QJsonObject()));
    QCoro::Task<kit::WriteResult> sending = write(
        {std::move(queued), kit::MessagePolicy::write(QString::fromLatin1("Could not update staff status.")),
         &m_state.toggle.busy, std::move(call)},
        [this, id = m.id, next](const kit::WriteResult& r) {
            m_state.toggle.candidate.reset();
            if (r.refused()) {
                showAlert(QString::fromLatin1("Status not changed"), r.error);
                return;
            }
            if (m_state.profile && m_state.profile->id == id)
                m_state.profile->status = next;
        },
        [this] { return loadStaff(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void StaffModel::askReset(const QString& id) {
    if (!manageable(id) || m_state.reset.busy)
        return;
    // Nothing to ask about while the program knows it is offline.
    if (services().school().state().isOfflineMode) {
        showAlert(QStringLiteral("Offline"), staff::offlineResetText());
        commit();
        return;
    }
    m_state.reset.candidate = *member(id);
    commit();
}

void StaffModel::cancelReset() {
    if (!m_state.reset.candidate || m_state.reset.busy)
        return;
    m_state.reset.candidate.reset();
    commit();
}

QCoro::Task<bool> StaffModel::confirmReset() {
    if (!m_state.reset.candidate || m_state.reset.busy)
        co_return false;
    const StaffMember m = *m_state.reset.candidate;
    const CredentialFallback fallback{m.name, loginOf(m.email, m.staffId)};
    kit::Write w{resetWrite(m.id),
                 kit::MessagePolicy::write(QString::fromLatin1("Could not reset the password.")),
                 &m_state.reset.busy};
    QCoro::Task<kit::WriteResult> sending = write(std::move(w), [this, fallback](const kit::WriteResult& r) {
        m_state.reset.candidate.reset();
        if (r.refused()) {
            showAlert(QString::fromLatin1("Password not reset"), r.error);
            return;
        }
        ResetHandover given = resetHandover(r.data, fallback);
        m_state.handover = std::move(given.rows);
        if (!given.notice.isEmpty())
            m_state.notice = given.notice;
    });
    const kit::WriteResult result = co_await sending;
    co_return result.sent();
}

void StaffModel::openProfile(const QString& id) {
    const StaffMember* m = member(id);
    if (!m)
        return;
    m_state.profile = *m;
    commit();
}

void StaffModel::closeProfile() {
    clearState(m_state.profile);
}

void StaffModel::closeHandover() {
    clearState(m_state.handover);
}

void StaffModel::dismissNotice() {
    clearState(m_state.notice);
}

void StaffModel::showAlert(const QString& title, const QString& text) {
    m_state.alertTitle = title;
    m_state.alert = text;
}

void StaffModel::dismissAlert() {
    clearState(m_state.alert);
}

void StaffModel::openImport() {
    m_state.importRows.clear();
    m_state.dialog.show(Dialog::Import);
    commit();
}

void StaffModel::readImportFile(const QString& path) {
    takeImportSheet(readSpreadsheet(path));
}

void StaffModel::takeImportSheet(const SpreadsheetReadResult& result) {
    if (!result.ok()) {
        qCWarning(lcStaff).noquote() << "Spreadsheet not read:" << spreadsheetErrorName(result.error);
        m_state.importRows.clear();
        m_state.dialog.error = QStringLiteral("Invalid spreadsheet format.");
    } else {
        m_state.importRows = staff::importRows(result.sheet);
        m_state.dialog.error.clear();
    }
    commit();
}

void StaffModel::clearImportRows() {
    if (m_state.saving)
        return;
    m_state.importRows.clear();
    commit();
}

QString StaffModel::importSubmitText() const {
    return QStringLiteral("Import %1 Staff")
        .arg(staff::sendableRows(m_state.importRows, isRestricted()).size());
}

QCoro::Task<bool> StaffModel::submitImport() {
    const QList<StaffImportRow> rows = staff::sendableRows(m_state.importRows, isRestricted());
    if (rows.isEmpty() || m_state.saving || !m_state.dialog.isOpen(Dialog::Import))
        co_return false;
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = write(
        {importWrite(rows), kit::MessagePolicy::write(QString::fromLatin1("Bulk staff import failed.")),
         &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(Dialog::Import);
            m_state.importRows.clear();
            if (r.queued()) {
                m_state.notice = staff::queuedImportText();
                return;
            }
            m_state.handover = extractCredentials(r.data);
            const QJsonValue created = r.data.toObject().value(QLatin1String("createdCount"));
            if (!created.isUndefined() && !created.isNull())
                m_state.notice =
                    QString::fromLatin1("%1 staff imported.").arg(created.toVariant().toString());
        },
        [this] { return loadStaff(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

MutationDescriptor StaffModel::createWrite(const EditorForm& f, bool restricted) {
    QStringList permissions;
    for (const QString& p : f.permissions) {
        if (staff::offeredPermissions(restricted).contains(p) && !permissions.contains(p))
            permissions << p;
    }
    return writes::createStaff({f.firstName.trimmed(), f.surname.trimmed(), f.otherName.trimmed(),
                                f.email.trimmed(), f.phoneNumber.trimmed(), f.gender, f.staffType,
                                f.staffId.trimmed(), permissions});
}

MutationDescriptor StaffModel::updateWrite(const QString& id, const EditorForm& f) {
    return writes::editStaff(id, {f.firstName.trimmed(), f.surname.trimmed(), f.otherName.trimmed(),
                                  f.staffId.trimmed(), f.phoneNumber.trimmed(), f.email.trimmed(),
                                  f.gender.trimmed(), f.staffType.trimmed()});
}

MutationDescriptor StaffModel::statusWrite(const QString& id, const QString& status) {
    return writes::setStaffStatus(id, status);
}

MutationDescriptor StaffModel::resetWrite(const QString& id) {
    return writes::resetStaffPassword(id);
}

MutationDescriptor StaffModel::importWrite(const QList<StaffImportRow>& rows) {
    QList<writes::StaffRow> list;
    for (const StaffImportRow& r : rows)
        list.append({r.firstName, r.surname, r.staffId, r.gender, r.phoneNumber, r.email, r.staffType,
                     r.permissions});
    return writes::createStaffMembers(list);
}

namespace staff {

QString title() {
    return QStringLiteral("Staff & Faculty Directory");
}

QString subtitle() {
    return QStringLiteral(
        "Teaching faculty, department heads, bursary accounts, and administrative officers");
}

QString loadingText() {
    return QStringLiteral("Loading staff directory\u2026");
}

QString searchPlaceholder() {
    return QStringLiteral("Search by name, email, or subject...");
}

QString emptyTitle() {
    return QStringLiteral("No staff found");
}

QString emptyText() {
    return QStringLiteral("Try adjusting your search criteria or add a new staff member.");
}

QString queuedCreateText() {
    return QStringLiteral("Saved on this computer. The account is created when you are back online; its "
                          "sign-in details are then shown to you here.");
}

QString queuedImportText() {
    return QStringLiteral("Import saved on this computer. It will run when you are back online; the sign-in "
                          "details are then shown to you here.");
}

QString offlineResetText() {
    return QStringLiteral("Resetting a password needs an internet connection.");
}

QString toggleQuestion(const StaffMember& m) {
    return QStringLiteral("Toggle account status for %1?").arg(m.name);
}

QString resetQuestion(const StaffMember& m) {
    return QStringLiteral("Reset the password for %1? Their current password will stop working.").arg(m.name);
}

QString loginLabel() {
    return QStringLiteral("Email / staff ID");
}

} // namespace staff

} // namespace zentrova
