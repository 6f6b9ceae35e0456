#include "people/staff_screen.h"

#include "core/writes/staff.h"
#include "people/staff_card.h"
#include "people/staff_dialogs.h"
#include "shell/kit/card_grid.h"
#include "shell/kit/choices.h"
#include "shell/kit/filter_bar.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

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
        new PendingStrip(services, writes::staffChanges(), QStringLiteral("staff"), m_frame));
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
    m_grid = new kit::CardGrid([this](QWidget* grid) {
        auto* card = new StaffCard(grid);
        connect(card, &StaffCard::profileRequested, m_model, &StaffModel::openProfile);
        connect(card, &StaffCard::editRequested, m_model, &StaffModel::openEdit);
        connect(card, &StaffCard::resetRequested, m_model, &StaffModel::askReset);
        connect(card, &StaffCard::toggleRequested, m_model, &StaffModel::askToggle);
        return card;
    });
    m_grid->setObjectName(QStringLiteral("staffGrid"));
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
    if (m_frame->showList(s.staff, s.staff.pager, shown.size())) {
        const QList<StaffMember> page = s.staff.pager.slice(shown);
        const QList<StaffCard*> cards = m_grid->show<StaffCard>(page.size());
        for (qsizetype i = 0; i < page.size(); ++i)
            cards[i]->setMember(page[i], m_model->mayManage(page[i]));
    }
    m_dialogs->render();
}

QPushButton* StaffScreen::noticeClose() const {
    return m_frame->noticeBanner()->closeButton();
}

QList<StaffCard*> StaffScreen::cards() const {
    return m_grid->cards<StaffCard>();
}

void StaffScreen::exportDirectory() {
    kit::exportCovered(this, m_model->state().staff.coverage, [this] {
        saveSpreadsheetAs(this, staff::directoryFileName(), m_model->exportTable());
    });
}

} // namespace zentrova
