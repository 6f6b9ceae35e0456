#include "finance/expense_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/money_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = ExpenseModel::Dialog;
using Form = ExpenseModel::Form;

// The cast is unchecked: the body must have a QVBoxLayout, as the bodies from kit::formBody are
// taken to have.
QVBoxLayout* layoutOf(QWidget* body) {
    return static_cast<QVBoxLayout*>(body->layout());
}

// Equal stretch gives both halves the same share of the width. Top alignment keeps the two fields
// level when one grows taller than the other.
QHBoxLayout* pair(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    return row;
}

// Any status other than these two, an empty or unknown one included, is shown as bad.
Tone statusTone(const QString& status) {
    if (status == QLatin1String("approved"))
        return Tone::Good;
    if (status == QLatin1String("pending"))
        return Tone::Waiting;
    return Tone::Bad;
}

} // namespace

// The anchor is the QObject parent and deletes this object with itself. The model is held by
// reference and must outlive it.
ExpenseDialogs::ExpenseDialogs(ExpenseModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildForm(Dialog::Record);
    buildForm(Dialog::Edit);
    buildDetails();
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, this, [this] { m_model.dismissAlert(); });
}

void ExpenseDialogs::buildForm(Dialog dialog) {
    const bool record = dialog == Dialog::Record;
    FormWidgets& w = m_forms[int(dialog)];
    QWidget* body = kit::formBody();
    ExpenseModel* m = &m_model;
    const auto get = [m, record] {
        return record ? m->state().recordForm : m->state().editForm;
    };
    const auto set = [m, record](const Form& f) {
        if (record)
            m->setRecordForm(f);
        else
            m->setEditForm(f);
    };
    const auto field = [&](const QString& label, QWidget* input, const char* problem) {
        auto* f = new FormField(label, input, body);
        w.fields.append({f, QString::fromLatin1(problem)});
        return f;
    };

    w.reason = new QLineEdit;
    w.reason->setObjectName(QStringLiteral("reason"));
    kit::bindText(w.reason, &Form::reason, get, set);
    w.amount = new MoneyField;
    w.amount->setObjectName(QStringLiteral("amount"));
    kit::bindText(w.amount, &Form::amount, get, set);
    if (record) {
        w.reason->setPlaceholderText(
            QStringLiteral("e.g. Science Lab Supplies, Generator Fuel, Sports Equipment"));
        w.amount->setPlaceholderText(QStringLiteral("e.g. 150000"));
    }
    w.section = new QComboBox;
    w.section->setObjectName(QStringLiteral("section"));
    kit::bindChoice(w.section, &Form::sectionId, get, set);
    w.session = new QComboBox;
    w.session->setObjectName(QStringLiteral("session"));
    kit::bindChoice(w.session, &Form::sessionId, get, set);
    w.term = new QComboBox;
    w.term->setObjectName(QStringLiteral("term"));
    kit::bindChoice(w.term, &Form::termId, get, set);

    QVBoxLayout* l = layoutOf(body);
    w.error = new ErrorBanner(body);
    l->addWidget(w.error);
    // Built in reading order, which is the order Tab follows and the first field focused.
    FormField* reason =
        field(QStringLiteral("Expense Purpose / Reason *"), w.reason, ExpenseModel::kReasonField);
    FormField* amount =
        field(QStringLiteral("Amount Spent (\u20A6) *"), w.amount, ExpenseModel::kAmountField);
    FormField* section = field(QStringLiteral("Section *"), w.section, ExpenseModel::kSectionField);
    FormField* session = field(QStringLiteral("Academic Session *"), w.session, ExpenseModel::kSessionField);
    FormField* term = field(QStringLiteral("Academic Term *"), w.term, ExpenseModel::kTermField);
    l->addWidget(reason);
    l->addLayout(pair(amount, section));
    l->addLayout(pair(session, term));
    kit::setTabChain({w.reason, w.amount, w.section, w.session, w.term});

    w.modal = new Modal(m_anchor, record ? QStringLiteral("Record School Expense")
                                         : QStringLiteral("Edit Expense Record"));
    w.modal->setObjectName(record ? QStringLiteral("expenseRecordDialog")
                                  : QStringLiteral("expenseEditDialog"));
    w.modal->setBody(body);
    kit::addCancelButton(w.modal);
    w.submit = kit::addSubmitButton(
        w.modal, record ? QStringLiteral("Submit Expense") : QStringLiteral("Save Changes"),
        record ? QStringLiteral("expenseSubmit") : QStringLiteral("expenseSave"));
    connect(w.modal, &Modal::closeRequested, this, [this, dialog] { m_model.closeDialog(dialog); });
    connect(w.submit, &QPushButton::clicked, this, [this, record] {
        if (record)
            m_model.submitRecord();
        else
            m_model.submitEdit();
    });
}

void ExpenseDialogs::buildDetails() {
    QWidget* body = kit::formBody();
    QVBoxLayout* l = layoutOf(body);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(metrics::space4);
    grid->setVerticalSpacing(metrics::space2);
    const QStringList names{QStringLiteral("Purpose"), QStringLiteral("Amount Spent"),
                            QStringLiteral("Status"),  QStringLiteral("Section & Term"),
                            QStringLiteral("Date"),    QStringLiteral("Requester")};
    for (int r = 0; r < names.size(); ++r) {
        auto* name = new QLabel(names[r], body);
        name->setTextFormat(Qt::PlainText);
        Theme::setStyleClass(name, QStringLiteral("label"));
        grid->addWidget(name, r, 0, Qt::AlignTop);
        if (names[r] == QLatin1String("Status")) {
            m_status = new StatusChip(QString(), Tone::Neutral, body);
            grid->addWidget(m_status, r, 1, Qt::AlignLeft);
            continue;
        }
        auto* value = new QLabel(body);
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, r, 1);
        m_lines.append({names[r], value});
    }
    grid->setColumnStretch(1, 1);
    l->addLayout(grid);

    m_noteBlock = new QWidget(body);
    auto* noteLayout = new QVBoxLayout(m_noteBlock);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    auto* noteName = new QLabel(QStringLiteral("Approval / Rejection Note:"), m_noteBlock);
    Theme::setStyleClass(noteName, QStringLiteral("label"));
    m_note = new QLabel(m_noteBlock);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    noteLayout->addWidget(noteName);
    noteLayout->addWidget(m_note);
    l->addWidget(m_noteBlock);

    m_ownNote = new QLabel(expenses::ownExpenseText(), body);
    m_ownNote->setObjectName(QStringLiteral("expenseOwnNote"));
    m_ownNote->setTextFormat(Qt::PlainText);
    m_ownNote->setWordWrap(true);
    Theme::setStyleClass(m_ownNote, QStringLiteral("muted"));
    l->addWidget(m_ownNote);

    m_decisionBlock = new QWidget(body);
    auto* decisionLayout = new QVBoxLayout(m_decisionBlock);
    decisionLayout->setContentsMargins(0, 0, 0, 0);
    m_decision = new QPlainTextEdit;
    m_decision->setObjectName(QStringLiteral("decisionNote"));
    m_decision->setPlaceholderText(QStringLiteral("Add a comment for approval or rejection..."));
    m_decision->setTabChangesFocus(true);
    const QFontMetrics fm(m_decision->font());
    m_decision->setFixedHeight(fm.lineSpacing() * 2 + 2 * metrics::space3);
    decisionLayout->addWidget(new FormField(QStringLiteral("Note (required to reject, optional to approve)"),
                                            m_decision, m_decisionBlock));
    connect(m_decision, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setDecisionNote(m_decision->toPlainText()); });
    l->addWidget(m_decisionBlock);

    m_details = new Modal(m_anchor, QStringLiteral("Expense Details"));
    m_details->setObjectName(QStringLiteral("expenseDetailsDialog"));
    m_details->setBody(body);
    m_edit = new QPushButton(QStringLiteral("Edit"));
    m_edit->setObjectName(QStringLiteral("expenseDetailsEdit"));
    m_reject = new BusyButton(QStringLiteral("Reject"));
    m_reject->setObjectName(QStringLiteral("expenseReject"));
    Theme::setStyleClass(m_reject, QStringLiteral("destructive"));
    m_approve = new BusyButton(QStringLiteral("Approve Outflow"));
    m_approve->setObjectName(QStringLiteral("expenseApprove"));
    Theme::setStyleClass(m_approve, QStringLiteral("primary"));
    m_close = new QPushButton(QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("expenseDetailsClose"));
    Theme::setStyleClass(m_close, QStringLiteral("primary"));
    for (QPushButton* b :
         {m_edit, static_cast<QPushButton*>(m_reject), static_cast<QPushButton*>(m_approve), m_close})
        m_details->addFooterWidget(b);
    connect(m_edit, &QPushButton::clicked, this, [this] { m_model.editFromDetails(); });
    connect(m_reject, &QPushButton::clicked, this, [this] { m_model.reject(); });
    connect(m_approve, &QPushButton::clicked, this, [this] { m_model.approve(); });
    connect(m_close, &QPushButton::clicked, m_details, &Modal::requestClose);
    connect(m_details, &Modal::closeRequested, this, [this] { m_model.closeDetails(); });
}

// Gives null for a name without a value label, "Status" included. render() uses the result
// unchecked, so it may pass only names that buildDetails has put in m_lines.
QLabel* ExpenseDialogs::detailValue(const QString& line) const {
    for (const auto& [name, label] : m_lines)
        if (name == line)
            return label;
    return nullptr;
}

// Runs for closed dialogs too, so a form already shows the model's values when it opens.
void ExpenseDialogs::renderForm(Dialog dialog, const Form& values) {
    const ExpenseModel::State& s = m_model.state();
    FormWidgets& w = m_forms[int(dialog)];
    // Text that already agrees is left alone, so a render caused by typing does not disturb the
    // cursor.
    kit::setTextIfChanged(w.reason, values.reason);
    kit::setTextIfChanged(w.amount, values.amount);
    QList<choices::Entry> sections;
    for (const SectionRecord& r : s.sections)
        sections.append({r.name, r.id});
    QList<choices::Entry> sessions;
    for (const SessionRecord& r : s.sessions)
        sessions.append({r.session, r.id});
    QList<choices::Entry> terms;
    for (const TermRecord& r : s.terms)
        terms.append({records::termWithSession(r), r.id});
    // Only the record form passes a prompt for the section; sessions and terms pass none in either
    // form. Each list is filled before its selection is made, because an id can only be selected
    // once its entry exists.
    choices::setEntries(w.section, dialog == Dialog::Record ? QStringLiteral("Select section") : QString(),
                        sections);
    choices::select(w.section, values.sectionId);
    choices::setEntries(w.session, QString(), sessions);
    choices::select(w.session, values.sessionId);
    choices::setEntries(w.term, QString(), terms);
    choices::select(w.term, values.termId);

    const bool open = s.dialog.isOpen(dialog);
    // There is one saving flag for the model, so the submit buttons of both forms and the two
    // decision buttons turn busy together.
    w.submit->setBusy(s.saving);
    // The model holds a single error for its dialogs. Only the open one shows it, and the other
    // has its banner cleared.
    w.error->setMessage(open ? s.dialog.error : QString());
    for (const auto& [f, name] : std::as_const(w.fields))
        f->setProblem(s.dialog.problem(dialog, name));
    w.modal->setOpen(open);
}

void ExpenseDialogs::render() {
    const ExpenseModel::State& s = m_model.state();
    renderForm(Dialog::Record, s.recordForm);
    renderForm(Dialog::Edit, s.editForm);

    if (s.details) {
        const Expense& e = *s.details;
        const auto set = [this](const char* line, const QString& text) {
            detailValue(QString::fromLatin1(line))->setText(text);
        };
        set("Purpose", e.reason);
        set("Amount Spent", expenses::amountText(e.amount));
        set("Section & Term", expenses::sectionAndTerm(e));
        set("Date", expenses::orDash(expenses::datePart(e.createdAt)));
        set("Requester", e.createdBy);
        m_status->setText(expenses::statusWord(e.status));
        m_status->setTone(statusTone(e.status));
        m_note->setText(e.note);
        m_noteBlock->setVisible(!e.note.isEmpty());
        const bool pending = m_model.mayDecide(e);
        m_ownNote->setVisible(e.isPending() && !pending);
        m_edit->setVisible(e.isEditable());
        m_decisionBlock->setVisible(pending);
        if (m_decision->toPlainText() != s.decisionNote)
            m_decision->setPlainText(s.decisionNote);
        m_reject->setVisible(pending);
        m_approve->setVisible(pending);
        m_close->setVisible(!pending);
        m_reject->setBusy(s.saving);
        m_approve->setBusy(s.saving);
        m_details->setDefaultButton(pending ? static_cast<QPushButton*>(m_approve) : m_close);
    }
    m_details->setOpen(bool(s.details) && s.alert.isEmpty());
    m_alert->showAlertWhile(QStringLiteral("Expenses"), s.alert);
}

} // namespace zentrova
