#include "shell/workspace/user_menu.h"

#include "shell/theme.h"

#include <QLabel>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zentrova {

namespace {

constexpr int kMinWidth = 248;

} // namespace

UserMenu::UserMenu(QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("zentrovaUserMenu"));
    setAccessibleName(QStringLiteral("User menu"));
    setTitle(QStringLiteral("User menu"));
    setAttribute(Qt::WA_NoMouseReplay); // a press on the badge closes the menu, not reopens it
    setMinimumWidth(kMinWidth);

    // Who is signed in: plain labels, as wide as they need (a cut e-mail address is no use).
    auto* who = new QWidget(this);
    who->setObjectName(QStringLiteral("zentrovaUserMenuWho"));
    m_name = new QLabel(who);
    m_email = new QLabel(who);
    m_role = new QLabel(who);
    m_name->setFont(Theme::font(TextRole::CardTitle));
    Theme::setStyleClass(m_email, QStringLiteral("muted"));
    Theme::setStyleClass(m_role, QStringLiteral("caption"));
    for (QLabel* l : {m_name, m_email, m_role}) {
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* whoLayout = new QVBoxLayout(who);
    whoLayout->setContentsMargins(metrics::space3, metrics::space2, metrics::space3, metrics::space2);
    whoLayout->setSpacing(2);
    whoLayout->addWidget(m_name);
    whoLayout->addWidget(m_email);
    whoLayout->addSpacing(metrics::space1);
    whoLayout->addWidget(m_role);
    auto* whoAction = m_who = new QWidgetAction(this);
    whoAction->setDefaultWidget(who);
    whoAction->setEnabled(false); // not an entry: the arrow keys pass over it
    who->setEnabled(true);
    addAction(whoAction);
    addSeparator();

    m_settings = addAction(QStringLiteral("School Settings"));
    m_settings->setObjectName(QStringLiteral("zentrovaUserMenuSettings"));
    m_signOut = addAction(QStringLiteral("Sign Out"));
    m_signOut->setObjectName(QStringLiteral("zentrovaUserMenuSignOut"));
    // Close first, then act: a click closes a menu by itself, an assistive tool's press does not.
    connect(m_settings, &QAction::triggered, this, [this] {
        hide();
        emit settingsChosen();
    });
    connect(m_signOut, &QAction::triggered, this, [this] {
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
    // What a screen reader says for the identity lines.
    QStringList lines;
    for (const QString& line : {name, email, role}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    m_who->setText(lines.join(QStringLiteral(", ")));
}

void UserMenu::popupBelow(QWidget* anchor) {
    ensurePolished();
    adjustSize();
    const QSize size = sizeHint();
    const QPoint bottomRight =
        anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + metrics::space1));
    QPoint topLeft(bottomRight.x() - size.width(), bottomRight.y());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() - size.width())));
    }
    popup(topLeft);
    // The keyboard starts on the first entry, as a menu opened from the keyboard does.
    setActiveAction(m_settings);
}

void UserMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (action == m_signOut) {
        // The destructive entry reads red.
        const QColor bad = Theme::tokens().bad.text;
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            option->palette.setColor(role, bad);
    }
}

void UserMenu::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    // The identity lines are not entries, but they are not greyed out either.
    setStyleSheet(QStringLiteral("#zentrovaUserMenuWho QLabel { color: %1; }"
                                 "#zentrovaUserMenuWho QLabel[class=\"muted\"],"
                                 " #zentrovaUserMenuWho QLabel[class=\"caption\"] { color: %2; }")
                      .arg(t.text.name(), t.textMuted.name()));
    m_settings->setIcon(Theme::icon(QStringLiteral("user"), t.text));
    m_signOut->setIcon(Theme::icon(QStringLiteral("log-out"), t.bad.text));
}

} // namespace zentrova
