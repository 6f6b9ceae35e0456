// The attendance register: "Mark all present" on a 40-student register, from the click until the window has
// repainted; and the offline roster of a day never opened, built from a cached 500-student list, from the
// date change until the register is shown (warm, and once cold after a restart that reads the body from
// disk). Prints "name value" lines.
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/offline_cache.h"
#include "core/requests.h"
#include "people/attendance_model.h"
#include "people/attendance_screen.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace zentrova;

using bench::MemoryCommands;
using bench::print;

namespace {

// Students are dealt to the classes in turn, so 500 students put 500 / 20 = 25 in c0. The roster
// size that offlineRoster expects depends on this.
constexpr int kClasses = 20;

// The service's answers for one teacher's arm c0, and no answer at all while `down`.
class RegisterTransport : public bench::AnswerTransport {
public:
    // Prepares all answers up front, so that building the JSON isn't part of a measured time. The
    // roster is the register's own list; the students make up the school-wide list.
    RegisterTransport(int rosterSize, int students) {
        QJsonArray roster;
        for (int i = 0; i < rosterSize; ++i)
            roster.append(
                QJsonObject{{QStringLiteral("studentId"), QStringLiteral("st%1").arg(i)},
                            {QStringLiteral("name"), QStringLiteral("Student Number %1").arg(i)},
                            {QStringLiteral("registrationNumber"), QStringLiteral("ZDA/2025/%1").arg(i)},
                            {QStringLiteral("status"), QJsonValue::Null}});
        const QJsonObject arm{{QStringLiteral("_id"), QStringLiteral("c0")},
                              {QStringLiteral("code"), QStringLiteral("JSS 1")}};
        // Reads are kept in the offline cache only while someone is signed in.
        const QJsonObject teacher{{QStringLiteral("_id"), QStringLiteral("t1")},
                                  {QStringLiteral("firstName"), QStringLiteral("Chinedu")},
                                  {QStringLiteral("staffType"), QStringLiteral("teacher")}};
        m_answers.insert(QStringLiteral("/staff/login"),
                         QJsonObject{{QStringLiteral("data"),
                                      QJsonObject{{QStringLiteral("token"), QStringLiteral("a")},
                                                  {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                  {QStringLiteral("noOfCa"), 2},
                                                  {QStringLiteral("staffMember"), teacher}}}});
        m_answers.insert(QStringLiteral("/attendance/my-classes"),
                         QJsonObject{{QStringLiteral("data"), QJsonArray{arm}}});
        // The same body answers whatever date is asked for, and its statuses are null: loading the
        // register again gives an unmarked one.
        m_answers.insert(
            QStringLiteral("/attendance/register"),
            QJsonObject{{QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("class"), arm},
                                     {QStringLiteral("date"),
                                      QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)},
                                     {QStringLiteral("taken"), false},
                                     {QStringLiteral("students"), roster}}}});
        QJsonArray list;
        for (int i = 0; i < students; ++i) {
            // Student 0 goes to c0, student 19 to c19 and student 20 to c0 again. With the 40
            // students of markAll that makes two for each class.
            const QJsonObject cls{{QStringLiteral("_id"), QStringLiteral("c%1").arg(i % kClasses)},
                                  {QStringLiteral("code"), QStringLiteral("JSS 1")}};
            list.append(
                QJsonObject{{QStringLiteral("_id"), QStringLiteral("st%1").arg(i)},
                            {QStringLiteral("firstName"), QStringLiteral("Adaobi")},
                            {QStringLiteral("middleName"), i % 3 ? QString() : QStringLiteral("Chioma")},
                            {QStringLiteral("lastName"), QStringLiteral("Okonkwo")},
                            {QStringLiteral("registrationNumber"),
                             QStringLiteral("ZDA/2025/%1").arg(i, 5, 10, QLatin1Char('0'))},
                            {QStringLiteral("status"), QStringLiteral("active")},
                            {QStringLiteral("class"), cls},
                            {QStringLiteral("section"),
                             QJsonObject{{QStringLiteral("_id"), QStringLiteral("sec1")},
                                         {QStringLiteral("name"), QStringLiteral("Junior Secondary")}}},
                            {QStringLiteral("nextOfKin"),
                             QJsonObject{{QStringLiteral("fullName"), QStringLiteral("Mrs. Okonkwo")},
                                         {QStringLiteral("phoneNumber"), QStringLiteral("08031234567")}}},
                            {QStringLiteral("enrollments"),
                             QJsonArray{QJsonObject{
                                 {QStringLiteral("class"), cls},
                                 {QStringLiteral("session"),
                                  QJsonObject{{QStringLiteral("_id"), QStringLiteral("ses1")},
                                              {QStringLiteral("session"), QStringLiteral("2025/2026")}}},
                                 {QStringLiteral("status"), QStringLiteral("active")}}}}});
        }
        // The list is given under both keys, data and students.
        m_answers.insert(QStringLiteral("/student"),
                         QJsonObject{{QStringLiteral("data"), list}, {QStringLiteral("students"), list}});
    }

    // The flag is read on each request, so a test can cut the connection midway. As this is a
    // coroutine, the error reaches the caller when the task is awaited, not at the call.
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel) override {
        if (down)
            throw TransportError(TransportError::Kind::Network, QString::fromLatin1("Connection refused"));
        QCoro::Task<HttpResponse> answering = bench::AnswerTransport::send(std::move(request), cancel);
        co_return co_await answering;
    }

    bool down = false;
};

// Starts the services on the directory and signs in if the start brought back no session. The
// second start in offlineRoster happens with the transport down, where a login would get no
// answer, so it relies on the session left by the first. Callers declare transport and commands
// before the services, so that these are destroyed first.
std::unique_ptr<AppServices> servicesOn(const QString& dir, RegisterTransport& transport,
                                        MemoryCommands& commands) {
    const AppServicesOptions options = bench::screenOptions(dir);
    auto services = std::make_unique<AppServices>(options, transport, commands);
    QCoro::waitFor(services->start());
    if (!services->auth().state().isAuthenticated)
        QCoro::waitFor(services->auth().login(QStringLiteral("teacher@bench.test"), QStringLiteral("pw")));
    return services;
}

// Measures the click on a real screen in a window, painting included. Returns false, with a
// message, when the register doesn't load.
bool markAll() {
    QTemporaryDir dir;
    RegisterTransport transport(40, 40);
    MemoryCommands commands;
    const auto services = servicesOn(dir.path(), transport, commands);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new AttendanceScreen(*services, QStringLiteral("attendance"), &window);
    screen->resize(window.size());
    window.show();
    // A reference to the live state, so the loop below sees the loading flags change.
    const AttendanceModel::State& s = screen->model().state();
    // Loading needs the event loop. The wait is bounded to 400 passes of up to 10 ms, about 4
    // seconds, so a failed load ends in the message below and not in a hang.
    for (int i = 0; i < 400 && (s.classes.loading || s.registerLoading || s.roster.isEmpty()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (s.roster.size() != 40) {
        std::fprintf(stderr, "bench_attendance: the register did not load\n");
        return false;
    }
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int round = 0; round < 200; ++round) {
        // Some marked late, some absent, the rest unmarked: every row changes on the click.
        for (int i = 0; i < 40; i += 2)
            screen->model().mark(s.roster[i].studentId,
                                 i % 4 ? QStringLiteral("late") : QStringLiteral("absent"));
        // Finishes the work and painting caused by the marks before the clock starts; otherwise it
        // would count towards the click.
        QCoreApplication::processEvents();
        window.repaint();
        timer.start();
        screen->markAllButton()->click();
        QCoreApplication::processEvents();
        // QWidget::repaint paints before it returns, so the drawing falls inside the sample.
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
        // Back to an unmarked register for the next round.
        QCoro::waitFor(screen->model().loadRegister());
    }
    print("attendance.mark_all_40.ms", bench::median(samples));
    print("attendance.mark_all_40.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return true;
}

bool offlineRoster() {
    QTemporaryDir dir;
    RegisterTransport transport(25, 500);
    MemoryCommands commands;
    const QDate today = QDateTime::currentDateTimeUtc().date();
    {
        const auto services = servicesOn(dir.path(), transport, commands);
        AttendanceModel model(*services);
        QCoro::waitFor(model.load()); // today's register, cached
        QCoro::waitFor(services->api().request(requests::students()));
        QCoro::waitFor(services->offlineCache().flush());
    }
    transport.down = true;
    const auto services = servicesOn(dir.path(), transport, commands);
    AttendanceModel model(*services);
    QCoro::waitFor(model.load());
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int round = 0; round < 101; ++round) {
        timer.start();
        QCoro::waitFor(model.setDate(today.addDays(-1 - round % 2)));
        samples.push_back(timer.nsecsElapsed() / 1e6);
        if (model.state().roster.size() != 25 || !model.state().origin.fromCache) {
            std::fprintf(stderr, "bench_attendance: no offline roster\n");
            return false;
        }
    }
    print("attendance.offline_roster_500.cold_ms", samples.front());
    samples.erase(samples.begin());
    print("attendance.offline_roster_500.ms", bench::median(samples));
    print("attendance.offline_roster_500.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return true;
}

} // namespace

// The exit code is 0 when both measurements succeed. If the first fails, the second isn't run.
int main(int argc, char** argv) {
    // Runs without a display unless the caller chose a platform. Qt reads the variable when
    // QApplication is created, so it must be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    Theme::applyScheme(app, Theme::Scheme::Light);
    return markAll() && offlineRoster() ? 0 : 1;
}
