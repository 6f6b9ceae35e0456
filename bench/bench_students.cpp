// The students directory with 500 (the service's limit) and 5,000 students loaded: one keystroke in the
// search box, from the key press until the window has re-filtered and repainted. Prints "name value" lines
// (median and worst for each size).
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/host_commands.h"
#include "core/http_transport.h"
#include "people/students_screen.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrova;

using bench::MemoryCommands;
using bench::print;

namespace {

using bench::press;

constexpr int kKeystrokes = 240;

// Answers the screen's reads from a generated roll, as the service shapes it.
class RollTransport : public bench::AnswerTransport {
public:
    explicit RollTransport(int count) {
        const QStringList first{QStringLiteral("Chukwuemeka"), QStringLiteral("Adaobi"),
                                QStringLiteral("Fatima"),      QStringLiteral("Oluwaseun"),
                                QStringLiteral("Ngozi"),       QStringLiteral("Usman"),
                                QStringLiteral("Temitope"),    QStringLiteral("Kelechi")};
        const QStringList last{
            QStringLiteral("Okonkwo"), QStringLiteral("Adeleke"), QStringLiteral("Ibrahim"),
            QStringLiteral("Balogun"), QStringLiteral("Eze"),     QStringLiteral("Bello"),
            QStringLiteral("Okeke"),   QStringLiteral("Salisu"),  QStringLiteral("Idowu")};
        QJsonArray classes;
        for (int c = 0; c < 20; ++c)
            classes.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("c%1").arg(c)},
                                       {QStringLiteral("code"), QStringLiteral("JSS %1").arg(c / 4 + 1)},
                                       {QStringLiteral("subclass"), QStringLiteral("Arm %1").arg(c % 4)}});
        QJsonArray roll;
        for (int i = 0; i < count; ++i) {
            const QJsonObject arm = classes[i % classes.size()].toObject();
            roll.append(QJsonObject{
                {QStringLiteral("_id"), QStringLiteral("st%1").arg(i)},
                {QStringLiteral("firstName"), first[i % first.size()]},
                {QStringLiteral("middleName"), i % 3 ? QString() : first[(i / 3) % first.size()]},
                {QStringLiteral("lastName"), last[i % last.size()]},
                {QStringLiteral("gender"), i % 2 ? QStringLiteral("male") : QStringLiteral("female")},
                {QStringLiteral("registrationNumber"),
                 QStringLiteral("ZDA/2025/%1").arg(i, 5, 10, QLatin1Char('0'))},
                {QStringLiteral("class"), arm},
                {QStringLiteral("status"), QStringLiteral("active")},
                {QStringLiteral("nextOfKin"),
                 QJsonObject{{QStringLiteral("fullName"), QStringLiteral("Mrs. Eze")},
                             {QStringLiteral("phoneNumber"), QStringLiteral("0803")}}}});
        }
        m_answers.insert(QStringLiteral("/student"), QJsonObject{{QStringLiteral("students"), roll}});
        m_answers.insert(QStringLiteral("/class"),
                         QJsonObject{{QStringLiteral("data"),
                                      QJsonArray{QJsonObject{{QStringLiteral("classes"), classes}}}}});
        m_answers.insert(QStringLiteral("/session"), QJsonObject{{QStringLiteral("sessions"), QJsonArray{}}});
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool measure(int count, const char* name) {
    QTemporaryDir dir;
    RollTransport transport(count);
    MemoryCommands commands;
    AppServicesOptions options;
    options.baseUrl = QStringLiteral("https://bench.test/api/v1");
    options.dataDir = dir.path();
    options.initialOffline = false;
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StudentsScreen(services, QStringLiteral("students"), &window);
    screen->resize(window.size());
    window.show();
    for (int i = 0; i < 400 && screen->model().state().students.loading; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screen->model().state().students.items.size() != count) {
        std::fprintf(stderr, "bench_students: the roll did not load\n");
        return false;
    }
    QLineEdit* search = screen->searchInput();
    search->setFocus();
    window.repaint();

    // Typing and erasing "okeke" moves the result between the whole roll and a ninth of it.
    const QString word = QStringLiteral("okeke");
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kKeystrokes; ++i) {
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        if (typing)
            press(search, Qt::Key_A, QString(word[step]));
        else
            press(search, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    print(QStringLiteral("students.search_keystroke.%1.ms").arg(QLatin1String(name)).toUtf8().constData(),
          median(samples));
    print(
        QStringLiteral("students.search_keystroke.%1.worst_ms").arg(QLatin1String(name)).toUtf8().constData(),
        *std::max_element(samples.begin(), samples.end()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    return measure(500, "500") && measure(5000, "5000") ? 0 : 1;
}
