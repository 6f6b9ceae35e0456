#include "assessment/results_screen.h"

#include "core/app_services.h"
#include "core/school_store.h"

#include "assessment/report_card_dialogs.h"
#include "assessment/results_dialogs.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using ResultRows = kit::RecordTableModel<results::ResultRow>;
using SheetRows = kit::RecordTableModel<subjects::Assignment>;

ResultRows* resultRows(QObject* parent) {
    ResultRows::Spec spec;
    spec.key = [](const results::ResultRow& r) {
        return r.key();
    };
    spec.name = [](const results::ResultRow& r) {
        return r.studentName;
    };
    spec.cell = [](const results::ResultRow& r, int column, int role) -> QVariant {
        if (role == Qt::ToolTipRole && column == 2)
            return r.registrationNumber;
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case 0:
            return r.section;
        case 1:
            return r.resultReference;
        case 2:
            return r.registrationNumber.isEmpty() ? r.studentName
                                                  : r.studentName + QLatin1Char('\n') + r.registrationNumber;
        case 3:
            return r.classCode;
        case 4:
            return r.scoresChanged ? results::periodText(r) + QLatin1Char('\n') + results::scoresChangedText()
                                   : results::periodText(r);
        case 5:
            return results::averageText(r.average);
        case 6:
            return results::positionText(r.position);
        default:
            return {};
        }
    };
    spec.actions = [](const results::ResultRow&) {
        return QList<kit::RowAction>{{QStringLiteral("view"), QStringLiteral("View")},
                                     {QStringLiteral("class"), QStringLiteral("Class")}};
    };
    return new ResultRows({{QStringLiteral("Section"), 100},
                           {QStringLiteral("Result Ref"), 130},
                           {QStringLiteral("Student"), 170},
                           {QStringLiteral("Class"), 100},
                           {QStringLiteral("Session / Term"), 120},
                           {QStringLiteral("Average"), 80, kit::TableColumn::Kind::Number},
                           {QStringLiteral("Position"), 80, kit::TableColumn::Kind::Number},
                           {QStringLiteral("Action"), 150, kit::TableColumn::Kind::Actions}},
                          std::move(spec), parent);
}

// Built the same way as the results table, with columns 0 to 2 as text and column 3 for the
// action. The key is the assignment id, which is what openScoreSheet() receives when the row's
// button is used.
SheetRows* sheetRows(QObject* parent) {
    SheetRows::Spec spec;
    spec.key = [](const subjects::Assignment& a) {
        return a.id;
    };
    // The button's accessible name carries subject and class: "Open Score Sheet Mathematics JSS 1 Gold".
    spec.name = [](const subjects::Assignment& a) {
        return a.subjectName + QLatin1Char(' ') + subjects::assignmentClass(a);
    };
    spec.cell = [](const subjects::Assignment& a, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case 0:
            return subjects::assignmentSubject(a);
        case 1:
            return subjects::assignmentClass(a);
        case 2:
            return subjects::assignmentPeriod(a);
        default:
            return {};
        }
    };
    spec.actions = [](const subjects::Assignment&) {
        return QList<kit::RowAction>{{QStringLiteral("open"), QStringLiteral("Open Score Sheet")}};
    };
    return new SheetRows({{QStringLiteral("Subject"), 180},
                          {QStringLiteral("Class Arm"), 120},
                          {QStringLiteral("Session / Term"), 130},
                          {QStringLiteral("Score Sheet"), 150, kit::TableColumn::Kind::Actions}},
                         std::move(spec), parent);
}

} // namespace

ResultsScreen::ResultsScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ResultsModel(services, tabId, this))
    , m_services(services)
    , m_frame(new kit::ScreenFrame(QStringLiteral("award"), results::title(), this)) {
    setObjectName(QStringLiteral("zentrovaResults"));
    setAccessibleName(results::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    const ResultsModel::State& s = m_model->state();
    m_frame->setSubtitle(s.keepsSheets ? results::keepersLine() : results::subjectsLine());
    m_cards = m_frame->addAction(QStringLiteral("Class report cards"), QStringLiteral("files"),
                                 QStringLiteral("resultsClassCards"));
    connect(m_cards, &QPushButton::clicked, m_model, &ResultsModel::openPicker);
    if (results::isResultsOfficer(m_model->profile())) {
        m_generate = m_frame->addAction(QStringLiteral("Generate Result"), QStringLiteral("sparkles"),
                                        QStringLiteral("resultsGenerate"), true);
        connect(m_generate, &QPushButton::clicked, m_model, [this] { m_model->openGenerate(); });
    }
    m_frame->addRefresh(QStringLiteral("Refresh"), QStringLiteral("resultsRefresh"));
    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [this] { m_model->loadResults(); });
    m_changed = new Banner(Tone::Waiting, QStringLiteral("alert-triangle"));
    m_changed->setObjectName(QStringLiteral("resultsScoresChanged"));
    m_changed->hide();
    m_frame->addBar(m_changed);
    if (s.keepsSheets)
        m_frame->addBar(buildSheets());
    m_frame->setLoadingText(results::loadingText());
    m_frame->setEmpty(results::emptyTitle(), results::emptyText(), QStringLiteral("award"));
    m_rows = resultRows(this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("resultsTable"));
    m_table->setAccessibleName(QStringLiteral("Generated results"));
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                if (action == QLatin1String("view"))
                    openRecord(key);
                else
                    openSet(key);
            });
    m_frame->setContent(m_table);

    m_dialogs = new ResultsDialogs(m_model, this);
    connect(m_dialogs, &ResultsDialogs::setChosen, this, [this](const QString& setKey) {
        for (const results::CardSet& set : m_model->sets()) {
            if (set.key != setKey)
                continue;
            reportcards::openClassReportCards(
                this, m_services, set.classCode, set.session, set.term, set.records,
                contextFor(set.records.isEmpty() ? QJsonObject() : set.records.first()),
                [this](const QJsonObject& r) { applyRecord(r); });
        }
    });
    connect(m_model, &ResultsModel::changed, this, &ResultsScreen::render);
    render();
    m_model->load();
}

// Called only when the state keeps sheets, and the only place where the sheet members are set. The
// error label, table and empty state are stacked in one card, and render() chooses which of them
// show.
QWidget* ResultsScreen::buildSheets() {
    m_sheetsCard = new Card(results::keepersTitle());
    m_sheetsCard->setObjectName(QStringLiteral("resultsMySheets"));
    m_sheetRows = sheetRows(this);
    m_sheetsTable = new kit::RecordTable(m_sheetRows);
    m_sheetsTable->setObjectName(QStringLiteral("resultsSheetsTable"));
    m_sheetsTable->setAccessibleName(results::keepersTitle());
    // The action id is ignored because sheetRows() offers a single action.
    connect(m_sheetRows, &kit::TableModel::actionTriggered, m_model,
            [this](const QString&, const QString& id) { m_model->openScoreSheet(id); });
    m_sheetsEmpty = new EmptyState(results::keepersEmptyTitle(), results::keepersEmptyText(),
                                   QStringLiteral("clipboard-list"), m_sheetsCard);
    m_sheetsError = new QLabel(m_sheetsCard);
    m_sheetsError->setWordWrap(true);
    m_sheetsCard->addWidget(m_sheetsError);
    m_sheetsCard->addWidget(m_sheetsTable);
    m_sheetsCard->addWidget(m_sheetsEmpty);
    return m_sheetsCard;
}

void ResultsScreen::render() {
    const ResultsModel::State& s = m_model->state();
    m_frame->setRefreshing(s.rows.loading);
    m_frame->setOrigin(m_model->origin());
    m_cards->setEnabled(!m_model->sets().isEmpty());
    static_cast<ResultRows*>(m_rows)->setRows(s.rows.items);
    const QStringList changed = results::changedSets(s.rows.items);
    m_changed->setText(changed.isEmpty() ? QString()
                                         : results::scoresChangedText() + QStringLiteral(": ") +
                                               changed.join(QStringLiteral("; ")));
    m_changed->setVisible(!changed.isEmpty());
    if (m_sheetsCard) {
        static_cast<SheetRows*>(m_sheetRows)->setRows(s.sheets.items);
        m_sheetsTable->setVisible(!s.sheets.items.isEmpty());
        m_sheetsEmpty->setVisible(!s.sheets.loading && s.sheets.items.isEmpty() && s.sheets.error.isEmpty());
        m_sheetsError->setText(s.sheets.error);
        m_sheetsError->setVisible(!s.sheets.error.isEmpty());
    }
    m_frame->showState(s.rows.loading           ? kit::ScreenFrame::Shown::Loading
                       : s.rows.items.isEmpty() ? kit::ScreenFrame::Shown::Empty
                                                : kit::ScreenFrame::Shown::Content);
    m_dialogs->render();
}

void ResultsScreen::openRecord(const QString& key) {
    for (const results::ResultRow& row : m_model->state().rows.items) {
        if (row.key() != key)
            continue;
        reportcards::openReportCard(this, m_services, row.record, contextFor(row.record),
                                    [this](const QJsonObject& r) { applyRecord(r); });
        return;
    }
}

void ResultsScreen::openSet(const QString& key) {
    const QList<results::CardSet> sets = m_model->sets();
    for (const results::ResultRow& row : m_model->state().rows.items) {
        if (row.key() != key)
            continue;
        if (const results::CardSet* set = results::setFor(sets, row)) {
            reportcards::openClassReportCards(this, m_services, set->classCode, set->session, set->term,
                                              set->records, contextFor(row.record),
                                              [this](const QJsonObject& r) { applyRecord(r); });
        }
        return;
    }
}

reportcards::Context ResultsScreen::contextFor(const QJsonObject& record) const {
    const QJsonObject profile = m_model->profile();
    const QString classId =
        record.value(QLatin1String("classInfo")).toObject().value(QLatin1String("_id")).toString();
    return {results::schoolName(profile), results::isResultsOfficer(profile),
            results::mayComment(profile, classId, m_services.school().state().classes)};
}

void ResultsScreen::applyRecord(const QJsonObject& record) {
    // The list shows the new comments at once, then reloads quietly (a cached answer keeps them).
    m_model->applySavedRecord(record);
    m_model->loadResults();
}

} // namespace zentrova
