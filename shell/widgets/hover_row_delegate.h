#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace zentrova {

// Marks every cell of the row under the mouse as hovered, so the stylesheet's hover colour covers the
// whole row (the row is the click target). Screens with their own delegates derive from this one.
class HoverRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HoverRowDelegate(QAbstractItemView* view);

    int hoveredRow() const { return m_row; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHoveredRow(int row);

    // Only the viewport is kept: it still receives events while the view itself is being destroyed.
    QPointer<QWidget> m_viewport;
    int m_row = -1;
};

} // namespace zentrova
