#include "people/admission_dialogs.h"

#include "people/admission_letter.h"
#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_field.h"
#include "shell/kit/money_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using CycleForm = AdmissionsModel::CycleForm;

QHBoxLayout* pair(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    return row;
}

QLabel* plain(const QString& text, const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

QPlainTextEdit* textBox(const char* objectName, int lines, const QString& placeholder) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(QString::fromLatin1(objectName));
    e->setPlaceholderText(placeholder);
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    e->setFixedHeight(line * lines + 18);
    return e;
}

void setPlainIfChanged(QPlainTextEdit* e, const QString& text) {
    if (e->toPlainText() != text)
        e->setPlainText(text);
}

} // namespace

AdmissionDialogs::AdmissionDialogs(AdmissionsModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildCycle();
    buildDossier();
    buildDecline();
    buildLetter();
    m_alert = new NoticeDialog(anchor);
    connect(m_alert, &NoticeDialog::dismissed, this, [this] { m_model.dismissAlert(); });
}

void AdmissionDialogs::buildCycle() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_cycleError = new ErrorBanner(body);
    l->addWidget(m_cycleError);
    AdmissionsModel* m = &m_model;
    const auto update = [m](auto change) {
        CycleForm f = m->state().cycleForm;
        change(f);
        m->setCycleForm(f);
    };
    const auto field = [this, body](const char* problem, const QString& label, QWidget* input) {
        auto* f = new FormField(label, input, body);
        if (problem)
            m_cycleFields.append(qMakePair(QString::fromLatin1(problem), f));
        return f;
    };

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("cycleTitle"));
    m_title->setPlaceholderText(QStringLiteral("e.g. 2024/2025 General Admissions"));
    connect(m_title, &QLineEdit::textEdited, this,
            [update](const QString& t) { update([&t](CycleForm& f) { f.title = t; }); });
    l->addWidget(field(AdmissionsModel::kTitleField, QStringLiteral("Cycle Title *"), m_title));

    m_description = textBox("cycleDescription", 2, QString());
    connect(m_description, &QPlainTextEdit::textChanged, this, [this, update] {
        const QString t = m_description->toPlainText();
        if (t != m_model.state().cycleForm.description)
            update([&t](CycleForm& f) { f.description = t; });
    });
    l->addWidget(field(AdmissionsModel::kDescriptionField, QStringLiteral("Description *"), m_description));

    m_session = new QComboBox;
    m_session->setObjectName(QStringLiteral("cycleSession"));
    connect(m_session, &QComboBox::activated, this, [this, update](int i) {
        const QString id = m_session->itemData(i).toString();
        update([&id](CycleForm& f) { f.sessionId = id; });
    });
    l->addWidget(field(AdmissionsModel::kSessionField, QStringLiteral("Session *"), m_session));

    m_fee = new MoneyField;
    m_fee->setObjectName(QStringLiteral("cycleFee"));
    m_fee->setPlaceholderText(QStringLiteral("0"));
    connect(m_fee, &QLineEdit::textEdited, this,
            [update](const QString& t) { update([&t](CycleForm& f) { f.fee = t; }); });
    m_cap = new QLineEdit;
    m_cap->setObjectName(QStringLiteral("cycleCap"));
    m_cap->setPlaceholderText(QStringLiteral("No limit"));
    m_cap->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_cap));
    m_cap->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_cap, &QLineEdit::textEdited, this,
            [update](const QString& t) { update([&t](CycleForm& f) { f.cap = t; }); });
    l->addLayout(pair(field(AdmissionsModel::kFeeField, QStringLiteral("Application Fee (\u20A6)"), m_fee),
                      field(nullptr, QStringLiteral("Max Applications (Optional)"), m_cap)));

    m_start = new DateField;
    m_start->setObjectName(QStringLiteral("cycleStart"));
    connect(m_start, &DateField::valueChanged, this,
            [update](const QDate& d) { update([&d](CycleForm& f) { f.startDate = d; }); });
    m_end = new DateField;
    m_end->setObjectName(QStringLiteral("cycleEnd"));
    connect(m_end, &DateField::valueChanged, this,
            [update](const QDate& d) { update([&d](CycleForm& f) { f.endDate = d; }); });
    l->addLayout(pair(field(AdmissionsModel::kStartField, QStringLiteral("Portal Open Date *"), m_start),
                      field(AdmissionsModel::kEndField, QStringLiteral("Portal Close Date *"), m_end)));

    m_cycle = new Modal(m_anchor, QStringLiteral("New Admission Cycle Portal"));
    m_cycle->setObjectName(QStringLiteral("admissionsCycleDialog"));
    m_cycle->setBody(body);
    kit::addCancelButton(m_cycle);
    m_cycleSubmit =
        kit::addSubmitButton(m_cycle, QStringLiteral("Open Portal Cycle"), QStringLiteral("cycleSubmit"));
    connect(m_cycle, &Modal::closeRequested, this, [this] { m_model.closeNewCycle(); });
    connect(m_cycleSubmit, &QPushButton::clicked, this, [this] { m_model.submitCycle(); });
}

FormField* AdmissionDialogs::cycleField(const QString& problem) const {
    for (const auto& [name, f] : m_cycleFields) {
        if (name == problem)
            return f;
    }
    return nullptr;
}

void AdmissionDialogs::buildDossier() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_dossierName = plain(QString(), QStringLiteral("card-title"), body);
    m_dossierName->setObjectName(QStringLiteral("dossierName"));
    m_dossierTracking = plain(QString(), QStringLiteral("muted"), body);
    m_dossierStatus = new StatusChip(QString(), Tone::Neutral, body);
    auto* head = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_dossierName);
    names->addWidget(m_dossierTracking);
    head->addLayout(names, 1);
    head->addWidget(m_dossierStatus, 0, Qt::AlignTop);
    l->addLayout(head);

    const auto grid = [body, this](const QStringList& labels) {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(metrics::space3);
        g->setVerticalSpacing(metrics::space2);
        g->setColumnStretch(1, 1);
        for (int i = 0; i < labels.size(); ++i) {
            QLabel* label = plain(labels.at(i), QStringLiteral("label"), body);
            QLabel* value = plain(QString(), QString(), body);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label->setBuddy(value);
            g->addWidget(label, i, 0, Qt::AlignTop);
            g->addWidget(value, i, 1);
            m_dossierRows.append(qMakePair(label, value));
        }
        return g;
    };
    l->addLayout(grid({QStringLiteral("Applied Class:"), QStringLiteral("Gender:"),
                       QStringLiteral("Date of Birth:"), QStringLiteral("Payment:"),
                       QStringLiteral("Previous School:"), QStringLiteral("Residential Address:")}));
    l->addWidget(plain(QStringLiteral("Parent / Guardian Information"), QStringLiteral("card-title"), body));
    l->addLayout(grid({QStringLiteral("Full Name:"), QStringLiteral("Phone:"), QStringLiteral("Email:")}));
    m_emailLabel = m_dossierRows.last().first;
    l->addLayout(grid({QStringLiteral("Review Notes:")}));
    m_notesLabel = m_dossierRows.last().first;

    m_dossier = new Modal(m_anchor, QStringLiteral("Applicant Dossier"));
    m_dossier->setObjectName(QStringLiteral("admissionsDossier"));
    m_dossier->setWide(true);
    m_dossier->setBody(body);
    m_letterButton = m_dossier->addButton(QStringLiteral("Acceptance Letter"));
    m_letterButton->setObjectName(QStringLiteral("dossierLetter"));
    m_decline = m_dossier->addButton(QStringLiteral("Decline"), QStringLiteral("destructive"));
    m_decline->setObjectName(QStringLiteral("dossierDecline"));
    m_approve = kit::addSubmitButton(m_dossier, QStringLiteral("Approve Admission"),
                                     QStringLiteral("dossierApprove"));
    connect(m_dossier, &Modal::closeRequested, this, [this] { m_model.closeDossier(); });
    connect(m_approve, &QPushButton::clicked, this, [this] { m_model.approve(); });
    connect(m_decline, &QPushButton::clicked, this, [this] { m_model.openDecline(); });
    connect(m_letterButton, &QPushButton::clicked, this, [this] {
        if (m_model.state().dossier)
            m_model.openLetter(m_model.state().dossier->id);
    });
}

QLabel* AdmissionDialogs::dossierValue(const QString& label) const {
    for (const auto& [l, v] : m_dossierRows) {
        if (l->text() == label)
            return v;
    }
    return nullptr;
}

void AdmissionDialogs::buildDecline() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_reason =
        textBox("declineReason", 3, QStringLiteral("Explain why this application is being declined..."));
    connect(m_reason, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setDeclineReason(m_reason->toPlainText()); });
    l->addWidget(new FormField(QStringLiteral("Reason for rejection *"), m_reason, body));
    m_declineDialog = new Modal(m_anchor, QStringLiteral("Decline Application"));
    m_declineDialog->setObjectName(QStringLiteral("admissionsDecline"));
    m_declineDialog->setBody(body);
    kit::addCancelButton(m_declineDialog);
    m_confirmDecline = kit::addSubmitButton(m_declineDialog, QStringLiteral("Confirm Rejection"),
                                            QStringLiteral("declineConfirm"));
    Theme::setStyleClass(m_confirmDecline, QStringLiteral("danger"));
    connect(m_declineDialog, &Modal::closeRequested, this, [this] { m_model.cancelDecline(); });
    connect(m_confirmDecline, &QPushButton::clicked, this, [this] { m_model.confirmDecline(); });
}

void AdmissionDialogs::buildLetter() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_letterBody = new QLabel(body);
    m_letterBody->setObjectName(QStringLiteral("letterBody"));
    m_letterBody->setTextFormat(Qt::RichText);
    m_letterBody->setWordWrap(true);
    m_letterBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(m_letterBody);
    m_letter = new Modal(m_anchor, QStringLiteral("Provisional Offer Letter"));
    m_letter->setObjectName(QStringLiteral("admissionsLetter"));
    m_letter->setWide(true);
    m_letter->setBody(body);
    QPushButton* close = m_letter->addButton(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, m_letter, &Modal::requestClose);
    m_preview = m_letter->addButton(QStringLiteral("Print Preview"));
    m_preview->setObjectName(QStringLiteral("letterPreview"));
    m_pdf = m_letter->addButton(QStringLiteral("Save as PDF"));
    m_pdf->setObjectName(QStringLiteral("letterPdf"));
    m_print = m_letter->addButton(QStringLiteral("Print Offer Slip"), QStringLiteral("primary"));
    m_print->setObjectName(QStringLiteral("letterPrint"));
    m_letter->setDefaultButton(m_print);
    connect(m_letter, &Modal::closeRequested, this, [this] { m_model.closeLetter(); });
    // The document is laid out afresh for each use: the date is the day it is printed.
    const auto document = [this] {
        const AdmissionApplication a = m_model.state().letter.value_or(AdmissionApplication{});
        return std::make_pair(admissions::letterDocument(a, m_model.letterSchoolName(), QDate::currentDate()),
                              a);
    };
    connect(m_print, &QPushButton::clicked, this, [this, document] {
        if (!m_model.state().letter)
            return;
        auto [doc, a] = document();
        printDocument(m_anchor, std::move(doc), admissions::letterTitle(a));
    });
    connect(m_preview, &QPushButton::clicked, this, [this, document] {
        if (!m_model.state().letter)
            return;
        auto [doc, a] = document();
        previewDocument(m_anchor, std::move(doc), admissions::letterTitle(a));
    });
    connect(m_pdf, &QPushButton::clicked, this, [this, document] {
        if (!m_model.state().letter)
            return;
        auto [doc, a] = document();
        saveDocumentAsPdf(m_anchor, std::move(doc), admissions::letterFileName(a),
                          admissions::letterTitle(a));
    });
}

void AdmissionDialogs::render() {
    const AdmissionsModel::State& s = m_model.state();
    renderCycle(s);
    renderDossier(s);
    renderLetter(s);
    m_alert->showAlertWhile(s.alertTitle, s.alert);
}

void AdmissionDialogs::renderCycle(const AdmissionsModel::State& s) {
    const CycleForm& f = s.cycleForm;
    kit::setTextIfChanged(m_title, f.title);
    setPlainIfChanged(m_description, f.description);
    kit::setTextIfChanged(m_fee, f.fee);
    kit::setTextIfChanged(m_cap, f.cap);
    if (m_start->value() != f.startDate)
        m_start->setValue(f.startDate);
    if (m_end->value() != f.endDate)
        m_end->setValue(f.endDate);
    QList<choices::Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    choices::setEntries(m_session, QStringLiteral("Select session"), sessions);
    choices::select(m_session, f.sessionId);
    for (const auto& [name, field] : std::as_const(m_cycleFields))
        field->setProblem(s.cycleDialogOpen ? s.cycleProblems.value(name) : QString());
    m_cycleError->setMessage(s.cycleError);
    m_cycleSubmit->setBusy(s.saving && s.cycleDialogOpen, QStringLiteral("Opening portal\u2026"));
    m_cycle->setOpen(s.cycleDialogOpen);
}

void AdmissionDialogs::renderDossier(const AdmissionsModel::State& s) {
    if (s.dossier) {
        const AdmissionApplication& a = *s.dossier;
        m_dossierName->setText(a.childFullName);
        m_dossierTracking->setText(QStringLiteral("Tracking ID: %1").arg(a.trackingId));
        m_dossierStatus->setText(admissions::statusLabel(a.applicationStatus));
        m_dossierStatus->setTone(admissions::statusTone(a.applicationStatus));
        const QString none = QStringLiteral("N/A");
        const QString dash = QStringLiteral("\u2014");
        const QStringList values{a.classToBeEnrolled.isEmpty() ? dash : a.classToBeEnrolled,
                                 admissions::genderText(a),
                                 admissions::datePart(a.dateOfBirth, none),
                                 admissions::paymentText(a),
                                 a.previousSchool.isEmpty() ? none : a.previousSchool,
                                 a.address.isEmpty() ? dash : a.address,
                                 a.parentFullName,
                                 a.parentPhone,
                                 a.parentEmail,
                                 a.reviewNotes};
        for (qsizetype i = 0; i < m_dossierRows.size() && i < values.size(); ++i)
            m_dossierRows[i].second->setText(values.at(i));
        for (QLabel* optional : {m_emailLabel, m_notesLabel}) {
            QLabel* value = static_cast<QLabel*>(optional->buddy());
            optional->setVisible(!value->text().isEmpty());
            value->setVisible(!value->text().isEmpty());
        }
        const admissions::DossierButtons buttons = admissions::dossierButtons(a);
        m_approve->setVisible(buttons.approve);
        m_approve->setBusy(s.saving, QStringLiteral("Approving\u2026"));
        m_decline->setVisible(buttons.decline);
        m_letterButton->setVisible(buttons.letter);
        m_dossier->setDefaultButton(buttons.approve ? m_approve : nullptr);
    }
    m_dossier->setOpen(s.dossier.has_value());

    setPlainIfChanged(m_reason, s.declineReason);
    m_confirmDecline->setBusy(s.saving && s.declineOpen, QStringLiteral("Declining\u2026"));
    if (!s.saving)
        m_confirmDecline->setEnabled(admissions::reasonGiven(s.declineReason));
    m_declineDialog->setOpen(s.declineOpen);
}

void AdmissionDialogs::renderLetter(const AdmissionsModel::State& s) {
    if (s.letter) {
        const QString html =
            admissions::letterHtml(*s.letter, m_model.letterSchoolName(), QDate::currentDate());
        if (html != m_letterShown) {
            m_letterShown = html;
            m_letterBody->setText(html);
        }
    }
    m_letter->setOpen(s.letter.has_value());
}

} // namespace zentrova
