#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zentrova {

class WorkspaceStore;

// The row of open tabs (captions cut at 160 px, the active one highlighted, a × on closable tabs) and,
// under it, the action strip of the active tab.
class TabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCaptionWidth = 160;

    struct Hooks {
        std::function<void()> syncDown;                      // "Refresh Overview" / "Refresh Page"
        std::function<QStringList()> screenActions;          // what the shown screen can run now
        std::function<void(const QString&)> runScreenAction; // runs one of them
        std::function<QString()> screenTitle;                // the shown screen's name, for hints
    };

    TabBar(WorkspaceStore& store, Hooks hooks, QWidget* parent = nullptr);

    // The shown screen changed (and with it the actions it offers).
    void refreshActions();

    // The caption buttons in tab order; each carries its tab id in the "tabId" property.
    const QList<QPushButton*>& tabButtons() const { return m_captions; }
    QPushButton* closeButton(const QString& tabId) const;
    // The action strip's buttons; each carries its action in the "stripAction" property.
    const QList<QPushButton*>& actionButtons() const { return m_actions; }

    // The scrolling row of tabs, the arrows shown when it overflows, and the menu of every open tab.
    QScrollArea* tabRow() const { return m_scroll; }
    QToolButton* scrollLeftButton() const { return m_left; }
    QToolButton* scrollRightButton() const { return m_right; }
    QToolButton* allTabsButton() const { return m_allTabs; }
    QMenu* allTabsMenu() const { return m_allTabsMenu; }
    QWidget* actionStrip() const { return m_strip; }

    // The caption text for a title: cut with an ellipsis past kMaxCaptionWidth in `font`.
    static QString captionText(const QString& title, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void rebuildTabs();
    void refreshTabStates();
    void rebuildStrip();
    QPushButton* addStripButton(const QString& text, const QString& icon, const QString& action);
    void revealActive();
    void refreshOverflow();
    void fillAllTabsMenu();
    void closeByPointer(const QString& id);
    void releaseHeldWidth();

    WorkspaceStore& m_store;
    Hooks m_hooks;
    QScrollArea* m_scroll;
    QToolButton* m_left;
    QToolButton* m_right;
    QToolButton* m_allTabs;
    QMenu* m_allTabsMenu;
    QWidget* m_tabRow;
    QHBoxLayout* m_tabLayout;
    QWidget* m_strip;
    QHBoxLayout* m_stripLayout;
    QList<QWidget*> m_tabFrames;
    QList<QPushButton*> m_captions;
    QList<QPushButton*> m_closers;
    QList<QPushButton*> m_actions;
    QList<QWidget*> m_stripWidgets;
    QStringList m_tabSignature;
    QStringList m_stripSignature;
    QString m_revealedTab;
    bool m_holdingWidth = false;
    bool m_followActive = false; // the active tab was just chosen: keep it in view while the row settles
};

} // namespace zentrova
