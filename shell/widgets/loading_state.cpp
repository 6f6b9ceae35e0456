/*
 * Centres a spinner over a text label, with equal stretches above and below taking the spare
 * height. The label's text is also the widget's accessible name, so setLabel changes both
 * together.
 */
#include "shell/widgets/loading_state.h"

#include "shell/theme.h"
#include "shell/widgets/spinner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

LoadingState::LoadingState(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(24, this))
    , m_label(new QLabel(label, this)) {
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    Theme::setStyleClass(m_label, QStringLiteral("muted"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::space5, metrics::space6, metrics::space5, metrics::space6);
    layout->setSpacing(metrics::space3);
    layout->addStretch();
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addStretch();
    // The name sits on the whole widget, so assistive tools can announce the state without finding
    // the label inside it.
    setAccessibleName(label);
}

QString LoadingState::defaultLabel() {
    return QStringLiteral("Loading\u2026");
}

void LoadingState::setLabel(const QString& label) {
    m_label->setText(label);
    setAccessibleName(label);
}

QString LoadingState::label() const {
    return m_label->text();
}

} // namespace zentrova
