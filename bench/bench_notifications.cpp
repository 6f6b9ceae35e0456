// The notice board opened with 1,000 notices and a full read set (1,000 identifiers, half of them of these
// notices): from building the screen until its first paint with the list on screen. The same opening with
// no notices is measured in the same run as the reference. Prints "name value" lines (medians).
#include "admin/notification_screen.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/local_settings.h"
#include "core/notice_reads.h"
#include "shell/kit/screen_frame.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kNotices = 1000;
constexpr int kRuns = 15;

class BoardTransport : public bench::AnswerTransport {
public:
    void setNotices(int count) {
        const QStringList types{QStringLiteral("school-to-both"), QStringLiteral("school-to-students"),
                                QStringLiteral("school-to-teachers"), QStringLiteral("teacher-to-students"),
                                QStringLiteral("admin-to-schools")};
        QJsonArray list;
        for (int i = 0; i < count; ++i) {
            QJsonObject n{
                {QStringLiteral("_id"), QStringLiteral("n%1").arg(i)},
                {QStringLiteral("header"), QStringLiteral("Circular number %1").arg(i)},
                {QStringLiteral("message"), QStringLiteral("Parents and staff should note the dates.")},
                {QStringLiteral("notificationType"), types[i % types.size()]},
                {QStringLiteral("from"), QStringLiteral("Adaeze Okafor")},
                {QStringLiteral("status"), i % 9 ? QStringLiteral("active") : QStringLiteral("inactive")},
                {QStringLiteral("createdAt"), QStringLiteral("2025-10-02T09:30:00.000Z")}};
            if (i % 7 == 0)
                n.insert(QStringLiteral("fileUrl"),
                         QStringLiteral("https://files.example.org/c%1.pdf").arg(i));
            if (i % types.size() == 3)
                n.insert(QStringLiteral("targetClass"),
                         QJsonObject{{QStringLiteral("_id"), QStringLiteral("c1")},
                                     {QStringLiteral("className"), QStringLiteral("JSS 1 Gold")}});
            list.append(n);
        }
        m_answers.insert(
            QStringLiteral("/notification"),
            QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("notifications"), list}}}});
    }
};

double openOnce(AppServices& services, QWidget& window, int expected) {
    QElapsedTimer timer;
    timer.start();
    auto* screen = new NotificationScreen(services, QStringLiteral("notifications"), &window);
    screen->resize(window.size());
    screen->show();
    for (int i = 0; i < 2000 && screen->model().state().notices.loading; ++i)
        QCoreApplication::processEvents();
    window.repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (screen->model().state().notices.items.size() != expected) {
        std::fprintf(stderr, "bench_notifications: the notices did not load\n");
        std::exit(1);
    }
    delete screen;
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    QTemporaryDir dir;
    BoardTransport transport;
    bench::MemoryCommands commands;
    AppServices services(bench::screenOptions(dir.path()), transport, commands);
    QCoro::waitFor(services.start());

    const std::optional<QJsonObject>& user = services.auth().state().user;
    QStringList read;
    for (int i = 0; i < 1000; ++i)
        read << (i % 2 ? QStringLiteral("n%1").arg(i) : QStringLiteral("gone-%1").arg(i));
    noticereads::store(services.settings(), user ? user->value(QLatin1String("_id")).toString() : QString(),
                       read);

    QWidget window;
    window.resize(1280, 900);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> empty;
    std::vector<double> full;
    for (int run = 0; run < kRuns; ++run) {
        transport.setNotices(0);
        empty.push_back(openOnce(services, window, 0));
        transport.setNotices(kNotices);
        full.push_back(openOnce(services, window, kNotices));
    }
    const double reference = bench::median(empty);
    const double measured = bench::median(full);
    bench::print("notifications.open_empty.ms", reference);
    bench::print("notifications.open_1000.ms", measured);
    bench::print("notifications.open_1000.vs_empty", measured / reference);
    return 0;
}
