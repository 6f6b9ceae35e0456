#include "people/attendance_screen.h"

#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>

#include <algorithm>

namespace zentrova {

namespace {
const StyleRules kStyle(QStringLiteral("QLabel#attendanceDateProblem { color: @bad@; } "
                                       "QLabel#attendanceSaveNote { color: @good@; font-weight: 600; }"));
} // namespace

namespace {

// Column positions used by summaryCell. They count from zero in the order of the column list in
// buildSummaryPage, so a column moved in one place must move in the other too.
enum SummaryColumn { SumStudent, SumPresent, SumLate, SumAbsent, SumExcused, SumRate };

// The status buttons of a register row; the chosen one is filled in its status colour.
class MarkDelegate : public kit::RowActionsDelegate {
public:
    using kit::RowActionsDelegate::RowActionsDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        if (const QWidget* w = opt.widget)
            w->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const auto* table = qobject_cast<const kit::TableModel*>(index.model());
        if (!table)
            return;
        const QList<kit::RowAction> actions = table->actions(index.row());
        QStringList texts;
        for (const kit::RowAction& a : actions)
            texts << a.text;
        const QString chosen = index.data(RegisterTableModel::ChosenRole).toString();
        const ThemeTokens& t = Theme::tokens();
        const QList<QRect> rects = buttonRects(opt, texts);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The status the arrow keys point at, in the current row of the focused register.
        const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
        const int cursor = view && view->hasFocus() && view->currentIndex().row() == index.row()
                               ? view->property("statusCursor").toInt()
                               : -1;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const bool on = actions.at(i).id == chosen;
            const TonePair& tone = t.tone(attendance::statusTone(actions.at(i).id));
            QFont font = Theme::font(TextRole::Body);
            font.setWeight(on ? QFont::DemiBold : QFont::Normal);
            painter->setFont(font);
            painter->setPen(i == cursor ? QPen(t.accent, 2) : QPen(on ? tone.text : t.border));
            painter->setBrush(on ? tone.background : t.surface);
            painter->drawRoundedRect(QRectF(rects.at(i)).adjusted(1, 1, -1, -1), 8, 8);
            painter->setPen(on ? tone.text : t.text);
            painter->drawText(rects.at(i), Qt::AlignCenter, texts.at(i));
        }
        painter->restore();
    }
};

// The same four buttons on every row: built once, shared by every call (painting asks for them often).
QList<kit::RowAction> statusActions(const RegisterRow&) {
    // The lambda runs on the first call only. Later calls return a copy of the list that shares
    // its data, which costs next to nothing.
    static const QList<kit::RowAction> buttons = [] {
        QList<kit::RowAction> out;
        // The status serves as the action id: it comes back in actionTriggered when a button is
        // pressed, and paint compares it with the chosen one.
        for (const QString& status : attendance::statuses())
            out.append({status, attendance::statusLabel(status)});
        return out;
    }();
    return buttons;
}

// Special roles are answered before the column is looked at. ChosenRole gives the mark whichever
// column is asked, and the status column has no text of its own because its content is the buttons
// from statusActions.
QVariant registerCell(const RegisterRow& r, int column, int role) {
    if (role == RegisterTableModel::ChosenRole)
        return r.status;
    // A screen reader gets the mark together with the name, as in "Ada, Late" or "Ada, not
    // marked", since the buttons show the choice by colour and weight alone.
    if (role == Qt::AccessibleTextRole && column == RegisterTableModel::StudentColumn)
        return r.status.isEmpty() ? r.student.name + QStringLiteral(", not marked")
                                  : r.student.name + QStringLiteral(", ") + attendance::statusLabel(r.status);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case RegisterTableModel::StudentColumn:
        return r.student.name;
    case RegisterTableModel::RegColumn:
        return r.student.registrationNumber;
    default:
        return {};
    }
}

std::function<QString(const SummaryRow&)> count(int SummaryRow::*field) {
    return [field](const SummaryRow& r) {
        return QString::number(r.*field);
    };
}

const kit::Cells<SummaryRow> kSummaryCells{
    {{[](const SummaryRow& r) {
         return r.registrationNumber.isEmpty() ? r.name : r.name + QLatin1Char('\n') + r.registrationNumber;
     }},
     {count(&SummaryRow::present)},
     {count(&SummaryRow::late)},
     {count(&SummaryRow::absent)},
     {count(&SummaryRow::excused)},
     {attendance::rateText}}};

// Absences stand out in bold, in the warning colour.
QVariant summaryCell(const SummaryRow& r, int column, int role) {
    if (column == SumAbsent && r.absent > 0) {
        if (role == Qt::ForegroundRole)
            return Theme::tokens().bad.text;
        if (role == Qt::FontRole) {
            QFont font = Theme::font(TextRole::Body);
            font.setWeight(QFont::Bold);
            return font;
        }
    }
    return kSummaryCells(r, column, role);
}

// The buddy link ties the label to its field, so assistive tools can tell which caption belongs to
// which input.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    Theme::setStyleClass(label, QStringLiteral("label"));
    label->setBuddy(buddy);
    return label;
}

// Sets the field from the model unless the person is typing in it (or `force`, once they left it).
void showDate(DateField* field, const QDate& date, bool force = false) {
    // A render can come at any time, for example when a load ends, and would otherwise replace a
    // half-typed date. The comparison skips fields that already hold the right day.
    if ((force || !field->hasFocus()) && field->value() != date)
        field->setValue(date);
}

} // namespace

// The columns must stay in the order of StudentColumn, RegColumn and StatusColumn, as registerCell
// and show address them by those numbers. The student id is the row's key, and it is what a
// pressed button reports back.
RegisterTableModel::RegisterTableModel(QObject* parent)
    : kit::RecordTableModel<RegisterRow>({{QStringLiteral("Student"), 200},
                                          {QStringLiteral("Reg. No."), 120},
                                          {QStringLiteral("Status"), 380, kit::TableColumn::Kind::Actions}},
                                         Spec{[](const RegisterRow& r) { return r.student.studentId; },
                                              [](const RegisterRow& r) { return r.student.name; },
                                              registerCell, statusActions},
                                         parent) {}

// Compares each student's mark before and after the new rows are set and announces the difference
// itself. Marks are matched by student id, not by row number, so a roster in another order is
// still compared student by student.
void RegisterTableModel::show(const QList<RegisterRow>& next) {
    QHash<QString, QString> before;
    // This copy has to be taken before setRows, which replaces the rows it reads.
    for (const RegisterRow& r : rows())
        before.insert(r.student.studentId, r.status);
    setRows(next);
    // The buttons' words never change, so the base sees no change in the status cell: say it here, once
    // for the rows from the first to the last changed one ("Mark all present" changes them all at once).
    int first = -1;
    int last = -1;
    for (int i = 0; i < rowCount(); ++i) {
        const RegisterRow& r = at(i);
        const auto was = before.constFind(r.student.studentId);
        // A student who was not in the old rows has no earlier mark to compare, and one with the
        // same mark needs no repaint.
        if (was == before.cend() || *was == r.status)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    // If rows 1 and 4 changed, one signal covers rows 1 to 4; the unchanged rows 2 and 3 are
    // merely painted again. With no change `first` is still -1 and nothing is sent.
    if (first >= 0)
        emit dataChanged(index(first, StatusColumn), index(last, StatusColumn), {ChosenRole});
}

AttendanceScreen::AttendanceScreen(AppServices& services, const QString& tabId, QWidget* parent,
                                   AttendanceModel::Clock clock)
    : QWidget(parent)
    , m_model(new AttendanceModel(services, this, std::move(clock)))
    , m_frame(new kit::ScreenFrame(QStringLiteral("clipboard-check"), attendance::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaAttendance"));
    setAccessibleName(attendance::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(attendance::subtitle());
    m_frame->setPendingStrip(new PendingStrip(services, ChangeFilter{QStringLiteral("attendance"), {}},
                                              QStringLiteral("registers"), m_frame));
    m_frame->addBar(buildBar());

    // Both pages are built once and kept. Render switches between them when the current mode has
    // rows to show.
    m_pages = new PageStack;
    m_registerPage = buildRegisterPage();
    m_summaryPage = buildSummaryPage();
    m_pages->addWidget(m_registerPage);
    m_pages->addWidget(m_summaryPage);
    m_frame->setContent(m_pages);

    // Connected before load, so no change the load reports is missed. The render in between shows
    // the model's starting state instead of unfilled widgets.
    connect(m_model, &AttendanceModel::changed, this, &AttendanceScreen::render);
    render();
    m_model->load();
}

QWidget* AttendanceScreen::buildBar() {
    auto* bar = new Card;
    m_bar = bar;
    bar->setObjectName(QStringLiteral("attendanceControls"));
    m_class = new QComboBox(bar);
    m_class->setObjectName(QStringLiteral("attendanceClass"));
    m_class->setAccessibleName(QStringLiteral("Class"));
    m_class->setMinimumWidth(200);
    connect(m_class, &QComboBox::activated, this,
            [this](int i) { m_model->selectClass(m_class->itemData(i).toString()); });

    m_registerMode = kit::viewButton(bar, QStringLiteral("attendanceRegisterMode"));
    m_summaryMode = kit::viewButton(bar, QStringLiteral("attendanceSummaryMode"));
    connect(m_registerMode, &QPushButton::clicked, this,
            [this] { m_model->setMode(AttendanceModel::Mode::Register); });
    connect(m_summaryMode, &QPushButton::clicked, this,
            [this] { m_model->setMode(AttendanceModel::Mode::Summary); });

    m_dateBox = new QWidget(bar);
    m_date = new DateField(m_dateBox);
    m_date->setObjectName(QStringLiteral("attendanceDate"));
    m_date->setAccessibleName(QStringLiteral("Date"));
    auto* dateRow = new QHBoxLayout(m_dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(fieldLabel(QStringLiteral("Date"), m_date, m_dateBox));
    dateRow->addWidget(m_date);
    m_dateProblem = new QLabel(m_dateBox);
    m_dateProblem->setObjectName(QStringLiteral("attendanceDateProblem"));
    m_dateProblem->setTextFormat(Qt::PlainText);
    Theme::setStyleProperty(m_dateProblem, "tone", "bad");
    m_dateProblem->hide();
    dateRow->addWidget(m_dateProblem);

    m_rangeBox = new QWidget(bar);
    m_from = new DateField(m_rangeBox);
    m_from->setObjectName(QStringLiteral("attendanceFrom"));
    m_from->setAccessibleName(QStringLiteral("From"));
    m_to = new DateField(m_rangeBox);
    m_to->setObjectName(QStringLiteral("attendanceTo"));
    m_to->setAccessibleName(QStringLiteral("To"));
    auto* rangeRow = new QHBoxLayout(m_rangeBox);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->addWidget(fieldLabel(QStringLiteral("From"), m_from, m_rangeBox));
    rangeRow->addWidget(m_from);
    rangeRow->addSpacing(metrics::space2);
    rangeRow->addWidget(fieldLabel(QStringLiteral("To"), m_to, m_rangeBox));
    rangeRow->addWidget(m_to);

    for (DateField* field : {m_date, m_from, m_to}) {
        field->setMinimumWidth(150);
        // A complete day applies at once; an empty or unfinished field is settled when the person leaves it.
        connect(field, &DateField::valueChanged, this, [this, field](const QDate& date) {
            if (!date.isValid())
                return;
            if (field == m_date && !refuseDate(date))
                m_model->setDate(date);
            else if (field == m_date)
                return;
            else if (field == m_from)
                m_model->setFrom(date);
            else
                m_model->setTo(date);
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { dateEdited(field); });
        if (field == m_date)
            connect(field, &TypedField::problemChanged, this, [this](const QString& problem) {
                showDateProblem(
                    problem.isEmpty()
                        ? QString()
                        : QStringLiteral("Not a date: type it as %1.").arg(DateField::hintText()));
            });
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(fieldLabel(QStringLiteral("Class"), m_class, bar));
    row->addWidget(m_class);
    row->addSpacing(metrics::space2);
    row->addWidget(m_registerMode);
    row->addWidget(m_summaryMode);
    row->addSpacing(metrics::space2);
    row->addWidget(m_dateBox);
    row->addWidget(m_rangeBox);
    row->addStretch(1);
    bar->body()->addLayout(row);
    return bar;
}

QWidget* AttendanceScreen::buildRegisterPage() {
    auto* page = new Card;
    page->setObjectName(QStringLiteral("attendanceRegister"));
    m_statusLine = new QLabel(page);
    m_statusLine->setObjectName(QStringLiteral("attendanceStatusLine"));
    m_statusLine->setWordWrap(true);
    m_reload = kit::actionButton(QStringLiteral(" Reload"), QStringLiteral("refresh-cw"),
                                 QStringLiteral("attendanceReload"), false);
    m_markAll = kit::actionButton(QStringLiteral("Mark all present"), QStringLiteral("check-check"),
                                  QStringLiteral("attendanceMarkAll"), false);
    connect(m_reload, &QPushButton::clicked, this, [this] { m_model->loadRegister(); });
    connect(m_markAll, &QPushButton::clicked, m_model, &AttendanceModel::markAllPresent);
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space2);
    top->addWidget(m_statusLine, 1);
    top->addWidget(m_reload);
    top->addWidget(m_markAll);
    page->body()->addLayout(top);

    m_registerRows = new RegisterTableModel(this);
    m_registerView = new kit::RecordTable(m_registerRows, page);
    m_registerView->setObjectName(QStringLiteral("attendanceRegisterTable"));
    m_registerView->setAccessibleName(QStringLiteral("Register"));
    m_registerView->setItemDelegateForColumn(RegisterTableModel::StatusColumn,
                                             new MarkDelegate(m_registerView));
    connect(m_registerRows, &kit::TableModel::actionTriggered, this,
            [this](const QString& status, const QString& studentId) { m_model->mark(studentId, status); });
    // By keyboard: Up/Down choose the student, Left/Right the status, Space or P / L / A / E set it.
    m_registerView->installEventFilter(this);
    m_registerView->setProperty("statusCursor", m_statusCursor);
    m_registerView->setAccessibleDescription(
        QStringLiteral("Up and Down choose a student; Left and Right a status, Space sets it; or press P for "
                       "present, L late, A absent, E excused"));
    page->addWidget(m_registerView);

    m_save = new BusyButton(attendance::saveButtonText(false, false), page);
    m_save->setObjectName(QStringLiteral("attendanceSave"));
    Theme::setStyleClass(m_save, QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The button is disabled while saving, which moves the focus on: it comes back afterwards.
        m_keepSaveFocus = m_save->hasFocus();
        m_model->save();
    });
    m_save->installEventFilter(this);
    m_saveNote = new QLabel(page);
    m_saveNote->setObjectName(QStringLiteral("attendanceSaveNote"));
    m_saveNote->setTextFormat(Qt::PlainText);
    Theme::setStyleProperty(m_saveNote, "tone", "good");
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(m_saveNote);
    foot->addWidget(m_save);
    page->body()->addLayout(foot);
    return page;
}

// Fills the table's Spec by hand: the student id as key, the name, and summaryCell for the
// contents. These rows have no buttons, so no actions are set.
QWidget* AttendanceScreen::buildSummaryPage() {
    auto* page = new Card;
    page->setObjectName(QStringLiteral("attendanceSummary"));
    SummaryTableModel::Spec spec;
    spec.key = [](const SummaryRow& r) {
        return r.studentId;
    };
    spec.name = [](const SummaryRow& r) {
        return r.name;
    };
    spec.cell = summaryCell;
    m_summaryRows =
        new SummaryTableModel({{QStringLiteral("Student"), 200},
                               {QStringLiteral("Present"), 80, kit::TableColumn::Kind::Number},
                               {QStringLiteral("Late"), 70, kit::TableColumn::Kind::Number},
                               {QStringLiteral("Absent"), 70, kit::TableColumn::Kind::Number},
                               {QStringLiteral("Excused"), 80, kit::TableColumn::Kind::Number},
                               {QStringLiteral("Attendance"), 100, kit::TableColumn::Kind::Number}},
                              spec, this);
    m_summaryView = new kit::RecordTable(m_summaryRows, page);
    m_summaryView->setObjectName(QStringLiteral("attendanceSummaryTable"));
    m_summaryView->setAccessibleName(QStringLiteral("Attendance summary"));
    page->addWidget(m_summaryView);
    return page;
}

bool AttendanceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_registerView)
            return registerKey(key);
        if (watched == m_save && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (m_save->isEnabled())
                m_save->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool AttendanceScreen::registerKey(QKeyEvent* event) {
    const QStringList statuses = attendance::statuses();
    const QModelIndex current = m_registerView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row >= m_registerRows->rowCount() || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const auto markRow = [this, row](const QString& status) {
        m_registerView->setCurrentIndex(m_registerRows->index(row, RegisterTableModel::StatusColumn));
        m_model->mark(m_registerRows->at(row).student.studentId, status);
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        m_statusCursor = std::clamp(m_statusCursor + step, 0, int(statuses.size()) - 1);
        m_registerView->setProperty("statusCursor", m_statusCursor);
        m_registerView->setCurrentIndex(m_registerRows->index(row, RegisterTableModel::StatusColumn));
        m_registerView->viewport()->update();
        return true;
    }
    case Qt::Key_Space:
        markRow(statuses.value(m_statusCursor));
        return true;
    default:
        break;
    }
    // The first letter of each status sets it.
    const QString letter = event->text().toLower();
    for (const QString& status : statuses) {
        if (!letter.isEmpty() && status.startsWith(letter)) {
            markRow(status);
            return true;
        }
    }
    return false;
}

bool AttendanceScreen::refuseDate(const QDate& day) {
    const bool future = day.isValid() && day > m_model->today();
    showDateProblem(future ? QStringLiteral("A register cannot be taken for a day in the future.")
                           : QString());
    return future;
}

void AttendanceScreen::showDateProblem(const QString& text) {
    m_dateProblem->setText(text);
    m_dateProblem->setVisible(!text.isEmpty());
}

void AttendanceScreen::dateEdited(DateField* field) {
    const AttendanceModel::State& s = m_model->state();
    if (field == m_date) {
        // A refused day keeps what was typed and says why, instead of quietly going back to today.
        if (!field->problem().isEmpty() || refuseDate(field->value()))
            return;
        m_model->setDate(field->value()); // empty: today again
        showDate(field, s.date, true);
    } else if (field == m_from) {
        m_model->setFrom(field->value()); // empty: kept
        showDate(field, s.from, true);
    } else {
        m_model->setTo(field->value());
        showDate(field, s.to, true);
    }
}

void AttendanceScreen::render() {
    using Shown = kit::ScreenFrame::Shown;
    const AttendanceModel::State& s = m_model->state();
    const bool registerMode = s.mode == AttendanceModel::Mode::Register;
    const bool hasClasses = !s.classes.loading && !s.classes.items.isEmpty();
    const bool chosen = hasClasses && !s.classId.isEmpty();

    m_frame->setError(s.error);
    m_frame->setNotice(m_model->notice());
    m_frame->setOrigin(chosen ? s.origin : kit::Origin{});

    m_bar->setVisible(hasClasses);
    QList<choices::Entry> entries;
    for (const ClassArm& arm : s.classes.items)
        entries.append({attendance::classLabel(arm), arm.id});
    choices::setEntries(m_class, attendance::selectClassTitle(), entries);
    choices::select(m_class, s.classId);
    kit::showViewButton(m_registerMode, QStringLiteral("Daily register"), registerMode);
    kit::showViewButton(m_summaryMode, QStringLiteral("Summary"), !registerMode);
    m_dateBox->setVisible(registerMode);
    m_rangeBox->setVisible(!registerMode);
    // The UTC day: the service files registers under it, so no field may go past it even after local
    // midnight.
    const QDate today = m_model->today();
    // The calendars re-lay themselves out on every limit set: only when a limit moved.
    if (m_date->calendar()->maximumDate() != today)
        m_date->calendar()->setMaximumDate(today);
    if (m_from->calendar()->maximumDate() != s.to)
        m_from->calendar()->setMaximumDate(s.to);
    if (m_to->calendar()->minimumDate() != s.from || m_to->calendar()->maximumDate() != today)
        m_to->calendar()->setDateRange(s.from, today);
    showDate(m_date, s.date);
    showDate(m_from, s.from);
    showDate(m_to, s.to);

    if (s.classes.loading) {
        m_frame->setLoadingText(attendance::loadingClassesText());
        m_frame->showState(Shown::Loading);
        return;
    }
    if (s.classes.items.isEmpty()) {
        m_frame->setEmpty(attendance::noClassesTitle(s.manager), attendance::noClassesText(s.manager),
                          QStringLiteral("school"));
        m_frame->showState(Shown::Empty);
        return;
    }
    if (s.classId.isEmpty()) {
        m_frame->setEmpty(attendance::selectClassTitle(), attendance::selectClassText(),
                          QStringLiteral("clipboard-check"));
        m_frame->showState(Shown::Empty);
        return;
    }
    if (registerMode) {
        QList<RegisterRow> rows;
        rows.reserve(s.roster.size());
        for (const RosterStudent& student : s.roster)
            rows.append({student, s.marks.value(student.studentId)});
        m_registerRows->show(rows);
        m_statusLine->setText(attendance::statusLine(s.taken, s.roster, s.marks));
        m_save->setBusy(s.saving, attendance::saveButtonText(s.taken, true));
        if (!s.saving && m_save->text() != attendance::saveButtonText(s.taken, false))
            m_save->setText(attendance::saveButtonText(s.taken, false));
        m_markAll->setEnabled(!s.saving);
        m_saveNote->setText(s.saving ? QString() : m_model->notice());
        if (!s.saving && m_keepSaveFocus) {
            m_keepSaveFocus = false;
            m_save->setFocus(Qt::OtherFocusReason);
        }
        m_reload->setEnabled(!s.registerLoading);
        if (s.registerLoading) {
            m_frame->setLoadingText(attendance::loadingRegisterText());
            m_frame->showState(Shown::Loading);
        } else if (s.roster.isEmpty()) {
            m_frame->setEmpty(attendance::noStudentsTitle(), attendance::noStudentsText(),
                              QStringLiteral("users"));
            m_frame->showState(Shown::Empty);
        } else {
            m_pages->setCurrentWidget(m_registerPage);
            m_frame->showState(Shown::Content);
        }
        return;
    }
    m_summaryRows->setRows(s.summary);
    if (s.summaryLoading) {
        m_frame->setLoadingText(attendance::loadingSummaryText());
        m_frame->showState(Shown::Loading);
    } else if (s.summary.isEmpty()) {
        m_frame->setEmpty(attendance::noSummaryTitle(), attendance::noSummaryText(),
                          QStringLiteral("bar-chart-3"));
        m_frame->showState(Shown::Empty);
    } else {
        m_pages->setCurrentWidget(m_summaryPage);
        m_frame->showState(Shown::Content);
    }
}

} // namespace zentrova
