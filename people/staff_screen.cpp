#include "people/staff_screen.h"

#include "people/staff_card.h"
#include "people/staff_dialogs.h"
#include "shell/kit/choices.h"
#include "shell/kit/filter_bar.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/screen_frame.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zentrova {

namespace {

// Widths of the grid at which another column of cards fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;

} // namespace

StaffScreen::StaffScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new StaffModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("users"), staff::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaStaff"));
    setAccessibleName(staff::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(staff::subtitle());
    m_frame->setPendingStrip(
        new PendingStrip(services, ChangeFilter{QStringLiteral("general"), {QStringLiteral("/staff/")}},
                         QStringLiteral("staff"), m_frame));
    m_export = m_frame->addAction(QStringLiteral("Export XLSX"), QStringLiteral("file-down"),
                                  QStringLiteral("staffExport"));
    m_import = m_frame->addAction(QStringLiteral("Bulk Upload"), QStringLiteral("file-spreadsheet"),
                                  QStringLiteral("staffBulk"));
    m_add = m_frame->addAction(QStringLiteral("Add Staff Member"), QStringLiteral("user-plus"),
                               QStringLiteral("staffAdd"), true);
    m_frame->addRefresh(QStringLiteral("Refresh staff"), QStringLiteral("staffRefresh"));
    connect(m_add, &QPushButton::clicked, m_model, &StaffModel::openAdd);
    connect(m_import, &QPushButton::clicked, m_model, &StaffModel::openImport);
    connect(m_export, &QPushButton::clicked, this, &StaffScreen::exportDirectory);
    connect(m_frame, &kit::ScreenFrame::refreshRequested, this, [this] { m_model->refresh(); });

    // The green notice stays until it is closed or replaced.
    m_frame->noticeBanner()->setClosable(true);
    connect(m_frame->noticeBanner(), &Banner::closeRequested, m_model, &StaffModel::dismissNotice);

    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(staff::loadingText());
    m_frame->setEmpty(staff::emptyTitle(), staff::emptyText(), QStringLiteral("users"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("staffGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    m_frame->setContent(m_grid);
    Pagination* pager = m_frame->addPager();
    pager->setPageSizeChoice(true, {10, 25, 50, 100});
    connect(pager, &Pagination::pageChanged, m_model, &StaffModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &StaffModel::setPageSize);

    m_dialogs = new StaffDialogs(*m_model, this);
    connect(m_model, &StaffModel::changed, this, &StaffScreen::render);
    render();
    m_model->load();
}

QWidget* StaffScreen::buildFilterBar() {
    auto* bar = new kit::FilterBar(QStringLiteral("staffFilters"));
    m_search = bar->addSearch(QStringLiteral("staffSearch"), staff::searchPlaceholder(),
                              QStringLiteral("Search staff"));
    connect(m_search, &QLineEdit::textChanged, m_model, &StaffModel::setSearch);
    m_roleFilter = bar->addChoice(QStringLiteral("Role Filter:"), QStringLiteral("staffRoleFilter"),
                                  QStringLiteral("Role Filter"), 170);
    QList<choices::Entry> roles{{QStringLiteral("All Roles"), QString::fromLatin1(staff::kAll)}};
    for (const QString& role : staff::roleStrings())
        roles.append({staff::roleLabel(role), role});
    choices::setEntries(m_roleFilter, QString(), roles);
    connect(m_roleFilter, &QComboBox::activated, this,
            [this](int i) { m_model->setRoleFilter(m_roleFilter->itemData(i).toString()); });
    return bar;
}

void StaffScreen::render() {
    const StaffModel::State& s = m_model->state();
    m_frame->setRefreshing(s.staff.loading || s.refreshing);
    m_frame->setCount(QStringLiteral("%1 Personnel").arg(s.staff.items.size()));
    m_frame->setOrigin(s.staff.origin);
    m_frame->setNotice(m_model->notice());
    kit::setTextIfChanged(m_search, s.staff.search);
    choices::select(m_roleFilter, s.staff.filter(QStringLiteral("role"), QString::fromLatin1(staff::kAll)));
    const QList<StaffMember> shown = s.staff.visible();
    if (m_frame->showList(s.staff, s.staff.pager, shown.size()))
        renderCards(s.staff.pager.slice(shown));
    m_dialogs->render();
}

void StaffScreen::renderCards(const QList<StaffMember>& page) {
    // Cards are kept and filled again; a keystroke in the search box only changes texts.
    while (m_cards.size() < page.size()) {
        auto* card = new StaffCard(m_grid);
        card->hide();
        connect(card, &StaffCard::profileRequested, m_model, &StaffModel::openProfile);
        connect(card, &StaffCard::editRequested, m_model, &StaffModel::openEdit);
        connect(card, &StaffCard::resetRequested, m_model, &StaffModel::askReset);
        connect(card, &StaffCard::toggleRequested, m_model, &StaffModel::askToggle);
        m_cards.append(card);
    }
    for (qsizetype i = 0; i < page.size(); ++i)
        m_cards[i]->setMember(page[i], m_model->mayManage(page[i]));
    if (page.size() != m_shown) {
        m_shown = page.size();
        m_columns = 0; // place them again
    }
    layoutCards();
}

void StaffScreen::layoutCards() {
    const int w = width() - 2 * metrics::pageMargin;
    int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    // Never more across than the cards' own buttons leave room for: no sideways scrolling.
    if (!m_cards.isEmpty()) {
        const int card = m_cards.first()->minimumSizeHint().width();
        const int gap = std::max(0, m_gridLayout->horizontalSpacing());
        while (columns > 1 && columns * card + (columns - 1) * gap > w)
            --columns;
    }
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Cards beyond the page's stay hidden for the next page that needs them.
    for (StaffCard* card : std::as_const(m_cards))
        card->hide();
    kit::placeInColumns(m_gridLayout, m_cards, m_shown, columns, 3);
    for (qsizetype i = 0; i < m_shown; ++i)
        m_cards[i]->show();
}

void StaffScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

QPushButton* StaffScreen::noticeClose() const {
    return m_frame->noticeBanner()->closeButton();
}

QList<StaffCard*> StaffScreen::cards() const {
    return m_cards.mid(0, m_shown);
}

void StaffScreen::exportDirectory() {
    kit::exportCovered(this, m_model->state().staff.coverage, [this] {
        saveSpreadsheetAs(this, staff::directoryFileName(), m_model->exportTable());
    });
}

} // namespace zentrova
