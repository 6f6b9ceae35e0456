/*
 * Turns the class list's state into widgets and hands the user's input back to the model. Buttons,
 * search box, section filter, pager and cards call the model; its changed signal runs render(),
 * which reads the whole state again and passes it to the frame, the filter bar, the cards and the
 * dialogs. What the screen itself remembers is the pool of cards and the card count and column
 * count last laid out. render() uses the widgets without null checks, so the constructor has to
 * build them before the first call.
 */
#include "academic/classes_screen.h"

#include "academic/class_card.h"
#include "academic/class_dialogs.h"
#include "shell/kit/choices.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selector matches a dynamic property, so a QFrame needs armPanel set before it is polished,
// or has to be polished again, to get this look.
const StyleRules kStyle(QStringLiteral(
    "QFrame[armPanel=\"true\"] { background: @surface-muted@; border: none; border-radius: 8px; }"));

// Widths of the grid at which another column of cards fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;

} // namespace

ClassesScreen::ClassesScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ClassesModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("school"), classes::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaClasses"));
    setAccessibleName(classes::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(classes::subtitle());

    m_frame->setPendingStrip(new PendingStrip(services, ChangeFilter{QStringLiteral("classes"), {}},
                                              QStringLiteral("classes"), m_frame));
    m_bulk = m_frame->addAction(QStringLiteral("Generate Bulk Arms"), QStringLiteral("layers"),
                                QStringLiteral("classesBulk"));
    m_add = m_frame->addAction(QStringLiteral("Add Class Arm"), QStringLiteral("plus"),
                               QStringLiteral("classesAdd"), true);
    m_frame->addRefresh(QStringLiteral("Refresh Classes"), QStringLiteral("classesRefresh"));
    connect(m_bulk, &QPushButton::clicked, m_model, &ClassesModel::openBulk);
    connect(m_add, &QPushButton::clicked, m_model, &ClassesModel::openAdd);
    connect(m_frame, &kit::ScreenFrame::refreshRequested, this, [this] { m_model->refresh(); });

    // Also creates m_search and m_sectionFilter, which render() fills.
    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(classes::loadingText());
    m_frame->setEmpty(classes::emptyTitle(), classes::emptyText(), QStringLiteral("school"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("classesGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    m_frame->setContent(m_grid);
    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &ClassesModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &ClassesModel::setPageSize);

    // Has to exist before the first render(), which ends by rendering the dialogs.
    m_dialogs = new ClassDialogs(*m_model, this);
    connect(m_model, &ClassesModel::changed, this, &ClassesScreen::render);
    // Shows the starting state before the load begins. Nothing here waits for the task that load()
    // returns; later states arrive through changed, which is why that signal is connected first.
    render();
    m_model->load();
}

QWidget* ClassesScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("classesFilters"));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("classesSearch"));
    m_search->setPlaceholderText(classes::searchPlaceholder());
    m_search->setAccessibleName(QStringLiteral("Search classes"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &ClassesModel::setSearch);

    auto* label = new QLabel(QStringLiteral("Section:"), bar);
    Theme::setStyleClass(label, QStringLiteral("label"));
    m_sectionFilter = new QComboBox(bar);
    m_sectionFilter->setObjectName(QStringLiteral("classesSectionFilter"));
    m_sectionFilter->setMinimumWidth(220);
    label->setBuddy(m_sectionFilter);
    m_sectionFilter->setAccessibleName(QStringLiteral("Section"));
    // activated fires for a choice by the user and not when render() fills the box or selects an
    // entry, so rendering does not call back into the model. The filter value comes from the item
    // data because the entry for all sections shows a different text from the value it stands for.
    connect(m_sectionFilter, &QComboBox::activated, this,
            [this](int i) { m_model->setSectionFilter(m_sectionFilter->itemData(i).toString()); });

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(m_search, 1);
    row->addSpacing(metrics::space2);
    row->addWidget(label);
    row->addWidget(m_sectionFilter);
    bar->body()->addLayout(row);
    return bar;
}

PageHeader* ClassesScreen::header() const {
    return m_frame->header();
}

QPushButton* ClassesScreen::refreshButton() const {
    return m_frame->refreshButton();
}

bool ClassesScreen::refreshSpinning() const {
    return m_frame->refreshSpinning();
}

ErrorBanner* ClassesScreen::errorBanner() const {
    return m_frame->errorBanner();
}

QWidget* ClassesScreen::shownArea() const {
    return m_frame->shownArea();
}

LoadingState* ClassesScreen::loadingState() const {
    return m_frame->loadingState();
}

EmptyState* ClassesScreen::emptyState() const {
    return m_frame->emptyState();
}

Pagination* ClassesScreen::pager() const {
    return m_frame->pager();
}

void ClassesScreen::render() {
    const ClassesModel::State& s = m_model->state();
    // The button spins for a load with the placeholder and for a silent refresh alike; below, only
    // classes.loading replaces the list with the placeholder.
    m_frame->setRefreshing(s.classes.loading || s.refreshing);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.classes.error);
    // QLineEdit::setText moves the cursor to the end, so writing back an equal text while the user
    // types in the middle would disturb the typing.
    kit::setTextIfChanged(m_search, s.search);
    QList<choices::Entry> sections;
    for (const SectionRecord& section : s.sections)
        sections.append({section.name, section.name});
    // Put first and present even while no sections are loaded, so the state's initial filter value
    // has an entry to select.
    sections.prepend({classes::allSectionsText(), QString::fromLatin1(classes::kAllSections)});
    choices::setEntries(m_sectionFilter, QString(), sections);
    choices::select(m_sectionFilter, s.sectionFilter);

    // Filtered once for the total, the empty check and the page. The pager needs the filtered
    // total and not the page's count: 20 matches at 9 a page make three pages, the last with 2
    // cards.
    const QList<ClassArm> filteredArms = m_model->filteredClasses();
    m_frame->pager()->setState(s.pager.page, int(filteredArms.size()), s.pager.pageSize);
    // Tested before the empty check, so that a list still loading is not reported as having no
    // classes.
    if (s.classes.loading) {
        m_frame->showState(kit::ScreenFrame::Shown::Loading);
    } else if (filteredArms.isEmpty()) {
        m_frame->showState(kit::ScreenFrame::Shown::Empty);
    } else {
        m_frame->showState(kit::ScreenFrame::Shown::Content);
        renderCards(s.pager.slice(filteredArms));
    }
    m_dialogs->render();
}

void ClassesScreen::renderCards(const QList<ClassArm>& arms) {
    // Cards are kept and filled again; a keystroke in the search box only changes texts.
    while (m_cards.size() < arms.size()) {
        // The signals are connected once, when the card is made. Doing it on each refill would add
        // connections and make one click call the model several times.
        auto* card = new ClassCard(m_grid);
        connect(card, &ClassCard::masterRequested, m_model, &ClassesModel::openMaster);
        connect(card, &ClassCard::editRequested, m_model, &ClassesModel::openEdit);
        connect(card, &ClassCard::deleteRequested, m_model, &ClassesModel::askDelete);
        m_cards.append(card);
    }
    for (qsizetype i = 0; i < arms.size(); ++i)
        m_cards[i]->setArm(arms[i]);
    const int shown = int(arms.size());
    // layoutCards() returns early while the column count stays the same, and 0 matches no real
    // count, so this forces a new placement. Going from 9 cards to 4 at three columns would
    // otherwise leave the last 5 on screen with old arms.
    if (shown != m_shown) {
        m_shown = shown;
        m_columns = 0; // place them again
    }
    layoutCards();
}

void ClassesScreen::layoutCards() {
    // The thresholds apply to the width left between the page margins: 900 gives three columns,
    // 899 gives two and 559 gives one.
    const int w = width() - 2 * metrics::pageMargin;
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Cards beyond the page's stay hidden for the next page that needs them.
    for (ClassCard* card : std::as_const(m_cards))
        card->hide();
    // Places the first m_shown cards of the pool; the rest were hidden above and are not shown
    // again below.
    kit::placeInColumns(m_gridLayout, m_cards, m_shown, columns, 3);
    for (int i = 0; i < m_shown; ++i)
        m_cards[i]->show();
}

void ClassesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Cheap during a drag of the window edge, since cards move only when the width crosses a
    // threshold.
    layoutCards();
}

} // namespace zentrova
