#include "shell/workspace/user_menu.h"

#include "shell/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const StyleRules kStyle(QStringLiteral(
    "#zentrovaUserMenu { background: @surface@; border: 1px solid @border@; border-radius: 8px; }"
    "QPushButton[menuItem=\"true\"] { text-align: left; padding: 0 10px; }"
    // Red text for the destructive entry without the destructive class's hover fill.
    "#zentrovaUserMenuSignOut { color: @bad@; }"));

constexpr int kWidth = 248;

} // namespace

UserMenu::UserMenu(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_name(new QLabel(this))
    , m_email(new QLabel(this))
    , m_role(new QLabel(this))
    , m_settings(new QPushButton(QStringLiteral(" School Settings"), this))
    , m_signOut(new QPushButton(QStringLiteral(" Sign Out"), this)) {
    setObjectName(QStringLiteral("zentrovaUserMenu"));
    setAttribute(Qt::WA_NoMouseReplay);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("User menu"));
    setFixedWidth(kWidth);

    m_name->setFont(Theme::font(TextRole::CardTitle));
    m_name->setTextFormat(Qt::PlainText);
    m_email->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_email, QStringLiteral("muted"));
    m_role->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_role, QStringLiteral("caption"));
    for (QLabel* l : {m_name, m_email, m_role})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    for (QPushButton* b : {m_settings, m_signOut}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("menuItem", true);
    }
    Theme::setStyleClass(m_settings, QStringLiteral("ghost"));
    Theme::setStyleClass(m_signOut, QStringLiteral("ghost"));
    m_settings->setAccessibleName(QStringLiteral("School Settings"));
    m_signOut->setAccessibleName(QStringLiteral("Sign Out"));
    m_signOut->setObjectName(QStringLiteral("zentrovaUserMenuSignOut"));

    auto* who = new QVBoxLayout;
    who->setContentsMargins(metrics::space3, metrics::space2, metrics::space3, metrics::space2);
    who->setSpacing(2);
    who->addWidget(m_name);
    who->addWidget(m_email);
    who->addSpacing(metrics::space1);
    who->addWidget(m_role);

    auto* rule = new QFrame(this);
    Theme::setStyleClass(rule, QStringLiteral("rule"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::space1, metrics::space2, metrics::space1, metrics::space1);
    layout->setSpacing(2);
    layout->addLayout(who);
    layout->addWidget(rule);
    layout->addWidget(m_settings);
    layout->addWidget(m_signOut);

    // Both close the menu first, as a menu does, then act.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        hide();
        emit settingsChosen();
    });
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        hide();
        emit signOutChosen();
    });
    connect(Theme::instance(), &Theme::changed, this, &UserMenu::refreshLook);
    refreshLook();
}

void UserMenu::setUser(const QString& name, const QString& email, const QString& role) {
    m_name->setText(name);
    m_email->setText(email);
    m_email->setVisible(!email.isEmpty());
    m_role->setText(role);
}

void UserMenu::popupBelow(QWidget* anchor) {
    adjustSize();
    const QPoint bottomRight =
        anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + metrics::space1));
    QPoint topLeft(bottomRight.x() - width(), bottomRight.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() - width())));
    }
    move(topLeft);
    show();
    setFocus(Qt::PopupFocusReason); // Tab then moves through the entries
}

void UserMenu::refreshLook() {
    const ThemeTokens& t = Theme::tokens();

    m_settings->setIcon(Theme::icon(QStringLiteral("user"), t.text));
    m_signOut->setIcon(Theme::icon(QStringLiteral("log-out"), t.bad.text));
}

} // namespace zentrova
