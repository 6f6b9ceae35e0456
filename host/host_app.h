#pragma once

#include "core/app_config.h"
#include "host/keychain_commands.h"
#include "host/main_window.h"
#include "host/network_transport.h"
#include "host/process_control.h"

#include <QString>
#include <QWidget>

#include <QColor>

#include <functional>
#include <stdexcept>

class QApplication;

namespace zentrova {

// Start-up failed: reported as "error while running Zentrova desktop application: <what>", exit status 101.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Name, version, domain and desktop id as the platform sees them. Call before the QApplication exists.
void applyApplicationIdentity();

// Registers every compiled-in font and makes Poppins the default. False when no font is compiled in.
bool loadApplicationFonts();

// The placeholder shown until the interface root takes over: the compact logo and the unlock text.
QWidget* createSplashPlaceholder(QWidget* parent = nullptr);

// The host's services and its window, built once at start (needs a QApplication).
class HostApp {
public:
    explicit HostApp(AppConfig config);
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    const AppConfig& config() const { return m_config; }
    ProcessControl& processControl() { return m_process; }
    NetworkTransport& transport() { return m_transport; }
    KeychainCommands& commands() { return m_commands; }
    MainWindow& window() { return m_window; }

private:
    AppConfig m_config;
    ProcessControl m_process;
    NetworkTransport m_transport;
    KeychainCommands m_commands;
    MainWindow m_window;
};

// What the interface adds to the host's start-up.
struct HostHooks {
    // Right after the application object, before anything is built or shown.
    std::function<void(QApplication&)> afterApplication;
    // The splash is painted before fonts, theme and services: in this colour (the theme's window colour),
    // so that it does not flash in the platform's own before the theme applies. Invalid: the palette's.
    std::function<QColor()> splashBackground;
    // Once the host exists, before fonts and theme: work that can start early (the session's reads from the
    // credential store run on their own thread meanwhile).
    std::function<void(HostApp&)> afterHost;
    // Once the application exists and the fonts are registered, before the window is styled (the theme).
    std::function<void(QApplication&)> beforeWindow;
    // The window's content after the splash placeholder; owned by the window from then on.
    std::function<QWidget*(HostApp&)> content;
};

// The whole program: start-up, window, event loop. Returns the process's exit status.
int runHostApplication(int argc, char** argv, HostHooks hooks = {});

} // namespace zentrova
