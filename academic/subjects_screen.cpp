#include "academic/subjects_screen.h"

#include "academic/subject_assign_dialog.h"
#include "academic/subject_form_dialog.h"
#include "academic/subject_import_dialog.h"
#include "core/spreadsheet_writer.h"
#include "shell/kit/choices.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/icon_spin.h"
#include "shell/workspace/screen_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using subjects::SubView;

constexpr SubView kViews[] = {SubView::Subjects, SubView::Assignments, SubView::MySubjects};
// Widths of the teaching cards' grid at which another column fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;

QString textOf(const QJsonValue& record, const char* field) {
    return record.toObject().value(QLatin1String(field)).toString();
}

QLabel* plainLabel(const QString& text, const QString& styleClass = {}) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

using kit::actionButton;

QTableWidget* table(const QStringList& headers, const QString& objectName, const QString& name) {
    auto* t = new QTableWidget(0, int(headers.size()));
    t->setObjectName(objectName);
    t->setAccessibleName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Theme::styleTable(t);
    return t;
}

// The table grows with its rows, so that the page scrolls rather than the table.
void fitHeight(QTableWidget* t) {
    int h = t->horizontalHeader()->height() + 2 * t->frameWidth();
    for (int r = 0; r < t->rowCount(); ++r)
        h += t->rowHeight(r);
    t->setFixedHeight(h);
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A small rounded tile with one or two letters.
QLabel* badge(const QString& text) {
    auto* l = new StatusChip(text, Tone::Info);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(32);
    return l;
}

QWidget* cellBox(QWidget* content, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(metrics::space2, 0, metrics::space2, 0);
    row->setSpacing(metrics::space2);
    row->addWidget(content, 0, align);
    if (align & Qt::AlignLeft)
        row->addStretch(1);
    return box;
}

PageStack* pagesOf(std::initializer_list<QWidget*> pages) {
    auto* set = new PageStack;
    for (QWidget* p : pages)
        set->addWidget(p);
    return set;
}

} // namespace

SubjectsScreen::SubjectsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_model(new SubjectsModel(services, this)) {
    setObjectName(QStringLiteral("zentrovaSubjects"));
    setAccessibleName(subjects::screenTitle());

    auto* page = new QWidget;
    QVBoxLayout* layout = kit::pageColumn(page);
    layout->addWidget(buildHeader());
    m_error = new ErrorBanner(page);
    layout->addWidget(m_error);
    layout->addWidget(buildViewButtons());
    m_loading = new LoadingState(subjects::loadingText());
    m_loading->setMinimumHeight(240);
    m_views = pagesOf({m_loading, buildDirectory(), buildAllocations(), buildTeaching()});
    layout->addWidget(m_views);
    layout->addStretch(1);

    kit::scrollPage(this, page);

    m_subjectDialog = new SubjectFormDialog(m_model, this);
    m_assignDialog = new SubjectAssignDialog(m_model, this);
    m_importDialog = new SubjectImportDialog(m_model, this);
    m_alert = new NoticeDialog(this);
    connect(m_alert, &NoticeDialog::dismissed, m_model, &SubjectsModel::dismissAlert);

    connect(m_model, &SubjectsModel::changed, this, &SubjectsScreen::render);
    render();
    m_model->load();
}

void SubjectsScreen::registerIn(ScreenRegistry& registry, AppServices& services) {
    AppServices* s = &services;
    registry.add(QStringLiteral("subjects"),
                 [s](const ScreenContext& context) { return new SubjectsScreen(*s, context.parent); });
}

QWidget* SubjectsScreen::buildHeader() {
    m_header = new PageHeader(QStringLiteral("book-open"), subjects::screenTitle());
    m_header->setSubtitle(subjects::screenSubtitle());
    m_refresh =
        kit::refreshButton(QStringLiteral("subjectsRefresh"), QStringLiteral("Refresh"), &m_refreshSpin);
    m_export = actionButton(QStringLiteral("Export XLSX"), QStringLiteral("file-down"),
                            QStringLiteral("subjectsExport"), false);
    m_import = actionButton(QStringLiteral("Bulk Upload"), QStringLiteral("upload"),
                            QStringLiteral("subjectsImport"), false);
    m_assign = actionButton(QStringLiteral("Assign Subject"), QStringLiteral("user-plus"),
                            QStringLiteral("subjectsAssign"), false);
    m_add = actionButton(QStringLiteral("Add Subject"), QStringLiteral("plus"), QStringLiteral("subjectsAdd"),
                         true);
    for (QWidget* w :
         {static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_import),
          static_cast<QWidget*>(m_assign), static_cast<QWidget*>(m_add)})
        m_header->addAction(w);

    connect(m_refresh, &QPushButton::clicked, m_model, [model = m_model] { model->refresh(); });
    connect(m_export, &QPushButton::clicked, this, &SubjectsScreen::exportSubjects);
    connect(m_import, &QPushButton::clicked, m_model, &SubjectsModel::openImport);
    connect(m_assign, &QPushButton::clicked, m_model, &SubjectsModel::openAssign);
    connect(m_add, &QPushButton::clicked, m_model, &SubjectsModel::openAddSubject);
    return m_header;
}

QWidget* SubjectsScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    for (SubView view : kViews) {
        QPushButton* b = kit::viewButton(bar, QStringLiteral("subjectsView-") + subjects::subViewKey(view));
        connect(b, &QPushButton::clicked, this, [this, view] { m_model->setView(view); });
        row->addWidget(b);
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    return bar;
}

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
    m_search->addAction(Theme::icon(QStringLiteral("search"), Theme::tokens().textMuted),
                        QLineEdit::LeadingPosition);
    m_showing = plainLabel(QString(), QStringLiteral("muted"));
    m_showing->setObjectName(QStringLiteral("subjectsShowing"));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(metrics::space3);
    bar->addWidget(m_search, 1);
    bar->addStretch(0);
    bar->addWidget(m_showing);
    card->body()->addLayout(bar);
    connect(m_search, &QLineEdit::textEdited, m_model, &SubjectsModel::setSearch);

    m_subjectTable =
        table({QStringLiteral("Subject Name"), QStringLiteral("Subject Code"), QStringLiteral("Section"),
               QStringLiteral("Status"), QStringLiteral("Created By"), QStringLiteral("Actions")},
              QStringLiteral("subjectsTable"), QStringLiteral("Subjects"));
    // The name takes the room that is left; the other columns are as wide as what they hold.
    for (int c : {1, 2, 4})
        m_subjectTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Chips and buttons are cell widgets, which the contents measure does not see.
    m_subjectTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
    m_subjectTable->setColumnWidth(3, 112);
    m_subjectTable->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Fixed);
    m_subjectTable->setColumnWidth(5, 96);
    m_subjectPager = new Pagination;
    m_subjectPager->setPageSizeChoice(true);
    connect(m_subjectPager, &Pagination::pageChanged, m_model, &SubjectsModel::setPage);
    connect(m_subjectPager, &Pagination::pageSizeChanged, m_model, &SubjectsModel::setPageSize);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(metrics::space3);
    listLayout->addWidget(m_subjectTable);
    listLayout->addWidget(m_subjectPager);

    m_noSubjects = new EmptyState(QStringLiteral("No subjects yet"),
                                  QStringLiteral("Add your first subject to the curriculum."),
                                  QStringLiteral("book-open"));
    m_noMatches = new EmptyState(QStringLiteral("No matching subjects"),
                                 QStringLiteral("Try another subject name, code or section."),
                                 QStringLiteral("search"));
    m_noSubjects->setMinimumHeight(220);
    m_noMatches->setMinimumHeight(220);
    m_directoryStates = pagesOf({list, m_noSubjects, m_noMatches});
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
    connect(m_assignNewClass, &QPushButton::clicked, m_model, &SubjectsModel::openAssign);
    auto* head = new QHBoxLayout;
    head->addWidget(m_allocationHeading, 1);
    head->addWidget(m_assignNewClass);
    card->body()->addLayout(head);

    m_allocationTable =
        table({QStringLiteral("Subject"), QStringLiteral("Class Arm"), QStringLiteral("Subject Teacher"),
               QStringLiteral("Session / Term"), QStringLiteral("Score Sheet")},
              QStringLiteral("allocationsTable"), QStringLiteral("Subject allocations"));
    m_allocationPager = new Pagination;
    m_allocationPager->setPageSizeChoice(true);
    connect(m_allocationPager, &Pagination::pageChanged, m_model, &SubjectsModel::setAssignmentPage);
    connect(m_allocationPager, &Pagination::pageSizeChanged, m_model, &SubjectsModel::setAssignmentPageSize);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(metrics::space3);
    listLayout->addWidget(m_allocationTable);
    listLayout->addWidget(m_allocationPager);
    auto* empty =
        new EmptyState(QStringLiteral("No subject allocations yet"), QString(), QStringLiteral("users"));
    empty->setMinimumHeight(220);
    m_allocationStates = pagesOf({list, empty});
    card->body()->addWidget(m_allocationStates);
    return card;
}

QWidget* SubjectsScreen::buildTeaching() {
    m_teaching = new QWidget;
    m_teaching->setObjectName(QStringLiteral("subjectsTeaching"));
    m_teachingGrid = new QWidget;
    m_teachingLayout = new QGridLayout(m_teachingGrid);
    m_teachingLayout->setContentsMargins(0, 0, 0, 0);
    m_teachingLayout->setSpacing(metrics::cardGap);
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
    return m_refreshSpin->isSpinning();
}

QWidget* SubjectsScreen::shownView() const {
    return m_views->currentWidget();
}

void SubjectsScreen::render() {
    const SubjectsModel::State& s = m_model->state();
    m_refresh->setEnabled(!s.refreshing && !s.loading);
    m_refreshSpin->setSpinning(s.refreshing);
    m_export->setEnabled(!s.subjects.isEmpty());
    m_error->setMessage(s.error);

    const int counts[] = {int(s.subjects.size()), int(s.assignments.size()), int(s.myAssignments.size())};
    const QString texts[] = {subjects::directoryButtonText(counts[0]),
                             subjects::allocationsButtonText(counts[1]),
                             subjects::mySubjectsButtonText(counts[2])};
    for (int i = 0; i < 3; ++i)
        kit::showViewButton(m_viewButtons[i], texts[i], s.view == kViews[i]);
    m_views->setCurrentIndex(s.loading ? 0 : 1 + int(s.view));

    renderDirectory(s);
    renderAllocations(s);
    renderTeaching(s);
    m_subjectDialog->render(s);
    m_assignDialog->render(s);
    m_importDialog->render(s);

    if (!s.alert.isEmpty() && !m_alert->isOpen())
        m_alert->showAlert(QStringLiteral("Status not changed"), s.alert);
    else if (s.alert.isEmpty() && m_alert->isOpen())
        m_alert->close();
}

void SubjectsScreen::renderDirectory(const SubjectsModel::State& s) {
    if (m_search->text() != s.search)
        m_search->setText(s.search);
    const QList<QJsonObject> filtered = m_model->filteredSubjects();
    m_showing->setText(subjects::showingText(int(filtered.size()), int(s.subjects.size())));
    m_directoryStates->setCurrentIndex(s.subjects.isEmpty() ? 1 : filtered.isEmpty() ? 2 : 0);
    m_subjectPager->setState(s.page, int(filtered.size()), s.pageSize);

    const QList<QJsonObject> rows = m_model->subjectPage();
    QStringList signature;
    for (const QJsonObject& r : rows)
        signature << QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
    if (signature == m_subjectRowsShown)
        return;
    m_subjectRowsShown = signature;
    m_subjectTable->clearContents();
    m_subjectTable->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QJsonObject& subject = rows[r];
        const QString id = textOf(subject, "_id");
        auto* name = new QWidget;
        auto* nameRow = new QHBoxLayout(name);
        nameRow->setContentsMargins(metrics::space2, 0, metrics::space2, 0);
        nameRow->setSpacing(metrics::space2);
        nameRow->addWidget(badge(subjects::badgeText(subject)));
        QLabel* title = plainLabel(textOf(subject, "subjectName"));
        QFont f = Theme::font(TextRole::Body);
        f.setWeight(QFont::Medium);
        title->setFont(f);
        nameRow->addWidget(title, 1);
        m_subjectTable->setCellWidget(r, 0, name);
        m_subjectTable->setItem(r, 1, cell(subjects::codeLabel(subject)));
        m_subjectTable->setItem(r, 2, cell(subjects::sectionLabel(subject)));
        auto* chip = new StatusChip(subjects::statusLabel(subject),
                                    subjects::isActive(subject) ? Tone::Good : Tone::Bad);
        m_subjectTable->setCellWidget(r, 3, cellBox(chip));
        m_subjectTable->setItem(r, 4, cell(subjects::personName(subject.value(QLatin1String("createdBy")))));

        auto* actions = new QWidget;
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(metrics::space1, 0, metrics::space1, 0);
        actionRow->setSpacing(metrics::space1);
        QPushButton* edit = choices::iconButton(QStringLiteral("pencil"), QStringLiteral("Edit"),
                                                QStringLiteral("subjectEdit-") + id);
        QPushButton* status = choices::iconButton(
            subjects::isActive(subject) ? QStringLiteral("ban") : QStringLiteral("circle-check"),
            subjects::statusTooltip(subject), QStringLiteral("subjectStatus-") + id);
        connect(edit, &QPushButton::clicked, m_model, [model = m_model, id] { model->openEditSubject(id); });
        connect(status, &QPushButton::clicked, m_model, [model = m_model, id] { model->toggleStatus(id); });
        actionRow->addWidget(edit);
        actionRow->addWidget(status);
        actionRow->addStretch(1);
        m_subjectTable->setCellWidget(r, 5, actions);
    }
    fitHeight(m_subjectTable);
}

void SubjectsScreen::renderAllocations(const SubjectsModel::State& s) {
    m_allocationHeading->setText(subjects::allocationsHeading(int(s.assignments.size())));
    m_allocationStates->setCurrentIndex(s.assignments.isEmpty() ? 1 : 0);
    m_allocationPager->setState(s.assignmentPage, int(s.assignments.size()), s.assignmentPageSize);

    const QList<QJsonObject> rows = m_model->assignmentPageRows();
    QStringList signature;
    for (const QJsonObject& r : rows)
        signature << QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
    if (signature == m_allocationRowsShown)
        return;
    m_allocationRowsShown = signature;
    m_allocationTable->clearContents();
    m_allocationTable->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QJsonObject& a = rows[r];
        m_allocationTable->setItem(r, 0, cell(subjects::assignmentSubject(a)));
        m_allocationTable->setItem(r, 1, cell(subjects::assignmentClass(a)));
        m_allocationTable->setItem(r, 2, cell(subjects::assignmentTeacher(a)));
        m_allocationTable->setItem(r, 3, cell(subjects::assignmentPeriod(a)));
        QPushButton* open = actionButton(QStringLiteral("Enter Marks"), QStringLiteral("clipboard-pen"),
                                         QStringLiteral("enterMarks-") + textOf(a, "_id"), false);
        connect(open, &QPushButton::clicked, m_model, [model = m_model, a] { model->openScoreSheet(a); });
        m_allocationTable->setCellWidget(r, 4, cellBox(open));
    }
    fitHeight(m_allocationTable);
}

void SubjectsScreen::renderTeaching(const SubjectsModel::State& s) {
    m_teachingStates->setCurrentIndex(s.myAssignments.isEmpty() ? 1 : 0);
    QStringList signature;
    for (const QJsonObject& a : s.myAssignments)
        signature << QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    if (signature == m_teachingShown)
        return;
    m_teachingShown = signature;
    for (Card* c : std::as_const(m_teachingCards)) {
        m_teachingLayout->removeWidget(c);
        c->deleteLater();
    }
    m_teachingCards.clear();
    for (const QJsonObject& a : s.myAssignments) {
        auto* card = new Card(m_teachingGrid);
        card->setProperty("teachingCard", true);
        auto* top = new QHBoxLayout;
        top->addWidget(badge(subjects::assignmentBadge(a)));
        top->addStretch(1);
        const QString status = textOf(a, "status");
        auto* chip = new StatusChip(subjects::assignmentStatus(a), toneForStatus(status));
        top->addWidget(chip);
        card->body()->addLayout(top);
        QLabel* name = plainLabel(textOf(a.value(QLatin1String("subject")), "subjectName"),
                                  QStringLiteral("card-title"));
        name->setWordWrap(true);
        card->addWidget(name);
        card->addWidget(plainLabel(subjects::assignmentClassLine(a), QStringLiteral("muted")));
        auto* rule = new QFrame;
        Theme::setStyleClass(rule, QStringLiteral("rule"));
        card->addWidget(rule);
        auto* foot = new QHBoxLayout;
        foot->addWidget(plainLabel(subjects::assignmentPeriod(a), QStringLiteral("caption")), 1);
        auto* open = new QPushButton(QStringLiteral("Open Score Sheet"));
        open->setObjectName(QStringLiteral("openScoreSheet-") + textOf(a, "_id"));
        Theme::setStyleClass(open, QStringLiteral("primary"));
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, m_model, [model = m_model, a] { model->openScoreSheet(a); });
        foot->addWidget(open);
        card->body()->addLayout(foot);
        m_teachingCards.append(card);
    }
    layoutTeachingCards(true);
}

void SubjectsScreen::layoutTeachingCards(bool force) {
    const int w = width() - 2 * metrics::pageMargin;
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (columns == m_teachingColumns && !force)
        return;
    m_teachingColumns = columns;
    kit::placeInColumns(m_teachingLayout, m_teachingCards, m_teachingCards.size(), columns, 3);
}

void SubjectsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTeachingCards(false);
    choices::fitButtons({m_export, m_import, m_assign, m_add},
                        kit::headerButtonRoom(width(), m_header, m_refresh));
}

QString SubjectsScreen::exportTo(const QString& path) const {
    return writeSpreadsheet(path, subjects::exportTable(m_model->state().subjects));
}

void SubjectsScreen::exportSubjects() {
    // Every loaded subject, whatever the search shows.
    QPointer<NoticeDialog> alert(m_alert);
    saveSpreadsheetAs(this, subjects::exportFileName(), subjects::exportTable(m_model->state().subjects),
                      [alert](const SaveOutcome& outcome) {
                          if (outcome.status == SaveOutcome::Status::Failed && alert)
                              alert->showAlert(QStringLiteral("Export failed"), outcome.error);
                      });
}

} // namespace zentrova
