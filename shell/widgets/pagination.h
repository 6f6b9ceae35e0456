#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace zentrova {

// The pager under a table: "Showing … entries", an optional rows-per-page choice, and first, previous,
// numbered, next and last page buttons. The owner keeps the list; the pager says which page to show.
class Pagination : public QWidget {
    Q_OBJECT
public:
    explicit Pagination(QWidget* parent = nullptr);

    // Emits pageChanged when `page` lies outside 1 … page count and was moved inside.
    void setState(int page, int total, int pageSize);
    int currentPage() const { return m_page; }
    int total() const { return m_total; }
    int pageSize() const { return m_pageSize; }

    // Offers "Rows:" with the options (default 10, 25, 50, 100); off unless asked for.
    void setPageSizeChoice(bool offered, const QList<int>& options = {});

signals:
    // A button or the rows choice asked for another page; the pager already shows it.
    void pageChanged(int page);
    // The rows choice changed; pageChanged(1) follows.
    void pageSizeChanged(int pageSize);

private:
    void goTo(int page);
    void refresh();
    void refreshIcons();

    int m_page = 1;
    int m_total = 0;
    int m_pageSize = 10;
    QList<int> m_options;
    QList<int> m_shownOptions; // what the rows choice holds now
    bool m_refreshed = false;
    QLabel* m_showing;
    QLabel* m_rowsLabel;
    QComboBox* m_rows;
    QPushButton* m_first;
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_last;
    QList<QPushButton*> m_pageButtons;
    QList<QLabel*> m_gaps;
};

} // namespace zentrova
