#pragma once

#include "core/navigation.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class WorkspaceStore;

// The command palette: a search field over a dimmed workspace that jumps to screens and runs a full sync.
// It covers its parent; a press outside the panel closes it, so does Escape; Enter runs the selected
// entry (the first match unless the arrow keys moved the selection). Its query survives closing.
class CommandPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 640;
    static constexpr int kShadowSpread = 12; // beyond the panel on every side
    static constexpr int kShadowOffset = 8;  // and this much lower
    // Where the panel's shadow is painted, for a panel at `panel`.
    static QRect shadowRect(const QRect& panel);

    // `syncAll` replays the offline queue and then runs a sync-down.
    CommandPalette(WorkspaceStore& store, std::function<void()> syncAll, QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* closeButton() const { return m_close; }
    const QList<PaletteEntry>& matches() const { return m_matches; }
    const QList<QPushButton*>& rows() const { return m_rows; }
    int selectedIndex() const { return m_selected; }
    QLabel* emptyLabel() const { return m_empty; }
    QRect panelGeometry() const;

    void setSelectedIndex(int index);
    void runSelected();
    void run(const PaletteEntry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void followStore();
    void refilter();
    void rebuildRows();
    void refreshSelection();
    void relayout();
    void refreshLook();

    WorkspaceStore& m_store;
    std::function<void()> m_syncAll;
    QFrame* m_panel;
    QLineEdit* m_search;
    QPushButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QLabel* m_empty;
    QList<PaletteEntry> m_matches;
    QList<QPushButton*> m_rows;
    QStringList m_rowIds;
    int m_selected = 0;
    QPointer<QWidget> m_previousFocus;
};

} // namespace zentrova
