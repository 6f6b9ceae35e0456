/*
 * Builds the form for replacing a temporary password inside an AuthFrame card and keeps it in step
 * with its PasswordChangeModel. Typing flows from the fields into the model's setters, and Enter
 * or a button starts the model's coroutines. The way back is the model's changed() signal, on
 * which render() reads the whole state again. Colours and icons follow a second path, from the
 * theme's changed signal to refreshLook(). The constructor calls both once at its end, after all
 * the widgets they touch exist.
 */
#include "shell/signin/password_change_screen.h"

#include "shell/signin/auth_frame.h"
#include "shell/signin/password_change_model.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

constexpr int kTileSize = 44;

// Adds a caption and a masked field to the form and returns the field for the caller to connect.
// The parent widget owns both, while the small layout passes to the layout given as "into". The
// buddy link ties the caption to its field for assistive tools.
QLineEdit* passwordField(const QString& label, const char* name, QWidget* parent, QVBoxLayout* into) {
    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    auto* caption = new QLabel(label, parent);
    Theme::setStyleClass(caption, QStringLiteral("label"));
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    block->addWidget(caption);
    block->addWidget(field);
    into->addLayout(block);
    return field;
}

} // namespace

PasswordChangeScreen::PasswordChangeScreen(AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_model(new PasswordChangeModel(auth, this)) {
    setObjectName(QStringLiteral("passwordChangeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new AuthFrame(this);
    outer->addWidget(frame);
    QFrame* card = frame->card();
    QVBoxLayout* form = frame->cardLayout();

    m_keyTile = new QLabel(card);
    m_keyTile->setFixedSize(kTileSize, kTileSize);
    m_keyTile->setAlignment(Qt::AlignCenter);
    m_keyTile->setAccessibleName(QStringLiteral("Password"));
    form->addWidget(m_keyTile);

    auto* head = new QVBoxLayout;
    head->setSpacing(metrics::space1);
    auto* heading = new QLabel(PasswordChangeModel::heading(), card);
    Theme::setStyleClass(heading, QStringLiteral("page-title"));
    head->addWidget(heading);
    m_subheading = new QLabel(card);
    m_subheading->setObjectName(QStringLiteral("passwordChangeSubheading"));
    // The sentence contains the profile's name, so plain text keeps any markup characters in it
    // from being interpreted.
    m_subheading->setTextFormat(Qt::PlainText);
    m_subheading->setWordWrap(true);
    Theme::setStyleClass(m_subheading, QStringLiteral("muted"));
    head->addWidget(m_subheading);
    form->addLayout(head);

    m_temporary = passwordField(PasswordChangeModel::temporaryLabel(), "passwordChangeTemporary", card, form);
    m_new = passwordField(PasswordChangeModel::newLabel(), "passwordChangeNew", card, form);
    m_confirm = passwordField(PasswordChangeModel::confirmLabel(), "passwordChangeConfirm", card, form);

    m_message = new QLabel(card);
    m_message->setObjectName(QStringLiteral("passwordChangeMessage"));
    // Plain text again, because the message can be the service's own wording.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    Theme::setStyleClass(m_message, QStringLiteral("error"));
    m_message->hide();
    form->addWidget(m_message);

    m_save = new BusyButton(PasswordChangeModel::saveText(), card);
    m_save->setObjectName(QStringLiteral("passwordChangeSave"));
    Theme::setStyleClass(m_save, QStringLiteral("primary"));
    m_save->setMinimumHeight(40);
    m_signOut = new QPushButton(PasswordChangeModel::signOutText(), card);
    m_signOut->setObjectName(QStringLiteral("passwordChangeSignOut"));
    Theme::setStyleClass(m_signOut, QStringLiteral("ghost"));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(metrics::space2);
    buttons->setContentsMargins(0, metrics::space1, 0, 0);
    buttons->addWidget(m_save);
    buttons->addWidget(m_signOut);
    form->addLayout(buttons);

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, and the outcome comes back through changed(). Enter reaches this without passing the
    // save button, so a disabled button does not stop a second submit; the busy check inside the
    // model does.
    const auto submit = [model = m_model] {
        model->submit();
    };
    connect(m_temporary, &QLineEdit::textChanged, m_model, &PasswordChangeModel::setTemporaryPassword);
    connect(m_new, &QLineEdit::textChanged, m_model, &PasswordChangeModel::setNewPassword);
    connect(m_confirm, &QLineEdit::textChanged, m_model, &PasswordChangeModel::setConfirmation);
    for (QLineEdit* field : {m_temporary, m_new, m_confirm})
        connect(field, &QLineEdit::returnPressed, m_model, submit);
    connect(m_save, &QPushButton::clicked, m_model, submit);
    connect(m_signOut, &QPushButton::clicked, m_model, [model = m_model] { model->signOut(); });
    connect(m_model, &PasswordChangeModel::changed, this, &PasswordChangeScreen::render);
    connect(Theme::instance(), &Theme::changed, this, &PasswordChangeScreen::refreshLook);
    refreshLook();
    render();
}

QPushButton* PasswordChangeScreen::saveButton() const {
    return m_save;
}

void PasswordChangeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each showing, after the base class has handled the event, so that typing can start
    // in the first field.
    m_temporary->setFocus(Qt::OtherFocusReason);
}

// Draws from the state alone and can run any number of times. It does not write the three
// passwords back into their fields: the fields are the source, and setting their text here would
// disturb the cursor on each key press. While a request runs the fields turn read-only rather than
// disabled, which lets them keep the focus.
void PasswordChangeScreen::render() {
    const PasswordChangeModel::State& s = m_model->state();
    m_subheading->setText(m_model->subheading());
    m_message->setText(s.message.value_or(QString()));
    m_message->setVisible(s.message.has_value() && !s.message->isEmpty());
    m_save->setBusy(s.busy);
    m_save->setEnabled(!s.busy && !s.signingOut);
    m_signOut->setEnabled(!s.busy && !s.signingOut);
    for (QLineEdit* field : {m_temporary, m_new, m_confirm})
        field->setReadOnly(s.busy || s.signingOut);
}

// The icons are drawn in a colour taken from the current tokens, so they have to be made anew
// after a theme change.
void PasswordChangeScreen::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    m_keyTile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(t.accentSoft.name()));
    m_keyTile->setPixmap(Theme::icon(QStringLiteral("key-round"), t.accent).pixmap(QSize(22, 22)));
    m_signOut->setIcon(Theme::icon(QStringLiteral("log-out"), t.textMuted));
}

} // namespace zentrova
