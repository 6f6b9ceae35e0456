#include "academic/periods_screen.h"

#include "academic/form_field.h"
#include "academic/notice_dialog.h"
#include "academic/page_slice.h"
#include "academic/page_stack.h"
#include "academic/period_table.h"
#include "academic/screen_parts.h"
#include "academic/section_card.h"
#include "core/app_services.h"
#include "core/school_store.h"
#include "shell/kit/date_field.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/icon_spin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const StyleRules kStyle(QStringLiteral("QLabel#sectionCode { color: @accent@; }"));

using View = PeriodsModel::View;
using Dialog = PeriodsModel::Dialog;

constexpr View kViews[] = {View::Sessions, View::Terms, View::Sections};
// Widths of the sections grid at which another column fits.
constexpr int kFourAcross = 1000;
constexpr int kTwoAcross = 520;
// Below this width the create button shows its icon only (the window's narrowest content area is about
// 780 px wide).
constexpr int kCompactHeader = 1000;

QString viewName(View view) {
    switch (view) {
    case View::Terms:
        return QStringLiteral("terms");
    case View::Sections:
        return QStringLiteral("sections");
    case View::Sessions:
        break;
    }
    return QStringLiteral("sessions");
}

QString emptyIcon(View view) {
    switch (view) {
    case View::Terms:
        return QStringLiteral("calendar-clock");
    case View::Sections:
        return QStringLiteral("layers");
    case View::Sessions:
        break;
    }
    return QStringLiteral("calendar-range");
}

using academic::formBody;
using academic::setTextIfChanged;

QHBoxLayout* pairRow(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

} // namespace

PeriodsScreen::PeriodsScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new PeriodsModel(services, tabId, this)) {
    setObjectName(QStringLiteral("zentrovaPeriods"));
    setAccessibleName(periods::title());

    auto* page = new QWidget;
    QVBoxLayout* layout = academic::pageColumn(page);
    layout->addWidget(buildHeader());
    m_error = new ErrorBanner(page);
    layout->addWidget(m_error);
    layout->addWidget(buildViewButtons());

    m_views = new PageStack(page);
    m_states.resize(3);
    m_loading.resize(3);
    m_empty.resize(3);
    m_pagers.resize(3);
    m_views->addWidget(buildStates(View::Sessions, buildSessionsView()));
    m_views->addWidget(buildStates(View::Terms, buildTermsView()));
    m_views->addWidget(buildStates(View::Sections, buildSectionsView()));
    layout->addWidget(m_views);
    layout->addStretch(1);

    academic::scrollPage(this, page);

    buildSessionDialog();
    buildTermDialog();
    buildSectionDialog();
    m_alert = new NoticeDialog(this);
    connect(m_alert, &NoticeDialog::dismissed, m_model, &PeriodsModel::dismissAlert);

    connect(m_model, &PeriodsModel::changed, this, &PeriodsScreen::render);
    connect(Theme::instance(), &Theme::changed, this, &PeriodsScreen::refreshLook);
    refreshLook();
    render();
    m_model->load();
}

void PeriodsScreen::showTab(const QString& tabId, const QJsonObject& params) {
    Q_UNUSED(params);
    m_model->followTab(tabId);
}

QWidget* PeriodsScreen::buildHeader() {
    m_header = new PageHeader(QStringLiteral("calendar-range"), periods::title());
    m_header->setSubtitle(periods::subtitle());

    m_refresh = academic::refreshButton(QStringLiteral("periodsRefresh"),
                                        QStringLiteral("Refresh academic data"), &m_refreshSpin);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_model->refresh(); });

    // Its words follow the sub-view (renderHeader).
    m_create =
        academic::actionButton(QString(), QStringLiteral("plus"), QStringLiteral("periodsCreate"), true);
    connect(m_create, &QPushButton::clicked, this, [this] {
        switch (m_model->state().view) {
        case View::Sessions:
            m_model->openDialog(Dialog::Session);
            break;
        case View::Terms:
            m_model->openDialog(Dialog::Term);
            break;
        case View::Sections:
            m_model->openDialog(Dialog::Section);
            break;
        }
    });
    m_header->addAction(m_refresh);
    m_header->addAction(m_create);
    return m_header;
}

QWidget* PeriodsScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    for (View view : kViews) {
        QPushButton* b = academic::viewButton(bar, QStringLiteral("periodsView-") + viewName(view));
        connect(b, &QPushButton::clicked, this, [this, view] { m_model->setView(view); });
        row->addWidget(b);
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    // On a narrow screen the current period moves here from the header's title row.
    m_compactChip = new StatusChip(QString(), Tone::Good, bar);
    m_compactChip->setObjectName(QStringLiteral("periodsActiveChip"));
    m_compactChip->hide();
    row->addWidget(m_compactChip, 0, Qt::AlignVCenter);
    return bar;
}

QStackedWidget* PeriodsScreen::buildStates(View view, QWidget* content) {
    const int i = int(view);
    auto* stack = new PageStack;
    stack->setObjectName(QStringLiteral("periodsStates-") + viewName(view));
    m_loading[i] = new LoadingState(periods::loadingText(view));
    m_loading[i]->setMinimumHeight(200);
    m_empty[i] = new EmptyState(periods::emptyTitle(view), periods::emptyText(view), emptyIcon(view));
    m_empty[i]->setMinimumHeight(220);
    auto* emptyCard = new Card;
    emptyCard->addWidget(m_empty[i]);
    stack->addWidget(m_loading[i]);
    stack->addWidget(emptyCard);
    stack->addWidget(content);
    m_states[i] = stack;
    return stack;
}

QWidget* PeriodsScreen::buildSessionsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    m_sessionsTable = new PeriodTable({QStringLiteral("Session Name"), QStringLiteral("Calendar Start"),
                                       QStringLiteral("Calendar End"), QStringLiteral("Created By")},
                                      {1, 2}, area);
    m_sessionsTable->setObjectName(QStringLiteral("sessionsTable"));
    m_sessionsTable->setAccessibleName(QStringLiteral("Academic sessions"));
    connect(m_sessionsTable, &PeriodTable::activateRequested, this,
            [this](const QString& id) { m_model->activateSession(id); });
    auto* pager = new Pagination(area);
    pager->setPageSizeChoice(true);
    connect(pager, &Pagination::pageChanged, this, [this](int p) { m_model->setPage(View::Sessions, p); });
    connect(pager, &Pagination::pageSizeChanged, this,
            [this](int size) { m_model->setPageSize(View::Sessions, size); });
    m_pagers[int(View::Sessions)] = pager;
    layout->addWidget(m_sessionsTable);
    layout->addWidget(pager);
    return area;
}

QWidget* PeriodsScreen::buildTermsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    m_termsTable = new PeriodTable({QStringLiteral("Term Title"), QStringLiteral("Academic Session"),
                                    QStringLiteral("Resumption Date"), QStringLiteral("Vacation Date")},
                                   {2, 3}, area);
    m_termsTable->setObjectName(QStringLiteral("termsTable"));
    m_termsTable->setAccessibleName(QStringLiteral("Academic terms"));
    connect(m_termsTable, &PeriodTable::activateRequested, this,
            [this](const QString& id) { m_model->activateTerm(id); });
    auto* pager = new Pagination(area);
    pager->setPageSizeChoice(true);
    connect(pager, &Pagination::pageChanged, this, [this](int p) { m_model->setPage(View::Terms, p); });
    connect(pager, &Pagination::pageSizeChanged, this,
            [this](int size) { m_model->setPageSize(View::Terms, size); });
    m_pagers[int(View::Terms)] = pager;
    layout->addWidget(m_termsTable);
    layout->addWidget(pager);
    return area;
}

QWidget* PeriodsScreen::buildSectionsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    m_sectionGrid = new QWidget(area);
    m_sectionGrid->setObjectName(QStringLiteral("sectionsGrid"));
    m_sectionLayout = new QGridLayout(m_sectionGrid);
    m_sectionLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionLayout->setSpacing(metrics::cardGap);
    auto* pager = new Pagination(area);
    pager->setPageSizeChoice(true, {4, 8, 16});
    connect(pager, &Pagination::pageChanged, this, [this](int p) { m_model->setPage(View::Sections, p); });
    connect(pager, &Pagination::pageSizeChanged, this,
            [this](int size) { m_model->setPageSize(View::Sections, size); });
    m_pagers[int(View::Sections)] = pager;
    layout->addWidget(m_sectionGrid);
    layout->addWidget(pager);
    return area;
}

Modal* PeriodsScreen::buildDialog(Dialog dialog, const QString& title, QWidget* body,
                                  const QString& saveText) {
    auto* modal = new Modal(this, title);
    auto* error = new ErrorBanner(body);
    qobject_cast<QVBoxLayout*>(body->layout())->insertWidget(0, error);
    modal->setBody(body);
    academic::addCancelButton(modal);
    BusyButton* save = academic::addSubmitButton(modal, saveText, QStringLiteral("periodsSave"));
    connect(modal, &Modal::closeRequested, this, [this, dialog] { m_model->closeDialog(dialog); });
    connect(save, &QPushButton::clicked, this, [this, dialog] {
        switch (dialog) {
        case Dialog::Session:
            m_model->submitSession();
            break;
        case Dialog::Term:
            m_model->submitTerm();
            break;
        case Dialog::Section:
            m_model->submitSection();
            break;
        }
    });
    m_saveButtons.append(save);
    m_dialogErrors.append(error);
    return modal;
}

void PeriodsScreen::buildSessionDialog() {
    QVBoxLayout* layout = nullptr;
    QWidget* body = formBody(&layout);
    m_sessionTitle = new QLineEdit;
    m_sessionTitle->setObjectName(QStringLiteral("sessionTitle"));
    m_sessionTitle->setPlaceholderText(QStringLiteral("e.g. 2025/2026"));
    auto* title = new FormField(QStringLiteral("Session Title *"), m_sessionTitle, body);
    title->setHint(QStringLiteral("Format: YYYY/YYYY, e.g. 2025/2026"));
    title->setObjectName(QLatin1String(PeriodsModel::kTitleField));
    m_sessionStart = new DateField;
    m_sessionStart->setObjectName(QStringLiteral("sessionStart"));
    m_sessionEnd = new DateField;
    m_sessionEnd->setObjectName(QStringLiteral("sessionEnd"));
    auto* start = new FormField(QStringLiteral("Start Date *"), m_sessionStart, body);
    start->setObjectName(QLatin1String(PeriodsModel::kStartField));
    auto* end = new FormField(QStringLiteral("End Date *"), m_sessionEnd, body);
    end->setObjectName(QLatin1String(PeriodsModel::kEndField));
    connect(m_sessionStart, &TypedField::problemChanged, start, &FormField::setHint);
    connect(m_sessionEnd, &TypedField::problemChanged, end, &FormField::setHint);
    layout->addWidget(title);
    layout->addLayout(pairRow(start, end));
    m_fields << title << start << end;
    for (FormField* f : {title, start, end})
        f->setProperty("dialog", int(Dialog::Session));

    m_sessionDialog = buildDialog(Dialog::Session, QStringLiteral("Add Academic Session"), body,
                                  QStringLiteral("Save Session"));
    connect(m_sessionTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
        PeriodsModel::SessionForm f = m_model->state().sessionForm;
        f.title = text;
        m_model->setSessionForm(f);
    });
    connect(m_sessionStart, &DateField::valueChanged, this, [this](const QDate& date) {
        PeriodsModel::SessionForm f = m_model->state().sessionForm;
        f.startDate = date;
        m_model->setSessionForm(f);
    });
    connect(m_sessionEnd, &DateField::valueChanged, this, [this](const QDate& date) {
        PeriodsModel::SessionForm f = m_model->state().sessionForm;
        f.endDate = date;
        m_model->setSessionForm(f);
    });
}

void PeriodsScreen::buildTermDialog() {
    QVBoxLayout* layout = nullptr;
    QWidget* body = formBody(&layout);
    m_termName = new QComboBox;
    m_termName->setObjectName(QStringLiteral("termName"));
    m_termName->addItem(QStringLiteral("First Term"), QStringLiteral("1st"));
    m_termName->addItem(QStringLiteral("Second Term"), QStringLiteral("2nd"));
    m_termName->addItem(QStringLiteral("Third Term"), QStringLiteral("3rd"));
    m_termSession = new QComboBox;
    m_termSession->setObjectName(QStringLiteral("termSession"));
    auto* name = new FormField(QStringLiteral("Term Name *"), m_termName, body);
    auto* session = new FormField(QStringLiteral("Academic Session *"), m_termSession, body);
    session->setObjectName(QLatin1String(PeriodsModel::kSessionField));
    m_termOpen = new DateField;
    m_termOpen->setObjectName(QStringLiteral("termOpen"));
    m_termClose = new DateField;
    m_termClose->setObjectName(QStringLiteral("termClose"));
    auto* open = new FormField(QStringLiteral("Open / Resumption *"), m_termOpen, body);
    open->setObjectName(QLatin1String(PeriodsModel::kStartField));
    auto* close = new FormField(QStringLiteral("Vacation Date *"), m_termClose, body);
    close->setObjectName(QLatin1String(PeriodsModel::kEndField));
    connect(m_termOpen, &TypedField::problemChanged, open, &FormField::setHint);
    connect(m_termClose, &TypedField::problemChanged, close, &FormField::setHint);
    layout->addLayout(pairRow(name, session));
    layout->addLayout(pairRow(open, close));
    m_fields << name << session << open << close;
    for (FormField* f : {name, session, open, close})
        f->setProperty("dialog", int(Dialog::Term));

    m_termDialog =
        buildDialog(Dialog::Term, QStringLiteral("Add Academic Term"), body, QStringLiteral("Save Term"));
    connect(m_termName, &QComboBox::activated, this, [this](int index) {
        PeriodsModel::TermForm f = m_model->state().termForm;
        f.term = m_termName->itemData(index).toString();
        m_model->setTermForm(f);
    });
    connect(m_termSession, &QComboBox::activated, this, [this](int index) {
        PeriodsModel::TermForm f = m_model->state().termForm;
        f.session = m_termSession->itemData(index).toString();
        m_model->setTermForm(f);
    });
    connect(m_termOpen, &DateField::valueChanged, this, [this](const QDate& date) {
        PeriodsModel::TermForm f = m_model->state().termForm;
        f.openDate = date;
        m_model->setTermForm(f);
    });
    connect(m_termClose, &DateField::valueChanged, this, [this](const QDate& date) {
        PeriodsModel::TermForm f = m_model->state().termForm;
        f.closeDate = date;
        m_model->setTermForm(f);
    });
}

void PeriodsScreen::buildSectionDialog() {
    QVBoxLayout* layout = nullptr;
    QWidget* body = formBody(&layout);
    m_sectionName = new QLineEdit;
    m_sectionName->setObjectName(QStringLiteral("sectionName"));
    m_sectionName->setPlaceholderText(QStringLiteral("e.g. Senior Secondary School"));
    auto* name = new FormField(QStringLiteral("Section Name *"), m_sectionName, body);
    name->setObjectName(QLatin1String(PeriodsModel::kNameField));
    name->setProperty("dialog", int(Dialog::Section));
    layout->addWidget(name);
    m_fields << name;
    m_sectionDialog = buildDialog(Dialog::Section, QStringLiteral("Add School Section"), body,
                                  QStringLiteral("Save Section"));
    connect(m_sectionName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model->setSectionForm({text}); });
}

bool PeriodsScreen::refreshSpinning() const {
    return m_refreshSpin->isSpinning();
}

QWidget* PeriodsScreen::shownArea(View view) const {
    return m_states.value(int(view)) ? m_states[int(view)]->currentWidget() : nullptr;
}

BusyButton* PeriodsScreen::saveButton(Dialog dialog) const {
    return m_saveButtons.value(int(dialog));
}

ErrorBanner* PeriodsScreen::dialogError(Dialog dialog) const {
    return m_dialogErrors.value(int(dialog));
}

void PeriodsScreen::render() {
    const PeriodsModel::State& s = m_model->state();
    renderHeader(s);
    m_error->setMessage(s.error);

    const int counts[] = {int(s.sessions.size()), int(s.terms.size()), int(s.sections.size())};
    for (View view : kViews) {
        academic::showViewButton(m_viewButtons[int(view)],
                                 periods::subViewButtonText(view, counts[int(view)]), s.view == view);
    }
    m_views->setCurrentIndex(int(s.view));

    renderSessions(s);
    renderTerms(s);
    renderSections(s);
    renderDialogs(s);

    if (!s.alert.isEmpty() && !m_alert->isOpen())
        m_alert->showAlert(QStringLiteral("Activation failed"), s.alert);
    else if (s.alert.isEmpty() && m_alert->isOpen())
        m_alert->close();
}

void PeriodsScreen::renderHeader(const PeriodsModel::State& s) {
    const SchoolStore::State& school = m_model->services().school().state();
    const bool compact = width() < kCompactHeader;
    const QString chip = periods::activeChipText(school.currentSession, school.currentTerm);
    m_header->setBadge(compact ? QString() : chip, Tone::Good);
    m_compactChip->setText(chip);
    m_compactChip->setVisible(compact && !chip.isEmpty());
    m_refresh->setEnabled(!s.refreshing);
    m_refreshSpin->setSpinning(s.refreshing);
    const QString create = periods::createButtonText(s.view);
    m_create->setText(compact ? QString() : QLatin1Char(' ') + create);
    m_create->setAccessibleName(create);
    m_create->setEnabled(s.view != View::Terms || !s.sessions.isEmpty());
    m_create->setToolTip(s.view == View::Terms && s.sessions.isEmpty()
                             ? QStringLiteral("Create a session first.")
                         : compact ? create
                                   : QString());
}

void PeriodsScreen::renderStates(View view, bool loading, bool empty) {
    // A reload keeps the rows on screen; the placeholder stands in only while nothing is there yet.
    QStackedWidget* stack = m_states[int(view)];
    stack->setCurrentIndex(loading && empty ? 0 : empty ? 1 : 2);
}

void PeriodsScreen::renderSessions(const PeriodsModel::State& s) {
    renderStates(View::Sessions, s.sessionsLoading, s.sessions.isEmpty());
    const PeriodsModel::Pager& p = s.sessionsPager;
    QList<PeriodTableRow> rows;
    for (const SessionRecord& record : academic::pageSlice(s.sessions, p.page, p.pageSize)) {
        const periods::SessionRow r = periods::sessionRow(record);
        rows.append({r.id,
                     {r.title, r.start, r.end, r.createdBy},
                     r.status,
                     r.tone,
                     r.canActivate,
                     s.activatingId == r.id});
    }
    m_sessionsTable->setActivationRunning(!s.activatingId.isEmpty());
    m_sessionsTable->setRows(rows);
    m_pagers[int(View::Sessions)]->setState(p.page, int(s.sessions.size()), p.pageSize);
}

void PeriodsScreen::renderTerms(const PeriodsModel::State& s) {
    renderStates(View::Terms, s.termsLoading, s.terms.isEmpty());
    const PeriodsModel::Pager& p = s.termsPager;
    QList<PeriodTableRow> rows;
    for (const TermRecord& record : academic::pageSlice(s.terms, p.page, p.pageSize)) {
        const periods::TermRow r = periods::termRow(record);
        rows.append({r.id,
                     {r.label, r.session, r.resumption, r.vacation},
                     r.status,
                     r.tone,
                     r.canActivate,
                     s.activatingId == r.id});
    }
    m_termsTable->setActivationRunning(!s.activatingId.isEmpty());
    m_termsTable->setRows(rows);
    m_pagers[int(View::Terms)]->setState(p.page, int(s.terms.size()), p.pageSize);
}

void PeriodsScreen::renderSections(const PeriodsModel::State& s) {
    renderStates(View::Sections, s.sectionsLoading, s.sections.isEmpty());
    const PeriodsModel::Pager& p = s.sectionsPager;
    const QList<SectionRecord> shown = academic::pageSlice(s.sections, p.page, p.pageSize);
    QList<periods::SectionCardView> views;
    for (const SectionRecord& record : shown)
        views.append(periods::sectionCard(record));
    m_pagers[int(View::Sections)]->setState(p.page, int(s.sections.size()), p.pageSize);
    if (views == m_sectionViews)
        return;
    m_sectionViews = views;
    while (m_sectionCards.size() > shown.size()) {
        SectionCard* card = m_sectionCards.takeLast();
        m_sectionLayout->removeWidget(card);
        card->deleteLater();
    }
    while (m_sectionCards.size() < shown.size())
        m_sectionCards.append(new SectionCard(m_sectionGrid));
    for (qsizetype i = 0; i < views.size(); ++i)
        m_sectionCards[i]->setView(views[i]);
    m_sectionColumnsShown = 0; // place the cards again
    layoutSectionCards();
}

void PeriodsScreen::renderDialogs(const PeriodsModel::State& s) {
    m_sessionDialog->setOpen(s.sessionDialogOpen);
    m_termDialog->setOpen(s.termDialogOpen);
    m_sectionDialog->setOpen(s.sectionDialogOpen);

    setTextIfChanged(m_sessionTitle, s.sessionForm.title);
    m_sessionStart->setValue(s.sessionForm.startDate);
    m_sessionEnd->setValue(s.sessionForm.endDate);

    m_termName->setCurrentIndex(std::max(0, m_termName->findData(s.termForm.term)));
    QStringList titles;
    for (const SessionRecord& session : s.sessions)
        titles << session.session;
    if (titles != m_termSessionTitles) {
        m_termSessionTitles = titles;
        m_termSession->clear();
        m_termSession->addItem(QStringLiteral("Select a session"), QString());
        // The prompt is shown but cannot be chosen.
        if (auto* items = qobject_cast<QStandardItemModel*>(m_termSession->model()))
            items->item(0)->setEnabled(false);
        for (const QString& title : titles)
            m_termSession->addItem(title, title);
    }
    m_termSession->setCurrentIndex(std::max(0, m_termSession->findData(s.termForm.session)));
    m_termOpen->setValue(s.termForm.openDate);
    m_termClose->setValue(s.termForm.closeDate);
    setTextIfChanged(m_sectionName, s.sectionForm.name);

    const bool open[] = {s.sessionDialogOpen, s.termDialogOpen, s.sectionDialogOpen};
    for (int d = 0; d < 3; ++d) {
        m_saveButtons[d]->setBusy(s.saving);
        m_dialogErrors[d]->setMessage(open[d] ? s.dialogError : QString());
    }
    for (FormField* f : std::as_const(m_fields)) {
        const bool shown = open[f->property("dialog").toInt()];
        f->setProblem(shown ? s.fieldProblems.value(f->objectName()) : QString());
    }
}

int PeriodsScreen::sectionColumns() const {
    const int w = width() - 2 * metrics::pageMargin;
    return w >= kFourAcross ? 4 : w >= kTwoAcross ? 2 : 1;
}

void PeriodsScreen::layoutSectionCards() {
    const int columns = sectionColumns();
    if (columns == m_sectionColumnsShown)
        return;
    m_sectionColumnsShown = columns;
    academic::placeInColumns(m_sectionLayout, m_sectionCards, m_sectionCards.size(), columns, 4);
}

void PeriodsScreen::refreshLook() {
    m_sessionsTable->refreshLook();
    m_termsTable->refreshLook();
}

void PeriodsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSectionCards();
    renderHeader(m_model->state());
}

} // namespace zentrova
