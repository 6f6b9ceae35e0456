#include "academic/subjects_screen.h"

#include "academic/subject_assign_dialog.h"
#include "academic/subject_form_dialog.h"
#include "academic/subject_import_dialog.h"
#include "core/spreadsheet_writer.h"
#include "core/writes/subjects.h"
#include "shell/kit/choices.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/table_model.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using subjects::SubView;
using AssignmentRows = kit::RecordTableModel<subjects::Assignment>;
using SubjectRows = kit::RecordTableModel<subjects::Subject>;

// render() matches these entries by position with m_viewButtons and its texts, and takes
// int(s.view) as the page number in m_views. So this order, the order of the pages built in the
// constructor and the values of SubView must agree.
constexpr SubView kViews[] = {SubView::Subjects, SubView::Assignments, SubView::MySubjects};
// Widths of the teaching cards' grid at which another column fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;
// The letters of the subject's badge, beside its name.
constexpr int kBadgeRole = kit::TableModel::KeyRole + 1;

// Plain text format keeps QLabel from guessing at rich text: a subject named "<b>Art</b>" is shown
// with its tags. The label has no parent yet; the layout it is added to gives it one.
QLabel* plainLabel(const QString& text, const QString& styleClass = {}) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

using kit::actionButton;

// A small rounded tile with one or two letters.
QLabel* badge(const QString& text) {
    auto* l = new StatusChip(text, Tone::Info);
    l->setAlignment(Qt::AlignCenter);
    // The same least width as the tile BadgeNameDelegate paints, so a one-letter badge is as wide
    // in a card as in the table.
    l->setMinimumWidth(32);
    return l;
}

// A page's number is its place in the list given here. The render methods pick pages by number, so
// reordering a caller's list means changing the index chosen there too.
PageStack* pagesOf(std::initializer_list<QWidget*> pages) {
    auto* set = new PageStack;
    for (QWidget* p : pages)
        set->addWidget(p);
    return set;
}

// The table and its pager form one page, so both give way together when an empty state is shown
// instead.
QWidget* listWith(QWidget* table, QWidget* pager) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    layout->addWidget(table);
    layout->addWidget(pager);
    return list;
}

// The name cell: the badge, then the name, elided when the column is narrow.
class BadgeNameDelegate : public HoverRowDelegate {
public:
    using HoverRowDelegate::HoverRowDelegate;

    // Works in two passes: the style draws the cell without its text, then the tile and the name
    // are painted over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString name = opt.text;
        // The name is kept aside and cleared from the option. The style then still draws the
        // background and the selection, but not a second copy of the name under the tile.
        opt.text.clear();
        if (const QWidget* w = opt.widget)
            w->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QFont caption = Theme::font(TextRole::Caption);
        const QFontMetrics cm(caption);
        const int h = cm.height() + 8;
        const QString letters = index.data(kBadgeRole).toString();
        // The tile is at least 32 wide and otherwise leaves 6 on each side of the letters: letters
        // 14 wide give 26, raised to 32, and letters 30 wide give 42.
        const int w = std::max(32, cm.horizontalAdvance(letters) + 12);
        const QRect tile(opt.rect.left() + metrics::space2, opt.rect.center().y() - h / 2, w, h);
        const TonePair& tone = Theme::tokens().tone(Tone::Info);
        // The view uses the same painter for other cells, so the pen, brush, font and render hint
        // changed below have to be put back by restore().
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tone.background);
        painter->drawRoundedRect(tile, 6, 6);
        painter->setPen(tone.text);
        painter->setFont(caption);
        painter->drawText(tile, Qt::AlignCenter, letters);
        QFont body = Theme::font(TextRole::Body);
        body.setWeight(QFont::Medium);
        painter->setFont(body);
        painter->setPen(opt.palette.color(QPalette::Text));
        // The name starts one gap after the tile and ends one gap before the cell's right edge,
        // hence twice space2 in the width. A wider tile therefore leaves less room for the name,
        // and the elision below measures against what is left.
        const QRect text(tile.right() + metrics::space2, opt.rect.top(),
                         opt.rect.right() - tile.right() - 2 * metrics::space2, opt.rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(body).elidedText(name, Qt::ElideRight, text.width()));
        painter->restore();
    }
};

// Describes the directory table to the generic row model through lambdas that each take one
// subject. The model belongs to `parent`, not to the table that shows it.
SubjectRows* subjectRows(QObject* parent) {
    SubjectRows::Spec spec;
    // buildDirectory() hands the id that comes with a row action straight to openEditSubject() or
    // toggleStatus(), so the key has to stay the subject's id.
    spec.key = [](const subjects::Subject& s) {
        return s.id;
    };
    spec.name = [](const subjects::Subject& s) {
        return s.name;
    };
    spec.cell = [](const subjects::Subject& s, int column, int role) -> QVariant {
        // The badge letters and the status tone have roles of their own and must be answered
        // before the role test below, which returns an empty value for anything but display and
        // tooltip.
        if (column == 0 && role == kBadgeRole)
            return subjects::badgeText(s);
        if (column == 3 && role == kit::TableModel::ToneRole)
            return int(subjects::isActive(s) ? Tone::Good : Tone::Bad);
        // The tooltip repeats the cell's text, so a name cut short by a narrow column can still be
        // read in full.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (column) {
        case 0:
            return s.name;
        case 1:
            return subjects::codeLabel(s);
        case 2:
            return subjects::sectionLabel(s);
        case 3:
            return subjects::statusLabel(s);
        case 4:
            return subjects::personName(s.createdBy);
        default:
            return {};
        }
    };
    // The handler in buildDirectory() tests for "edit" and treats any other id as the status
    // switch. A third action added here would toggle the status until it gets a branch there.
    spec.actions = [](const subjects::Subject& s) {
        return QList<kit::RowAction>{{QStringLiteral("edit"), QStringLiteral("Edit")},
                                     {QStringLiteral("status"), subjects::statusTooltip(s)}};
    };
    // The columns are numbered from 0 in this order, and the switch in `cell` relies on it. Moving
    // Status, for example, also means moving the 3 in the tone test. The Actions column has no
    // case and gets an empty value.
    return new SubjectRows({{QStringLiteral("Subject Name"), 180},
                            {QStringLiteral("Subject Code"), 112},
                            {QStringLiteral("Section"), 130},
                            {QStringLiteral("Status"), 100, kit::TableColumn::Kind::Chip},
                            {QStringLiteral("Created By"), 120},
                            {QStringLiteral("Actions"), 150, kit::TableColumn::Kind::Actions}},
                           std::move(spec), parent);
}

AssignmentRows* allocationRows(QObject* parent) {
    AssignmentRows::Spec spec;
    spec.key = [](const subjects::Assignment& a) {
        return a.id;
    };
    // Subject and class together, because one subject can be allocated to several classes:
    // "Physics 2A" and "Physics 2B" are told apart where "Physics" alone would not be.
    spec.name = [](const subjects::Assignment& a) {
        return subjects::assignmentSubject(a) + u' ' + subjects::assignmentClass(a);
    };
    // No cell here has a tone or a badge, so one role test covers the whole table. Column 4 holds
    // the action and falls to the default.
    spec.cell = [](const subjects::Assignment& a, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (column) {
        case 0:
            return subjects::assignmentSubject(a);
        case 1:
            return subjects::assignmentClass(a);
        case 2:
            return subjects::assignmentTeacher(a);
        case 3:
            return subjects::assignmentPeriod(a);
        default:
            return {};
        }
    };
    // Each row has this one action, which is why the handler in buildAllocations() ignores the
    // action id and looks at the row id alone.
    spec.actions = [](const subjects::Assignment&) {
        return QList<kit::RowAction>{{QStringLiteral("marks"), QStringLiteral("Enter Marks")}};
    };
    return new AssignmentRows({{QStringLiteral("Subject"), 160},
                               {QStringLiteral("Class Arm"), 110},
                               {QStringLiteral("Subject Teacher"), 140},
                               {QStringLiteral("Session / Term"), 130},
                               {QStringLiteral("Score Sheet"), 130, kit::TableColumn::Kind::Actions}},
                              std::move(spec), parent);
}

// The table is made without a parent and gets one when listWith() puts it in a layout. The rows
// keep the parent they were given.
kit::RecordTable* tableOf(kit::TableModel* rows, const QString& objectName, const QString& name) {
    auto* t = new kit::RecordTable(rows);
    t->setObjectName(objectName);
    t->setAccessibleName(name);
    return t;
}

} // namespace

// The model and the frame are children of the screen and are made before the body runs, because
// the build methods connect to the model and add to the frame.
SubjectsScreen::SubjectsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_model(new SubjectsModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("book-open"), subjects::screenTitle(), this)) {
    setObjectName(QStringLiteral("zentrovaSubjects"));
    setAccessibleName(subjects::screenTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    buildHeader();
    m_frame->addBar(buildViewButtons());
    m_frame->setLoadingText(subjects::loadingText());
    // The pages follow the order of kViews. A braced list is evaluated from left to right, so the
    // three build methods also run in this order.
    m_views = pagesOf({buildDirectory(), buildAllocations(), buildTeaching()});
    m_frame->setContent(m_views);

    m_subjectDialog = new SubjectFormDialog(m_model, this);
    m_assignDialog = new SubjectAssignDialog(m_model, this);
    m_importDialog = new SubjectImportDialog(m_model, this);
    m_alert = new NoticeDialog(this);
    // Tells the model that the user has closed the alert. The model's alert text decides in
    // render() whether the dialog is open, so the model has to hear of it.
    connect(m_alert, &NoticeDialog::dismissed, m_model, &SubjectsModel::dismissAlert);

    // Any change of the state redraws the whole screen; there are no finer signals to connect.
    connect(m_model, &SubjectsModel::changed, this, &SubjectsScreen::render);
    // Draws the starting state by hand, since no changed() has reached the screen yet.
    render();
    // Comes last: a changed() sent while loading runs render(), which needs every button, view and
    // dialog made above.
    m_model->load();
}

void SubjectsScreen::buildHeader() {
    m_frame->setSubtitle(subjects::screenSubtitle());
    m_frame->setPendingStrip(
        new PendingStrip(m_model->services(), writes::subjectChanges(), QStringLiteral("subjects"), m_frame));
    m_export = m_frame->addAction(QStringLiteral("Export XLSX"), QStringLiteral("file-down"),
                                  QStringLiteral("subjectsExport"));
    m_import = m_frame->addAction(QStringLiteral("Bulk Upload"), QStringLiteral("upload"),
                                  QStringLiteral("subjectsImport"));
    m_assign = m_frame->addAction(QStringLiteral("Assign Subject"), QStringLiteral("user-plus"),
                                  QStringLiteral("subjectsAssign"));
    m_add = m_frame->addAction(QStringLiteral("Add Subject"), QStringLiteral("plus"),
                               QStringLiteral("subjectsAdd"), true);
    m_frame->addRefresh(QStringLiteral("Refresh"), QStringLiteral("subjectsRefresh"));

    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [model = m_model] { model->refresh(); });
    connect(m_export, &QPushButton::clicked, this, &SubjectsScreen::exportSubjects);
    connect(m_import, &QPushButton::clicked, m_model, &SubjectsModel::openImport);
    connect(m_assign, &QPushButton::clicked, m_model, &SubjectsModel::openAssign);
    connect(m_add, &QPushButton::clicked, m_model, &SubjectsModel::openAddSubject);
}

PageHeader* SubjectsScreen::header() const {
    return m_frame->header();
}

QPushButton* SubjectsScreen::refreshButton() const {
    return m_frame->refreshButton();
}

ErrorBanner* SubjectsScreen::errorBanner() const {
    return m_frame->errorBanner();
}

QWidget* SubjectsScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    for (SubView view : kViews) {
        QPushButton* b = kit::viewButton(bar, QStringLiteral("subjectsView-") + subjects::subViewKey(view));
        // `view` is captured by value, so each button keeps its own sub-view after the loop has
        // moved on. The click changes the model only; the page switches when render() runs.
        connect(b, &QPushButton::clicked, this, [this, view] { m_model->setView(view); });
        row->addWidget(b);
        // Appended in the order of kViews, because render() finds a button by the index of its
        // view.
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    return bar;
}

// Builds the search bar, the table with its pager and two empty states. Rows, counts and the page
// shown are filled in by renderDirectory().
QWidget* SubjectsScreen::buildDirectory() {
    auto* card = new Card;
    m_directory = card;
    card->setObjectName(QStringLiteral("subjectsDirectory"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("subjectsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search subject or code..."));
    m_search->setAccessibleName(QStringLiteral("Search subjects"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(360);
    kit::addSearchIcon(m_search);
    m_showing = plainLabel(QString(), QStringLiteral("muted"));
    m_showing->setObjectName(QStringLiteral("subjectsShowing"));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(metrics::space3);
    bar->addWidget(m_search, 1);
    bar->addStretch(0);
    bar->addWidget(m_showing);
    card->body()->addLayout(bar);
    // textEdited fires for typing but not for setText(). With textChanged, the text that
    // renderDirectory() writes back would come round to setSearch() again.
    connect(m_search, &QLineEdit::textEdited, m_model, &SubjectsModel::setSearch);

    m_subjectRows = subjectRows(this);
    m_subjectTable = tableOf(m_subjectRows, QStringLiteral("subjectsTable"), QStringLiteral("Subjects"));
    // Qt does not take ownership of an item delegate, so the table is made its parent and deletes
    // it.
    m_subjectTable->setItemDelegateForColumn(0, new BadgeNameDelegate(m_subjectTable));
    connect(m_subjectRows, &kit::TableModel::actionTriggered, m_model,
            [model = m_model](const QString& action, const QString& id) {
                if (action == QLatin1String("edit"))
                    model->openEditSubject(id);
                else
                    model->toggleStatus(id);
            });
    m_subjectPager = new Pagination;
    m_subjectPager->setPageSizeChoice(true);
    connect(m_subjectPager, &Pagination::pageChanged, m_model, &SubjectsModel::setPage);
    connect(m_subjectPager, &Pagination::pageSizeChanged, m_model, &SubjectsModel::setPageSize);

    // Two separate empty states: this one invites the user to add a subject, while the next says
    // that the search hides the subjects there are.
    m_noSubjects = new EmptyState(QStringLiteral("No subjects yet"),
                                  QStringLiteral("Add your first subject to the curriculum."),
                                  QStringLiteral("book-open"));
    m_noMatches = new EmptyState(QStringLiteral("No matching subjects"),
                                 QStringLiteral("Try another subject name, code or section."),
                                 QStringLiteral("search"));
    m_noSubjects->setMinimumHeight(220);
    m_noMatches->setMinimumHeight(220);
    // Page 0 is the list, 1 means nothing is loaded and 2 means nothing matches. renderDirectory()
    // uses these numbers.
    m_directoryStates = pagesOf({listWith(m_subjectTable, m_subjectPager), m_noSubjects, m_noMatches});
    card->body()->addWidget(m_directoryStates);
    return card;
}

QWidget* SubjectsScreen::buildAllocations() {
    auto* card = new Card;
    m_allocations = card;
    card->setObjectName(QStringLiteral("subjectsAllocations"));
    m_allocationHeading = plainLabel(QString(), QStringLiteral("card-title"));
    m_allocationHeading->setObjectName(QStringLiteral("allocationsHeading"));
    m_assignNewClass = actionButton(QStringLiteral("Assign New Class"), QStringLiteral("plus"),
                                    QStringLiteral("allocationsAssign"), true);
    // Opens the same dialog as the header's Assign Subject button, through the same model call.
    connect(m_assignNewClass, &QPushButton::clicked, m_model, &SubjectsModel::openAssign);
    auto* head = new QHBoxLayout;
    head->addWidget(m_allocationHeading, 1);
    head->addWidget(m_assignNewClass);
    card->body()->addLayout(head);

    m_allocationRows = allocationRows(this);
    m_allocationTable =
        tableOf(m_allocationRows, QStringLiteral("allocationsTable"), QStringLiteral("Subject allocations"));
    connect(m_allocationRows, &kit::TableModel::actionTriggered, this,
            [this](const QString&, const QString& id) {
                // openScoreSheet() wants the whole record, so the id is looked up among all
                // assignments and not just the page shown. If the assignment has gone since the
                // row was drawn, the loop ends and nothing happens.
                for (const subjects::Assignment& a : m_model->state().assignments) {
                    if (a.id == id) {
                        m_model->openScoreSheet(a);
                        return;
                    }
                }
            });
    m_allocationPager = new Pagination;
    m_allocationPager->setPageSizeChoice(true);
    connect(m_allocationPager, &Pagination::pageChanged, m_model, &SubjectsModel::setAssignmentPage);
    connect(m_allocationPager, &Pagination::pageSizeChanged, m_model, &SubjectsModel::setAssignmentPageSize);
    auto* empty =
        new EmptyState(QStringLiteral("No subject allocations yet"), QString(), QStringLiteral("users"));
    empty->setMinimumHeight(220);
    // Page 0 is the list and 1 the empty state, as renderAllocations() expects. There is no third
    // page because this view has no search.
    m_allocationStates = pagesOf({listWith(m_allocationTable, m_allocationPager), empty});
    card->body()->addWidget(m_allocationStates);
    return card;
}

// Makes an empty grid and its empty state. The cards come later from renderTeaching(), and
// layoutTeachingCards() gives them their places.
QWidget* SubjectsScreen::buildTeaching() {
    m_teaching = new QWidget;
    m_teaching->setObjectName(QStringLiteral("subjectsTeaching"));
    m_teachingGrid = new QWidget;
    m_teachingLayout = new QGridLayout(m_teachingGrid);
    m_teachingLayout->setContentsMargins(0, 0, 0, 0);
    m_teachingLayout->setSpacing(metrics::cardGap);
    // Without this, one short row of cards would be stretched over the full height of the page.
    m_teachingLayout->setAlignment(Qt::AlignTop);
    auto* emptyCard = new Card;
    auto* empty = new EmptyState(QStringLiteral("No teaching assignments yet"), QString(),
                                 QStringLiteral("notebook-pen"));
    empty->setMinimumHeight(220);
    emptyCard->addWidget(empty);
    m_teachingStates = pagesOf({m_teachingGrid, emptyCard});
    auto* layout = new QVBoxLayout(m_teaching);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_teachingStates);
    return m_teaching;
}

bool SubjectsScreen::refreshSpinning() const {
    return m_frame->refreshSpinning();
}

// During loading the frame shows its own area in place of m_views, so the current page of m_views
// would be a widget the user cannot see.
QWidget* SubjectsScreen::shownView() const {
    return m_frame->shown() == kit::ScreenFrame::Shown::Loading ? m_frame->shownArea()
                                                                : m_views->currentWidget();
}

// Copies the model's state into the widgets and keeps nothing back except the teaching cards'
// list. It runs on every change, even a typed letter, so each step must be harmless when repeated
// with the same state.
void SubjectsScreen::render() {
    const SubjectsModel::State& s = m_model->state();
    m_frame->setRefreshing(s.refreshing || s.loading);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.error);
    // Depends on the loaded subjects and not on the search, like the export itself: a search
    // without matches leaves the button enabled.
    m_export->setEnabled(!s.subjects.isEmpty());

    // Totals in the order of kViews. The search does not change the directory's count on its
    // button.
    const int counts[] = {int(s.subjects.size()), int(s.assignments.size()), int(s.myAssignments.size())};
    const QString texts[] = {subjects::directoryButtonText(counts[0]),
                             subjects::allocationsButtonText(counts[1]),
                             subjects::mySubjectsButtonText(counts[2])};
    for (int i = 0; i < 3; ++i)
        kit::showViewButton(m_viewButtons[i], texts[i], s.view == kViews[i]);
    // The enum value is the page number, so a new SubView needs a page at the same position.
    m_views->setCurrentIndex(int(s.view));
    m_frame->showState(s.loading ? kit::ScreenFrame::Shown::Loading : kit::ScreenFrame::Shown::Content);

    renderDirectory(s);
    renderAllocations(s);
    renderTeaching(s);
    m_subjectDialog->render(s);
    m_assignDialog->render(s);
    m_importDialog->render(s);

    // isOpen() keeps repeated renders from showing an alert again while its text is still set.
    if (!s.alert.isEmpty() && !m_alert->isOpen())
        m_alert->showAlert(QStringLiteral("Status not changed"), s.alert);
    else if (s.alert.isEmpty() && m_alert->isOpen())
        m_alert->close();
}

void SubjectsScreen::renderDirectory(const SubjectsModel::State& s) {
    // QLineEdit::setText() moves the cursor to the end, so a render while the user edits the
    // middle of the search must not write the same text again.
    kit::setTextIfChanged(m_search, s.search);
    const QList<subjects::Subject> filtered = m_model->filteredSubjects();
    m_showing->setText(subjects::showingText(int(filtered.size()), int(s.subjects.size())));
    // The loaded list is tested first, because with nothing loaded the filtered list is empty too.
    // With 0 subjects the result is page 1, with 40 subjects and 0 matches page 2, with 40 and 5
    // page 0.
    m_directoryStates->setCurrentIndex(s.subjects.isEmpty() ? 1 : filtered.isEmpty() ? 2 : 0);
    // The pager counts the matches and not the loaded subjects: 40 loaded with 12 matching are
    // paged as 12.
    m_subjectPager->setState(s.pager.page, int(filtered.size()), s.pager.pageSize);
    m_subjectRows->setRows(m_model->subjectPage());
}

void SubjectsScreen::renderAllocations(const SubjectsModel::State& s) {
    m_allocationHeading->setText(subjects::allocationsHeading(int(s.assignments.size())));
    m_allocationStates->setCurrentIndex(s.assignments.isEmpty() ? 1 : 0);
    // Nothing is filtered here, so the pager's total is the full number of assignments.
    m_allocationPager->setState(s.assignmentPager.page, int(s.assignments.size()),
                                s.assignmentPager.pageSize);
    m_allocationRows->setRows(m_model->assignmentPageRows());
}

void SubjectsScreen::renderTeaching(const SubjectsModel::State& s) {
    m_teachingStates->setCurrentIndex(s.myAssignments.isEmpty() ? 1 : 0);
    // Most renders leave this list alone. Returning early keeps the existing cards, with their
    // focus and hover, and spares building them again. At the start both lists are empty and there
    // is nothing to build.
    if (s.myAssignments == m_teachingShown)
        return;
    m_teachingShown = s.myAssignments;
    for (Card* c : std::as_const(m_teachingCards)) {
        m_teachingLayout->removeWidget(c);
        // Deleted later and not at once, because a render can be set off by a click on a button
        // inside this very card, and that button must outlive its own signal.
        c->deleteLater();
    }
    // The pointers are about to become invalid, and layoutTeachingCards() goes through this list.
    m_teachingCards.clear();
    for (const subjects::Assignment& a : s.myAssignments) {
        auto* card = new Card(m_teachingGrid);
        card->setProperty("teachingCard", true);
        auto* top = new QHBoxLayout;
        top->addWidget(badge(subjects::assignmentBadge(a)));
        top->addStretch(1);
        const QString status = a.status;
        // The text comes from the readable label, but the colour from the raw status.
        auto* chip = new StatusChip(subjects::assignmentStatus(a), toneForStatus(status));
        top->addWidget(chip);
        card->body()->addLayout(top);
        QLabel* name = plainLabel(a.subjectName, QStringLiteral("card-title"));
        name->setWordWrap(true);
        card->addWidget(name);
        card->addWidget(plainLabel(subjects::assignmentClassLine(a), QStringLiteral("muted")));
        auto* rule = new QFrame;
        Theme::setStyleClass(rule, QStringLiteral("rule"));
        card->addWidget(rule);
        auto* foot = new QHBoxLayout;
        foot->addWidget(plainLabel(subjects::assignmentPeriod(a), QStringLiteral("caption")), 1);
        auto* open = new QPushButton(QStringLiteral("Open Score Sheet"));
        open->setObjectName(QStringLiteral("openScoreSheet-") + a.id);
        Theme::setStyleClass(open, QStringLiteral("primary"));
        open->setCursor(Qt::PointingHandCursor);
        // Captures a copy of the assignment: the state's list can be replaced before the click,
        // and a reference into it would then be invalid.
        connect(open, &QPushButton::clicked, m_model, [model = m_model, a] { model->openScoreSheet(a); });
        foot->addWidget(open);
        card->body()->addLayout(foot);
        m_teachingCards.append(card);
    }
    // Forced, since the new cards have no place in the grid yet even when the number of columns
    // stays the same.
    layoutTeachingCards(true);
}

void SubjectsScreen::layoutTeachingCards(bool force) {
    const int w = width() - 2 * metrics::pageMargin;
    // The widest limit is tested first. After the margins are taken off, 900 gives three columns,
    // 899 and 560 give two, and 559 gives one.
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    // m_teachingColumns starts at 0, which is never a result of the line above, so the first call
    // always goes through.
    if (columns == m_teachingColumns && !force)
        return;
    m_teachingColumns = columns;
    kit::placeInColumns(m_teachingLayout, m_teachingCards, m_teachingCards.size(), columns, 3);
}

void SubjectsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Not forced: dragging the window edge moves the cards only when a column limit is crossed.
    layoutTeachingCards(false);
}

QString SubjectsScreen::exportTo(const QString& path) const {
    return writeSpreadsheet(path, subjects::exportTable(m_model->state().subjects));
}

void SubjectsScreen::exportSubjects() {
    // Every loaded subject, whatever the search shows.
    QPointer<NoticeDialog> alert(m_alert);
    // The table is built here, before the save starts, so the file holds the subjects as they were
    // at the click even if the list changes while the user picks a name.
    saveSpreadsheetAs(this, subjects::exportFileName(), subjects::exportTable(m_model->state().subjects),
                      [alert](const SaveOutcome& outcome) {
                          // The QPointer turns null if the screen and its dialog are destroyed
                          // before the save ends, and the message is then dropped. Outcomes other
                          // than a failure show nothing here.
                          if (outcome.status == SaveOutcome::Status::Failed && alert)
                              alert->showAlert(QStringLiteral("Export failed"), outcome.error);
                      });
}

} // namespace zentrova
