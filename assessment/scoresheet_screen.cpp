#include "assessment/scoresheet_screen.h"

#include "assessment/score_card.h"
#include "assessment/score_table.h"
#include "assessment/scoresheet_dialogs.h"
#include "core/app_services.h"
#include "core/navigation.h"
#include "core/school_store.h"
#include "core/workspace_store.h"
#include "core/writes/results.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/table_style.h"
#include "shell/workspace/screen_registry.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selector tests the dynamic property scorePanel, which Qt reads when a widget is polished: a
// frame that gets the property later has to be polished again to show the panel.
const StyleRules kStyle(QStringLiteral(
    "QFrame[scorePanel=\"true\"] { background: @surface-muted@; border: none; border-radius: 8px; }"));

// Widths in pixels, compared in layoutCards after the page margins are taken off: 900 gives three
// columns, 899 two, 559 one.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;

// The id may come as a JSON string or a number, so 42 and "42" both give "42". A missing id or
// another type gives an empty string.
QString subjectClassOf(const QJsonObject& params) {
    const QJsonValue id = params.value(QLatin1String("subjectClassId"));
    return id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toDouble()) : QString();
}

// Adds a caption above an empty value label to the row and returns the value label, which render
// fills. The labels belong to the parent widget; the box layout passes to the row.
QLabel* figure(const QString& name, const QString& objectName, QHBoxLayout* row, QWidget* parent) {
    auto* box = new QVBoxLayout;
    box->setSpacing(0);
    auto* title = new QLabel(name, parent);
    Theme::setStyleClass(title, QStringLiteral("caption"));
    auto* value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setFont(Theme::font(TextRole::Figure));
    // A fixed size keeps a new figure from laying out the whole page again on every keystroke.
    const QFontMetrics metrics(value->font());
    // The width fits the wider of "100.0%" and the caption, both measured in the value's own font,
    // so the font must be set before this.
    value->setFixedSize(
        std::max(metrics.horizontalAdvance(QStringLiteral("100.0%")), metrics.horizontalAdvance(name)) + 8,
        metrics.height());
    // The label's text is a bare number, so the caption is attached for screen readers.
    value->setAccessibleDescription(name);
    box->addWidget(title);
    box->addWidget(value);
    row->addLayout(box);
    return value;
}

} // namespace

ScoreSheetScreen::ScoreSheetScreen(AppServices& services, const QString& subjectClassId, QWidget* parent,
                                   QString tabId)
    : QWidget(parent)
    , m_model(new ScoreSheetModel(services, subjectClassId, this, tabId))
    , m_frame(new kit::ScreenFrame(QStringLiteral("clipboard-list"), scoresheet::title({}), this))
    , m_services(services)
    , m_tabId(std::move(tabId)) {
    setObjectName(QStringLiteral("zentrovaScoreSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setPendingStrip(
        new PendingStrip(services, writes::scoreChanges(), QStringLiteral("score sheets"), m_frame));
    m_back = m_frame->addAction(QStringLiteral("Back to results"), QStringLiteral("arrow-left"),
                                QStringLiteral("scoreBack"));
    m_back->setToolTip(QStringLiteral("Back to results (Alt+Left)"));
    m_back->setVisible(!m_tabId.isEmpty());
    connect(m_back, &QPushButton::clicked, this, &ScoreSheetScreen::backToResults);
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &ScoreSheetScreen::backToResults);
    m_cardsButton = m_frame->addAction(QStringLiteral("Cards"), QStringLiteral("layout-grid"),
                                       QStringLiteral("scoreViewCards"));
    m_tableButton = m_frame->addAction(QStringLiteral("Table"), QStringLiteral("table"),
                                       QStringLiteral("scoreViewTable"));
    m_cardsButton->setAccessibleName(QStringLiteral("Cards view"));
    m_tableButton->setAccessibleName(QStringLiteral("Table view"));
    for (QPushButton* b : {m_cardsButton, m_tableButton})
        b->setCheckable(true);
    m_export = m_frame->addAction(QStringLiteral("Export Excel"), QStringLiteral("file-down"),
                                  QStringLiteral("scoreExport"));
    m_import = m_frame->addAction(QStringLiteral("Import Excel"), QStringLiteral("file-up"),
                                  QStringLiteral("scoreImport"));
    m_save = new BusyButton(QStringLiteral("Save Sheet"));
    m_save->setObjectName(QStringLiteral("scoreSave"));
    Theme::setStyleClass(m_save, QStringLiteral("primary"));
    m_save->setIcon(Theme::icon(QStringLiteral("save"), Theme::tokens().onAccent));
    m_frame->addAction(m_save);
    connect(m_cardsButton, &QPushButton::clicked, m_model,
            [this] { m_model->setView(ScoreSheetModel::View::Cards); });
    connect(m_tableButton, &QPushButton::clicked, m_model,
            [this] { m_model->setView(ScoreSheetModel::View::Table); });
    connect(m_export, &QPushButton::clicked, this, &ScoreSheetScreen::exportSheet);
    connect(m_import, &QPushButton::clicked, m_model, &ScoreSheetModel::openImport);
    connect(m_save, &QPushButton::clicked, m_model, [this] { m_model->save(); });

    m_frame->addBar(buildToolbar());
    m_frame->setLoadingText(scoresheet::loadingText());
    m_frame->setEmpty(scoresheet::emptyText(), QString(), QStringLiteral("users"));

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    m_grid = new QWidget(m_content);
    m_grid->setObjectName(QStringLiteral("scoreCards"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    m_entryProblem = new QLabel(m_content);
    m_entryProblem->setObjectName(QStringLiteral("scoreEntryProblem"));
    m_entryProblem->setTextFormat(Qt::PlainText);
    m_entryProblem->setWordWrap(true);
    Theme::setStyleClass(m_entryProblem, QStringLiteral("error"));
    m_entryProblem->hide();
    m_limits = new QLabel(m_content);
    m_limits->setObjectName(QStringLiteral("scoreOutOfLimits"));
    m_limits->setTextFormat(Qt::PlainText);
    m_limits->setWordWrap(true);
    Theme::setStyleClass(m_limits, QStringLiteral("error"));
    m_limits->hide();
    column->addWidget(m_limits);
    column->addWidget(m_entryProblem);
    m_table = new ScoreTableView(m_content);
    m_table->setObjectName(QStringLiteral("scoreTable"));
    m_table->setAccessibleName(QStringLiteral("Score sheet"));
    m_tableModel = new ScoreTableModel(m_table);
    m_table->setModel(m_tableModel);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(metrics::rowHeight);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    styleTable(m_table);
    m_table->setItemDelegate(new ScoreDelegate(m_table)); // after the theme's, which it replaces
    connect(m_tableModel, &ScoreTableModel::scoreEdited, m_model, &ScoreSheetModel::setScore);
    connect(m_tableModel, &ScoreTableModel::editStarted, m_model, &ScoreSheetModel::startEditing);
    column->addWidget(m_grid);
    column->addWidget(m_table);
    m_frame->setContent(m_content);
    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &ScoreSheetModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &ScoreSheetModel::setPageSize);

    m_dialogs = new ScoreSheetDialogs(m_model, this);
    connect(m_model, &ScoreSheetModel::changed, this, &ScoreSheetScreen::render);
    // The number of assessments and the grade bands are the school's: a change shows at once.
    connect(&services.school(), &SchoolStore::changed, this, &ScoreSheetScreen::render);
    render();
    m_model->load();
}

ScoreSheetScreen::ScoreSheetScreen(AppServices& services, const ScreenContext& context)
    : ScoreSheetScreen(services, subjectClassOf(context.params), context.parent, context.tabId) {}

// The tab id is ignored: the sheet is chosen by subjectClassId alone, and this screen with its
// widgets is reused for it.
void ScoreSheetScreen::showTab(const QString&, const QJsonObject& params) {
    m_model->showSheet(subjectClassOf(params));
}

void ScoreSheetScreen::backToResults() {
    if (m_tabId.isEmpty())
        return;
    WorkspaceStore::OpenTabOptions options;
    options.replace = true; // the tab's default title and no sheet: its results list
    m_services.workspace().openTab(m_tabId, options);
}

QWidget* ScoreSheetScreen::buildToolbar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("scoreToolbar"));
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space5);
    auto* searchBox = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Search Student"), bar);
    Theme::setStyleClass(label, QStringLiteral("label"));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("scoreSearch"));
    m_search->setPlaceholderText(QStringLiteral("Name or Reg Number..."));
    m_search->setClearButtonEnabled(true);
    label->setBuddy(m_search);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &ScoreSheetModel::setSearch);
    searchBox->addWidget(label);
    searchBox->addWidget(m_search);
    // The search box takes the spare width; the figures beside it keep their fixed sizes.
    row->addLayout(searchBox, 1);
    m_average = figure(QStringLiteral("Class Average"), QStringLiteral("scoreAverage"), row, bar);
    m_highest = figure(QStringLiteral("Highest Score"), QStringLiteral("scoreHighest"), row, bar);
    m_passRate = figure(QStringLiteral("Pass Rate"), QStringLiteral("scorePassRate"), row, bar);
    bar->body()->addLayout(row);
    return bar;
}

// Cards past m_shown are hidden leftovers of a larger page. After a page of 20 and then one of 5,
// m_cards still holds 20 and this returns the first 5.
QList<ScoreCard*> ScoreSheetScreen::shownCards() const {
    return m_cards.mid(0, m_shown);
}

void ScoreSheetScreen::render() {
    const ScoreSheetModel::State& s = m_model->state();
    const int noOfCa = m_model->noOfCa();
    m_frame->header()->setTitle(scoresheet::title(s.subjectName));
    m_frame->setSubtitle(s.classLabel);
    m_frame->setOrigin(s.origin);
    m_frame->setError(!s.loadError.isEmpty() ? s.loadError : s.saveError);
    kit::setTextIfChanged(m_search, s.search);

    const bool cards = s.view == ScoreSheetModel::View::Cards;
    kit::showViewButton(m_cardsButton, QStringLiteral("Cards"), cards);
    kit::showViewButton(m_tableButton, QStringLiteral("Table"), !cards);

    m_save->setBusy(s.saving, QStringLiteral("Saving\u2026"));
    if (!s.saving) {
        if (s.saved != m_savedShown || m_save->text().isEmpty()) {
            m_savedShown = s.saved;
            m_save->setText(s.saved ? QStringLiteral("Saved!") : QStringLiteral("Save Sheet"));
            m_save->setIcon(Theme::icon(s.saved ? QStringLiteral("check") : QStringLiteral("save"),
                                        Theme::tokens().onAccent));
        }
        m_save->setEnabled(!s.loading && s.loadError.isEmpty());
    }
    m_export->setEnabled(!s.loading);
    m_import->setEnabled(!s.loading && s.loadError.isEmpty());

    const QStringList outside = m_model->outOfLimits();
    const QString limits =
        outside.isEmpty()
            ? QString()
            : QStringLiteral("Scores outside their limits (the sheet is saved once they are corrected):\n") +
                  outside.join(QLatin1Char('\n'));
    if (m_limits->text() != limits)
        m_limits->setText(limits);
    m_limits->setVisible(!limits.isEmpty());
    if (m_entryProblem->text() != s.entryProblem)
        m_entryProblem->setText(s.entryProblem);
    m_entryProblem->setVisible(!s.entryProblem.isEmpty() && !cards);

    const scoresheet::Figures f = m_model->figures();
    m_average->setText(f.classAverage);
    m_highest->setText(f.highestScore);
    m_passRate->setText(f.passRate);

    const QList<scoresheet::Row> kept = m_model->keptRows();
    const QList<scoresheet::Row> page = s.pager.slice(kept);
    // The pager refills its choices on every call: only when what it shows changed (not on a keystroke).
    const std::array<int, 3> pagerState{s.pager.page, int(kept.size()), s.pager.pageSize};
    if (pagerState != m_pagerState) {
        m_pagerState = pagerState;
        m_frame->pager()->setState(s.pager.page, int(kept.size()), s.pager.pageSize);
    }
    m_grid->setVisible(cards);
    m_table->setVisible(!cards);
    if (s.loading) {
        m_frame->showState(kit::ScreenFrame::Shown::Loading);
    } else if (cards && page.isEmpty()) {
        m_frame->showState(kit::ScreenFrame::Shown::Empty);
    } else {
        m_frame->showState(kit::ScreenFrame::Shown::Content);
        if (cards) {
            renderCards(page);
        } else {
            m_tableModel->setRows(page, noOfCa, m_model->scale());
            m_table->ensureCurrent();
            const int height = m_table->horizontalHeader()->sizeHint().height() +
                               int(page.size()) * m_table->verticalHeader()->defaultSectionSize() + 4;
            if (m_table->minimumHeight() != height)
                m_table->setMinimumHeight(height);
        }
    }
    m_dialogs->render();
}

// Fills the cards for one page and creates the missing ones. Surplus cards are kept for a later,
// larger page. In the table view this isn't called, so the cards hold old rows until the view is
// switched back.
void ScoreSheetScreen::renderCards(const QList<scoresheet::Row>& rows) {
    while (m_cards.size() < rows.size()) {
        auto* card = new ScoreCard(m_grid);
        // Hidden explicitly, so that showing the grid doesn't reveal the card before layoutCards
        // has placed it.
        card->hide();
        connect(card, &ScoreCard::editRequested, m_model, &ScoreSheetModel::openScoreDialog);
        m_cards.append(card);
    }
    const int noOfCa = m_model->noOfCa();
    const grading::Scale scale = m_model->scale();
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_cards[i]->setRow(rows[i], noOfCa, scale);
    // A new count needs a new arrangement even at the same width. Going from 20 cards to 12 in
    // three columns, m_columns would still be 3 and layoutCards would return early; 0 matches no
    // column count and forces it through.
    if (int(rows.size()) != m_shown) {
        m_shown = int(rows.size());
        m_columns = 0;
    }
    layoutCards();
}

// Places the first m_shown cards in one to three columns by the screen's width. It returns at once
// when the column count is unchanged, which makes it cheap to call on each resize and render.
void ScoreSheetScreen::layoutCards() {
    const int w = width() - 2 * metrics::pageMargin;
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Hides the whole pool first, so that cards left over from a larger page don't stay visible.
    for (ScoreCard* card : std::as_const(m_cards))
        card->hide();
    kit::placeInColumns(m_gridLayout, m_cards, m_shown, columns, 3);
    for (int i = 0; i < m_shown; ++i)
        m_cards[i]->show();
}

// Runs in the table view too, so the hidden cards already have the right columns when the view is
// switched.
void ScoreSheetScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void ScoreSheetScreen::exportSheet() {
    saveSpreadsheetAs(this, m_model->exportFileName(), m_model->exportTable());
}

} // namespace zentrova
