/*
 * Lays out a card as a grid of three columns: the icon, a text column with the title row above the
 * subtitle, and the row of actions. The text column takes the spare width, which pushes the
 * actions to the right edge. The setters change the existing widgets in place, and the badge and
 * subtitle are visible only while they have text. The actions live in one layout that moves
 * between two grid cells, so actions added before or after a move stay together.
 */
#include "shell/widgets/page_header.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

PageHeader::PageHeader(const QString& icon, const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_icon(new IconLabel(
          icon, metrics::iconMedium, [](const ThemeTokens& t) { return t.accent; }, this))
    , m_title(new QLabel(title, this))
    , m_badge(new StatusChip({}, Tone::Info, this))
    , m_subtitle(new QLabel(this))
    , m_actions(new QHBoxLayout) {
    Theme::setStyleClass(this, QStringLiteral("card"));
    Theme::setStyleClass(m_icon, QStringLiteral("icon-tile"));
    Theme::setStyleClass(m_title, QStringLiteral("page-title"));
    Theme::setStyleClass(m_subtitle, QStringLiteral("muted"));
    m_icon->setFixedSize(44, 44);
    // QLabel would otherwise detect rich text by itself; plain text shows markup characters in a
    // title or subtitle literally.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    m_badge->hide();
    // Vertically the size hint is the upper limit, so the header leaves spare height to the rest
    // of the screen.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(metrics::space2);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleRow->addStretch();

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // This stretch and the one at the end centre the text against the icon, also when the subtitle
    // is hidden.
    text->addStretch();
    text->addLayout(titleRow);
    text->addWidget(m_subtitle);
    text->addStretch();

    m_actions->setSpacing(metrics::space2);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(metrics::cardPadding, metrics::space4, metrics::cardPadding, metrics::space4);
    m_grid->setHorizontalSpacing(metrics::space4);
    m_grid->setVerticalSpacing(metrics::space3);
    m_grid->addWidget(m_icon, 0, 0, Qt::AlignVCenter);
    m_grid->addLayout(text, 0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->addLayout(m_actions, 0, 2);
}

void PageHeader::setActionsBelow(bool below) {
    if (below == m_actionsBelow)
        return;
    m_actionsBelow = below;
    // Takes the layout out of the grid without deleting it or its widgets. This has to come first,
    // because addLayout refuses a layout that still has a parent.
    m_grid->removeItem(m_actions);
    if (below)
        m_grid->addLayout(m_actions, 1, 1, 1, 2, Qt::AlignLeft);
    else
        m_grid->addLayout(m_actions, 0, 2);
}

void PageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void PageHeader::setIcon(const QString& icon) {
    m_icon->setIconName(icon);
}

void PageHeader::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void PageHeader::setBadge(const QString& badge, Tone tone) {
    m_badge->setText(badge);
    m_badge->setTone(tone);
    m_badge->setVisible(!badge.isEmpty());
}

// The layout reparents the widget to this header, which then owns it.
void PageHeader::addAction(QWidget* action) {
    m_actions->addWidget(action, 0, Qt::AlignVCenter);
}

QString PageHeader::title() const {
    return m_title->text();
}

QString PageHeader::subtitle() const {
    return m_subtitle->text();
}

QString PageHeader::badge() const {
    return m_badge->text();
}

} // namespace zentrova
