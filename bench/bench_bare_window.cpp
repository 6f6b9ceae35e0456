// The yardstick for start-up: a bare Qt window (see bare_window.h).
#include "bench/bare_window.h"

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    zentrova::bench::BareWindow window(app.arguments().contains(QStringLiteral("--child")),
                                       "startup.bare_qt_window.first_paint_in_process_ms");
    window.clock = clock;
    zentrova::bench::showBareWindow(window);
    return QApplication::exec();
}
