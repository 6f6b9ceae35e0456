#include "academic/classes_screen.h"

#include "academic/class_card.h"
#include "academic/class_dialogs.h"
#include "core/app_services.h"
#include "shell/kit/page_slice.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/workspace/icon_spin.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const StyleRules kStyle(QStringLiteral(
    "QFrame[armPanel=\"true\"] { background: @surface-muted@; border: none; border-radius: 8px; }"));

// Widths of the grid at which another column of cards fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;
// Below this width the header's buttons show their icons only (the window's narrowest content area is
// about 780 px wide).
constexpr int kCompactHeader = 1000;

} // namespace

ClassesScreen::ClassesScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new ClassesModel(services, this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaClasses"));
    setAccessibleName(classes::title());

    auto* page = new QWidget;
    QVBoxLayout* layout = kit::pageColumn(page);
    layout->addWidget(buildHeader());
    layout->addWidget(buildFilterBar());
    m_error = new ErrorBanner(page);
    layout->addWidget(m_error);

    m_states = new PageStack(page);
    m_loading = new LoadingState(classes::loadingText());
    m_loading->setMinimumHeight(240);
    m_empty = new EmptyState(classes::emptyTitle(), classes::emptyText(), QStringLiteral("school"));
    m_empty->setMinimumHeight(240);
    auto* emptyCard = new Card;
    emptyCard->addWidget(m_empty);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("classesGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    m_states->addWidget(m_loading);
    m_states->addWidget(emptyCard);
    m_states->addWidget(m_grid);
    layout->addWidget(m_states);

    m_pager = new Pagination(page);
    m_pager->setPageSizeChoice(true);
    connect(m_pager, &Pagination::pageChanged, m_model, &ClassesModel::setPage);
    connect(m_pager, &Pagination::pageSizeChanged, m_model, &ClassesModel::setPageSize);
    layout->addWidget(m_pager);
    layout->addStretch(1);

    kit::scrollPage(this, page);

    m_dialogs = new ClassDialogs(*m_model, this);

    connect(m_model, &ClassesModel::changed, this, &ClassesScreen::render);
    connect(Theme::instance(), &Theme::changed, this, &ClassesScreen::refreshLook);
    refreshLook();
    render();
    m_model->load();
}

QWidget* ClassesScreen::buildHeader() {
    m_header = new PageHeader(QStringLiteral("school"), classes::title());
    m_header->setSubtitle(classes::subtitle());

    m_bulk = kit::actionButton(QStringLiteral("Generate Bulk Arms"), QStringLiteral("layers"),
                               QStringLiteral("classesBulk"), false);
    connect(m_bulk, &QPushButton::clicked, m_model, &ClassesModel::openBulk);

    m_add = kit::actionButton(QStringLiteral("Add Class Arm"), QStringLiteral("plus"),
                              QStringLiteral("classesAdd"), true);
    connect(m_add, &QPushButton::clicked, m_model, &ClassesModel::openAdd);

    m_refresh = kit::refreshButton(QStringLiteral("classesRefresh"), QStringLiteral("Refresh Classes"),
                                   &m_refreshSpin);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_model->refresh(); });

    m_header->addAction(m_bulk);
    m_header->addAction(m_add);
    m_header->addAction(m_refresh);
    return m_header;
}

QWidget* ClassesScreen::buildFilterBar() {
    auto* bar = new Card;
    bar->setObjectName(QStringLiteral("classesFilters"));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("classesSearch"));
    m_search->setPlaceholderText(classes::searchPlaceholder());
    m_search->setAccessibleName(QStringLiteral("Search classes"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Theme::icon(QStringLiteral("search"), Theme::tokens().textMuted),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, m_model, &ClassesModel::setSearch);

    auto* label = new QLabel(QStringLiteral("Section:"), bar);
    Theme::setStyleClass(label, QStringLiteral("label"));
    m_sectionFilter = new QComboBox(bar);
    m_sectionFilter->setObjectName(QStringLiteral("classesSectionFilter"));
    m_sectionFilter->setMinimumWidth(220);
    label->setBuddy(m_sectionFilter);
    m_sectionFilter->setAccessibleName(QStringLiteral("Section"));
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

bool ClassesScreen::refreshSpinning() const {
    return m_refreshSpin->isSpinning();
}

QWidget* ClassesScreen::shownArea() const {
    return m_states->currentWidget();
}

QList<ClassCard*> ClassesScreen::cards() const {
    return m_cards.mid(0, m_shown);
}

void ClassesScreen::render() {
    const ClassesModel::State& s = m_model->state();
    const bool busy = s.loading || s.refreshing;
    m_refresh->setEnabled(!busy);
    m_refreshSpin->setSpinning(busy);

    if (m_search->text() != s.search) {
        const QSignalBlocker block(m_search);
        m_search->setText(s.search);
    }
    QStringList names;
    for (const SectionRecord& section : s.sections)
        names << section.name;
    if (names != m_filterNames || m_sectionFilter->count() == 0) {
        m_filterNames = names;
        const QSignalBlocker block(m_sectionFilter);
        m_sectionFilter->clear();
        m_sectionFilter->addItem(classes::allSectionsText(), QString::fromLatin1(classes::kAllSections));
        for (const QString& name : names)
            m_sectionFilter->addItem(name, name);
    }
    {
        const QSignalBlocker block(m_sectionFilter);
        m_sectionFilter->setCurrentIndex(std::max(0, m_sectionFilter->findData(s.sectionFilter)));
    }

    m_error->setMessage(s.error);
    const QList<ClassArm> filteredArms = m_model->filteredClasses();
    m_pager->setState(s.page, int(filteredArms.size()), s.pageSize);
    if (s.loading) {
        m_states->setCurrentWidget(m_loading);
    } else if (filteredArms.isEmpty()) {
        m_states->setCurrentIndex(1);
    } else {
        m_states->setCurrentWidget(m_grid);
        renderCards(kit::pageSlice(filteredArms, s.page, s.pageSize));
    }
    m_dialogs->render();
}

void ClassesScreen::renderCards(const QList<ClassArm>& arms) {
    // Cards are kept and filled again; a keystroke in the search box only changes texts.
    while (m_cards.size() < arms.size()) {
        auto* card = new ClassCard(m_grid);
        connect(card, &ClassCard::masterRequested, m_model, &ClassesModel::openMaster);
        connect(card, &ClassCard::editRequested, m_model, &ClassesModel::openEdit);
        connect(card, &ClassCard::deleteRequested, m_model, &ClassesModel::askDelete);
        m_cards.append(card);
    }
    for (qsizetype i = 0; i < arms.size(); ++i)
        m_cards[i]->setArm(arms[i]);
    const int shown = int(arms.size());
    if (shown != m_shown) {
        m_shown = shown;
        m_columns = 0; // place them again
    }
    layoutCards();
}

void ClassesScreen::layoutCards() {
    const int w = width() - 2 * metrics::pageMargin;
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Cards beyond the page's stay hidden for the next page that needs them.
    for (ClassCard* card : std::as_const(m_cards))
        card->hide();
    kit::placeInColumns(m_gridLayout, m_cards, m_shown, columns, 3);
    for (int i = 0; i < m_shown; ++i)
        m_cards[i]->show();
}

void ClassesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
    const bool compact = width() < kCompactHeader;
    for (QPushButton* b : {m_bulk, m_add}) {
        b->setText(compact ? QString() : QLatin1Char(' ') + b->accessibleName());
        b->setToolTip(compact ? b->accessibleName() : QString());
    }
}

void ClassesScreen::refreshLook() {
    if (!m_search->actions().isEmpty())
        m_search->actions().first()->setIcon(
            Theme::icon(QStringLiteral("search"), Theme::tokens().textMuted));
}

} // namespace zentrova
