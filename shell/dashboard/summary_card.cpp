/*
 * Shows one figure as a framed card and makes the whole frame act as a button when its view allows
 * it. The constructor lays out empty labels; setView fills them and sets m_clickable, which the
 * mouse and key handlers check before they emit activated. A card is therefore inert until setView
 * receives a view with opens set, and a later view can make it inert again.
 */
#include "shell/dashboard/summary_card.h"

#include "shell/dashboard/dashboard_model.h"
#include "shell/theme.h"
#include "shell/widgets/icon_label.h"
#include "shell/workspace/fresh_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zentrova {

SummaryCard::SummaryCard(QWidget* parent)
    : QFrame(parent)
    , m_icon(new IconLabel(
          QStringLiteral("inbox"), 18, [](const ThemeTokens& t) { return t.accent; }, this))
    , m_title(new QLabel(this))
    , m_figure(new QLabel(this))
    , m_beside(new QLabel(this))
    , m_footer(new QLabel(this)) {
    setFreshStyleClass(this, QStringLiteral("card"));
    setProperty("summaryCard", true);
    setAccessibleDescription(QString());
    // The height stays at the size hint, so spare room in the parent layout widens a card but does
    // not stretch it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Plain text shows characters such as "<" as they are instead of letting the label detect
    // markup.
    for (QLabel* l : {m_title, m_figure, m_beside, m_footer})
        l->setTextFormat(Qt::PlainText);
    setFreshStyleClass(m_title, QStringLiteral("label"));
    setFreshStyleClass(m_figure, QStringLiteral("figure"));
    setFreshStyleClass(m_beside, QStringLiteral("chip"));
    setFreshStyleProperty(m_beside, "tone", toneName(Tone::Good));
    setFreshStyleClass(m_footer, QStringLiteral("caption"));
    m_icon->setProperty("class", QStringLiteral("icon-tile"));
    m_icon->setFixedSize(36, 36);

    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    top->addWidget(m_title, 1, Qt::AlignVCenter);
    top->addWidget(m_icon, 0, Qt::AlignTop);

    auto* figureRow = new QHBoxLayout;
    figureRow->setSpacing(metrics::space2);
    figureRow->addWidget(m_figure, 0, Qt::AlignBottom);
    figureRow->addWidget(m_beside, 0, Qt::AlignVCenter);
    figureRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::cardPadding, metrics::cardPadding - 2, metrics::cardPadding,
                               metrics::cardPadding - 2);
    layout->setSpacing(metrics::space1);
    layout->addLayout(top);
    layout->addLayout(figureRow);
    layout->addSpacing(metrics::space1);
    layout->addWidget(m_footer);
}

void SummaryCard::setView(const SummaryCardView& v) {
    m_icon->setIconName(v.icon);
    m_title->setText(v.title);
    m_figure->setText(v.figure);
    m_beside->setText(v.beside);
    // Decided anew on each call, so a note from an earlier view does not linger.
    setShown(m_beside, !v.beside.isEmpty());
    m_footer->setText(v.footer);
    m_clickable = v.opens;
    setCursor(m_clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // NoFocus also takes a card that opens nothing out of the Tab order.
    setFocusPolicy(m_clickable ? Qt::StrongFocus : Qt::NoFocus);
    setFreshStyleProperty(this, "clickable", m_clickable);
    // Title "Classes", figure "12" and note "2 new" are read out as "Classes: 12, 2 new".
    QString name = v.title + QStringLiteral(": ") + v.figure;
    if (!v.beside.isEmpty())
        name += QStringLiteral(", ") + v.beside;
    setAccessibleName(name);
    setAccessibleDescription(v.footer);
}

// Acts on release and only while the pointer is still inside, so dragging off the card before
// letting go cancels the click.
void SummaryCard::mouseReleaseEvent(QMouseEvent* event) {
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit activated();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Key_Return is the main key and Key_Enter the keypad one, so both are tested. Other keys go to
// the base class, which leaves them for the parent widget.
void SummaryCard::keyPressEvent(QKeyEvent* event) {
    if (m_clickable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace zentrova
