// The staff directory with 300 members (the service's limit) loaded: one keystroke in the search box, from
// the key press until the window has re-filtered and repainted its cards. Prints "name value" lines (median
// and worst). The window settles first (exposed, polished, its dialogs built): a person's first keystroke
// comes long after that.
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/host_commands.h"
#include "core/http_transport.h"
#include "people/staff_screen.h"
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
using bench::press;
using bench::print;

namespace {

// Builds the staff screen over a transport that answers with 300 generated members, waits until
// they are loaded, and lets the window settle. It then types a surname into the search box and
// erases it again, over and over, timing each key press up to the finished repaint. The services
// must be started before the screen is built, and the list must be complete before the first key,
// or loading would be mixed into the samples. The answer is prepared once in memory, so no real
// service takes part.
constexpr int kMembers = 300;
constexpr int kKeystrokes = 240;

// Answers the directory's read from a generated staff list, as the service shapes it.
class StaffTransport : public bench::AnswerTransport {
public:
    // The members are put together from short lists by remainders. With 8 first names and 9
    // surnames the same full name returns only after 72 members, and half of the roles are
    // teachers.
    StaffTransport() {
        const QStringList first{QStringLiteral("Chukwuemeka"), QStringLiteral("Adaobi"),
                                QStringLiteral("Fatima"),      QStringLiteral("Oluwaseun"),
                                QStringLiteral("Ngozi"),       QStringLiteral("Usman"),
                                QStringLiteral("Temitope"),    QStringLiteral("Kelechi")};
        const QStringList last{
            QStringLiteral("Okonkwo"), QStringLiteral("Adeleke"), QStringLiteral("Ibrahim"),
            QStringLiteral("Balogun"), QStringLiteral("Eze"),     QStringLiteral("Bello"),
            QStringLiteral("Okeke"),   QStringLiteral("Salisu"),  QStringLiteral("Idowu")};
        const QStringList subjects{QStringLiteral("Mathematics"), QStringLiteral("English Language"),
                                   QStringLiteral("Basic Science"), QStringLiteral("Civic Education"),
                                   QStringLiteral("Physics")};
        const QStringList roles{QStringLiteral("teacher"),   QStringLiteral("teacher"),
                                QStringLiteral("teacher"),   QStringLiteral("non-academic"),
                                QStringLiteral("librarian"), QStringLiteral("exam-officer")};
        QJsonArray list;
        for (int i = 0; i < kMembers; ++i) {
            QJsonArray assigned;
            // Gives a member 0 to 3 assignments. The offset k stays below the 5 subjects, so one
            // member never gets the same subject twice.
            for (int k = 0; k < i % 4; ++k)
                assigned.append(QJsonObject{
                    {QStringLiteral("subject"),
                     QJsonObject{{QStringLiteral("subjectName"), subjects[(i + k) % subjects.size()]}}},
                    {QStringLiteral("class"),
                     QJsonObject{{QStringLiteral("code"), QStringLiteral("JSS 1")},
                                 {QStringLiteral("subclass"), QStringLiteral("Gold")}}}});
            const QString name = first[i % first.size()];
            const QString surname = last[i % last.size()];
            list.append(QJsonObject{
                {QStringLiteral("_id"), QStringLiteral("sf%1").arg(i)},
                {QStringLiteral("firstName"), name},
                {QStringLiteral("surname"), surname},
                {QStringLiteral("email"),
                 (name + QLatin1Char('.') + surname).toLower() + QStringLiteral("%1@school.test").arg(i)},
                {QStringLiteral("phoneNumber"), QStringLiteral("0803%1").arg(1000000 + i)},
                {QStringLiteral("staffId"), QStringLiteral("STF/%1").arg(i, 3, 10, QLatin1Char('0'))},
                {QStringLiteral("staffType"), roles[i % roles.size()]},
                {QStringLiteral("status"), i % 11 ? QStringLiteral("active") : QStringLiteral("inactive")},
                {QStringLiteral("permissions"),
                 i % 13 ? QJsonArray() : QJsonArray{QStringLiteral("finance-officer")}},
                {QStringLiteral("subjectAssign"), assigned}});
        }
        // The whole list sits in one answer under the directory's path.
        m_answers.insert(QStringLiteral("/staff"), QJsonObject{{QStringLiteral("staffMembers"), list}});
    }
};

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen when the QApplication is constructed, so this has to come first. It
    // lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);

    QTemporaryDir dir;
    StaffTransport transport;
    MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StaffScreen(services, QStringLiteral("staffs"), &window);
    screen->resize(window.size());
    window.show();
    // Loading goes on only while events are processed. The 400 passes put a limit on the wait, and
    // the size check below then reports a list that is missing or incomplete.
    for (int i = 0; i < 400 && screen->model().state().staff.loading; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screen->model().state().staff.items.size() != kMembers) {
        std::fprintf(stderr, "bench_staff: the directory did not load\n");
        return 1;
    }
    QLineEdit* search = screen->searchInput();
    search->setFocus();
    QElapsedTimer settle;
    settle.start();
    // Keeps processing events for a fixed 300 ms and not just until the queue is empty, so that
    // timers due in that time fire before the measurement.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Paints once more outside the timing, so the first sample does not carry leftover painting.
    window.repaint();

    // Typing and erasing "okeke" moves the result between the whole list and a ninth of it; every step
    // changes the cards of the first page.
    const QString word = QStringLiteral("okeke");
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Five letters make a cycle of 10 steps: 0 to 4 type, 5 to 9 erase. 240 keystrokes are 24
        // full cycles, so typing and erasing have equal shares in the median.
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        // The key code is the same for all letters, because a line edit inserts the text carried
        // by the event and not the code.
        if (typing)
            press(search, Qt::Key_A, QString(word[step]));
        else
            press(search, Qt::Key_Backspace, QString());
        // Runs the work queued by the key press; the repaint after it is synchronous, so the
        // sample ends with the cards drawn.
        QCoreApplication::processEvents();
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("staff.search_keystroke.ms", bench::median(samples));
    // The worst value shows a single slow step that the median would hide.
    print("staff.search_keystroke.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
