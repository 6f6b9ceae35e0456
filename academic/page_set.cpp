#include "academic/page_set.h"

#include <QVBoxLayout>

namespace zentrova {

PageSet::PageSet(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

int PageSet::addPage(QWidget* page) {
    layout()->addWidget(page);
    m_pages.append(page);
    if (m_current < 0)
        m_current = 0;
    page->setVisible(m_pages.size() - 1 == m_current);
    return int(m_pages.size()) - 1;
}

void PageSet::setCurrentIndex(int index) {
    if (index == m_current || index < 0 || index >= m_pages.size())
        return;
    // Show the new page before hiding the old one, so that the focus is not thrown out of the set.
    m_pages[index]->show();
    if (QWidget* old = m_pages.value(m_current))
        old->hide();
    m_current = index;
}

} // namespace zentrova
