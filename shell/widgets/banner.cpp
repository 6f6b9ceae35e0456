#include "shell/widgets/banner.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zentrova {

Banner::Banner(Tone tone, const QString& icon, const QString& text, QWidget* parent)
    : QFrame(parent)
    , m_icon(new IconLabel(
          icon, metrics::iconSmall, [tone](const ThemeTokens& t) { return t.tone(tone).text; }, this))
    , m_label(new QLabel(text, this))
    , m_tone(tone) {
    Theme::setStyleClass(this, QStringLiteral("banner"));
    Theme::setStyleProperty(this, "tone", toneName(tone));
    // Service messages are shown as they are, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::space3, 10, metrics::space4, 10);
    layout->setSpacing(10);
    // The icon sits on the first line of text, however many lines follow.
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 2, 0, 0);
    iconColumn->addWidget(m_icon);
    iconColumn->addStretch();
    layout->addLayout(iconColumn);
    layout->addWidget(m_label, 1);
    setAccessibleName(text);
}

void Banner::setText(const QString& text) {
    m_label->setText(text);
    setAccessibleName(text);
}

QString Banner::text() const {
    return m_label->text();
}

void Banner::setTone(Tone tone, const QString& icon) {
    m_tone = tone;
    Theme::setStyleProperty(this, "tone", toneName(tone));
    m_icon->setIconName(icon);
    m_icon->setColour([tone](const ThemeTokens& t) { return t.tone(tone).text; });
}

} // namespace zentrova
