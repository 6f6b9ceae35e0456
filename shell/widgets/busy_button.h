#pragma once

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace zentrova {

// A button that runs a request: while busy it shows a small spinner and its busy text and cannot be
// pressed again.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text = {}, QWidget* parent = nullptr);

    // `busyText` empty keeps the normal text.
    void setBusy(bool busy, const QString& busyText = {});
    bool isBusy() const { return m_busy; }

    // Busy for as long as the scope lives; harmless when the button is gone first (a screen closed
    // while its request ran).
    class Scope {
    public:
        Scope(BusyButton* button, const QString& busyText = {});
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QPointer<BusyButton> m_button;
    };

private:
    void nextFrame();

    bool m_busy = false;
    bool m_wasEnabled = true;
    int m_angle = 0;
    QString m_idleText;
    QIcon m_idleIcon;
    QSize m_idleIconSize;
    QTimer m_timer;
};

} // namespace zentrova
