#include "assessment/results_model.h"

#include "assessment/scoresheet_rules.h"
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/json_util.h"
#include "core/navigation.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/school_store.h"
#include "core/workspace_store.h"

#include <QJsonArray>
#include <QPointer>

namespace zentrova {

namespace {

// Data of an unexpected shape end up as an empty list, not as a failure, because rowsFrom() reads
// a non-array as no groups.
QCoro::Task<kit::Fetched<QList<results::ResultRow>>> resultRows(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::results());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<results::ResultRow>>{results::rowsFrom(json::unwrap(response.data)),
                                                      lists::originOf(response)};
}

QCoro::Task<kit::Fetched<QList<QJsonObject>>> rawTerms(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::terms());
    const ApiResponse response = co_await call;
    QList<QJsonObject> out;
    for (const QJsonValue& v : response.data.toObject().value(QLatin1String("terms")).toArray())
        out.append(v.toObject());
    co_return kit::Fetched<QList<QJsonObject>>{out, lists::originOf(response)};
}

// The assignments as the subjects screen reads them: groups per arm, flattened. Offline, the cache may answer
// a teacher's own list with another query's (every assignment of the school): only the teacher's are kept.
QCoro::Task<kit::Fetched<QList<subjects::Assignment>>> assignments(ApiClient* api, ApiRequest request,
                                                                   QString onlyTeacher) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    QList<QJsonObject> records = subjects::flattenGroups(json::unwrap(response.data));
    if (!onlyTeacher.isEmpty() &&
        response.data.toObject().value(QLatin1String("_offlineApproximate")).toBool()) {
        QList<QJsonObject> own;
        for (const QJsonObject& r : records) {
            const QJsonValue teacher = r.value(QLatin1String("teacher"));
            const QString id = teacher.isObject() ? teacher.toObject().value(QLatin1String("_id")).toString()
                                                  : teacher.toString();
            if (id == onlyTeacher)
                own.append(r);
        }
        records = own;
    }
    co_return kit::Fetched<QList<subjects::Assignment>>{subjects::assignmentsFrom(records),
                                                        lists::originOf(response), !onlyTeacher.isEmpty()};
}

// A finished task, so that load() can await both parts without a condition and loadSheets() can
// leave early.
QCoro::Task<> nothing() {
    co_return;
}

} // namespace

ResultsModel::ResultsModel(AppServices& services, QString tabId, QObject* parent)
    : kit::ScreenModel(services, parent)
    , m_tabId(std::move(tabId)) {
    // Decided once from the profile at construction; a later change of the profile is not noticed.
    // Loading starts out true for these users, so that the list need not look empty before the
    // first answer.
    m_state.keepsSheets = !nav::isTabOpenTo(profile(), QStringLiteral("subjects"));
    m_state.sheets.loading = m_state.keepsSheets;
}

QJsonObject ResultsModel::profile() const {
    return services().auth().state().user.value_or(QJsonObject());
}

QList<results::CardSet> ResultsModel::sets() const {
    return results::cardSets(m_state.rows.items);
}

QList<QJsonObject> ResultsModel::offeredTerms() const {
    QString label;
    // A term may name its session by label, so the label of the chosen id is looked up first. With
    // no match it stays empty, and termOffered() then ignores it.
    for (const SessionRecord& s : m_state.generate.sessions) {
        if (s.id == m_state.generate.session)
            label = s.session;
    }
    QList<QJsonObject> out;
    for (const QJsonObject& term : m_state.generate.terms) {
        if (results::termOffered(term, m_state.generate.session, label))
            out.append(term);
    }
    return out;
}

QCoro::Task<> ResultsModel::load() {
    // The number of assessments and the grade bands are read afresh; a failure of that reload is ignored.
    services().school().fetchSettings();
    // QCoro tasks start when called, so both loads are under way before the first is awaited.
    QCoro::Task<> list = loadResults();
    QCoro::Task<> sheets = m_state.keepsSheets ? loadSheets() : nothing();
    co_await list;
    co_await sheets;
}

QCoro::Task<> ResultsModel::loadResults() {
    m_state.rows.loading = true;
    commit();
    // A failed load shows the empty state without an error text.
    return fetch<QList<results::ResultRow>>(QStringLiteral("results"), resultRows(&services().api()), {},
                                            [this](kit::Loaded<QList<results::ResultRow>> r) {
                                                const bool fresh = r.value && !r.origin.fromCache;
                                                kit::take(m_state.rows, std::move(r));
                                                m_state.rows.error.clear();
                                                if (fresh)
                                                    m_saved.clear();
                                                layOverSaved();
                                            });
}

void ResultsModel::applySavedRecord(const QJsonObject& record) {
    results::ResultRow probe;
    probe.record = record;
    const QString key = probe.key();
    if (key.isEmpty())
        return;
    m_saved.insert(key, record);
    layOverSaved();
    commit();
}

void ResultsModel::layOverSaved() {
    for (results::ResultRow& row : m_state.rows.items) {
        const auto it = m_saved.constFind(row.key());
        if (it == m_saved.constEnd())
            continue;
        for (const char* field : {"teacherFeedback", "headTeacherComment"}) {
            const QJsonValue value = it->value(QLatin1String(field));
            if (!value.isUndefined())
                row.record.insert(QLatin1String(field), value);
        }
    }
}

QCoro::Task<> ResultsModel::loadSheets() {
    const QJsonObject user = profile();
    const bool everyone = results::isResultsOfficer(user);
    const QString teacherId = user.value(QLatin1String("_id")).toString();
    ApiRequest request =
        everyone ? subjects::assignmentsRequest() : subjects::ownAssignmentsRequest(teacherId);
    // Without an id there is no own list to ask for. The loading flag set by the constructor has
    // to be cleared here, or the list would stay in its loading state.
    if (!everyone && teacherId.isEmpty()) {
        m_state.sheets.loading = false;
        commit();
        return nothing();
    }
    return fetch<QList<subjects::Assignment>>(
        QStringLiteral("sheets"),
        assignments(&services().api(), std::move(request), everyone ? QString() : teacherId),
        kit::MessagePolicy::load(QStringLiteral("Failed to load your score sheets.")),
        [this](kit::Loaded<QList<subjects::Assignment>> r) {
            // Read before r is moved away. A 404 leaves no error text, while other failures keep
            // theirs.
            const bool none = r.failure && r.failure->status() == 404; // no assignment yet
            kit::take(m_state.sheets, std::move(r));
            if (none)
                m_state.sheets.error.clear();
        });
}

void ResultsModel::openPicker() {
    if (sets().isEmpty())
        return;
    m_state.pickerOpen = true;
    commit();
}

void ResultsModel::closePicker() {
    if (!m_state.pickerOpen)
        return;
    m_state.pickerOpen = false;
    commit();
}

QCoro::Task<> ResultsModel::openGenerate() {
    Generate& g = m_state.generate;
    // Messages and choices start afresh, but the lists of an earlier opening stay until new
    // answers arrive. The commit below comes before the fetches, so the dialog need not wait for
    // them.
    g.open = true;
    g.error.clear();
    g.success.clear();
    g.session.clear();
    g.term.clear();
    g.classId.clear();
    commit();
    // Independent: one that fails leaves its list empty, the others still fill.
    ApiClient* api = &services().api();
    QCoro::Task<> sessions =
        fetch<QList<SessionRecord>>(QString::fromLatin1("sessions"), lists::sessions(api), {},
                                    [this](kit::Loaded<QList<SessionRecord>> r) {
                                        m_state.generate.sessions = r.value.value_or(QList<SessionRecord>());
                                    });
    QCoro::Task<> terms = fetch<QList<QJsonObject>>(
        QString::fromLatin1("terms"), rawTerms(api), {}, [this](kit::Loaded<QList<QJsonObject>> r) {
            m_state.generate.terms = r.value.value_or(QList<QJsonObject>());
        });
    QCoro::Task<> classes = fetch<QList<ClassArm>>(
        QString::fromLatin1("classes"), lists::classes(api), {}, [this](kit::Loaded<QList<ClassArm>> r) {
            m_state.generate.classes = r.value.value_or(QList<ClassArm>());
        });
    co_await sessions;
    co_await terms;
    co_await classes;
}

void ResultsModel::closeGenerate() {
    if (!m_state.generate.open)
        return;
    m_state.generate.open = false;
    commit();
}

void ResultsModel::setGenerateSession(const QString& id) {
    if (m_state.generate.session == id)
        return;
    m_state.generate.session = id;
    m_state.generate.term.clear(); // a term belongs to its session
    m_state.generate.incomplete = false;
    m_state.generate.coverage.clear();
    commit();
}

void ResultsModel::setGenerateTerm(const QString& id) {
    if (m_state.generate.term == id)
        return;
    m_state.generate.term = id;
    m_state.generate.incomplete = false;
    m_state.generate.coverage.clear();
    commit();
}

void ResultsModel::setGenerateClass(const QString& id) {
    if (m_state.generate.classId == id)
        return;
    m_state.generate.classId = id;
    m_state.generate.incomplete = false;
    m_state.generate.coverage.clear();
    commit();
}

QCoro::Task<bool> ResultsModel::generate() {
    Generate& g = m_state.generate;
    if (g.generating)
        co_return false;
    if (g.session.isEmpty() || g.term.isEmpty() || g.classId.isEmpty()) {
        g.error = results::chooseAllText();
        commit();
        co_return false;
    }
    // Refused before anything is sent.
    if (services().school().state().isOfflineMode) {
        g.error = results::offlineGenerateText();
        commit();
        co_return false;
    }
    g.error.clear();
    g.success.clear();
    // The first press says what the results would be made from; with a subject not fully scored, the
    // second press agrees.
    if (!g.incomplete) {
        QPointer<ResultsModel> self(this);
        QCoro::Task<bool> checking = checkCoverage();
        const bool checked = co_await checking;
        if (!self)
            co_return false;
        if (checked && m_state.generate.incomplete) {
            m_state.generate.error = results::incompleteText();
            commit();
            co_return false;
        }
    }
    m_state.generate.incomplete = false;
    QCoro::Task<kit::WriteResult> sending = write(
        {results::generateWrite(g.session, g.term, g.classId),
         kit::MessagePolicy::load(results::generateFailedText()), &g.generating},
        [this](const kit::WriteResult& r) {
            if (r.sent())
                m_state.generate.success = results::generatedText();
            else
                m_state.generate.error = r.error;
        },
        [this] { return loadResults(); });
    const kit::WriteResult result = co_await sending;
    co_return result.sent();
}

QCoro::Task<bool> ResultsModel::checkCoverage() {
    QPointer<ResultsModel> self(this);
    Generate& g = m_state.generate;
    QString classLabel;
    for (const ClassArm& c : g.classes) {
        if (c.id == g.classId)
            classLabel = (c.code + QLatin1Char(' ') + c.subclass).trimmed();
    }
    QString sessionTitle;
    for (const SessionRecord& s : g.sessions) {
        if (s.id == g.session)
            sessionTitle = s.session;
    }
    QString termValue;
    for (const QJsonObject& t : g.terms) {
        if (t.value(QLatin1String("_id")).toString() == g.term)
            termValue = t.value(QLatin1String("term")).toString();
    }
    g.checking = true;
    commit();
    ApiClient* api = &services().api();
    QStringList lines;
    bool incomplete = false;
    bool ok = true;
    try {
        QCoro::Task<kit::Fetched<QList<subjects::Assignment>>> listing =
            assignments(api, subjects::assignmentsRequest(), QString());
        const kit::Fetched<QList<subjects::Assignment>> sheets = co_await listing;
        if (!self)
            co_return false;
        for (const subjects::Assignment& a : sheets.value) {
            if (subjects::assignmentClass(a) != classLabel || a.session != sessionTitle ||
                a.term != termValue)
                continue;
            QCoro::Task<ApiResponse> call = api->request(scoresheet::loadRequest(a.id));
            const ApiResponse answer = co_await call;
            if (!self)
                co_return false;
            const results::Coverage c = results::coverageOf(json::unwrap(answer.data));
            lines.append(results::coverageLine(a.subjectName, c));
            incomplete = incomplete || c.scored < c.students;
        }
    } catch (const std::exception&) {
        ok = false; // the service decides; nothing to say beforehand
    }
    if (!self)
        co_return false;
    m_state.generate.checking = false;
    m_state.generate.coverage = lines;
    m_state.generate.incomplete = ok && incomplete;
    commit();
    co_return ok;
}

void ResultsModel::openScoreSheet(const QString& assignmentId) {
    // An id that is not in the loaded list opens nothing.
    for (const subjects::Assignment& a : m_state.sheets.items) {
        if (a.id != assignmentId)
            continue;
        WorkspaceStore::OpenTabOptions options;
        options.title = subjects::scoreSheetTitle(a);
        options.params = QJsonObject{{QStringLiteral("subjectClassId"), a.id}};
        options.replace = true;
        services().workspace().openTab(m_tabId, options);
        return;
    }
}

} // namespace zentrova
