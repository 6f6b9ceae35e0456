/*
 * Shows a short message with an icon in the colours of a tone, and can carry a close button. The
 * tone reaches the frame through a style property, and the icons through the tokens' text colour,
 * so setTone() has to update both. A press on the close button only emits closeRequested; hiding
 * the banner is left to whoever listens.
 */
#include "shell/widgets/banner.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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
    // Two pixels from the top bring the icon level with the first line; the stretch below keeps it
    // there.
    iconColumn->setContentsMargins(0, 2, 0, 0);
    iconColumn->addWidget(m_icon);
    iconColumn->addStretch();
    layout->addLayout(iconColumn);
    layout->addWidget(m_label, 1);
    setAccessibleName(text);
}

void Banner::setText(const QString& text) {
    m_label->setText(text);
    // Kept equal to the visible text, as in the constructor.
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
    // The close icon has the tone's text colour drawn into it, so it must be made again.
    refreshCloseIcon();
}

void Banner::setClosable(bool closable) {
    // The button is made on the first request and then kept; later calls only show or hide it.
    // Asking for no button before then does nothing.
    if (closable && !m_close) {
        m_close = new QPushButton(this);
        m_close->setObjectName(QStringLiteral("bannerClose"));
        Theme::setStyleClass(m_close, QStringLiteral("icon"));
        m_close->setToolTip(tr("Dismiss"));
        m_close->setAccessibleName(tr("Dismiss"));
        m_close->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
        m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_close, &QPushButton::clicked, this, &Banner::closeRequested);
        // The cast holds because the constructor installs a QHBoxLayout.
        static_cast<QHBoxLayout*>(layout())->addWidget(m_close, 0, Qt::AlignTop);
        refreshCloseIcon();
    }
    if (m_close)
        m_close->setVisible(closable);
}

// Does nothing until the close button exists, so setTone() can call it at any time.
void Banner::refreshCloseIcon() {
    if (m_close)
        m_close->setIcon(Theme::icon(QStringLiteral("x"), Theme::tokens().tone(m_tone).text));
}

} // namespace zentrova
