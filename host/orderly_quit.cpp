#include "host/orderly_quit.h"

#include "core/mutation_queue.h"
#include "host/main_window.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentrova {

OrderlyQuit::OrderlyQuit(MutationQueue& queue, MainWindow* window, std::function<void()> quit,
                         QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_window(window)
    , m_quit(std::move(quit)) {
    m_notice.setSingleShot(true);
    m_notice.setInterval(kNoticeDelayMs);
    // Shown only when syncing outlasts the delay, so a short one ends without a flash of text.
    connect(&m_notice, &QTimer::timeout, this, [this] {
        if (m_done)
            return;
        if (m_window)
            m_window->showNotice(finishingText());
        emit finishing();
    });
    connect(&m_queue, &MutationQueue::changed, this, [this] {
        if (m_requested)
            finishWhenIdle();
    });
}

QString OrderlyQuit::finishingText() {
    return QStringLiteral("Finishing sync…");
}

void OrderlyQuit::request() {
    if (m_requested)
        return;
    m_requested = true;
    m_queue.stopReplaying();
    if (m_queue.state().isSyncing)
        m_notice.start();
    finishWhenIdle();
}

void OrderlyQuit::setUnsavedWorkCheck(std::function<bool()> hasUnsaved,
                                      std::function<QCoro::Task<bool>()> confirm) {
    m_hasUnsaved = std::move(hasUnsaved);
    m_confirmDiscard = std::move(confirm);
}

bool OrderlyQuit::allowClose() {
    if (m_done)
        return true;
    if (!m_requested && !m_discardAgreed && m_hasUnsaved && m_confirmDiscard && m_hasUnsaved()) {
        askToDiscard();
        return false;
    }
    request();
    return m_done;
}

QCoro::Task<> OrderlyQuit::askToDiscard() {
    if (m_asking)
        co_return;
    QPointer<OrderlyQuit> self(this);
    m_asking = true;
    const bool discard = co_await m_confirmDiscard();
    if (!self)
        co_return;
    m_asking = false;
    if (!discard)
        co_return;
    m_discardAgreed = true;
    if (m_window)
        m_window->close(); // comes back to allowClose, which now quits
    else
        request();
}

void OrderlyQuit::finishWhenIdle() {
    if (m_done || m_queue.state().isSyncing)
        return;
    // Set before the quit is queued, so a further change cannot queue a second one.
    m_done = true;
    m_notice.stop();
    // Queued: the replay that just ended is still unwinding its own call.
    QTimer::singleShot(0, this, [this] {
        if (m_quit)
            m_quit();
    });
}

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

bool installTerminationHandler(QObject* context, std::function<void()> onSignal) {
    // The descriptors are global, so one handler can be installed per process.
    if (g_signalPipe[0] >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    // Neither end may block: the signal handler must return even when the buffer is full, and the
    // draining loop below stops when a read finds nothing.
    for (int fd : g_signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        // Signals that arrived together are drained together and lead to one call.
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        onSignal();
    });
    // Installed last, when the sockets and the notifier are ready for a signal.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace zentrova
