#include "academic/periods_screen.h"

#include "academic/section_card.h"
#include "core/app_services.h"
#include "core/school_store.h"
#include "core/writes/periods.h"
#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using View = PeriodsModel::View;
using Dialog = PeriodsModel::Dialog;

// The order has to match the enum: the view buttons are appended in this order and render() looks
// them up by int(view).
constexpr View kViews[] = {View::Sessions, View::Terms, View::Sections};
// Widths of the sections grid at which another column fits.
constexpr int kFourAcross = 1000;
constexpr int kTwoAcross = 520;
// Below this width the current period moves from the title row to the sub-view buttons (the window's
// narrowest content area is about 780 px wide).
constexpr int kCompactHeader = 1000;

// Used inside object names, which gives for instance "periodsView-terms" and
// "periodsStates-terms".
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

using kit::formBody;
using kit::setTextIfChanged;

// The only action these tables offer, so the handlers of actionTriggered ignore the action's id
// and use just the row's.
QString activateId() {
    return QStringLiteral("activate");
}

// The Actions cell of a row without its button: the active mark, or the activation running.
QVariant markCell(bool active, bool activating, int role) {
    // This row shows the button instead, so the cell adds nothing of its own.
    if (!active && !activating)
        return {};
    const TonePair& good = Theme::tokens().good;
    switch (role) {
    // The active mark wins if a row is both active and activating. Only the active mark has an
    // icon and a colour; the running text keeps the default look.
    case Qt::DisplayRole:
        return active ? QStringLiteral(" Current Active") : QStringLiteral("Making active\u2026");
    case Qt::DecorationRole:
        return active ? QVariant(Theme::icon(QStringLiteral("circle-check"), good.text)) : QVariant();
    case Qt::ForegroundRole:
        return active ? QVariant(good.text) : QVariant();
    default:
        return {};
    }
}

QList<kit::RowAction> activateAction(bool can) {
    // An empty list means that the row has no button.
    return can ? QList<kit::RowAction>{{activateId(), QStringLiteral("Make Active")}}
               : QList<kit::RowAction>{};
}

// Text columns, then Status (a chip) and Actions; `cells` gives the text columns of a row.
template <typename Row>
kit::RecordTableModel<Row>* periodTable(QStringList titles, QList<int> dates,
                                        std::function<QStringList(const Row&)> cells,
                                        std::function<QString(const Row&)> name, QObject* parent) {
    typename kit::RecordTableModel<Row>::Spec spec;
    // The record's id is the row's key.
    spec.key = [](const Row& r) {
        return r.id;
    };
    spec.name = std::move(name);
    // With four titles, columns 0 to 3 are text, 4 is Status and 5 is Actions. The branches in
    // spec.cell and the columns appended below both depend on this layout.
    const int texts = int(titles.size());
    // Everything is captured by value, as the model calls this long after periodTable() has
    // returned.
    spec.cell = [cells, texts, dates](const Row& r, int column, int role) -> QVariant {
        if (column < texts && role == Qt::FontRole) {
            // The record's name stands out; the dates line up their figures.
            QFont f = Theme::font(TextRole::Body, dates.contains(column));
            if (column == 0)
                f.setWeight(QFont::DemiBold);
            return f;
        }
        // The tooltip repeats the full text of the cell. value() gives an empty string if a row
        // supplies fewer texts than there are titles.
        if (column < texts)
            return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(cells(r).value(column))
                                                                      : QVariant();
        if (column == texts) {
            // The chip takes its words from the display role and its colour from the tone, which
            // is passed as an int.
            if (role == Qt::DisplayRole)
                return r.status;
            return role == kit::TableModel::ToneRole ? QVariant(int(r.tone)) : QVariant();
        }
        // What is left is the Actions column. A row that can be activated shows the button, or the
        // running text once its activation has started; any other row shows the active mark.
        return markCell(!r.canActivate, r.activating, role);
    };
    // The exact opposite of the condition in markCell(), so button and mark do not appear
    // together. Other rows keep their button during an activation, and the model turns a second
    // one away.
    spec.actions = [](const Row& r) {
        return activateAction(r.canActivate && !r.activating);
    };
    QList<kit::TableColumn> columns;
    for (const QString& t : titles)
        columns.append({t, 110});
    columns.append({QStringLiteral("Status"), 96, kit::TableColumn::Kind::Chip});
    columns.append({QStringLiteral("Actions"), 150, kit::TableColumn::Kind::Actions});
    // The parent owns the returned model.
    return new kit::RecordTableModel<Row>(columns, spec, parent);
}

// A date field bound to one date of a model's form, as kit::bindText binds a text.
template <typename Form, typename Get, typename Set>
void bindDate(DateField* field, QDate Form::*member, Get get, Set set) {
    // The field is both sender and context, so the connection ends with it.
    QObject::connect(field, &DateField::valueChanged, field, [member, get, set](const QDate& date) {
        // The form is fetched anew for each change and sent back whole with one date replaced. A
        // copy kept from earlier would undo edits made to the other fields since.
        Form f = get();
        f.*member = date;
        set(f);
    });
}

QHBoxLayout* pairRow(QWidget* left, QWidget* right) {
    // Has no parent yet; the layout it is added to takes it over.
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    // Equal stretch shares the width evenly, and the top alignment keeps the two inputs level when
    // only one of them grows by a message.
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

} // namespace

PeriodsScreen::PeriodsScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new PeriodsModel(services, tabId, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("calendar-range"), periods::title(), this)) {
    setObjectName(QStringLiteral("zentrovaPeriods"));
    setAccessibleName(periods::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Needs the model, because the create button takes its first text from the current view.
    buildHeader();
    m_frame->addBar(buildViewButtons());

    // Each sub-view has its own loading, empty and content states.
    m_views = new PageStack;
    // The lists get their size before any view is built, since buildStates() and addPager() store
    // by index. addPager() even runs first: the content view is an argument and is finished before
    // buildStates() begins.
    m_states.resize(3);
    m_loading.resize(3);
    m_empty.resize(3);
    m_pagers.resize(3);
    // Added in enum order, because render() passes int(view) as the page index.
    m_views->addWidget(buildStates(View::Sessions, buildSessionsView()));
    m_views->addWidget(buildStates(View::Terms, buildTermsView()));
    m_views->addWidget(buildStates(View::Sections, buildSectionsView()));
    m_frame->setContent(m_views);
    // The frame stays on its content page; loading and empty are shown inside each sub-view, so
    // one list can wait while another is in use.
    m_frame->showState(kit::ScreenFrame::Shown::Content);

    // The order of these three calls matters: each appends one save button and one error banner,
    // and both are later read by int(dialog).
    buildSessionDialog();
    buildTermDialog();
    buildSectionDialog();
    // Has to exist before the first render(), which asks whether it is open.
    m_alert = new NoticeDialog(this);
    connect(m_alert, &NoticeDialog::dismissed, m_model, &PeriodsModel::dismissAlert);

    connect(m_model, &PeriodsModel::changed, this, &PeriodsScreen::render);
    // Draws the starting state before any data is requested; every later redraw comes from the
    // model's signal.
    render();
    // The returned task is dropped. A QCoro task has already started by then and runs on without
    // its handle, and its results arrive through changed.
    m_model->load();
}

void PeriodsScreen::showTab(const QString& tabId, const QJsonObject& params) {
    Q_UNUSED(params);
    // The model also follows the workspace's active tab by itself. If both report the same tab,
    // the second call finds the view already set and does nothing.
    m_model->followTab(tabId);
}

void PeriodsScreen::buildHeader() {
    m_frame->setSubtitle(periods::subtitle());
    m_frame->setPendingStrip(new PendingStrip(m_model->services(), writes::periodChanges(),
                                              QStringLiteral("sessions, terms and sections"), m_frame));
    // Its words follow the sub-view (renderHeader).
    m_create = m_frame->addAction(periods::createButtonText(m_model->state().view), QStringLiteral("plus"),
                                  QStringLiteral("periodsCreate"), true);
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
    m_frame->addRefresh(QStringLiteral("Refresh academic data"), QStringLiteral("periodsRefresh"));
    connect(m_frame, &kit::ScreenFrame::refreshRequested, this, [this] { m_model->refresh(); });
}

QWidget* PeriodsScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    for (View view : kViews) {
        // Created without its words; render() sets them together with the number of records and
        // the selected look.
        QPushButton* b = kit::viewButton(bar, QStringLiteral("periodsView-") + viewName(view));
        // The button does not switch the page itself. The model changes the view and render() then
        // moves the stack, so a tab and a button take the same path.
        connect(b, &QPushButton::clicked, this, [this, view] { m_model->setView(view); });
        row->addWidget(b);
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    // On a narrow screen the current period moves here from the header's title row.
    m_compactChip = new StatusChip(QString(), Tone::Good, bar);
    m_compactChip->setObjectName(QStringLiteral("periodsActiveChip"));
    // Hidden until renderHeader() has a period to show and finds the window narrow.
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
    // The order fixes the page numbers used by renderStates(): 0 loading, 1 empty, 2 content.
    stack->addWidget(m_loading[i]);
    stack->addWidget(emptyCard);
    stack->addWidget(content);
    // Kept by view number for renderStates() and shownArea().
    m_states[i] = stack;
    return stack;
}

Pagination* PeriodsScreen::addPager(QWidget* area, View view, QList<int> sizes) {
    auto* pager = new Pagination(area);
    // No sizes given means that the pager keeps its own choice of page sizes.
    if (sizes.isEmpty())
        pager->setPageSizeChoice(true);
    else
        pager->setPageSizeChoice(true, std::move(sizes));
    // The pager only reports the wish. The model changes the page, and the next render() sets the
    // pager from the state.
    connect(pager, &Pagination::pageChanged, this, [this, view](int p) { m_model->setPage(view, p); });
    connect(pager, &Pagination::pageSizeChanged, this,
            [this, view](int size) { m_model->setPageSize(view, size); });
    m_pagers[int(view)] = pager;
    // `area` needs its layout before this call. The views call it last, which puts the pager below
    // their content.
    area->layout()->addWidget(pager);
    return pager;
}

QWidget* PeriodsScreen::buildSessionsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    // The list {1, 2} marks Calendar Start and Calendar End as date columns, counted from 0.
    // Moving a title means changing this list and the cells below as well.
    m_sessionRows = periodTable<periods::SessionRow>(
        {QStringLiteral("Session Name"), QStringLiteral("Calendar Start"), QStringLiteral("Calendar End"),
         QStringLiteral("Created By")},
        {1, 2},
        [](const periods::SessionRow& r) {
            return QStringList{r.title, r.start, r.end, r.createdBy};
        },
        [](const periods::SessionRow& r) { return r.title; }, this);
    // The table only displays m_sessionRows; renderSessions() fills that model with the current
    // page.
    m_sessionsTable = new kit::RecordTable(m_sessionRows, area);
    m_sessionsTable->setObjectName(QStringLiteral("sessionsTable"));
    m_sessionsTable->setAccessibleName(QStringLiteral("Academic sessions"));
    // Activation starts from the row's id, and the model looks the record up again, so a row that
    // has vanished meanwhile sends nothing.
    connect(m_sessionRows, &kit::TableModel::actionTriggered, this,
            [this](const QString&, const QString& id) { m_model->activateSession(id); });
    layout->addWidget(m_sessionsTable);
    addPager(area, View::Sessions);
    return area;
}

QWidget* PeriodsScreen::buildTermsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    // Here the dates are in columns 2 and 3, after the term's title and its session.
    m_termRows = periodTable<periods::TermRow>(
        {QStringLiteral("Term Title"), QStringLiteral("Academic Session"), QStringLiteral("Resumption Date"),
         QStringLiteral("Vacation Date")},
        {2, 3},
        [](const periods::TermRow& r) {
            return QStringList{r.label, r.session, r.resumption, r.vacation};
        },
        // Terms repeat from session to session: the row is named with both.
        [](const periods::TermRow& r) {
            // A term of 2025/2026 is named by its label, a middle dot and "2025/2026"; a term
            // without a session is named by its label alone.
            return r.session.isEmpty() ? r.label : r.label + QStringLiteral(" \u00b7 ") + r.session;
        },
        this);
    m_termsTable = new kit::RecordTable(m_termRows, area);
    m_termsTable->setObjectName(QStringLiteral("termsTable"));
    m_termsTable->setAccessibleName(QStringLiteral("Academic terms"));
    connect(m_termRows, &kit::TableModel::actionTriggered, this,
            [this](const QString&, const QString& id) { m_model->activateTerm(id); });
    layout->addWidget(m_termsTable);
    addPager(area, View::Terms);
    return area;
}

QWidget* PeriodsScreen::buildSectionsView() {
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    // Starts empty: renderSections() creates the cards and layoutSectionCards() places them.
    m_sectionGrid = new QWidget(area);
    m_sectionGrid->setObjectName(QStringLiteral("sectionsGrid"));
    m_sectionLayout = new QGridLayout(m_sectionGrid);
    m_sectionLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionLayout->setSpacing(metrics::cardGap);
    layout->addWidget(m_sectionGrid);
    // The choice contains 8, the page size the model's sections pager starts with.
    addPager(area, View::Sections, {4, 8, 16});
    return area;
}

Modal* PeriodsScreen::buildDialog(Dialog dialog, const QString& title, QWidget* body,
                                  const QString& saveText) {
    auto* modal = new Modal(this, title);
    auto* error = new ErrorBanner(body);
    // The banner goes above the fields. The body must have a QVBoxLayout, as formBody() provides;
    // with another kind of layout the cast would give null.
    qobject_cast<QVBoxLayout*>(body->layout())->insertWidget(0, error);
    modal->setBody(body);
    kit::addCancelButton(modal);
    BusyButton* save = kit::addSubmitButton(modal, saveText, QStringLiteral("periodsSave"));
    // Closing is only requested here. The model closes its dialog state and renderDialogs() then
    // closes the window, so the two stay in step.
    connect(modal, &Modal::closeRequested, this, [this, dialog] { m_model->closeDialog(dialog); });
    connect(save, &QPushButton::clicked, this, [this, dialog] {
        // The tasks returned by the submit calls are dropped; the outcome comes back through the
        // dialog state that renderDialogs() shows.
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
    // No index is given, so the place in both lists follows from the order in which the dialogs
    // are built.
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
    // The object name is the key under which sessionFormProblems() files a problem.
    // renderDialogs() looks it up by this name, so the two have to agree.
    title->setObjectName(QLatin1String(PeriodsModel::kTitleField));
    m_sessionStart = new DateField;
    m_sessionStart->setObjectName(QStringLiteral("sessionStart"));
    m_sessionEnd = new DateField;
    m_sessionEnd->setObjectName(QStringLiteral("sessionEnd"));
    auto* start = new FormField(QStringLiteral("Start Date *"), m_sessionStart, body);
    start->setObjectName(QLatin1String(PeriodsModel::kStartField));
    auto* end = new FormField(QStringLiteral("End Date *"), m_sessionEnd, body);
    end->setObjectName(QLatin1String(PeriodsModel::kEndField));
    // What the date field itself objects to while typing appears as the hint. Problems found on
    // saving come from the model and go through setProblem(), so the two do not overwrite each
    // other's source.
    connect(m_sessionStart, &TypedField::problemChanged, start, &FormField::setHint);
    connect(m_sessionEnd, &TypedField::problemChanged, end, &FormField::setHint);
    layout->addWidget(title);
    layout->addLayout(pairRow(start, end));
    m_fields << title << start << end;
    // The term dialog uses the same names for its two date fields. The property says which dialog
    // a field belongs to, so a problem appears only in the open one.
    for (FormField* f : {title, start, end})
        f->setProperty("dialog", int(Dialog::Session));

    m_sessionDialog = buildDialog(Dialog::Session, QStringLiteral("Add Academic Session"), body,
                                  QStringLiteral("Save Session"));
    PeriodsModel* m = m_model;
    // Returns a copy of the form, which the bindings may change freely; only set() brings it into
    // the model.
    auto get = [m] {
        return m->state().sessionForm;
    };
    auto set = [m](const PeriodsModel::SessionForm& f) {
        m->setSessionForm(f);
    };
    kit::bindText(m_sessionTitle, &PeriodsModel::SessionForm::title, get, set);
    // Each binding names one member of the form, so a new field needs a member, a binding here and
    // a line in renderDialogs().
    bindDate(m_sessionStart, &PeriodsModel::SessionForm::startDate, get, set);
    bindDate(m_sessionEnd, &PeriodsModel::SessionForm::endDate, get, set);
}

void PeriodsScreen::buildTermDialog() {
    QVBoxLayout* layout = nullptr;
    QWidget* body = formBody(&layout);
    m_termName = new QComboBox;
    m_termName->setObjectName(QStringLiteral("termName"));
    QList<choices::Entry> terms;
    // The label is what the user sees and the short name is what the form stores and sends. "1st"
    // is also the value TermForm starts with, so an entry is selected from the beginning.
    for (const char* term : {"1st", "2nd", "3rd"})
        terms.append({records::termLabel(QLatin1String(term)), QLatin1String(term)});
    choices::setEntries(m_termName, QString(), terms);
    // Left empty here, since its entries are the loaded sessions and renderDialogs() fills them
    // in.
    m_termSession = new QComboBox;
    m_termSession->setObjectName(QStringLiteral("termSession"));
    // Has no object name, as termFormProblems() reports nothing for the term name.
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
    // Marks all four fields as part of the term dialog, as the session dialog does with its own.
    for (FormField* f : {name, session, open, close})
        f->setProperty("dialog", int(Dialog::Term));

    m_termDialog =
        buildDialog(Dialog::Term, QStringLiteral("Add Academic Term"), body, QStringLiteral("Save Term"));
    PeriodsModel* m = m_model;
    auto get = [m] {
        return m->state().termForm;
    };
    auto set = [m](const PeriodsModel::TermForm& f) {
        m->setTermForm(f);
    };
    // Both lists store the value of the chosen entry, not its label; for a session the two are the
    // same title.
    kit::bindChoice(m_termName, &PeriodsModel::TermForm::term, get, set);
    kit::bindChoice(m_termSession, &PeriodsModel::TermForm::session, get, set);
    bindDate(m_termOpen, &PeriodsModel::TermForm::openDate, get, set);
    bindDate(m_termClose, &PeriodsModel::TermForm::closeDate, get, set);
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
    // Has to be the third dialog built, so that its button and banner get the index of
    // Dialog::Section.
    m_sectionDialog = buildDialog(Dialog::Section, QStringLiteral("Add School Section"), body,
                                  QStringLiteral("Save Section"));
    PeriodsModel* m = m_model;
    kit::bindText(
        m_sectionName, &PeriodsModel::SectionForm::name, [m] { return m->state().sectionForm; },
        [m](const PeriodsModel::SectionForm& f) { m->setSectionForm(f); });
}

PageHeader* PeriodsScreen::header() const {
    return m_frame->header();
}

QPushButton* PeriodsScreen::refreshButton() const {
    return m_frame->refreshButton();
}

bool PeriodsScreen::refreshSpinning() const {
    return m_frame->refreshSpinning();
}

ErrorBanner* PeriodsScreen::errorBanner() const {
    return m_frame->errorBanner();
}

QWidget* PeriodsScreen::shownArea(View view) const {
    // Null until the stack of that view has been built; after that, the loading, empty or content
    // page now on top.
    return m_states.value(int(view)) ? m_states[int(view)]->currentWidget() : nullptr;
}

BusyButton* PeriodsScreen::saveButton(Dialog dialog) const {
    // value() returns null for a dialog that has not been built, where operator[] would go out of
    // bounds.
    return m_saveButtons.value(int(dialog));
}

ErrorBanner* PeriodsScreen::dialogError(Dialog dialog) const {
    return m_dialogErrors.value(int(dialog));
}

// Safe to repeat at any time, since it sets widgets from the state and keeps little of its own:
// the section cards and the alert's open state are the parts compared with what is already shown.
void PeriodsScreen::render() {
    const PeriodsModel::State& s = m_model->state();
    renderHeader(s);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.error);

    // Whole lists, not the visible page, and in enum order because they are read by int(view).
    const int counts[] = {int(s.sessions.items.size()), int(s.terms.items.size()),
                          int(s.sections.items.size())};
    for (View view : kViews) {
        kit::showViewButton(m_viewButtons[int(view)], periods::subViewButtonText(view, counts[int(view)]),
                            s.view == view);
    }
    m_views->setCurrentIndex(int(s.view));

    renderSessions(s);
    renderTerms(s);
    renderSections(s);
    renderDialogs(s);

    // render() runs often while an alert is up, so it is opened only if it is not open yet.
    // Dismissing it clears the text in the model, which keeps the next render from opening it
    // again.
    if (!s.alert.isEmpty() && !m_alert->isOpen())
        m_alert->showAlert(QStringLiteral("Activation failed"), s.alert);
    else if (s.alert.isEmpty() && m_alert->isOpen())
        m_alert->close();
}

void PeriodsScreen::renderHeader(const PeriodsModel::State& s) {
    const SchoolStore::State& school = m_model->services().school().state();
    const bool compact = width() < kCompactHeader;
    const QString chip = periods::activeChipText(school.currentSession, school.currentTerm);
    // Only one of the two chips carries the period: at a width of 900 the badge is emptied and the
    // compact chip appears, at 1000 the badge has it.
    m_frame->header()->setBadge(compact ? QString() : chip, Tone::Good);
    m_compactChip->setText(chip);
    // Without a period there is no text, and the chip stays hidden at any width.
    m_compactChip->setVisible(compact && !chip.isEmpty());
    m_frame->setRefreshing(s.refreshing);
    const QString create = periods::createButtonText(s.view);
    choices::setButtonText(m_create, create);
    m_create->setAccessibleName(create);
    // A term must name a session and the dialog offers only loaded ones, so without any session
    // its form could not be completed.
    const bool blocked = s.view == View::Terms && s.sessions.items.isEmpty();
    m_create->setEnabled(!blocked);
    if (blocked)
        m_create->setToolTip(QStringLiteral("Create a session first."));
}

void PeriodsScreen::renderStates(View view, bool loading, bool empty) {
    // A reload keeps the rows on screen; the placeholder stands in only while nothing is there yet.
    QStackedWidget* stack = m_states[int(view)];
    // An empty list shows page 0 while it loads and page 1 once the load has ended. With rows the
    // result is page 2, whether or not a load is running.
    stack->setCurrentIndex(loading && empty ? 0 : empty ? 1 : 2);
}

void PeriodsScreen::renderSessions(const PeriodsModel::State& s) {
    renderStates(View::Sessions, s.sessions.loading, s.sessions.items.isEmpty());
    QList<periods::SessionRow> rows;
    for (const SessionRecord& record : m_model->pageSessions()) {
        periods::SessionRow r = periods::sessionRow(record);
        // Sessions and terms share activatingId. Only the row with that id shows the running text.
        r.activating = s.activatingId == r.id;
        rows.append(r);
    }
    m_sessionRows->setRows(rows);
    const kit::ClientPager& p = s.sessionsPager;
    // The rows are one page, but the pager gets the size of the whole list: with 23 sessions and
    // 10 to a page, the third page has 3 rows and the total is still 23.
    m_pagers[int(View::Sessions)]->setState(p.page, int(s.sessions.items.size()), p.pageSize);
}

void PeriodsScreen::renderTerms(const PeriodsModel::State& s) {
    renderStates(View::Terms, s.terms.loading, s.terms.items.isEmpty());
    QList<periods::TermRow> rows;
    for (const TermRecord& record : m_model->pageTerms()) {
        periods::TermRow r = periods::termRow(record);
        // Matched by id for each redraw, so the mark stays with its term when the page or the
        // order changes.
        r.activating = s.activatingId == r.id;
        rows.append(r);
    }
    m_termRows->setRows(rows);
    const kit::ClientPager& p = s.termsPager;
    m_pagers[int(View::Terms)]->setState(p.page, int(s.terms.items.size()), p.pageSize);
}

void PeriodsScreen::renderSections(const PeriodsModel::State& s) {
    renderStates(View::Sections, s.sections.loading, s.sections.items.isEmpty());
    const kit::ClientPager& p = s.sectionsPager;
    const QList<SectionRecord> shown = m_model->pageSections();
    QList<periods::SectionCardView> views;
    for (const SectionRecord& record : shown)
        views.append(periods::sectionCard(record));
    // Comes before the early return, because the total can change while the visible cards do not,
    // for instance when a section is added on a later page.
    m_pagers[int(View::Sections)]->setState(p.page, int(s.sections.items.size()), p.pageSize);
    // Most changes of the model do not concern the cards. Equal contents leave them and their
    // layout untouched.
    if (views == m_sectionViews)
        return;
    m_sectionViews = views;
    // Cards are reused and only the difference is removed or created: going from 8 to 3 sections
    // drops the last 5 and gives the first 3 new contents.
    while (m_sectionCards.size() > shown.size()) {
        SectionCard* card = m_sectionCards.takeLast();
        m_sectionLayout->removeWidget(card);
        // Taken out of the list and the layout at once, but deleted only when control is back in
        // the event loop.
        card->deleteLater();
    }
    while (m_sectionCards.size() < shown.size())
        m_sectionCards.append(new SectionCard(m_sectionGrid));
    // After the two loops there is exactly one card for each view, so the index fits both lists.
    for (qsizetype i = 0; i < views.size(); ++i)
        m_sectionCards[i]->setView(views[i]);
    m_sectionColumnsShown = 0; // place the cards again
    layoutSectionCards();
}

void PeriodsScreen::renderDialogs(const PeriodsModel::State& s) {
    // In the order of Dialog, which lets the loops below use the same index for buttons, banners
    // and fields.
    const bool open[] = {s.dialog.isOpen(Dialog::Session), s.dialog.isOpen(Dialog::Term),
                         s.dialog.isOpen(Dialog::Section)};
    m_sessionDialog->setOpen(open[0]);
    m_termDialog->setOpen(open[1]);
    m_sectionDialog->setOpen(open[2]);

    // Every keystroke goes to the model and comes back here. Setting a line edit's text moves the
    // cursor to the end, so equal text is left alone.
    setTextIfChanged(m_sessionTitle, s.sessionForm.title);
    m_sessionStart->setValue(s.sessionForm.startDate);
    m_sessionEnd->setValue(s.sessionForm.endDate);

    choices::select(m_termName, s.termForm.term);
    QList<choices::Entry> titles;
    // The title is both label and value, because a term refers to its session by title.
    for (const SessionRecord& session : s.sessions.items)
        titles.append({session.session, session.session});
    choices::setEntries(m_termSession, QStringLiteral("Select a session"), titles);
    // Selected after the entries are set, since the choice has to be among them.
    choices::select(m_termSession, s.termForm.session);
    m_termOpen->setValue(s.termForm.openDate);
    m_termClose->setValue(s.termForm.closeDate);
    setTextIfChanged(m_sectionName, s.sectionForm.name);

    for (int d = 0; d < 3; ++d) {
        // There is a single saving flag, so all three buttons turn busy, including those of closed
        // dialogs.
        m_saveButtons[d]->setBusy(s.saving);
        // The state has one error text for whichever dialog is open; the closed ones get an empty
        // message.
        m_dialogErrors[d]->setMessage(open[d] ? s.dialog.error : QString());
    }
    for (FormField* f : std::as_const(m_fields)) {
        // The number stored in the field picks its dialog. A closed dialog's fields are cleared,
        // so a shared name such as "startDate" does not show its problem in both.
        const bool shown = open[f->property("dialog").toInt()];
        f->setProblem(shown ? s.dialog.problems.value(f->objectName()) : QString());
    }
}

int PeriodsScreen::sectionColumns() const {
    // Counts the space left between the page margins. A remaining width of 1000 gives 4 columns,
    // 999 gives 2 and 519 gives 1.
    const int w = width() - 2 * metrics::pageMargin;
    return w >= kFourAcross ? 4 : w >= kTwoAcross ? 2 : 1;
}

void PeriodsScreen::layoutSectionCards() {
    const int columns = sectionColumns();
    // Nothing moves while the number of columns stays the same. renderSections() stores 0
    // beforehand, a number sectionColumns() does not return, which forces a new placement after
    // the cards have changed.
    if (columns == m_sectionColumnsShown)
        return;
    m_sectionColumnsShown = columns;
    kit::placeInColumns(m_sectionLayout, m_sectionCards, m_sectionCards.size(), columns, 4);
}

void PeriodsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Called for every resize step, but it moves the cards only when a column threshold is
    // crossed.
    layoutSectionCards();
    // Only the header depends on the width in this way, so the tables and dialogs are not redrawn.
    renderHeader(m_model->state());
}

} // namespace zentrova
