#include "assessment/scoresheet_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/school_store.h"
#include "shell/kit/reference_lists.h"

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

ScoreSheetModel::ScoreSheetModel(AppServices& services, QString subjectClassId, QObject* parent)
    : kit::ScreenModel(services, parent) {
    m_state.subjectClassId = std::move(subjectClassId);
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
    const std::optional<QJsonObject>& settings = services().school().state().schoolSettings;
    return grading::Scale(
        grading::bandsFrom(settings ? settings->value(QLatin1String("gradeBands")) : QJsonValue()));
}

QList<scoresheet::Row> ScoreSheetModel::keptRows() const {
    return scoresheet::filtered(m_state.rows, m_state.search);
}

QList<scoresheet::Row> ScoreSheetModel::pageRows() const {
    return m_state.pager.slice(keptRows());
}

scoresheet::Figures ScoreSheetModel::figures() const {
    return scoresheet::figures(m_state.rows, noOfCa());
}

const scoresheet::Row* ScoreSheetModel::row(const QString& studentId) const {
    for (const scoresheet::Row& r : m_state.rows) {
        if (r.studentId == studentId)
            return &r;
    }
    return nullptr;
}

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
    }
    return load();
}

QCoro::Task<bool> ScoreSheetModel::save() {
    // A sheet that did not load has nothing of its own to save.
    if (m_state.saving || m_state.loading || !m_state.loadError.isEmpty())
        co_return false;
    m_state.saveError.clear();
    const SchoolStore::State& school = services().school().state();
    const QJsonObject body =
        scoresheet::saveBody(m_state.rows, noOfCa(), school.currentTerm, school.currentSession);
    QCoro::Task<kit::WriteResult> sending =
        write({scoresheet::saveWrite(m_state.subjectClassId, body),
               kit::MessagePolicy::write(scoresheet::saveFailedText()), &m_state.saving},
              [this](const kit::WriteResult& r) {
                  if (r.ok()) {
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
    commit();
}

void ScoreSheetModel::setSearch(const QString& search) {
    if (m_state.search == search)
        return;
    m_state.search = search;
    m_state.pager.page = 1;
    commit();
}

void ScoreSheetModel::setPage(int page) {
    if (m_state.pager.setPage(page))
        commit();
}

void ScoreSheetModel::setPageSize(int size) {
    if (m_state.pager.setPageSize(size))
        commit();
}

void ScoreSheetModel::setScore(const QString& studentId, scoresheet::Field field, const QString& text) {
    const double value = scoresheet::readNumber(text);
    for (scoresheet::Row& r : m_state.rows) {
        if (r.studentId != studentId)
            continue;
        if (r.score(field) == value)
            return;
        r.setScore(field, value);
        commit();
        return;
    }
}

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
    if (!m_state.dialog || m_state.dialog->text.value(field) == text)
        return;
    m_state.dialog->text.insert(field, text);
    m_state.dialog->problems.remove(field);
    commit();
}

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
    commit();
    return true;
}

void ScoreSheetModel::closeScoreDialog() {
    clearState(m_state.dialog);
}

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
    commit();
    return true;
}

void ScoreSheetModel::dismissImportAlert() {
    clearState(m_state.importAlert);
}

} // namespace zentrova
