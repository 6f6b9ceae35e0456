#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;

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

    // Asked before the window closes; false keeps it open (work to finish first; the guard closes the
    // program itself later).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // A line over the content, for what the program is doing before it ends.
    void showNotice(const QString& text);
    QString noticeText() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeNotice();

    bool m_iconRequested = false;
    std::function<bool()> m_closeGuard;
    QPointer<QLabel> m_notice;
};

} // namespace zentrova
