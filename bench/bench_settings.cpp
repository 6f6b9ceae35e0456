// The Settings tab opened with the school's records in the offline cache: from building the screen until
// its first paint, and until it has painted the cached records. Prints "name value" lines (medians), with a
// bare window of one label built and painted in the same run as the reference.
#include "admin/settings_model.h"
#include "admin/settings_screen.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kOpenings = 60;

class SchoolTransport : public bench::AnswerTransport {
public:
    bool offline = false;

    SchoolTransport() {
        const QJsonObject school{{"_id", "s1"},
                                 {"schoolName", "Zentrova Demonstration Academy"},
                                 {"address", "12 Unity Road, Ikeja, Lagos"},
                                 {"phoneNumber", "08012345678"},
                                 {"email", "info@zentrova-academy.test"},
                                 {"motto", "Knowledge, Character, Service"},
                                 {"state", "Lagos"},
                                 {"lga", "Ikeja"},
                                 {"features", QJsonArray{"RESULT_MANAGEMENT", "SCHOOL_FEES_PAYMENT"}}};
        m_answers.insert("/schools/director/school", QJsonObject{{"data", school}});
        m_answers.insert("/staff/me",
                         QJsonObject{{"staffMember", QJsonObject{{"firstName", "Adaeze"},
                                                                 {"surname", "Okafor"},
                                                                 {"email", "director@school.test"},
                                                                 {"staffType", "director"}}}});
        QJsonArray portals;
        for (int i = 0; i < 3; ++i)
            portals.append(
                QJsonObject{{"_id", QString::number(i)},
                            {"term", QJsonObject{{"term", QString::number(i + 1)}}},
                            {"session", QJsonObject{{"session", "2025/2026"}}},
                            {"ca", QJsonObject{{"isOpen", i == 0}, {"openDate", "2025-09-08T08:00:00.000Z"}}},
                            {"exam", QJsonObject{{"isOpen", false}}}});
        m_answers.insert("/exam-settings", QJsonObject{{"data", portals}});
        m_answers.insert("/school-settings",
                         QJsonObject{{"data", QJsonObject{{"noOfCa", 2}, {"rankingMethod", "position"}}}});
        m_answers.insert("/school-bank-details", QJsonObject{{"data", QJsonArray{}}});
        m_answers.insert(
            "/staff/login",
            QJsonObject{{"data", QJsonObject{{"token", "a"},
                                             {"refresh_token", "r"},
                                             {"noOfCa", 2},
                                             {"staffMember", QJsonObject{{"_id", "st1"},
                                                                         {"firstName", "Adaeze"},
                                                                         {"staffType", "director"},
                                                                         {"school", "s1"}}}}}});
    }

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel) override {
        if (offline)
            throw TransportError(TransportError::Kind::Network, QStringLiteral("offline"));
        return bench::AnswerTransport::send(std::move(request), cancel);
    }
};

bool loaded(const SettingsModel* model) {
    return !model->state().school.schoolName.isEmpty() && !model->state().profile.firstName.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    QTemporaryDir dir;
    SchoolTransport transport;
    bench::MemoryCommands commands;
    AppServices services(bench::screenOptions(dir.path()), transport, commands);
    QCoro::waitFor(services.start());
    QCoro::waitFor(services.auth().login(QStringLiteral("director@school.test"), QStringLiteral("pw")));

    QWidget window;
    window.resize(1280, 900);
    window.show();
    {
        // Online once: every read the screen makes is kept in the offline cache.
        auto* warm = new SettingsScreen(services, nullptr, &window);
        for (int i = 0; i < 200 && !loaded(warm->model()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!loaded(warm->model())) {
            std::fprintf(stderr, "bench_settings: the records did not load\n");
            return 1;
        }
        delete warm;
    }
    transport.offline = true;

    std::vector<double> firstPaint, cachedPaint, bare;
    QElapsedTimer timer;
    for (int i = 0; i < kOpenings; ++i) {
        timer.start();
        auto* screen = new SettingsScreen(services, nullptr, &window);
        screen->resize(window.size());
        screen->show();
        window.repaint();
        firstPaint.push_back(timer.nsecsElapsed() / 1e6);
        while (!loaded(screen->model()) && timer.elapsed() < 2000)
            QCoreApplication::processEvents();
        window.repaint();
        cachedPaint.push_back(timer.nsecsElapsed() / 1e6);
        delete screen;

        timer.start();
        auto* plain = new QWidget(&window);
        (new QVBoxLayout(plain))->addWidget(new QLabel(QStringLiteral("Settings"), plain));
        plain->resize(window.size());
        plain->show();
        window.repaint();
        bare.push_back(timer.nsecsElapsed() / 1e6);
        delete plain;
    }
    bench::print("settings.open_to_paint.ms", bench::median(firstPaint));
    bench::print("settings.open_to_cached_paint.ms", bench::median(cachedPaint));
    bench::print("settings.bare_window_paint.ms", bench::median(bare));
    return 0;
}
