#include "finance/fees_dialogs.h"

#include "core/formatting.h"
#include "finance/receipt_view.h"
#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/money_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/spinner.h"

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

using Dialog = FeesModel::Dialog;

// The cast is unchecked, so the body must really hold a QVBoxLayout, as the callers expect of
// kit::formBody(). The grid body in buildDetails() must not be passed here.
QVBoxLayout* layoutOf(QWidget* body) {
    return static_cast<QVBoxLayout*>(body->layout());
}

MoneyField* amountEdit(const QString& placeholder, const QString& objectName) {
    auto* e = new MoneyField;
    e->setObjectName(objectName);
    e->setPlaceholderText(placeholder);
    return e;
}

// Places two widgets side by side at equal width. Top alignment keeps them level when one grows
// taller than the other.
QHBoxLayout* pairRow(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// Writes one date into the form by taking a copy, changing the member pointed to and handing the
// whole form back, so the other values survive. The callbacks are captured by value because the
// connection outlives this call; using field as context ends it when the field is destroyed.
template <typename Form, typename Get, typename Set>
void bindDate(DateField* field, QDate Form::*member, Get get, Set set) {
    QObject::connect(field, &DateField::valueChanged, field, [member, get, set](const QDate& date) {
        Form f = get();
        f.*member = date;
        set(f);
    });
}

} // namespace

FeesDialogs::FeesDialogs(FeesModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    // Makes four null slots so that each builder can store its modal at its Dialog value, in any
    // order. The enum values must therefore run from 0 to 3, and each slot must be filled before
    // render().
    m_modals.resize(4);
    buildCreate();
    buildDetails();
    buildVerify();
    buildReceipt();
}

void FeesDialogs::buildCreate() {
    QWidget* body = kit::formBody();
    m_createError = new ErrorBanner(body);
    layoutOf(body)->addWidget(m_createError);
    const auto field = [this, body](const char* name, const QString& label, QWidget* input) {
        auto* f = new FormField(label, input, body);
        if (name)
            m_fields.append({f, QString::fromLatin1(name)});
        return f;
    };
    m_section = new QComboBox;
    m_section->setObjectName(QStringLiteral("feeSection"));
    m_session = new QComboBox;
    m_session->setObjectName(QStringLiteral("feeSession"));
    m_term = new QComboBox;
    m_term->setObjectName(QStringLiteral("feeTerm"));
    m_amount = amountEdit(QStringLiteral("85000"), QStringLiteral("feeAmount"));
    m_lateFees = amountEdit(QString(), QStringLiteral("feeLateFees"));
    m_openDate = new DateField;
    m_openDate->setObjectName(QStringLiteral("feeOpenDate"));
    m_closeDate = new DateField;
    m_closeDate->setObjectName(QStringLiteral("feeCloseDate"));
    // Built in reading order, which is the order Tab follows and the first field focused.
    FormField* section = field(FeesModel::kSectionField, QStringLiteral("Section Division *"), m_section);
    FormField* session = field(FeesModel::kSessionField, QStringLiteral("Session *"), m_session);
    FormField* term = field(FeesModel::kTermField, QStringLiteral("Term *"), m_term);
    FormField* amount = field(FeesModel::kAmountField, QStringLiteral("Fee Amount (\u20A6) *"), m_amount);
    FormField* late = field(FeesModel::kLateFeesField, QStringLiteral("Late Penalty (\u20A6)"), m_lateFees);
    FormField* open = field(FeesModel::kOpenField, QStringLiteral("Opening Date *"), m_openDate);
    FormField* close = field(FeesModel::kCloseField, QStringLiteral("Due Date *"), m_closeDate);
    layoutOf(body)->addWidget(section);
    layoutOf(body)->addLayout(pairRow(session, term));
    layoutOf(body)->addLayout(pairRow(amount, late));
    layoutOf(body)->addLayout(pairRow(open, close));
    kit::setTabChain({m_section, m_session, m_term, m_amount, m_lateFees, m_openDate, m_closeDate});

    auto* modal = new Modal(m_anchor, QStringLiteral("Define School Fee Schedule"));
    modal->setObjectName(QStringLiteral("feeCreateDialog"));
    modal->setBody(body);
    kit::addCancelButton(modal);
    m_save = kit::addSubmitButton(modal, QStringLiteral("Save Schedule"), QStringLiteral("feeSave"));
    connect(modal, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Create); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.submitCreate(); });
    m_modals[int(Dialog::Create)] = modal;

    FeesModel* m = &m_model;
    const auto get = [m] {
        return m->state().createForm;
    };
    const auto set = [m](const FeesModel::CreateForm& f) {
        m->setCreateForm(f);
    };
    kit::bindChoice(m_section, &FeesModel::CreateForm::sectionId, get, set);
    kit::bindChoice(m_session, &FeesModel::CreateForm::sessionId, get, set);
    kit::bindChoice(m_term, &FeesModel::CreateForm::termId, get, set);
    kit::bindText(m_amount, &FeesModel::CreateForm::amount, get, set);
    kit::bindText(m_lateFees, &FeesModel::CreateForm::lateFees, get, set);
    bindDate(m_openDate, &FeesModel::CreateForm::openDate, get, set);
    bindDate(m_closeDate, &FeesModel::CreateForm::closeDate, get, set);
}

void FeesDialogs::buildDetails() {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(metrics::space4);
    grid->setVerticalSpacing(metrics::space3);
    // The order here must match the values list in render(), which fills m_detailValues by index.
    // Swapping two labels alone would put an amount beside a date caption.
    const QStringList labels{QStringLiteral("Section:"),   QStringLiteral("Session / Term:"),
                             QStringLiteral("Amount:"),    QStringLiteral("Late Fee:"),
                             QStringLiteral("Open Date:"), QStringLiteral("Due Date:")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* name = new QLabel(labels.at(i), body);
        Theme::setStyleClass(name, QStringLiteral("label"));
        auto* value = new QLabel(body);
        // Keeps names from the records literal: a section called "<b>A</b>" is shown with its tags
        // instead of being read as rich text.
        value->setTextFormat(Qt::PlainText);
        value->setObjectName(QStringLiteral("feeDetail%1").arg(i));
        name->setBuddy(value);
        value->setAccessibleName(labels.at(i));
        grid->addWidget(name, i, 0);
        grid->addWidget(value, i, 1);
        m_detailValues.append(value);
    }
    grid->setColumnStretch(1, 1);
    auto* modal = new Modal(m_anchor, QStringLiteral("Fee Schedule Details"));
    modal->setObjectName(QStringLiteral("feeDetailsDialog"));
    modal->setBody(body);
    connect(modal, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Details); });
    m_modals[int(Dialog::Details)] = modal;
}

void FeesDialogs::buildVerify() {
    QWidget* body = kit::formBody();
    m_reference = new QLineEdit;
    m_reference->setObjectName(QStringLiteral("verifyReference"));
    m_reference->setPlaceholderText(QStringLiteral("e.g. T123456789"));
    auto* f = new FormField(QStringLiteral("Paystack Transaction Reference *"), m_reference, body);
    m_fields.append({f, QString::fromLatin1(FeesModel::kReferenceField)});
    layoutOf(body)->addWidget(f);
    m_outcome = new Banner(Tone::Good, QStringLiteral("check-circle"), QString(), body);
    m_outcome->setObjectName(QStringLiteral("verifyOutcome"));
    m_outcome->hide();
    layoutOf(body)->addWidget(m_outcome);

    auto* modal = new Modal(m_anchor, QStringLiteral("Verify Payment Reference"));
    modal->setObjectName(QStringLiteral("feeVerifyDialog"));
    modal->setBody(body);
    m_verify = kit::addSubmitButton(modal, QStringLiteral("Verify Reference Status"),
                                    QStringLiteral("verifySubmit"));
    connect(modal, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Verify); });
    connect(m_verify, &QPushButton::clicked, this, [this] { m_model.submitVerify(); });
    // Every change of the text, typed or set through the accessibility bus.
    connect(m_reference, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != m_model.state().verifyReference)
            m_model.setVerifyReference(t);
    });
    m_modals[int(Dialog::Verify)] = modal;
}

void FeesDialogs::buildReceipt() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics::space3);
    m_receiptNote = new Banner(Tone::Waiting, QStringLiteral("wifi-off"), fees::savedCopyNote(), body);
    m_receiptNote->setObjectName(QStringLiteral("receiptNote"));
    m_receiptNote->hide();
    column->addWidget(m_receiptNote);
    auto* stack = new QStackedWidget(body);
    auto* spinnerPage = new QWidget(stack);
    auto* spinnerRow = new QHBoxLayout(spinnerPage);
    m_receiptSpinner = new Spinner(28, spinnerPage);
    m_receiptSpinner->setAccessibleName(QStringLiteral("Loading receipt"));
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(m_receiptSpinner);
    spinnerRow->addStretch(1);
    // Must be added first: render() selects page 0 while loading and page 1, the receipt,
    // otherwise.
    stack->addWidget(spinnerPage);
    auto* receiptPage = new QWidget(stack);
    auto* receiptRow = new QHBoxLayout(receiptPage);
    receiptRow->setContentsMargins(0, 0, 0, 0);
    m_receipt = new ReceiptPanel(receiptPage);
    // The stretches of 1, 4 and 1 centre the receipt with about four sixths of the width, so some
    // 400 pixels out of 600.
    receiptRow->addStretch(1);
    receiptRow->addWidget(m_receipt, 4);
    receiptRow->addStretch(1);
    stack->addWidget(receiptPage);
    column->addWidget(stack);
    m_receiptStack = stack;

    auto* modal = new Modal(m_anchor, QStringLiteral("Receipt"));
    modal->setObjectName(QStringLiteral("receiptDialog"));
    modal->setBody(body);
    m_savePdf = modal->addButton(QStringLiteral("Save as PDF"));
    m_savePdf->setObjectName(QStringLiteral("receiptSavePdf"));
    // The three receipt buttons just emit signals. The output itself is left to whoever connects
    // to them.
    connect(m_savePdf, &QPushButton::clicked, this, &FeesDialogs::savePdfRequested);
    m_preview = modal->addButton(QStringLiteral("Preview"));
    m_preview->setObjectName(QStringLiteral("receiptPreview"));
    connect(m_preview, &QPushButton::clicked, this, &FeesDialogs::previewRequested);
    // The leading space sets the word apart from the icon; the accessible name below omits it.
    m_print = modal->addButton(QStringLiteral(" Print"), QStringLiteral("primary"));
    m_print->setObjectName(QStringLiteral("receiptPrint"));
    m_print->setIcon(Theme::icon(QStringLiteral("printer"), Qt::white));
    m_print->setAccessibleName(QStringLiteral("Print"));
    modal->setDefaultButton(m_print);
    connect(m_print, &QPushButton::clicked, this, &FeesDialogs::printRequested);
    connect(modal, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Receipt); });
    m_modals[int(Dialog::Receipt)] = modal;
}

// Refreshes all four dialogs whether or not they are open, so a dialog already holds current
// contents when the last loop opens it.
void FeesDialogs::render() {
    const FeesModel::State& s = m_model.state();
    using choices::Entry;

    QList<Entry> sections;
    for (const SectionRecord& section : s.sections)
        sections.append({section.name, section.id});
    choices::setEntries(m_section, QStringLiteral("Select section"), sections);
    // The list is refilled first so that the chosen id can be found in it; the session and term
    // boxes follow the same order.
    choices::select(m_section, s.createForm.sectionId);
    QList<Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    choices::setEntries(m_session, QString(), sessions);
    choices::select(m_session, s.createForm.sessionId);
    QList<Entry> terms;
    for (const TermRecord& term : s.terms)
        terms.append({records::termWithSession(term), term.id});
    choices::setEntries(m_term, QString(), terms);
    choices::select(m_term, s.createForm.termId);
    // Skipping equal text matters during typing, since setText() would move the cursor to the end
    // after each keystroke.
    kit::setTextIfChanged(m_amount, s.createForm.amount);
    kit::setTextIfChanged(m_lateFees, s.createForm.lateFees);
    // Writes only on a difference, so redrawing a date just picked does not set it again and start
    // another round through bindDate().
    if (m_openDate->value() != s.createForm.openDate)
        m_openDate->setValue(s.createForm.openDate);
    if (m_closeDate->value() != s.createForm.closeDate)
        m_closeDate->setValue(s.createForm.closeDate);
    m_save->setBusy(s.saving);
    // The state has a single error text for its dialogs. It is shown here only while Create is
    // open, so a failure elsewhere does not appear in this form.
    m_createError->setMessage(s.dialog.isOpen(Dialog::Create) ? s.dialog.error : QString());
    for (const FieldRef& f : std::as_const(m_fields)) {
        // Every registered field except the reference belongs to Create. Registering a field of
        // another dialog means extending this choice.
        const Dialog owner =
            f.name == QLatin1String(FeesModel::kReferenceField) ? Dialog::Verify : Dialog::Create;
        f.field->setProblem(s.dialog.problem(owner, f.name));
    }

    // With no details in the state, the labels keep their last text.
    if (s.details) {
        const FeeSchedule& d = *s.details;
        const QStringList values{d.section,
                                 fees::pair(d.session, d.term),
                                 formatNaira(d.amount),
                                 formatNaira(d.lateFees),
                                 d.openDate,
                                 d.closeDate};
        for (int i = 0; i < m_detailValues.size(); ++i)
            m_detailValues[i]->setText(values.value(i));
    }

    kit::setTextIfChanged(m_reference, s.verifyReference);
    m_verify->setBusy(s.verifying, QStringLiteral("Verifying with Paystack..."));
    if (s.verifyOutcome) {
        const VerifyOutcome& o = *s.verifyOutcome;
        m_outcome->setTone(o.verified ? Tone::Good : Tone::Bad,
                           o.verified ? QStringLiteral("check-circle") : QStringLiteral("x-circle"));
        // A message goes on a second line below the title; without one, the title stands alone and
        // no blank line is added.
        m_outcome->setText(o.message.isEmpty() ? o.title() : o.title() + QLatin1Char('\n') + o.message);
        m_outcome->show();
    } else {
        // Hides the result once the state has none, so an earlier verification does not stay
        // beside a new reference.
        m_outcome->hide();
    }

    // Held back during loading, because the note describes the receipt on display and the spinner
    // is showing instead.
    m_receiptNote->setVisible(s.receiptSavedCopy && !s.receiptLoading);
    static_cast<QStackedWidget*>(m_receiptStack)->setCurrentIndex(s.receiptLoading ? 0 : 1);
    m_receipt->setReceipt(s.receipt);
    // Printing, saving and preview wait until loading ends, so none of them can act on a receipt
    // that has not arrived.
    m_print->setEnabled(!s.receiptLoading);
    m_savePdf->setEnabled(!s.receiptLoading);
    m_preview->setEnabled(!s.receiptLoading);

    // The list index doubles as the Dialog value. One pass both opens and closes, and it comes
    // last so that the contents are set before a dialog appears.
    for (int d = 0; d < m_modals.size(); ++d)
        m_modals[d]->setOpen(s.dialog.isOpen(Dialog(d)));
}

} // namespace zentrova
