#pragma once

#include "shell/kit/changes_panel.h"
#include "shell/workspace/offline_changes_panel.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

namespace zentrova {

class AppServices;
class IconSpin;
class PulseDot;
class StatusFooterModel;
class UpdaterStore;

// The 30 px bar across the bottom of the workspace: connection, API address and last sync on the left;
// the offline-changes button (with its panel) and the update button on the right.
class StatusFooter : public QFrame, public ChangesPanel {
    Q_OBJECT
    Q_INTERFACES(zentrova::ChangesPanel)
public:
    // `updater` may be null (no self-update in this process); it must outlive the footer.
    StatusFooter(AppServices& services, UpdaterStore* updater, QWidget* parent = nullptr);
    ~StatusFooter() override;

    StatusFooterModel& model() const { return *m_model; }
    void showChanges(const ChangeFilter& filter) override;

    QLabel* connectionLabel() const { return m_connection; }
    QLabel* apiLabel() const { return m_api; }
    QLabel* lastSyncLabel() const { return m_lastSync; }
    QPushButton* changesButton() const { return m_changes; }
    bool changesPulsing() const;
    QPushButton* updateButton() const { return m_update; }
    bool updateSpinning() const;
    // Created on first use; lives over the window, above the footer's right end.
    OfflineChangesPanel* panel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void refreshLook();
    void placePanel();

    StatusFooterModel* m_model;
    PulseDot* m_connectionDot;
    QLabel* m_connection;
    QLabel* m_api;
    QLabel* m_lastSync;
    QPushButton* m_changes;
    PulseDot* m_changesDot;
    QPushButton* m_update;
    IconSpin* m_updateSpin;
    QPointer<OfflineChangesPanel> m_panel;
    QPointer<QWidget> m_panelHost;
};

} // namespace zentrova
