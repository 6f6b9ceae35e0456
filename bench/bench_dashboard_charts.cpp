// The dashboard with its three charts filled: from building the screen until its first paint has ended.
// Prints "name value" lines (median and worst of several screens).
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/school_store.h"
#include "shell/dashboard/dashboard_screen.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kScreens = 15;

QJsonObject term(int i, double amount) {
    const char* names[] = {"1st", "2nd", "3rd"};
    return QJsonObject{
        {QStringLiteral("termId"), QStringLiteral("t%1").arg(i)},
        {QStringLiteral("term"), QLatin1String(names[i % 3])},
        {QStringLiteral("session"), i < 3 ? QStringLiteral("2025/2026") : QStringLiteral("2024/2025")},
        {QStringLiteral("totalAmount"), amount},
        {QStringLiteral("count"), 40}};
}

// An overview as the service shapes it: twenty arms, two genders, six terms of fees and expenses, the top
// five students of the current term.
QJsonObject overview() {
    QJsonArray classes, fees, expenses, students;
    for (int i = 0; i < 20; ++i)
        classes.append(QJsonObject{{QStringLiteral("classCode"), QStringLiteral("JSS %1").arg(i)},
                                   {QStringLiteral("totalStudents"), 15 + i % 4}});
    for (int i = 0; i < 6; ++i) {
        fees.append(term(i, 1'500'000 + i * 250'000));
        expenses.append(term(i, 400'000 + i * 90'000));
    }
    for (int i = 0; i < 5; ++i)
        students.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Student Number %1").arg(i)},
                                    {QStringLiteral("classCode"), QStringLiteral("SSS 1 Science")},
                                    {QStringLiteral("average"), 82.5 - i}});
    QJsonObject top = term(0, 0);
    top.insert(QStringLiteral("students"), students);
    return QJsonObject{
        {QStringLiteral("summary"), QJsonObject{{QStringLiteral("totalStudents"), 320},
                                                {QStringLiteral("activeStudents"), 300},
                                                {QStringLiteral("totalStaffs"), 36},
                                                {QStringLiteral("activeStaffs"), 34},
                                                {QStringLiteral("totalFeesGenerated"), 5'910'000},
                                                {QStringLiteral("totalExpenses"), 2'094'251}}},
        {QStringLiteral("analytics"),
         QJsonObject{{QStringLiteral("classDistribution"), classes},
                     {QStringLiteral("genderDistribution"),
                      QJsonArray{QJsonObject{{QStringLiteral("gender"), QStringLiteral("female")},
                                             {QStringLiteral("count"), 152}},
                                 QJsonObject{{QStringLiteral("gender"), QStringLiteral("male")},
                                             {QStringLiteral("count"), 148}}}},
                     {QStringLiteral("feesByTerm"), fees},
                     {QStringLiteral("expensesByTerm"), expenses},
                     {QStringLiteral("topStudentsByTerm"), QJsonArray{top}}}}};
}

class OverviewTransport : public bench::AnswerTransport {
public:
    OverviewTransport() {
        m_answers.insert(QStringLiteral("/schools/dashboard/overview"),
                         QJsonObject{{QStringLiteral("data"), overview()}});
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    QTemporaryDir dir;
    OverviewTransport transport;
    bench::MemoryCommands commands;
    AppServices services(bench::screenOptions(dir.path()), transport, commands);
    QCoro::waitFor(services.start());
    services.school().setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("First Term"));
    services.school().setDashboardOverview(overview());

    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kScreens; ++i) {
        QWidget window;
        window.resize(1440, 1300);
        timer.start();
        auto* screen = new DashboardScreen(services, &window);
        screen->resize(window.size());
        window.show();
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
        if (screen->chartCards().size() != 3) {
            std::fprintf(stderr, "bench_dashboard_charts: the charts are missing\n");
            return 1;
        }
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // its overview load ends
    }
    bench::print("dashboard.charts_paint.ms", bench::median(samples));
    bench::print("dashboard.charts_paint.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
