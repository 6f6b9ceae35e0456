/*
 * Builds a push button whose face is a row of child labels, so the button's own text and icon stay
 * empty. The constructor does all the setup, and the accessors read the words back from the
 * labels, which are the only place they are kept. The size hint has to come from the layout for
 * the same reason.
 */
#include "shell/dashboard/shortcut_button.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"
#include "shell/workspace/fresh_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

ShortcutButton::ShortcutButton(const QString& icon, const QString& title, const QString& text,
                               QWidget* parent)
    : QPushButton(parent)
    , m_icon(new IconLabel(
          icon, 18, [](const ThemeTokens& t) { return t.accent; }, this))
    , m_title(new QLabel(title, this))
    , m_text(new QLabel(text, this))
    , m_chevron(new IconLabel(
          QStringLiteral("chevron-right"), metrics::iconSmall,
          [](const ThemeTokens& t) { return t.textMuted; }, this)) {
    setProperty("shortcut", true);
    setCursor(Qt::PointingHandCursor);
    // With no text on the button itself, a screen reader would have nothing to announce without
    // these two.
    setAccessibleName(title);
    setAccessibleDescription(text);
    m_icon->setProperty("class", QStringLiteral("icon-tile"));
    m_icon->setFixedSize(36, 36);
    m_title->setTextFormat(Qt::PlainText);
    QFont f = Theme::font(TextRole::Body);
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_text->setTextFormat(Qt::PlainText);
    setFreshStyleClass(m_text, QStringLiteral("caption"));
    // A child label would otherwise take the pointer; letting mouse events through keeps hover,
    // press and click with the button.
    for (QWidget* w : std::initializer_list<QWidget*>{m_icon, m_title, m_text, m_chevron})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(0);
    words->addWidget(m_title);
    words->addWidget(m_text);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space3, metrics::space2, metrics::space3, metrics::space2);
    row->setSpacing(metrics::space3);
    row->addWidget(m_icon);
    row->addLayout(words, 1);
    row->addWidget(m_chevron);
}

QString ShortcutButton::title() const {
    return m_title->text();
}

QString ShortcutButton::line() const {
    return m_text->text();
}

// QPushButton measures its own text and icon, which are empty here, and would return a size too
// small for the row.
QSize ShortcutButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

} // namespace zentrova
