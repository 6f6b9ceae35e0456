#pragma once

#include "shell/print/print_document.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;

namespace zentrova {

class AppServices;
class Card;
class ChartCard;
class OfflineNotice;
class DashboardModel;
class ElidingLabel;
struct DashboardView;
class ErrorBanner;
class IconSpin;
class LoadingState;
class PulseDot;
class ScreenRegistry;
class ShortcutButton;
class StatusChip;
class SummaryCard;

// The `dashboard` tab: greeting and "Sync Now", the connection panel, the load error, four summary cards,
// the class distribution and the quick operations. Loads the overview when it is built (each time its tab
// becomes active) and follows the stores live.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(AppServices& services, QWidget* parent = nullptr);

    // Registers the dashboard as the screen of the `dashboard` tab (and so of every id without its own).
    static void registerIn(ScreenRegistry& registry, AppServices& services);

    DashboardModel& model() const { return *m_model; }

    ElidingLabel* greetingLabel() const { return m_greeting; }
    StatusChip* roleBadge() const { return m_role; }
    QLabel* schoolLineLabel() const { return m_schoolLine; }
    QPushButton* syncButton() const { return m_syncNow; }
    bool syncSpinning() const;
    QFrame* offlinePanel() const { return m_offline; }
    QLabel* offlineTextLabel() const { return m_offlineText; }
    StatusChip* pendingChip() const { return m_pendingChip; }
    QLabel* lastSyncedLabel() const { return m_lastSynced; }
    QFrame* onlinePanel() const { return m_online; }
    QLabel* onlineTextLabel() const { return m_onlineText; }
    QLabel* lastUpdatedLabel() const { return m_lastUpdated; }
    ErrorBanner* errorBanner() const { return m_error; }
    LoadingState* loadingPanel() const { return m_loading; }
    const QList<SummaryCard*>& summaryCards() const { return m_cards; }
    // One frame per class row; each has the labels "classCode" and "count" and a bar named "bar".
    const QList<QFrame*>& classRowFrames() const { return m_classRows; }
    QWidget* emptyDistribution() const { return m_emptyDistribution; }
    QPushButton* viewClassesButton() const { return m_viewClasses; }
    const QList<ShortcutButton*>& shortcutButtons() const { return m_shortcuts; }
    StatusChip* pendingSyncChip() const { return m_pendingSync; }
    // The gender split, fees and expenses by term, and the top students, in that order.
    const QList<ChartCard*>& chartCards() const { return m_charts; }
    OfflineNotice* chartsOfflineNotice() const { return m_chartsOffline; }
    QPushButton* printReportButton() const { return m_printReport; }
    QPushButton* saveReportButton() const { return m_saveReport; }
    // The one-page "School at a glance" of the figures shown, dated today.
    PrintDocument report() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGreeting();
    QWidget* buildConnection();
    QWidget* buildDistribution();
    QWidget* buildQuickOperations();
    QWidget* buildCharts();
    void render();
    void renderClassRows(const DashboardView& view);
    void renderShortcuts(const DashboardView& view);
    void relayout();

    DashboardModel* m_model;
    ElidingLabel* m_greeting = nullptr;
    StatusChip* m_role = nullptr;
    QLabel* m_schoolLine = nullptr;
    QPushButton* m_syncNow = nullptr;
    IconSpin* m_syncSpin = nullptr;

    QFrame* m_offline = nullptr;
    QLabel* m_offlineHeading = nullptr;
    QLabel* m_offlineText = nullptr;
    QWidget* m_offlineQueueRow = nullptr;
    StatusChip* m_pendingChip = nullptr;
    QLabel* m_lastSynced = nullptr;
    QFrame* m_online = nullptr;
    PulseDot* m_onlineDot = nullptr;
    QLabel* m_onlineText = nullptr;
    QLabel* m_lastUpdated = nullptr;

    ErrorBanner* m_error = nullptr;
    LoadingState* m_loading = nullptr;
    QWidget* m_figures = nullptr; // cards and the two panels; replaced by the loading panel
    QGridLayout* m_cardGrid = nullptr;
    QList<SummaryCard*> m_cards;
    QBoxLayout* m_panels = nullptr;
    Card* m_distribution = nullptr;
    Card* m_quick = nullptr;
    QVBoxLayout* m_classLayout = nullptr;
    QList<QFrame*> m_classRows;
    QWidget* m_emptyDistribution = nullptr;
    QPushButton* m_viewClasses = nullptr;
    QVBoxLayout* m_shortcutLayout = nullptr;
    QList<ShortcutButton*> m_shortcuts;
    QStringList m_shortcutIds;
    StatusChip* m_pendingSync = nullptr;
    QGridLayout* m_chartGrid = nullptr;
    QList<ChartCard*> m_charts;
    OfflineNotice* m_chartsOffline = nullptr;
    QPushButton* m_printReport = nullptr;
    QPushButton* m_saveReport = nullptr;
    int m_chartColumns = 0;
    QPointer<QWidget> m_viewport; // of the scrolling area the screen is shown in
    int m_columns = 0;
    bool m_wide = true;
};

} // namespace zentrova
