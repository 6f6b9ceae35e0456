// A second yardstick: the bare Qt window of bare_window.h, shown only after the three items of a stored
// session were read from the OS credential store, concurrently and from a thread of their own as the program
// reads them. What no program that restores a session from the store can start faster than.
#include "bench/bare_window.h"
#include "core/auth_store.h"
#include "host/keychain_commands.h"

#include <QThread>
#include <qt6keychain/keychain.h>

int main(int argc, char** argv) {
    using namespace zentrova;
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    bench::BareWindow window(app.arguments().contains(QStringLiteral("--child")),
                             "startup.bare_qt_window_with_session_read.first_paint_in_process_ms");
    window.clock = clock;

    QThread store;
    store.start();
    QObject storeSide;
    storeSide.moveToThread(&store);
    int left = 3;
    for (const char* item :
         {AuthStore::kAccessTokenItem, AuthStore::kRefreshTokenItem, AuthStore::kProfileItem}) {
        QMetaObject::invokeMethod(&storeSide, [item, &left, &window] {
            auto* job = new QKeychain::ReadPasswordJob(KeychainCommands::serviceName());
            job->setInsecureFallback(false);
            job->setKey(QString::fromLatin1(item));
            QObject::connect(job, &QKeychain::Job::finished, &window, [&left, &window] {
                if (--left == 0)
                    bench::showBareWindow(window);
            });
            job->start();
        });
    }
    const int status = QApplication::exec();
    store.quit();
    store.wait();
    return status;
}
