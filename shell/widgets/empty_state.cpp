/*
 * Stacks an icon, a title and an optional description, with stretches above and below that keep
 * the block in the middle of the height it is given. The setters write straight to the child
 * widgets and the text getters read back from them, so no second copy of the text can drift.
 */
#include "shell/widgets/empty_state.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

EmptyState::EmptyState(const QString& title, const QString& description, const QString& icon, QWidget* parent)
    : QWidget(parent)
    , m_icon(new IconLabel(
          icon, 26, [](const ThemeTokens& t) { return t.textMuted; }, this))
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(description, this)) {
    // A 26 px icon in a 56 px box. IconLabel raises its minimum size only when it is below the
    // icon size, so later icon or theme changes leave the box alone.
    m_icon->setFixedSize(56, 56);
    Theme::setStyleClass(m_icon, QStringLiteral("empty-icon"));
    for (QLabel* l : {m_title, m_description}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    Theme::setStyleClass(m_title, QStringLiteral("card-title"));
    Theme::setStyleClass(m_description, QStringLiteral("muted"));
    m_description->setVisible(!description.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::space5, metrics::space6, metrics::space5, metrics::space6);
    layout->setSpacing(metrics::space2);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(metrics::space2);
    // Wrapped labels take the full width and centre their lines; aligning the widgets would squeeze them.
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch();
}

void EmptyState::setTitle(const QString& title) {
    m_title->setText(title);
}

void EmptyState::setDescription(const QString& description) {
    m_description->setText(description);
    // Hidden rather than left blank, so the layout gives it no line or spacing.
    m_description->setVisible(!description.isEmpty());
}

void EmptyState::setIcon(const QString& icon) {
    m_icon->setIconName(icon);
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::description() const {
    return m_description->text();
}

} // namespace zentrova
