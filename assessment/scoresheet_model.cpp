#include "assessment/scoresheet_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/records/lists.h"
#include "core/school_store.h"
#include "core/workspace_store.h"

#include <stdexcept>

namespace zentrova {

namespace {

// An approximate cache answer is another sheet's content: fetch refuses it, so it is never shown, never
// saved back under this id.
QCoro::Task<kit::Fetched<scoresheet::Sheet>> loadSheet(ApiClient* api, QString subjectClassId) {
    QCoro::Task<ApiResponse> call = api->request(scoresheet::loadRequest(subjectClassId));
    const ApiResponse response = co_await call;
    co_return kit::Fetched<scoresheet::Sheet>{scoresheet::sheetFrom(json::unwrap(response.data)),
                                              lists::originOf(response)};
}

} // namespace

ScoreSheetModel::ScoreSheetModel(AppServices& services, QString subjectClassId, QObject* parent,
                                 QString tabId)
    : kit::ScreenModel(services, parent)
    , m_tabId(std::move(tabId)) {
    m_state.subjectClassId = std::move(subjectClassId);
    // The tab kept this sheet's unsaved edits while another tab was shown.
    if (const WorkspaceStore::UnsavedWork* kept =
            m_tabId.isEmpty() ? nullptr : services.workspace().unsavedWork(m_tabId)) {
        const auto* draft = std::any_cast<Draft>(&kept->draft);
        if (draft && draft->subjectClassId == m_state.subjectClassId) {
            m_state.subjectName = draft->subjectName;
            m_state.classLabel = draft->classLabel;
            m_state.rows = draft->rows;
            m_state.view = draft->view;
            m_state.pager.page = draft->page;
            m_state.dirty = true;
            m_state.loading = false;
        }
    }
    m_savedTimer.setSingleShot(true);
    m_savedTimer.setInterval(kSavedMs);
    connect(&m_savedTimer, &QTimer::timeout, this, [this] {
        m_state.saved = false;
        commit();
    });
}

int ScoreSheetModel::noOfCa() const {
    return services().school().state().noOfCa;
}

grading::Scale ScoreSheetModel::scale() const {
    // Without loaded settings, bandsFrom() is given a null value in place of the school's bands.
    const std::optional<QJsonObject>& settings = services().school().state().schoolSettings;
    return grading::Scale(
        grading::bandsFrom(settings ? settings->value(QLatin1String("gradeBands")) : QJsonValue()));
}

QList<scoresheet::Row> ScoreSheetModel::keptRows() const {
    return scoresheet::filtered(m_state.rows, m_state.search);
}

// The search is applied before the paging, so pages are cut from the matching rows and not from
// the whole sheet.
QList<scoresheet::Row> ScoreSheetModel::pageRows() const {
    return m_state.pager.slice(keptRows());
}

// Counts all rows, so the figures do not move when the user searches or turns a page.
scoresheet::Figures ScoreSheetModel::figures() const {
    return scoresheet::figures(m_state.rows, noOfCa());
}

QStringList ScoreSheetModel::outOfLimits() const {
    return scoresheet::outOfLimits(m_state.rows, noOfCa());
}

QString ScoreSheetModel::discardQuestion() const {
    const QString sheet = (m_state.subjectName + QLatin1Char(' ') + m_state.classLabel).trimmed();
    return QStringLiteral("Discard the unsaved scores of %1?")
        .arg(sheet.isEmpty() ? QStringLiteral("this score sheet") : sheet);
}

void ScoreSheetModel::edited() {
    m_state.dirty = true;
    keepDraft();
    commit();
}

void ScoreSheetModel::keepDraft() {
    if (m_state.dirty && !m_tabId.isEmpty())
        services().workspace().setUnsavedWork(m_tabId, discardQuestion(),
                                              Draft{m_state.subjectClassId, m_state.subjectName,
                                                    m_state.classLabel, m_state.rows, m_state.view,
                                                    m_state.pager.page});
}

void ScoreSheetModel::markSaved(const QList<scoresheet::Row>& sent) {
    // Edits made while the save was on its way are still unsaved.
    if (m_state.rows != sent)
        return;
    m_state.dirty = false;
    if (!m_tabId.isEmpty())
        services().workspace().clearUnsavedWork(m_tabId);
}

// Returns null for an unknown id. The pointer leads into m_state.rows and must not be kept across
// a load, an import or another change of that list.
const scoresheet::Row* ScoreSheetModel::row(const QString& studentId) const {
    for (const scoresheet::Row& r : m_state.rows) {
        if (r.studentId == studentId)
            return &r;
    }
    return nullptr;
}

// The loading flag is committed before the request goes out, and save() refuses while it is set.
// The earlier rows stay in the state until the answer comes.
QCoro::Task<> ScoreSheetModel::load() {
    m_state.loading = true;
    m_state.loadError.clear();
    commit();
    return fetch<scoresheet::Sheet>(QStringLiteral("sheet"),
                                    loadSheet(&services().api(), m_state.subjectClassId),
                                    kit::MessagePolicy::load(scoresheet::loadFailedText()),
                                    [this](kit::Loaded<scoresheet::Sheet> r) { takeSheet(std::move(r)); });
}

void ScoreSheetModel::takeSheet(kit::Loaded<scoresheet::Sheet> answer) {
    m_state.loading = false;
    m_state.origin = answer.ok() ? answer.origin : kit::Origin{};
    if (!answer.value && m_state.dirty && !m_state.rows.isEmpty()) {
        // The typed sheet is this sheet's own: it stays, and can still be saved (or queued).
        m_state.saveError = answer.error;
        return;
    }
    if (!answer.value) {
        m_state.rows.clear();
        m_state.subjectName.clear();
        m_state.classLabel.clear();
        // Another sheet's copy counts as a failed load of this one.
        m_state.loadError = answer.unavailableOffline ? scoresheet::loadFailedText() : answer.error;
        return;
    }
    m_state.subjectName = answer.value->subjectName;
    m_state.classLabel = answer.value->classLabel;
    if (m_state.dirty) {
        // A reload (a sync-down, back online) keeps the scores typed here; students new to the class come
        // in with what the service holds.
        QHash<QString, scoresheet::Row> typed;
        for (const scoresheet::Row& r : std::as_const(m_state.rows))
            typed.insert(r.studentId, r);
        QList<scoresheet::Row> merged = std::move(answer.value->rows);
        for (scoresheet::Row& r : merged) {
            const auto it = typed.constFind(r.studentId);
            if (it == typed.constEnd())
                continue;
            r.ca1 = it->ca1;
            r.ca2 = it->ca2;
            r.ca3 = it->ca3;
            r.exam = it->exam;
        }
        m_state.rows = std::move(merged);
        return;
    }
    m_state.rows = std::move(answer.value->rows);
    m_state.pager.page = 1;
}

QCoro::Task<> ScoreSheetModel::showSheet(QString subjectClassId) {
    if (subjectClassId != m_state.subjectClassId) {
        m_state.subjectClassId = std::move(subjectClassId);
        m_state.rows.clear();
        m_state.subjectName.clear();
        m_state.classLabel.clear();
        m_state.search.clear();
        m_state.pager.page = 1;
        m_state.dialog.reset();
        m_state.importOpen = false;
        m_state.saveError.clear();
        m_state.entryProblem.clear();
        m_state.entryField.reset();
        m_state.dirty = false;
        m_state.loading = true;
    }
    return load();
}

QCoro::Task<bool> ScoreSheetModel::save() {
    // A sheet that did not load has nothing of its own to save.
    if (m_state.saving || m_state.loading || !m_state.loadError.isEmpty())
        co_return false;
    m_state.saveError.clear();
    if (!outOfLimits().isEmpty()) {
        m_state.saveError = scoresheet::outOfLimitsText();
        commit();
        co_return false;
    }
    const SchoolStore::State& school = services().school().state();
    const QList<scoresheet::Row> sent = m_state.rows;
    const writes::ScoreSheet sheet =
        scoresheet::sheetToSend(sent, noOfCa(), school.currentTerm, school.currentSession);
    QCoro::Task<kit::WriteResult> sending =
        write({scoresheet::saveWrite(m_state.subjectClassId, sheet),
               kit::MessagePolicy::write(scoresheet::saveFailedText()), &m_state.saving},
              [this, sent](const kit::WriteResult& r) {
                  if (r.ok()) {
                      markSaved(sent);
                      m_state.saved = true;
                      m_savedTimer.start();
                  } else {
                      m_state.saveError = r.error;
                  }
              });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void ScoreSheetModel::setView(View view) {
    if (m_state.view == view)
        return;
    m_state.view = view;
    keepDraft();
    commit();
}

void ScoreSheetModel::setSearch(const QString& search) {
    if (m_state.search == search)
        return;
    m_state.search = search;
    // A narrower search may leave fewer pages than the current page number.
    m_state.pager.page = 1;
    commit();
}

void ScoreSheetModel::setPage(int page) {
    if (!m_state.pager.setPage(page))
        return;
    keepDraft();
    commit();
}

void ScoreSheetModel::setPageSize(int size) {
    if (m_state.pager.setPageSize(size))
        commit();
}

void ScoreSheetModel::startEditing(const QString& studentId, scoresheet::Field field) {
    for (const scoresheet::Row& r : std::as_const(m_state.rows)) {
        if (r.studentId == studentId) {
            m_editing = Editing{studentId, field, r.score(field)};
            return;
        }
    }
    m_editing.reset();
}

void ScoreSheetModel::setScore(const QString& studentId, scoresheet::Field field, const QString& text) {
    const scoresheet::Entry entry = scoresheet::readEntry(text, field);
    if (!entry.value) {
        if (m_editing && m_editing->studentId == studentId && m_editing->field == field) {
            for (scoresheet::Row& r : m_state.rows) {
                if (r.studentId == studentId && r.score(field) != m_editing->before) {
                    r.setScore(field, m_editing->before);
                    m_state.entryProblem = entry.problem;
                    m_state.entryStudent = studentId;
                    m_state.entryField = field;
                    edited();
                    return;
                }
            }
        }
        if (m_state.entryProblem == entry.problem && m_state.entryStudent == studentId &&
            m_state.entryField == field)
            return;
        m_state.entryProblem = entry.problem;
        m_state.entryStudent = studentId;
        m_state.entryField = field;
        commit();
        return;
    }
    // The cell's own score coming back into its field after a refusal changes nothing and keeps the reason.
    if (m_editing && m_editing->studentId == studentId && m_editing->field == field &&
        !m_state.entryProblem.isEmpty() && m_state.entryStudent == studentId && m_state.entryField == field &&
        *entry.value == m_editing->before)
        return;
    const bool hadProblem = !m_state.entryProblem.isEmpty();
    m_state.entryProblem.clear();
    m_state.entryStudent.clear();
    m_state.entryField.reset();
    for (scoresheet::Row& r : m_state.rows) {
        if (r.studentId != studentId)
            continue;
        if (r.score(field) == *entry.value)
            break;
        r.setScore(field, *entry.value);
        edited();
        return;
    }
    if (hadProblem)
        commit();
}

void ScoreSheetModel::dismissEntryProblem() {
    if (m_state.entryProblem.isEmpty())
        return;
    m_state.entryProblem.clear();
    m_state.entryStudent.clear();
    m_state.entryField.reset();
    commit();
}

// Works on a copy of the scores as text, so a cancelled dialog leaves the row as it was. Only the
// fields in use get an entry; a score of 12.5 becomes "12.5" and one not yet given shows as "0".
void ScoreSheetModel::openScoreDialog(const QString& studentId) {
    const scoresheet::Row* r = row(studentId);
    if (!r)
        return;
    ScoreDialog dialog;
    dialog.studentId = studentId;
    for (scoresheet::Field field : scoresheet::fieldsFor(noOfCa()))
        dialog.text.insert(field, QString::number(r->score(field)));
    m_state.dialog = dialog;
    commit();
}

void ScoreSheetModel::setDialogText(scoresheet::Field field, const QString& text) {
    // Equal text is ignored, so writing the model's own value into a field starts no further round
    // of commits.
    if (!m_state.dialog || m_state.dialog->text.value(field) == text)
        return;
    m_state.dialog->text.insert(field, text);
    // Typing clears the mark on this field only; the others keep theirs until they are edited or
    // submitted again.
    m_state.dialog->problems.remove(field);
    commit();
}

// Text that is empty or not a number counts as 0, so the total can follow the typing: "15", "" and
// "40" give 55.
double ScoreSheetModel::dialogTotal() const {
    if (!m_state.dialog)
        return 0;
    double sum = 0;
    for (scoresheet::Field field : scoresheet::fieldsFor(noOfCa()))
        sum += scoresheet::readNumber(m_state.dialog->text.value(field));
    return scoresheet::roundToTenth(sum);
}

bool ScoreSheetModel::submitScoreDialog() {
    if (!m_state.dialog)
        return false;
    ScoreDialog& dialog = *m_state.dialog;
    dialog.problems.clear();
    const QList<scoresheet::Field> fields = scoresheet::fieldsFor(noOfCa());
    for (scoresheet::Field field : fields) {
        const QString problem = scoresheet::scoreProblem(dialog.text.value(field), field);
        if (!problem.isEmpty())
            dialog.problems.insert(field, problem);
    }
    if (!dialog.problems.isEmpty()) {
        commit();
        return false;
    }
    for (scoresheet::Row& r : m_state.rows) {
        if (r.studentId != dialog.studentId)
            continue;
        for (scoresheet::Field field : fields)
            r.setScore(field, scoresheet::readNumber(dialog.text.value(field)));
    }
    m_state.dialog.reset();
    edited();
    return true;
}

void ScoreSheetModel::closeScoreDialog() {
    clearState(m_state.dialog);
}

// Takes all rows, whatever the search or page shows.
SpreadsheetTable ScoreSheetModel::exportTable() const {
    return scoresheet::exportTable(m_state.rows, noOfCa(), scale());
}

QString ScoreSheetModel::exportFileName() const {
    return scoresheet::exportFileName(m_state.classLabel, m_state.subjectName);
}

void ScoreSheetModel::openImport() {
    m_state.importOpen = true;
    commit();
}

void ScoreSheetModel::closeImport() {
    if (!m_state.importOpen)
        return;
    m_state.importOpen = false;
    commit();
}

bool ScoreSheetModel::importFile(const QString& path) {
    const SpreadsheetReadResult read = readSpreadsheet(path);
    if (!read.ok()) {
        m_state.importAlert = scoresheet::parseFailedText();
        commit();
        return false;
    }
    m_state.rows = scoresheet::applyImport(m_state.rows, read.sheet);
    m_state.importOpen = false;
    edited();
    return true;
}

void ScoreSheetModel::dismissImportAlert() {
    clearState(m_state.importAlert);
}

} // namespace zentrova
