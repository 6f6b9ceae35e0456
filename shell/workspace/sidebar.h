#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class SidebarButton;
class WorkspaceStore;

// The left column: the logo, one button per navigation entry the signed-in role allows, and the collapse
// button. 240 px wide expanded, 72 px collapsed (labels become tooltips).
class Sidebar : public QFrame {
    Q_OBJECT
public:
    explicit Sidebar(WorkspaceStore& store, QWidget* parent = nullptr);

    // The entry buttons in the order shown; each carries its entry id in the "navEntry" property.
    const QList<SidebarButton*>& entryButtons() const { return m_buttons; }
    SidebarButton* toggleButton() const { return m_toggle; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls the active entry into view.
    void revealActive();

    void render();
    void rebuildEntries();
    void refreshLook();

    WorkspaceStore& m_store;
    QLabel* m_logo;
    QLabel* m_caption;
    QWidget* m_footer;
    QScrollArea* m_scroll;
    SidebarButton* m_toggle;
    QVBoxLayout* m_entryLayout;
    QStringList m_entryIds;
    QList<SidebarButton*> m_buttons;
    bool m_expanded = true;
    QString m_shownActive;
};

} // namespace zentrova
