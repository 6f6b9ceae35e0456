// The yardstick for start-up: a bare Qt window of the program's size and nothing else. Alone it prints its
// own time from main() to the first paint; bench_startup runs it with --child, where it prints "painted"
// once the first frame is drawn and then "rss <kB>", and quits.
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

using zentrova::bench::residentKb;

class Window : public QWidget {
public:
    explicit Window(bool child)
        : m_child(child) {}
    QElapsedTimer clock;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), palette().window());
        if (m_painted)
            return;
        m_painted = true;
        // Report once this frame has been handed on, as the program's probe does.
        QTimer::singleShot(0, this, [this] {
            if (m_child) {
                std::printf("painted\nrss %ld\n", residentKb());
            } else {
                std::printf("startup.bare_qt_window.first_paint_in_process_ms %.3f\n",
                            clock.nsecsElapsed() / 1e6);
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool m_child;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const bool child = app.arguments().contains(QStringLiteral("--child"));
    Window window(child);
    window.clock = clock;
    window.setWindowTitle(QStringLiteral("Zentrova"));
    window.resize(1280, 840);
    window.show();
    return QApplication::exec();
}
