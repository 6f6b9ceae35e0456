/*
 * Declares a QFrame that keeps its parts as raw pointers and hands most of them out through const
 * getters. What it has to show is worked out in HeaderModel, which reads the stores into a
 * HeaderView and emits changed when it should be read again. The same model carries the actions,
 * so the widget itself stores no school, user or queue data.
 */
#pragma once

#include <QFrame>
#include <QPushButton>

class QLabel;

namespace zentrova {

class AppServices;
class ElidingLabel;
class HeaderModel;
class IconLabel;
class IconSpin;
class PulseDot;
class UserMenu;

// The 56 px bar across the top of the workspace: logo, school and period, the search box that opens the
// command palette, quick actions, the connection badge, sync, notifications and the user menu.
class Header : public QFrame {
    Q_OBJECT
public:
    explicit Header(AppServices& services, QWidget* parent = nullptr);

    // Dereferences m_model without a check, so the constructor must set it before anyone calls
    // this. A const Header still gives a model whose actions can be run.
    HeaderModel& model() const { return *m_model; }

    QPushButton* logoButton() const { return m_logo; }
    ElidingLabel* schoolNameLabel() const { return m_schoolName; }
    ElidingLabel* periodLabel() const { return m_period; }
    QPushButton* searchBox() const { return m_search; }
    QLabel* searchHintLabel() const { return m_searchHint; }
    QPushButton* addStudentButton() const { return m_addStudent; }
    QPushButton* addFeePaymentButton() const { return m_addFee; }
    QFrame* connectionBadge() const { return m_badge; }
    QLabel* connectionLabel() const { return m_badgeText; }
    QLabel* queuePill() const { return m_pill; }
    QPushButton* syncButton() const { return m_sync; }
    bool syncDotShown() const;
    bool syncSpinning() const;
    QPushButton* notificationsButton() const { return m_bell; }
    QPushButton* userButton() const { return m_user; }
    UserMenu* userMenu() const { return m_menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void refreshIcons();
    void refreshLogo();
    QWidget* buildSearchBox();
    QFrame* buildBadge();

    // A reference, so the services must outlive the header.
    AppServices& m_services;
    HeaderModel* m_model;
    QPushButton* m_logo;
    IconLabel* m_building;
    ElidingLabel* m_schoolName;
    ElidingLabel* m_period;
    QPushButton* m_search = nullptr;
    IconLabel* m_searchIcon = nullptr;
    ElidingLabel* m_searchText = nullptr;
    QLabel* m_searchHint = nullptr;
    QPushButton* m_addStudent;
    QPushButton* m_addFee;
    QFrame* m_badge = nullptr;
    IconLabel* m_badgeIcon = nullptr;
    PulseDot* m_badgeDot = nullptr;
    QLabel* m_badgeText = nullptr;
    QLabel* m_pill = nullptr;
    QPushButton* m_sync;
    // IconSpin makes the button it is given its QObject parent and goes with it, so it must not be
    // deleted separately.
    IconSpin* m_syncSpin;
    PulseDot* m_syncDot;
    QPushButton* m_bell;
    QPushButton* m_user;
    UserMenu* m_menu;
    bool m_compact = false;
};

} // namespace zentrova
