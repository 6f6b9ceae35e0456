/*
 * Lays out the sign-in form in an AuthFrame card and connects it to its SignInModel. Text goes
 * from the two fields into the model, and the model's changed() signal brings render() to show
 * problems, banners and progress. Submitting passes through the screen's own submit() rather than
 * straight to the model, because the cursor has to be moved after a refusal. Theme changes take a
 * separate route through refreshLook(). The constructor calls refreshLook() and render() last,
 * since both use widgets created all through it.
 */
#include "shell/signin/sign_in_screen.h"

#include "shell/signin/auth_frame.h"
#include "shell/signin/sign_in_model.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    Theme::setStyleClass(label, QStringLiteral("label"));
    return label;
}

// Starts hidden, so a field without a problem takes no room for one; showProblem() brings it up.
QLabel* problemLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    Theme::setStyleClass(label, QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// An empty problem clears everything: the text, the red mark and the description read out by
// assistive tools. The "invalid" property is touched only when it really changes, because render()
// comes here on each key press. A field that has not had the property yet reads as false, so a
// first call without a problem leaves its style alone.
void showProblem(QLabel* label, QLineEdit* field, const QString& problem) {
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
    if (field->property("invalid").toBool() != !problem.isEmpty())
        Theme::setStyleProperty(field, "invalid", !problem.isEmpty());
    field->setAccessibleDescription(problem);
}

// The amber offline notice with its first word in bold.
QWidget* buildOfflineNotice(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("signInOfflineNotice"));
    Theme::setStyleClass(box, QStringLiteral("banner"));
    Theme::setStyleProperty(box, "tone", toneName(Tone::Waiting));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(metrics::space3, 10, metrics::space4, 10);
    row->setSpacing(10);
    row->addWidget(new IconLabel(
                       QStringLiteral("wifi-off"), metrics::iconSmall,
                       [](const ThemeTokens& t) { return t.waiting.text; }, box),
                   0, Qt::AlignTop);
    // Maximum keeps the box from growing above its natural height when the card has room to spare.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* text = new QLabel(box);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label reads rich text for the bold lead, so both parts are escaped before they are put
    // between the tags. There is no space in the pattern because the detail brings its own.
    text->setText(
        QStringLiteral("<b>%1</b>%2")
            .arg(SignInModel::offlineLead().toHtmlEscaped(), SignInModel::offlineDetail().toHtmlEscaped()));
    row->addWidget(text, 1);
    box->setAccessibleName(SignInModel::offlineLead() + SignInModel::offlineDetail());
    return box;
}

} // namespace

SignInScreen::SignInScreen(AuthStore& auth, NetworkStatus& network, QWidget* parent)
    : QWidget(parent)
    , m_model(new SignInModel(auth, network, this)) {
    setObjectName(QStringLiteral("signInScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthFrame(this);
    outer->addWidget(frame);
    QFrame* card = frame->card();
    QVBoxLayout* form = frame->cardLayout();

    auto* heading = new QLabel(SignInModel::heading(), card);
    Theme::setStyleClass(heading, QStringLiteral("page-title"));
    auto* line = new QLabel(SignInModel::subheading(), card);
    Theme::setStyleClass(line, QStringLiteral("muted"));
    line->setWordWrap(true);
    auto* head = new QVBoxLayout;
    head->setSpacing(metrics::space1);
    head->addWidget(heading);
    head->addWidget(line);
    form->addLayout(head);

    // Created without text: render() fills it from the model's notice and hides it while that is
    // empty.
    m_notice = new Banner(Tone::Waiting, QStringLiteral("triangle-alert"), QString(), card);
    m_notice->setObjectName(QStringLiteral("signInNotice"));
    form->addWidget(m_notice);
    m_offline = buildOfflineNotice(card);
    form->addWidget(m_offline);
    m_error = new ErrorBanner(card);
    m_error->setObjectName(QStringLiteral("signInError"));
    form->addWidget(m_error);

    // E-mail.
    auto* emailBlock = new QVBoxLayout;
    emailBlock->setSpacing(6);
    QLabel* emailLabel = fieldLabel(SignInModel::emailLabel(), card);
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("signInEmail"));
    m_email->setPlaceholderText(SignInModel::emailPlaceholder());
    m_email->setAccessibleName(SignInModel::emailLabel());
    // These are hints for an on-screen keyboard and no check; the address is tested on submit.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    emailLabel->setBuddy(m_email);
    m_emailProblem = problemLabel(card);
    emailBlock->addWidget(emailLabel);
    emailBlock->addWidget(m_email);
    emailBlock->addWidget(m_emailProblem);
    form->addLayout(emailBlock);

    // Password, with Show / Hide beside its label.
    auto* passwordBlock = new QVBoxLayout;
    passwordBlock->setSpacing(6);
    auto* passwordHead = new QHBoxLayout;
    QLabel* passwordLabel = fieldLabel(SignInModel::passwordLabel(), card);
    m_toggle = new QPushButton(SignInModel::showPasswordText(false), card);
    m_toggle->setObjectName(QStringLiteral("signInShowPassword"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    passwordHead->addWidget(passwordLabel);
    passwordHead->addStretch();
    passwordHead->addWidget(m_toggle);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("signInPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(SignInModel::passwordPlaceholder());
    m_password->setAccessibleName(SignInModel::passwordLabel());
    passwordLabel->setBuddy(m_password);
    m_passwordProblem = problemLabel(card);
    passwordBlock->addLayout(passwordHead);
    passwordBlock->addWidget(m_password);
    passwordBlock->addWidget(m_passwordProblem);
    form->addLayout(passwordBlock);

    m_submit = new BusyButton(SignInModel::submitText(false), card);
    m_submit->setObjectName(QStringLiteral("signInSubmit"));
    Theme::setStyleClass(m_submit, QStringLiteral("primary"));
    m_submit->setMinimumHeight(40);
    m_demo = new QPushButton(SignInModel::demoText(), card);
    m_demo->setObjectName(QStringLiteral("signInDemo"));
    m_demo->setMinimumHeight(40);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(metrics::space3);
    buttons->setContentsMargins(0, metrics::space1, 0, 0);
    buttons->addWidget(m_submit);
    buttons->addWidget(m_demo);
    form->addLayout(buttons);

    // Under the card: the security line.
    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(6);
    footerRow->addWidget(new IconLabel(
        QStringLiteral("shield-check"), metrics::iconSmall, [](const ThemeTokens& t) { return t.textMuted; },
        footer));
    auto* footerText = new QLabel(SignInModel::footerText(), footer);
    footerText->setObjectName(QStringLiteral("signInFooter"));
    Theme::setStyleClass(footerText, QStringLiteral("caption"));
    footerRow->addWidget(footerText);
    // The footer is created with the screen as parent, but entering the frame's layout makes the
    // frame its parent.
    frame->setBelowCard(footer);

    // The Show button is created between the two fields, so without these calls Tab would stop
    // there on the way from e-mail to password. The chain puts it last: e-mail, password, sign in,
    // demo, Show. Each call builds on the one before, so they have to stay in this order.
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_submit);
    setTabOrder(m_submit, m_demo);
    setTabOrder(m_demo, m_toggle);

    connect(m_email, &QLineEdit::textChanged, m_model, &SignInModel::setEmail);
    connect(m_password, &QLineEdit::textChanged, m_model, &SignInModel::setPassword);
    // Enter in either field and the button all end in the same method, so the cursor is placed the
    // same way whichever is used.
    connect(m_email, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::submit);
    connect(m_toggle, &QPushButton::clicked, m_model, &SignInModel::toggleShowPassword);
    // The model is the context object, so the connection ends with it. The task is not kept;
    // progress shows through changed().
    connect(m_demo, &QPushButton::clicked, m_model, [model = m_model] { model->startDemo(); });
    connect(m_model, &SignInModel::changed, this, &SignInScreen::render);
    connect(Theme::instance(), &Theme::changed, this, &SignInScreen::refreshLook);
    refreshLook();
    render();
}

// Runs once from the constructor and again on each theme change, because the icon and the style
// sheet hold fixed colours. In the style text %1 stands twice, for the text colour and for the
// focus border, and one arg() call fills both.
void SignInScreen::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    if (!m_submit->isBusy())
        m_submit->setIcon(Theme::icon(QStringLiteral("log-in"), t.onAccent));
    // A text button in the accent colour, as small as the label beside it.
    m_toggle->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 2px solid "
                       "transparent; border-radius: 6px; padding: 0 4px; min-height: 20px; "
                       "font-size: %2px; font-weight: 600; }"
                       "QPushButton:hover { color: %3; }"
                       "QPushButton:focus { border-color: %1; }")
            .arg(t.accent.name())
            .arg(Theme::pixelSize(TextRole::Label))
            .arg(t.text.name()));
}

// Defined here because the conversion to QPushButton needs the full BusyButton class, which this
// file includes.
QPushButton* SignInScreen::submitButton() const {
    return m_submit;
}

// Puts the cursor in the e-mail field on showing, unless one of the two fields already has it;
// someone who was typing the password keeps their place.
void SignInScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_email->isEnabled() && !m_email->hasFocus() && !m_password->hasFocus())
        m_email->setFocus(Qt::OtherFocusReason);
}

// Relies on the model's coroutine starting at once: its checks have run by the time the call
// returns, so the state read next already holds the problems. With both fields empty the e-mail
// field gets the cursor; with a valid address and no password, the password field does. When the
// checks pass both problems are empty and the focus stays where it is.
void SignInScreen::submit() {
    const bool firstProblemIsEmail = !SignInModel::isValidEmail(m_email->text().trimmed());
    m_model->submit();
    // After a refused submit the cursor goes where the problem is.
    const SignInModel::State& s = m_model->state();
    if (!s.emailProblem.isEmpty() && firstProblemIsEmail)
        m_email->setFocus(Qt::OtherFocusReason);
    else if (!s.passwordProblem.isEmpty())
        m_password->setFocus(Qt::OtherFocusReason);
}

// Sets each widget from the model's current values, whatever has changed, so it may be called at
// any time. The typed e-mail and password are not written back, which leaves cursor and selection
// alone. The fields stay editable while loading; a second Enter is refused by the model's own
// loading check, not by the disabled button.
void SignInScreen::render() {
    const SignInModel::State& s = m_model->state();
    const bool loading = m_model->isLoading();

    m_offline->setVisible(s.offline);
    m_error->setMessage(m_model->error());
    m_notice->setText(m_model->notice());
    m_notice->setAccessibleName(m_model->notice());
    m_notice->setVisible(!m_model->notice().isEmpty());
    showProblem(m_emailProblem, m_email, s.emailProblem);
    showProblem(m_passwordProblem, m_password, s.passwordProblem);

    // Only the display switches between dots and letters; the field's text, and so the model's
    // password, stays the same.
    m_password->setEchoMode(s.showPassword ? QLineEdit::Normal : QLineEdit::Password);
    m_toggle->setText(SignInModel::showPasswordText(s.showPassword));
    // The visible word is just "Show" or "Hide", so the accessible name adds what it acts on.
    m_toggle->setAccessibleName(s.showPassword ? QStringLiteral("Hide password")
                                               : QStringLiteral("Show password"));

    m_submit->setBusy(loading, SignInModel::submitText(true));
    m_submit->setEnabled(!loading);
    m_demo->setEnabled(!loading);
}

} // namespace zentrova
