#include "people/staff_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/list_pages.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/endpoints.h"
#include "core/writes/staff.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

// Qt's logging rules can switch these messages on or off by this category name.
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

// Records a problem only when the check failed. A field without an entry is in order, and an empty
// hash therefore means the whole form passed.
void need(QHash<QString, QString>& p, bool ok, const char* field, const char* problem) {
    if (!ok)
        p.insert(QLatin1String(field), QString::fromLatin1(problem));
}

// Text made only of white space counts as missing, which matches the trimming done before the
// values are sent.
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

StaffModel::Services::Services(AppServices& app)
    : Services(app, app.auth()) {}

StaffModel::StaffModel(Services services, QObject* parent)
    : AccountsModel(services.screen, parent)
    , m_auth(services.auth) {
    ownNotices();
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
        QStringLiteral("staff"), staffList(&api(), progressInto(&m_state.staff.progress)),
        kit::MessagePolicy::load(QStringLiteral("Failed to load staff directory.")),
        [this](kit::Loaded<QList<StaffMember>> r) {
            kit::take(m_state.staff, std::move(r));
            if (m_state.profile) {
                const StaffMember* m = member(m_state.profile->id);
                m_state.profile = m ? std::optional<StaffMember>(*m) : std::nullopt;
            }
        });
}

// Uses the silent load, so the refreshing flag alone marks this reload; it is cleared when the
// load has finished.
QCoro::Task<> StaffModel::refresh() {
    m_state.refreshing = true;
    commit();
    return after(loadStaff(true), [this] { m_state.refreshing = false; });
}

bool StaffModel::isRestricted() const {
    const std::optional<QJsonObject>& user = m_auth->state().user;
    // Without a profile nothing is granted.
    return !user || staff::isRestrictedManager(*user);
}

// True implies that the id is in the list. openEdit(), askToggle() and askReset() rely on this
// when they dereference member(id) straight after the check.
bool StaffModel::manageable(const QString& id) const {
    const StaffMember* m = member(id);
    return m && mayManage(*m);
}

// During an edit the member's stored role is passed along, taken from the saved copy and not from
// the form, so the offer does not shift while the form changes.
QStringList StaffModel::pickerRoles() const {
    return staff::pickerRoles(isRestricted(), m_state.editing ? m_state.editing->staffType : QString());
}

void StaffModel::openAdd() {
    // An empty editing value is what marks the editor as adding; submitEditor() picks create or
    // update by it.
    m_state.editing.reset();
    m_state.form = EditorForm();
    m_state.dialog.show(Dialog::Editor);
    commit();
}

void StaffModel::openEdit(const QString& id) {
    if (!manageable(id))
        return;
    const StaffMember& m = *member(id);
    // A copy of the member as they were on opening. It supplies the id for the update and the
    // fixed staff ID, even if the list is reloaded meanwhile.
    m_state.editing = m;
    // Starts from a blank form, so delegated permissions stay at their default; they are not part
    // of an edit.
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

// Does nothing if the dialog was not there to close. For the editor only the member being edited
// is dropped; the typed form stays until the next openAdd() or openEdit() replaces it.
void StaffModel::closeDialog(Dialog dialog) {
    if (!m_state.dialog.close(dialog))
        return;
    if (dialog == Dialog::Editor)
        m_state.editing.reset();
    commit();
}

void StaffModel::setForm(const EditorForm& f) {
    // This is a reference to the stored form, not a copy. The comparisons must come before the
    // assignment below, after which both sides would be equal and no change would be noticed.
    const EditorForm& o = m_state.form;
    m_state.dialog.edited(f.firstName != o.firstName, kFirstNameField);
    m_state.dialog.edited(f.surname != o.surname, kSurnameField);
    m_state.dialog.edited(f.staffId != o.staffId, kStaffIdField);
    m_state.dialog.edited(f.email != o.email, kEmailField);
    m_state.dialog.edited(f.phoneNumber != o.phoneNumber, kPhoneField);
    m_state.form = f;
    // The assignment has just taken over whatever staff ID was passed in, so it is put back
    // afterwards: editing "S12" with "S99" in the form still leaves "S12".
    if (m_state.editing)
        m_state.form.staffId = m_state.editing->staffId; // fixed after creation
    commit();
}

// Permissions can be set only while adding, and only those on offer. Since a role already held is
// not appended again, the list gets no duplicates here.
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

// Checks without touching the state and returns messages keyed by field name, ready for the
// dialog.
QHash<QString, QString> StaffModel::problems(const EditorForm& f) const {
    QHash<QString, QString> p;
    need(p, filled(f.firstName), kFirstNameField, "Enter the first name.");
    need(p, filled(f.surname), kSurnameField, "Enter the surname.");
    need(p, filled(f.staffId), kStaffIdField, "Enter the staff ID.");
    need(p, filled(f.phoneNumber), kPhoneField, "Enter the phone number.");
    // The e-mail address is optional: a blank one passes, and only a filled one is matched against
    // the pattern.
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
                setNotice(staff::queuedCreateText());
            else
                handOver(extractCredentials(r.data, fallback));
            m_state.form = EditorForm();
        },
        [this] { return loadStaff(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

QCoro::Task<bool> StaffModel::confirmToggle() {
    if (!m_state.toggle.candidate || m_state.toggle.busy)
        co_return false;
    const StaffMember m = *m_state.toggle.candidate;
    const QString next = m.isActive() ? QString::fromLatin1("inactive") : QString::fromLatin1("active");
    // Sent with the status in the query and an empty body; queued with the status in the path, no body.
    MutationDescriptor queued = statusWrite(m.id, next);
    MutationQueue::Call call = MutationQueue::sendAs(
        api(), writes::sentAs(queued, {{QString::fromLatin1("status"), next}}, QJsonObject()));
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
    if (manageable(id))
        askResetFor(*member(id), staff::offlineResetText());
}

kit::ResetCall StaffModel::resetCall(const StaffMember& m) const {
    return {resetWrite(m.id), kit::MessagePolicy::write(QStringLiteral("Could not reset the password.")),
            CredentialFallback{m.name, loginOf(m.email, m.staffId)}};
}

// Stores a copy, not the pointer, because a reload replaces the list; loadStaff() then brings the
// copy up to date. An unknown id is ignored.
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

void StaffModel::openImport() {
    // Rows from an earlier import must not reappear when the dialog is opened again.
    m_state.importRows.clear();
    m_state.dialog.show(Dialog::Import);
    commit();
}

// Reading and using a sheet are separate steps, so a result obtained in another way can go
// straight to takeImportSheet().
void StaffModel::readImportFile(const QString& path) {
    takeImportSheet(readSpreadsheet(path));
}

void StaffModel::takeImportSheet(const SpreadsheetReadResult& result) {
    if (!result.ok()) {
        // The exact cause goes to the log only; the dialog shows one general message for all read
        // errors.
        qCWarning(lcStaff).noquote() << "Spreadsheet not read:" << spreadsheetErrorName(result.error);
        // A failed read also discards the rows of an earlier file, so they cannot be imported
        // under the impression that they came from the new one.
        m_state.importRows.clear();
        m_state.dialog.error = QStringLiteral("Invalid spreadsheet format.");
    } else {
        // A new sheet replaces the rows and does not add to them.
        m_state.importRows = staff::importRows(result.sheet);
        m_state.dialog.error.clear();
    }
    commit();
}

void StaffModel::clearImportRows() {
    // During a write the rows must stay, since a refused import keeps them for another try.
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
                setNotice(staff::queuedImportText());
                return;
            }
            handOver(extractCredentials(r.data));
            const QJsonValue created = r.data.toObject().value(QLatin1String("createdCount"));
            if (!created.isUndefined() && !created.isNull())
                setNotice(QString::fromLatin1("%1 staff imported.").arg(created.toVariant().toString()));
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

bool keeps(const StaffMember& m, const kit::ListView<StaffMember>& view) {
    return !filtered({m}, view.search, view.filter(QStringLiteral("role"))).isEmpty();
}
} // namespace staff

} // namespace zentrova
