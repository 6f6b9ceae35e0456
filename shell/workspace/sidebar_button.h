#pragma once

#include <QAbstractButton>

namespace zentrova {

// One sidebar row: an outline icon and, when expanded, its label; the active entry sits on the soft accent
// with a marker at its left edge. Painted by hand so that the collapsed and expanded looks share one widget;
// the label stays the button's text (and accessible name) in both.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarButton(const QString& label, const QString& icon, QWidget* parent = nullptr);

    // The text, accessible name and (when collapsed) tooltip.
    void setLabel(const QString& label);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setIconName(const QString& icon);
    const QString& iconName() const { return m_icon; }
    // The marker is for navigation entries; the collapse button never shows one.
    void setShowsMarker(bool shows) { m_marker = shows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshToolTip();

    QString m_icon;
    bool m_active = false;
    bool m_expanded = true;
    bool m_hover = false;
    bool m_marker = true;
    bool m_keyboardFocus = false;
};

} // namespace zentrova
