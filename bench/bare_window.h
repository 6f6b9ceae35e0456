#pragma once
// The yardstick window of the start-up benchmarks: a bare Qt window of the program's size and nothing else.
// Alone it prints its own time from main() to the first paint under `name`; with --child (as bench_startup
// runs it) it prints "painted" once the first frame is drawn and then "rss <kB>", and quits.
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace zentrova::bench {

class BareWindow : public QWidget {
public:
    BareWindow(bool child, const char* name)
        : m_child(child)
        , m_name(name) {}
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
                std::printf("%s %.3f\n", m_name, clock.nsecsElapsed() / 1e6);
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool m_child;
    const char* m_name;
    bool m_painted = false;
};

inline void showBareWindow(BareWindow& window) {
    window.setWindowTitle(QStringLiteral("Zentrova"));
    window.resize(1280, 840);
    window.show();
}

} // namespace zentrova::bench
