#pragma once

#include <QList>
#include <QWidget>

namespace zentrova {

// Pages of which one shows at a time, like a stacked widget, but as tall as the page shown rather than the
// tallest one, so that a short page neither stretches its cards nor leaves a blank area below it.
class PageSet : public QWidget {
    Q_OBJECT
public:
    explicit PageSet(QWidget* parent = nullptr);

    int addPage(QWidget* page);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QWidget* currentWidget() const { return m_pages.value(m_current); }
    QWidget* page(int index) const { return m_pages.value(index); }

private:
    QList<QWidget*> m_pages;
    int m_current = -1;
};

} // namespace zentrova
