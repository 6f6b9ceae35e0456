#include "admin/branches_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/writes/operations.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace zentrova {

namespace {

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

std::optional<qint64> count(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional<qint64>(qint64(v.toDouble())) : std::nullopt;
}

writes::BranchBody bodyOf(const BranchesModel::Form& f) {
    writes::BranchBody b;
    b.branchName = f.branchName.trimmed();
    b.address = f.address.trimmed();
    b.city = f.city.trimmed();
    b.state = f.state.trimmed();
    b.lga = f.lga.trimmed();
    b.phoneNumber = f.phoneNumber.trimmed();
    b.email = f.email.trimmed();
    return b;
}

QCoro::Task<kit::Fetched<branches::Page>> branchPage(ApiClient* api, ApiRequest request) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<branches::Page>{branches::pageFrom(response.data), lists::originOf(response)};
}

} // namespace

Branch Branch::fromJson(const QJsonObject& o) {
    Branch b;
    b.id = str(o, "_id");
    b.branchName = str(o, "branchName");
    b.branchCode = str(o, "branchCode");
    b.address = str(o, "address");
    b.city = str(o, "city");
    b.state = str(o, "state");
    b.lga = str(o, "lga");
    b.phoneNumber = str(o, "phoneNumber");
    b.email = str(o, "email");
    b.description = str(o, "description");
    b.status = str(o, "status");
    b.isMainBranch = o.value(QLatin1String("isMainBranch")).toBool();
    // A manager given only by id has no name to show.
    const QJsonObject manager = o.value(QLatin1String("branchManager")).toObject();
    b.head = (str(manager, "firstName") + QLatin1Char(' ') + str(manager, "lastName")).trimmed();
    b.studentCount = count(o, "studentCount");
    b.staffCount = count(o, "staffCount");
    return b;
}

BranchesModel::BranchesModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] {
        m_state.page = 1;
        load(true);
    });
    followConnection([this] { return load(true); });
}

QCoro::Task<> BranchesModel::load(bool silent) {
    (silent ? m_state.refreshing : m_state.branches.loading) = true;
    m_state.branches.error.clear();
    commit();
    QueryParams params{{QStringLiteral("page"), m_state.page}, {QStringLiteral("limit"), m_state.pageSize}};
    if (const QString q = m_state.search.trimmed(); !q.isEmpty())
        params.append({QStringLiteral("q"), q});
    return fetch<branches::Page>(
        QStringLiteral("branches"), branchPage(&services().api(), requests::branchesPage(params)),
        kit::MessagePolicy::load(QStringLiteral("Failed to load campus branches.")),
        [this](kit::Loaded<branches::Page> r) {
            m_state.total = r.value ? r.value->total : 0;
            kit::take(m_state.branches, kit::Loaded<QList<Branch>>{
                                            r.value ? std::optional(r.value->items) : std::nullopt, r.error,
                                            r.failure, r.origin, r.coverage, r.unavailableOffline});
            m_state.refreshing = false;
        });
}

void BranchesModel::setSearch(const QString& text) {
    if (m_state.search == text)
        return;
    m_state.search = text;
    m_searchTimer.start(); // restarted by every keystroke
    commit();
}

void BranchesModel::setPage(int page) {
    if (page == m_state.page || page < 1)
        return;
    m_state.page = page;
    load();
}

void BranchesModel::setPageSize(int size) {
    if (size == m_state.pageSize || size < 1)
        return;
    m_state.pageSize = size;
    m_state.page = 1;
    load();
}

void BranchesModel::openCreate() {
    m_state.form = {};
    m_state.editing.reset();
    m_state.dialog.show(Dialog::Create);
    commit();
}

void BranchesModel::openEdit(const QString& id) {
    for (const Branch& b : m_state.branches.items) {
        if (b.id != id)
            continue;
        m_state.editing = b;
        m_state.form = {b.branchName, b.branchCode, b.state,       b.address,
                        b.city,       b.lga,        b.phoneNumber, b.email};
        m_state.dialog.show(Dialog::Edit);
        commit();
    }
}

void BranchesModel::closeDialog() {
    if (m_state.dialog.open && m_state.dialog.close(*m_state.dialog.open))
        commit();
}

void BranchesModel::setForm(const Form& form) {
    m_state.dialog.edited(form.email != m_state.form.email, "email");
    m_state.form = form;
    commit();
}

QString BranchesModel::schoolId() const {
    const std::optional<QJsonObject>& school = services().school().state().school;
    if (!school)
        return {};
    const QString id = str(*school, "_id");
    return id.isEmpty() ? str(*school, "id") : id;
}

QCoro::Task<bool> BranchesModel::submit() {
    if (m_state.saving || !m_state.dialog.open || m_state.form.branchName.trimmed().isEmpty())
        co_return false;
    const Dialog dialog = *m_state.dialog.open;
    static const QRegularExpression mail(QString::fromLatin1("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = m_state.form.email.trimmed();
    if (!email.isEmpty() && !mail.match(email).hasMatch()) {
        m_state.dialog.problems.insert(QString::fromLatin1("email"),
                                       QString::fromLatin1("Enter a valid e-mail address."));
        commit();
        co_return false;
    }
    MutationDescriptor descriptor;
    if (dialog == Dialog::Create) {
        const QString school = schoolId();
        if (school.isEmpty()) {
            m_state.dialog.error =
                QString::fromLatin1("No active school context found. Please re-login and try again.");
            commit();
            co_return false;
        }
        descriptor = createWrite(school, m_state.form);
    } else {
        if (!m_state.editing)
            co_return false;
        descriptor = updateWrite(*m_state.editing, m_state.form);
    }
    m_state.dialog.error.clear();
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(descriptor),
         kit::MessagePolicy::write(dialog == Dialog::Create
                                       ? QString::fromLatin1("Could not create branch.")
                                       : QString::fromLatin1("Could not update branch.")),
         &m_state.saving},
        [this, dialog](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            m_state.dialog.close(dialog);
            m_state.form = {};
            m_state.editing.reset();
        },
        [this] { return reloadSilently(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

QCoro::Task<bool> BranchesModel::makeMain(QString id) {
    QCoro::Task<kit::WriteResult> sending = this->write(
        {makeMainWrite(id), kit::MessagePolicy::write(QString::fromLatin1("Could not set main campus.")),
         &m_state.saving},
        [this](const kit::WriteResult& r) {
            if (r.refused())
                m_state.alert = r.error;
        },
        [this] { return reloadSilently(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void BranchesModel::askDelete(const QString& id) {
    for (const Branch& b : m_state.branches.items) {
        if (b.id == id && !b.isMainBranch) {
            m_state.deleting = {b, false, {}};
            commit();
        }
    }
}

void BranchesModel::cancelDelete() {
    if (!m_state.deleting.candidate || m_state.deleting.busy)
        return;
    m_state.deleting = {};
    commit();
}

QCoro::Task<bool> BranchesModel::confirmDelete() {
    if (!m_state.deleting.candidate || m_state.deleting.busy)
        co_return false;
    QCoro::Task<kit::WriteResult> sending = this->write(
        {deleteWrite(m_state.deleting.candidate->id),
         kit::MessagePolicy::write(QString::fromLatin1("Could not delete this branch.")),
         &m_state.deleting.busy},
        [this](const kit::WriteResult& r) {
            m_state.deleting = {};
            if (r.refused())
                m_state.alert = r.error;
        },
        [this] { return reloadSilently(); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void BranchesModel::dismissAlert() {
    clearState(m_state.alert);
}

const Branch* BranchesModel::mainOnPage() const {
    const QList<Branch>& items = m_state.branches.items;
    const auto it =
        std::find_if(items.cbegin(), items.cend(), [](const Branch& b) { return b.isMainBranch; });
    return it == items.cend() ? nullptr : &*it;
}

MutationDescriptor BranchesModel::createWrite(const QString& schoolId, const Form& form) {
    writes::BranchBody body = bodyOf(form);
    body.branchCode = form.branchCode.trimmed();
    body.schoolId = schoolId;
    MutationDescriptor d = writes::createBranch(body);
    d.summary = body.branchName;
    return d;
}

MutationDescriptor BranchesModel::updateWrite(const Branch& branch, const Form& form) {
    writes::BranchBody body = bodyOf(form); // never a code: it cannot change
    body.description = branch.description;
    MutationDescriptor d = writes::editBranch(branch.id, body);
    d.summary = body.branchName;
    return d;
}

MutationDescriptor BranchesModel::makeMainWrite(const QString& id) {
    return writes::setMainBranch(id);
}

MutationDescriptor BranchesModel::deleteWrite(const QString& id) {
    return writes::deleteBranch(id);
}

namespace branches {

Page pageFrom(const QJsonValue& body) {
    const QJsonObject o = body.toObject();
    Page page;
    for (const QJsonValue& v : o.value(QLatin1String("data")).toArray())
        page.items.append(Branch::fromJson(v.toObject()));
    const QJsonValue total =
        o.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalItems"));
    page.total = total.isDouble() ? qint64(total.toDouble()) : page.items.size();
    return page;
}

QString campusLine(qint64 total, bool mainOnPage) {
    const qint64 satellites = mainOnPage ? std::max<qint64>(total - 1, 0) : total;
    return (mainOnPage ? QStringLiteral("1 Main Campus, ") : QString()) +
           QStringLiteral("%1 Satellites").arg(satellites);
}

qint64 studentsOnPage(const QList<Branch>& list) {
    qint64 sum = 0;
    for (const Branch& b : list)
        sum += b.studentCount.value_or(0);
    return sum;
}

qint64 staffOnPage(const QList<Branch>& list) {
    qint64 sum = 0;
    for (const Branch& b : list)
        sum += b.staffCount.value_or(0);
    return sum;
}

QString addressLine(const Branch& b) {
    QStringList parts;
    for (const QString& p : {b.address, b.city, b.state})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return parts.isEmpty() ? QStringLiteral("No address on file") : parts.join(QStringLiteral(", "));
}

QString statusText(const QString& status) {
    if (status == QLatin1String("active"))
        return QStringLiteral("Active");
    if (status == QLatin1String("pending_verification"))
        return QStringLiteral("Pending Verification");
    return QStringLiteral("Inactive");
}

QString showingText(qsizetype shown, qint64 total) {
    return QStringLiteral("Showing %1 of %2 campuses").arg(shown).arg(total);
}

} // namespace branches

} // namespace zentrova
