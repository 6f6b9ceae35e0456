/*
 * Fills the page, inside the theme's page margins, with one empty-state widget and passes title
 * and icon on to it; the title is stored there and read back from there.
 */
#include "shell/workspace/screen_placeholder.h"

#include "shell/theme.h"
#include "shell/widgets/empty_state.h"

#include <QVBoxLayout>

namespace zentrova {

ScreenPlaceholder::ScreenPlaceholder(const QString& title, const QString& icon, QWidget* parent)
    : QWidget(parent)
    , m_empty(new EmptyState(title, comingText(), icon, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::pageMargin, metrics::pageMargin, metrics::pageMargin,
                               metrics::pageMargin);
    // The empty state is a child widget, so Qt deletes it together with the placeholder.
    layout->addWidget(m_empty);
}

void ScreenPlaceholder::setScreenTitle(const QString& title, const QString& icon) {
    m_empty->setTitle(title);
    m_empty->setIcon(icon);
}

QString ScreenPlaceholder::screenTitle() const {
    return m_empty->title();
}

QString ScreenPlaceholder::comingText() {
    return QStringLiteral("This screen is coming in a later release.");
}

} // namespace zentrova
