/*
 * Builds a framed panel whose outer layout holds a title label above an inner body layout. Content
 * goes into the body, through addWidget or body(), so the title stays first; an empty title hides
 * its label, which then takes no room.
 */
#include "shell/widgets/card.h"

#include "shell/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

Card::Card(QWidget* parent)
    : Card(QString(), parent) {}

Card::Card(const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
    , m_body(new QVBoxLayout) {
    Theme::setStyleClass(this, QStringLiteral("card"));
    Theme::setStyleClass(m_title, QStringLiteral("card-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setVisible(!title.isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::cardPadding, metrics::cardPadding, metrics::cardPadding,
                               metrics::cardPadding);
    layout->setSpacing(metrics::space3);
    layout->addWidget(m_title);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(metrics::space3);
    // The body takes the spare height, so the title keeps its own.
    layout->addLayout(m_body, 1);
}

void Card::setTitle(const QString& title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString Card::title() const {
    return m_title->text();
}

void Card::addWidget(QWidget* widget, int stretch) {
    m_body->addWidget(widget, stretch);
}

} // namespace zentrova
