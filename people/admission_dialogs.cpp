#include "people/admission_dialogs.h"

#include "people/admission_letter.h"
#include "shell/kit/choices.h"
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
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = AdmissionsModel::Dialog;
using CycleForm = AdmissionsModel::CycleForm;
using M = AdmissionsModel;

QLabel* plain(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setStyleClass(l, styleClass);
    return l;
}

} // namespace

// The anchor is the QObject parent, so it deletes this object when it goes. The model is held by
// reference and used by the signal handlers, so it must live at least as long as this object.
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

AdmissionDialogs::~AdmissionDialogs() = default;

QLineEdit* AdmissionDialogs::titleInput() const {
    return static_cast<QLineEdit*>(m_fields->input(QStringLiteral("cycleTitle")));
}

QComboBox* AdmissionDialogs::sessionInput() const {
    return static_cast<QComboBox*>(m_fields->input(QStringLiteral("cycleSession")));
}

QLineEdit* AdmissionDialogs::capInput() const {
    return static_cast<QLineEdit*>(m_fields->input(QStringLiteral("cycleCap")));
}

void AdmissionDialogs::buildCycle() {
    QWidget* body = kit::formBody();
    AdmissionsModel* m = &m_model;
    m_fields = std::make_unique<kit::FormFields<CycleForm>>(
        body, [m] { return m->state().cycleForm; }, [m](const CycleForm& f) { m->setCycleForm(f); });
    kit::FormFields<CycleForm>& f = *m_fields;
    m_cycleError = new ErrorBanner(body);
    f.addWidget(m_cycleError);
    f.row(f.text(&CycleForm::title, "cycleTitle", QStringLiteral("Cycle Title *"),
                 QStringLiteral("e.g. 2024/2025 General Admissions")),
          QLatin1String(M::kTitleField));
    f.row(f.multiline(&CycleForm::description, "cycleDescription", QStringLiteral("Description *"), 2),
          QLatin1String(M::kDescriptionField));
    f.row(f.choice(&CycleForm::sessionId, "cycleSession", QStringLiteral("Session *")),
          QLatin1String(M::kSessionField));
    FormField* fee = f.text<MoneyField>(&CycleForm::fee, "cycleFee",
                                        QStringLiteral("Application Fee (\u20A6)"), QStringLiteral("0"));
    FormField* cap = f.text(&CycleForm::cap, "cycleCap", QStringLiteral("Max Applications (Optional)"),
                            QStringLiteral("No limit"));
    auto* capEdit = static_cast<QLineEdit*>(cap->input());
    capEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), capEdit));
    capEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    f.row(fee, QLatin1String(M::kFeeField), cap, QString());
    FormField* start = f.date(&CycleForm::startDate, "cycleStart", QStringLiteral("Portal Open Date *"));
    FormField* end = f.date(&CycleForm::endDate, "cycleEnd", QStringLiteral("Portal Close Date *"));
    f.row(start, QLatin1String(M::kStartField), end, QLatin1String(M::kEndField));
    f.chainTabs();

    m_cycle = new Modal(m_anchor, QStringLiteral("New Admission Cycle Portal"));
    m_cycle->setObjectName(QStringLiteral("admissionsCycleDialog"));
    m_cycle->setBody(body);
    kit::addCancelButton(m_cycle);
    m_cycleSubmit =
        kit::addSubmitButton(m_cycle, QStringLiteral("Open Portal Cycle"), QStringLiteral("cycleSubmit"));
    connect(m_cycle, &Modal::closeRequested, this, [this] { m_model.closeNewCycle(); });
    connect(m_cycleSubmit, &QPushButton::clicked, this, [this] { m_model.submitCycle(); });
}

void AdmissionDialogs::buildDossier() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_dossierName = plain(QStringLiteral("card-title"), body);
    m_dossierName->setObjectName(QStringLiteral("dossierName"));
    m_dossierTracking = plain(QStringLiteral("muted"), body);
    m_dossierStatus = new StatusChip(QString(), Tone::Neutral, body);
    auto* head = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_dossierName);
    names->addWidget(m_dossierTracking);
    head->addLayout(names, 1);
    head->addWidget(m_dossierStatus, 0, Qt::AlignTop);
    l->addLayout(head);

    m_details = std::make_unique<kit::DetailRows>(body);
    for (const char* label : {"Applied Class:", "Gender:", "Date of Birth:", "Payment:", "Previous School:",
                              "Residential Address:"})
        m_details->add(QString::fromLatin1(label));
    m_details->addHeading(QStringLiteral("Parent / Guardian Information"));
    for (const char* label : {"Full Name:", "Phone:"})
        m_details->add(QString::fromLatin1(label));
    m_details->add(QStringLiteral("Email:"), true);
    m_details->add(QStringLiteral("Review Notes:"), true);
    l->addLayout(m_details->layout());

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

void AdmissionDialogs::buildDecline() {
    QVBoxLayout* l = nullptr;
    QWidget* body = kit::formBody(&l);
    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("declineReason"));
    m_reason->setPlaceholderText(QStringLiteral("Explain why this application is being declined..."));
    m_reason->setTabChangesFocus(true);
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 3 + 18);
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
    m_letterBody->setTextFormat(Qt::RichText); // the letter's own markup, every value escaped
    m_letterBody->setWordWrap(true);
    m_letterBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(m_letterBody);
    m_letter = new Modal(m_anchor, QStringLiteral("Provisional Offer Letter"));
    m_letter->setObjectName(QStringLiteral("admissionsLetter"));
    m_letter->setWide(true);
    m_letter->setBody(body);
    m_letterButtons = kit::addDocumentButtons(
        m_letter, m_anchor, QStringLiteral("Print Offer Slip"), [this]() -> std::optional<kit::DocumentJob> {
            if (!m_model.state().letter)
                return std::nullopt;
            const AdmissionApplication& a = *m_model.state().letter;
            return kit::DocumentJob{
                admissions::letterDocument(a, m_model.letterSchoolName(), QDate::currentDate()),
                admissions::letterTitle(a), admissions::letterFileName(a)};
        });
    m_letterButtons.preview->setObjectName(QStringLiteral("letterPreview"));
    m_letterButtons.pdf->setObjectName(QStringLiteral("letterPdf"));
    m_letterButtons.print->setObjectName(QStringLiteral("letterPrint"));
    connect(m_letter, &Modal::closeRequested, this, [this] { m_model.closeLetter(); });
}

void AdmissionDialogs::render() {
    const AdmissionsModel::State& s = m_model.state();
    renderCycle(s);
    renderDossier(s);
    if (s.letter) {
        const QString html =
            admissions::letterHtml(*s.letter, m_model.letterSchoolName(), QDate::currentDate());
        if (html != m_letterShown) {
            m_letterShown = html;
            m_letterBody->setText(html);
        }
    }
    m_letter->setOpen(s.letter.has_value());
    m_alert->showAlertWhile(s.alertTitle, s.alert);
}

void AdmissionDialogs::renderCycle(const AdmissionsModel::State& s) {
    QList<choices::Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    choices::setEntries(sessionInput(), QStringLiteral("Select session"), sessions);
    m_fields->showForm(s.cycleForm);
    m_fields->showProblems(s.dialog, Dialog::Cycle);
    const bool open = s.dialog.isOpen(Dialog::Cycle);
    m_cycleError->setMessage(open ? s.dialog.error : QString());
    m_cycleSubmit->setBusy(s.saving && open, QStringLiteral("Opening portal\u2026"));
    m_cycle->setOpen(open);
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
        m_details->setValues(
            {a.classToBeEnrolled.isEmpty() ? dash : a.classToBeEnrolled, admissions::genderText(a),
             admissions::datePart(a.dateOfBirth, none), admissions::paymentText(a),
             a.previousSchool.isEmpty() ? none : a.previousSchool, a.address.isEmpty() ? dash : a.address,
             a.parentFullName, a.parentPhone, a.parentEmail, a.reviewNotes});
        const admissions::DossierButtons buttons = admissions::dossierButtons(a);
        m_approve->setVisible(buttons.approve);
        m_approve->setBusy(s.saving, QStringLiteral("Approving\u2026"));
        m_decline->setVisible(buttons.decline);
        m_letterButton->setVisible(buttons.letter);
        m_dossier->setDefaultButton(buttons.approve ? m_approve : nullptr);
    }
    m_dossier->setOpen(s.dossier.has_value());

    const bool declining = s.dialog.isOpen(Dialog::Decline);
    if (m_reason->toPlainText() != s.declineReason)
        m_reason->setPlainText(s.declineReason);
    m_confirmDecline->setBusy(s.saving && declining, QStringLiteral("Declining\u2026"));
    if (!s.saving)
        m_confirmDecline->setEnabled(admissions::reasonGiven(s.declineReason));
    m_declineDialog->setOpen(declining);
}

} // namespace zentrova
