/*
 * Reports the current page's size hints as the stack's own, or the base class's when there is no
 * page, and has the parent layout measure again after each page switch.
 */
#include "shell/kit/page_stack.h"

namespace zentrova {

PageStack::PageStack(QWidget* parent)
    : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const {
    const QWidget* page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize PageStack::minimumSizeHint() const {
    const QWidget* page = currentWidget();
    return page ? page->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

} // namespace zentrova
