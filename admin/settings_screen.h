#pragma once

#include "admin/settings_rules.h"

#include <QHash>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace zentrova {

class AppServices;
class Banner;
class PageStack;
class ScreenRegistry;
class SettingsModel;
class UpdaterStore;
namespace kit {
class ScreenFrame;
}

// The Settings tab: one frame, the tab buttons the role has, the flash line, and one page per tab, each
// built when it is first shown.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(AppServices& services, UpdaterStore* updater, QWidget* parent = nullptr);

    SettingsModel* model() const { return m_model; }
    QWidget* page(settings::Tab tab) const { return m_pages.value(tab); }

private:
    void render();
    QWidget* buildPage(settings::Tab tab);

    AppServices& m_services;
    UpdaterStore* m_updater;
    SettingsModel* m_model;
    kit::ScreenFrame* m_frame;
    Banner* m_flash;
    PageStack* m_stack;
    QHash<settings::Tab, QPushButton*> m_tabButtons;
    QHash<settings::Tab, QWidget*> m_pages;
    QList<std::function<void()>> m_renders; // one per page built
    QTimer m_pulse;                         // while a release waits
    bool m_pulseOn = false;
};

} // namespace zentrova
