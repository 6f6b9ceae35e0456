#include "admin/branches_screen.h"

#include "core/app_services.h"
#include "core/formatting.h"
#include "core/writes/operations.h"
#include "shell/dashboard/dashboard_model.h"
#include "shell/dashboard/summary_card.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Form = BranchesModel::Form;

const StyleRules kStyle(QStringLiteral("QFrame[mainBranch=\"true\"] { border: 2px solid @accent@; }"));

QLabel* text(const QString& words, QWidget* parent, const char* styleClass = nullptr) {
    auto* l = new QLabel(words, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (styleClass)
        Theme::setStyleClass(l, QString::fromLatin1(styleClass));
    return l;
}

QString orDash(const QString& value) {
    return value.trimmed().isEmpty() ? QStringLiteral("\u2014") : value;
}

QString countText(const std::optional<qint64>& n) {
    return n ? formatCount(*n) : QStringLiteral("\u2014");
}

Tone statusTone(const QString& status) {
    return status == QLatin1String("active")                 ? Tone::Good
           : status == QLatin1String("pending_verification") ? Tone::Waiting
                                                             : Tone::Neutral;
}

bool sameBranches(const QList<Branch>& a, const QList<Branch>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Branch& x = a.at(i);
        const Branch& y = b.at(i);
        if (std::tie(x.id, x.branchName, x.branchCode, x.address, x.city, x.state, x.phoneNumber, x.email,
                     x.status, x.isMainBranch, x.head, x.studentCount, x.staffCount) !=
            std::tie(y.id, y.branchName, y.branchCode, y.address, y.city, y.state, y.phoneNumber, y.email,
                     y.status, y.isMainBranch, y.head, y.studentCount, y.staffCount))
            return false;
    }
    return true;
}

} // namespace

BranchesScreen::BranchesScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new BranchesModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("building"), QStringLiteral("Branches"), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaBranches"));
    setAccessibleName(QStringLiteral("Branches"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setSubtitle(QStringLiteral("Campuses of the school: the main campus and its satellites"));
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::branchChanges(), QStringLiteral("branch changes"), m_frame));
    m_frame->addRefresh(QStringLiteral("Sync Campuses"), QStringLiteral("branchesSync"));
    connect(m_frame->refreshButton(), &QPushButton::clicked, m_model, [this] { m_model->load(true); });
    QPushButton* add = m_frame->addAction(QStringLiteral("Add Campus Branch"), QStringLiteral("plus"),
                                          QStringLiteral("branchesAdd"), true);
    connect(add, &QPushButton::clicked, m_model, &BranchesModel::openCreate);

    auto* figures = new QWidget;
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space4);
    for (int i = 0; i < 3; ++i) {
        m_cards << new SummaryCard(figures);
        row->addWidget(m_cards.last(), 1);
    }
    m_frame->addBar(figures);
    auto* bar = new Card;
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("branchesSearch"));
    m_search->setPlaceholderText(
        QStringLiteral("Search branches by campus name, code, state, or address..."));
    m_search->setAccessibleName(QStringLiteral("Search branches"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textChanged, m_model, &BranchesModel::setSearch);
    m_showing = text({}, bar, "muted");
    m_showing->setWordWrap(false);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_showing);
    bar->body()->addLayout(searchRow);
    m_frame->addBar(bar);
    m_frame->setLoadingText(QStringLiteral("Loading campus branches\u2026"));
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    for (int c = 0; c < 2; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_frame->setContent(m_grid);
    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &BranchesModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &BranchesModel::setPageSize);

    buildDialog();
    m_delete = new NoticeDialog(this);
    connect(m_delete, &NoticeDialog::confirmed, m_model, [this] { m_model->confirmDelete(); });
    connect(m_delete, &NoticeDialog::dismissed, m_model, &BranchesModel::cancelDelete);
    m_alert = new NoticeDialog(this);
    connect(m_alert, &NoticeDialog::dismissed, m_model, &BranchesModel::dismissAlert);
    connect(m_model, &BranchesModel::changed, this, &BranchesScreen::render);
    render();
    m_model->load();
}

void BranchesScreen::buildDialog() {
    BranchesModel* m = m_model;
    m_fields = new kit::FormFields<Form>(
        kit::formBody(), [m] { return m->state().form; }, [m](const Form& f) { m->setForm(f); });
    kit::FormFields<Form>& f = *m_fields;
    m_codeLine = text({}, f.body(), "muted");
    f.addWidget(m_codeLine);
    m_error = new ErrorBanner(f.body());
    f.addWidget(m_error);
    f.row(f.text(&Form::branchName, "branchName", QStringLiteral("Branch Name *"),
                 QStringLiteral("e.g. Lekki Satellite")),
          QStringLiteral("branchName"));
    FormField* code = f.text(&Form::branchCode, "branchCode", QStringLiteral("Branch Code (optional)"),
                             QStringLiteral("Auto-generated if empty"));
    FormField* state = f.text(&Form::state, "state", QStringLiteral("State"));
    f.row(code, QString(), state, QString());
    f.row(f.text(&Form::address, "address", QStringLiteral("Campus Address"),
                 QStringLiteral("e.g. 3 Admiralty Way")));
    FormField* city = f.text(&Form::city, "city", QStringLiteral("City"), QStringLiteral("e.g. Lekki"));
    FormField* lga = f.text(&Form::lga, "lga", QStringLiteral("LGA"), QStringLiteral("e.g. Eti-Osa"));
    f.row(city, QString(), lga, QString());
    FormField* phone = f.text(&Form::phoneNumber, "phoneNumber", QStringLiteral("Phone"),
                              QStringLiteral("e.g. +234 803 555 0101"));
    FormField* email =
        f.text(&Form::email, "email", QStringLiteral("Email"), QStringLiteral("e.g. lekki@school.ng"));
    f.row(phone, QString(), email, QStringLiteral("email"));
    f.chainTabs();
    m_modal = new Modal(this, QStringLiteral("Add Campus Branch"));
    m_modal->setObjectName(QStringLiteral("branchDialog"));
    m_modal->setBody(f.body());
    kit::addCancelButton(m_modal);
    m_save = kit::addSubmitButton(m_modal, QStringLiteral("Create Branch"), QStringLiteral("branchSave"));
    connect(m_modal, &Modal::closeRequested, m_model, &BranchesModel::closeDialog);
    connect(m_save, &QPushButton::clicked, m_model, [this] { m_model->submit(); });
}

QWidget* BranchesScreen::buildCard(const Branch& b) {
    auto* card = new Card(m_grid);
    card->setObjectName(QStringLiteral("branchCard_") + b.id);
    card->setProperty("mainBranch", b.isMainBranch);
    card->setAccessibleName(b.branchName);
    auto* head = new QHBoxLayout;
    QLabel* code = text(b.branchCode, card, "muted");
    code->setWordWrap(false);
    head->addWidget(code);
    head->addWidget(new StatusChip(branches::statusText(b.status), statusTone(b.status), card));
    head->addStretch(1);
    const QString id = b.id;
    const auto button = [card](const QString& words, const QString& name, const QString& tip) {
        auto* p = new QPushButton(words, card);
        p->setObjectName(name);
        p->setToolTip(tip);
        return p;
    };
    if (b.isMainBranch) {
        head->addWidget(new StatusChip(QStringLiteral("Headquarters"), Tone::Info, card));
    } else {
        QPushButton* main = button(QStringLiteral("Make Main"), QStringLiteral("branchMakeMain"),
                                   QStringLiteral("Set as Main Campus"));
        connect(main, &QPushButton::clicked, m_model, [this, id] { m_model->makeMain(id); });
        head->addWidget(main);
    }
    QPushButton* edit =
        button(QStringLiteral("Edit"), QStringLiteral("branchEdit"), QStringLiteral("Edit Branch"));
    connect(edit, &QPushButton::clicked, m_model, [this, id] { m_model->openEdit(id); });
    head->addWidget(edit);
    if (!b.isMainBranch) {
        QPushButton* del =
            button(QStringLiteral("Delete"), QStringLiteral("branchDelete"), QStringLiteral("Delete Branch"));
        connect(del, &QPushButton::clicked, m_model, [this, id] { m_model->askDelete(id); });
        head->addWidget(del);
    }
    card->body()->addLayout(head);
    QLabel* name = text(b.branchName, card);
    Theme::setStyleClass(name, QStringLiteral("cardTitle"));
    card->addWidget(name);
    QLabel* address = text(branches::addressLine(b), card, "muted");
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->addWidget(address);
    auto* facts = new QGridLayout;
    const QPair<QString, QString> lines[] = {
        {QStringLiteral("Head of School:"), b.head.isEmpty() ? QStringLiteral("Unassigned") : b.head},
        {QStringLiteral("Telephone:"), orDash(b.phoneNumber)},
        {QStringLiteral("Official Email:"), orDash(b.email)},
        {QStringLiteral("Enrolled Students"), countText(b.studentCount)},
        {QStringLiteral("Staff Count"), countText(b.staffCount)}};
    int r = 0;
    for (const auto& [label, value] : lines) {
        facts->addWidget(text(label, card, "muted"), r, 0);
        QLabel* v = text(value, card);
        v->setObjectName(QStringLiteral("branchFact_") + QString::number(r));
        // A long address or e-mail is cut by the card, not the card widened by it.
        v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->setWordWrap(false);
        v->setToolTip(value);
        facts->addWidget(v, r++, 1);
    }
    card->body()->addLayout(facts);
    if (b.isMainBranch) {
        card->addWidget(text(QStringLiteral("Main Campus Context"), card, "muted"));
    } else {
        QPushButton* context =
            button(QStringLiteral("Set as Dashboard Context"), QStringLiteral("branchContext"), {});
        connect(context, &QPushButton::clicked, m_model, [this, id] { m_model->makeMain(id); });
        card->addWidget(context);
    }
    return card;
}

QWidget* BranchesScreen::card(const QString& id) const {
    return m_grid->findChild<QWidget*>(QStringLiteral("branchCard_") + id);
}

void BranchesScreen::render() {
    const BranchesModel::State& s = m_model->state();
    m_frame->setOrigin(s.branches.origin);
    m_frame->setError(s.branches.error);
    m_frame->setRefreshing(s.refreshing);
    const bool main = m_model->mainOnPage() != nullptr;
    const SummaryCardView views[] = {{QStringLiteral("Operating Campuses"),
                                      formatCount(s.total),
                                      {},
                                      branches::campusLine(s.total, main),
                                      {},
                                      QStringLiteral("building"),
                                      false},
                                     {QStringLiteral("Network Enrollment (page)"),
                                      formatCount(branches::studentsOnPage(s.branches.items)),
                                      {},
                                      QStringLiteral("Students across loaded campuses"),
                                      {},
                                      QStringLiteral("users"),
                                      false},
                                     {QStringLiteral("Academic Faculty (page)"),
                                      formatCount(branches::staffOnPage(s.branches.items)),
                                      {},
                                      QStringLiteral("Teachers and administrative personnel"),
                                      {},
                                      QStringLiteral("briefcase"),
                                      false}};
    for (int i = 0; i < 3; ++i)
        m_cards[i]->setView(views[i]);
    kit::setTextIfChanged(m_search, s.search);
    m_showing->setText(branches::showingText(s.branches.items.size(), s.total));
    m_frame->setEmpty(QStringLiteral("No campuses found"),
                      s.search.trimmed().isEmpty()
                          ? QStringLiteral("This school has no additional branches configured yet.")
                          : QStringLiteral("No satellite branches match your search criteria."),
                      QStringLiteral("building"));
    if (!sameBranches(m_shown, s.branches.items)) {
        while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_shown = s.branches.items;
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_gridLayout->addWidget(buildCard(m_shown.at(i)), int(i / 2), int(i % 2));
    }
    m_frame->pager()->setState(s.page, int(s.total), s.pageSize);
    m_frame->showState(s.branches.loading  ? kit::ScreenFrame::Shown::Loading
                       : m_shown.isEmpty() ? kit::ScreenFrame::Shown::Empty
                                           : kit::ScreenFrame::Shown::Content);

    const bool open = bool(s.dialog.open);
    const bool editing = s.dialog.isOpen(BranchesModel::Dialog::Edit);
    if (open) {
        m_modal->setTitle(editing ? QStringLiteral("Edit Campus Branch")
                                  : QStringLiteral("Add Campus Branch"));
        m_codeLine->setText(editing && s.editing
                                ? s.editing->branchCode
                                : QStringLiteral("Configure new satellite location under your institution"));
        m_save->setText(editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Branch"));
        m_fields->showForm(s.form);
        if (auto* code = qobject_cast<QLineEdit*>(m_fields->input(QStringLiteral("branchCode"))))
            code->setReadOnly(editing);
    }
    m_fields->showProblems(open ? s.dialog.problems : QHash<QString, QString>());
    m_error->setMessage(open ? s.dialog.error : QString());
    m_save->setBusy(s.saving);
    m_modal->setOpen(open);
    const QString name = s.deleting.candidate ? s.deleting.candidate->branchName : QString();
    m_delete->showQuestionWhile(s.deleting.asking(), QStringLiteral("Delete branch?"),
                                QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(name),
                                QStringLiteral("Delete"));
    m_alert->showAlertWhile(QStringLiteral("Branches"), s.alert);
}

} // namespace zentrova
