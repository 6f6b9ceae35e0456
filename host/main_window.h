#pragma once

#include <QIcon>
#include <QMainWindow>

namespace zentrova {

// The program's only window. Its content is whatever screen the interface shows (splash, sign-in, workspace).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize initialSize{1280, 840};
    static constexpr QSize minimumInnerSize{1024, 640};

    explicit MainWindow(QWidget* parent = nullptr);

    // Replaces the content; the previous one is deleted once control returns to the event loop, so a
    // screen may hand over to the next one from inside its own signal handlers.
    void setContent(QWidget* content);
    QWidget* content() const { return centralWidget(); }

    // Shows the window where the window system puts it, and gives it the focus.
    void present();

    // The compiled-in application icons; empty when none are present.
    static QIcon applicationIcon();

protected:
    bool event(QEvent* event) override;

private:
    bool m_iconRequested = false;
};

} // namespace zentrova
