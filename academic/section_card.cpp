/*
 * Builds one card for a school section and fills it from a ready-made view. The constructor
 * creates and lays out the labels without data; setView then writes the texts and the tone, and
 * may be called again, as it replaces what it set before. The footer line is fixed and setView
 * leaves it alone.
 */
#include "academic/section_card.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selector matches the object name given to the badge in the constructor; renaming one without
// the other drops the accent colour.
const StyleRules kStyle(QStringLiteral("QLabel#sectionCode { color: @accent@; }"));

} // namespace

SectionCard::SectionCard(QWidget* parent)
    : Card(parent)
    , m_badge(new QLabel(this))
    , m_status(new StatusChip(QString(), Tone::Neutral, this))
    , m_name(new QLabel(this))
    , m_codeLine(new QLabel(this)) {
    setProperty("sectionCard", true);
    m_badge->setObjectName(QStringLiteral("sectionCode"));
    // A label guesses the format by default, so text that looks like markup would be rendered as
    // rich text; this shows it literally.
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(48, 40);
    QFont badge = Theme::font(TextRole::CardTitle);
    badge.setWeight(QFont::Bold);
    m_badge->setFont(badge);
    Theme::setStyleClass(m_badge, QStringLiteral("icon-tile"));

    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    Theme::setStyleClass(m_name, QStringLiteral("card-title"));
    m_codeLine->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_codeLine, QStringLiteral("muted"));

    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    top->addWidget(m_badge, 0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(m_status, 0, Qt::AlignTop);

    auto* rule = new QFrame(this);
    Theme::setStyleClass(rule, QStringLiteral("rule"));
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(new IconLabel(
        QStringLiteral("layers"), 14, [](const ThemeTokens& t) { return t.textMuted; }, this));
    auto* footerLine = new QLabel(footerText(), this);
    footerLine->setTextFormat(Qt::PlainText);
    footerLine->setWordWrap(true);
    Theme::setStyleClass(footerLine, QStringLiteral("caption"));
    footer->addWidget(footerLine, 1);

    body()->setSpacing(metrics::space2);
    body()->addLayout(top);
    body()->addSpacing(metrics::space1);
    body()->addWidget(m_name);
    body()->addWidget(m_codeLine);
    // Takes up the spare height, so the rule and footer stay at the bottom when the card is taller
    // than its contents.
    body()->addStretch(1);
    body()->addSpacing(metrics::space1);
    body()->addWidget(rule);
    body()->addLayout(footer);
}

QString SectionCard::footerText() {
    return QStringLiteral("Integrated into timetable & result modules");
}

void SectionCard::setView(const periods::SectionCardView& v) {
    m_badge->setText(v.code);
    // Assistive tools announce the full code line here instead of the bare code.
    m_badge->setAccessibleName(v.codeLine);
    m_status->setText(v.status);
    m_status->setTone(v.tone);
    m_name->setText(v.name);
    m_codeLine->setText(v.codeLine);
    setAccessibleName(v.name);
}

} // namespace zentrova
