#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>

class QSocketNotifier;

namespace zentrova {

class MainWindow;
class MutationQueue;

// Quitting while the queue replays: no further write is started, the one in flight is let finish (within
// its own time-out) and its answer recorded, then the program ends. Closing the window, the termination
// signal and the session's log-out all come here.
class OrderlyQuit : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoticeDelayMs = 500;

    // quit: ends the program (QCoreApplication::quit in the program, a flag in tests). window may be null.
    OrderlyQuit(MutationQueue& queue, MainWindow* window, std::function<void()> quit,
                QObject* parent = nullptr);

    // Work on screen that is not saved yet: closing the window asks first (`confirm`, true to discard) and
    // stays open when the user declines. A termination signal does not ask.
    void setUnsavedWorkCheck(std::function<bool()> hasUnsaved, std::function<QCoro::Task<bool>()> confirm);

    // Starts quitting; safe to call again.
    void request();
    // True once nothing is in flight and quit has been called.
    bool isDone() const { return m_done; }
    // The window's close request: true when the window may close now.
    bool allowClose();

    static QString finishingText(); // "Finishing sync…"

signals:
    void finishing(); // the wait has outlasted the notice delay

private:
    void finishWhenIdle();
    QCoro::Task<> askToDiscard();

    MutationQueue& m_queue;
    QPointer<MainWindow> m_window;
    std::function<void()> m_quit;
    QTimer m_notice;
    bool m_requested = false;
    bool m_done = false;
    std::function<bool()> m_hasUnsaved;
    std::function<QCoro::Task<bool>()> m_confirmDiscard;
    bool m_asking = false;
    bool m_discardAgreed = false;
};

// SIGTERM and SIGINT become `onSignal` on the event thread (the handler only writes a byte to a pipe). Call
// once, after the application object exists.
bool installTerminationHandler(QObject* context, std::function<void()> onSignal);

} // namespace zentrova
