// The classes screen with 200 class arms and 200 teachers loaded: one keystroke in the search box, from the
// key press until the window has re-filtered and repainted. Prints "name value" lines (median and worst).
#include "academic/classes_screen.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/host_commands.h"
#include "core/http_transport.h"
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

// Keep this a multiple of the ten arm names below, because the lists are built in whole levels of
// ten. 200 gives 20 levels, while 205 would still give 200 arms and fail the count check in main.
constexpr int kArms = 200;
constexpr int kTeachers = 200;
// The word typed has seven characters, so typing and erasing it takes 14 keystrokes, and 240 of
// them make 17 full rounds plus two letters.
constexpr int kKeystrokes = 240;

// Answers the screen's reads from generated lists, as the service shapes them.
class SchoolTransport : public bench::AnswerTransport {
public:
    // Builds all the lists once, up front, so none of this work falls inside a timed keystroke.
    // Sections and teachers come first because the classes and the history embed their objects.
    SchoolTransport() {
        const QStringList sections{QStringLiteral("Nursery School"), QStringLiteral("Primary School"),
                                   QStringLiteral("Junior Secondary School"),
                                   QStringLiteral("Senior Secondary School")};
        const QStringList arms{QStringLiteral("Gold"),  QStringLiteral("Diamond"), QStringLiteral("Silver"),
                               QStringLiteral("Ruby"),  QStringLiteral("Pearl"),   QStringLiteral("Emerald"),
                               QStringLiteral("Topaz"), QStringLiteral("Onyx"),    QStringLiteral("Jade"),
                               QStringLiteral("Amber")};
        QJsonArray sectionList;
        for (int i = 0; i < sections.size(); ++i)
            sectionList.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("s%1").arg(i)},
                                           {QStringLiteral("name"), sections[i]},
                                           {QStringLiteral("status"), QStringLiteral("active")}});
        QJsonArray teachers;
        for (int i = 0; i < kTeachers; ++i)
            teachers.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("t%1").arg(i)},
                                        {QStringLiteral("firstName"), QStringLiteral("Teacher%1").arg(i)},
                                        {QStringLiteral("surname"), QStringLiteral("Surname%1").arg(i)},
                                        {QStringLiteral("email"), QStringLiteral("t%1@school.test").arg(i)}});
        QJsonArray groups;
        QJsonArray history;
        for (int level = 0; level < kArms / arms.size(); ++level) {
            QJsonArray classes;
            // Spreads the levels evenly over the sections in integer arithmetic. With 20 levels
            // and 4 sections, level 4 gives 16 / 20 = 0, level 5 gives 20 / 20 = 1 and level 19
            // gives 76 / 20 = 3, so the index stays inside the list.
            const int s = level * sections.size() / (kArms / int(arms.size()));
            const QJsonObject section = sectionList[s].toObject();
            const QString code = QStringLiteral("Level %1").arg(level + 1);
            for (int a = 0; a < arms.size(); ++a) {
                // Level and arm together make the id unique. The history entry below names its
                // class by this id alone, so both must use the same string.
                const QString id = QStringLiteral("c%1-%2").arg(level).arg(a);
                classes.append(
                    QJsonObject{{QStringLiteral("_id"), id},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("subclass"), arms[a]},
                                {QStringLiteral("section"), section},
                                {QStringLiteral("status"), QStringLiteral("active")},
                                {QStringLiteral("createdBy"),
                                 QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Adaeze")},
                                             {QStringLiteral("surname"), QStringLiteral("Okafor")}}}});
                // Numbers the arms straight through the levels, so level 3, arm 4 gets teacher 34.
                // With as many teachers as arms nobody is used twice; the remainder keeps the
                // index valid if there are fewer teachers.
                const QJsonObject teacher = teachers[(level * int(arms.size()) + a) % kTeachers].toObject();
                history.append(
                    QJsonObject{{QStringLiteral("class"), QJsonObject{{QStringLiteral("_id"), id}}},
                                {QStringLiteral("teacher"), teacher},
                                {QStringLiteral("isCurrent"), true}});
            }
            groups.append(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("classes"), classes}});
        }
        // The answers are keyed by request path, and each body wraps its list under a name of its
        // own.
        m_answers.insert(QStringLiteral("/class"), QJsonObject{{QStringLiteral("data"), groups}});
        m_answers.insert(QStringLiteral("/teacherClass/history"),
                         QJsonObject{{QStringLiteral("data"), history}});
        m_answers.insert(QStringLiteral("/section"), QJsonObject{{QStringLiteral("sections"), sectionList}});
        m_answers.insert(QStringLiteral("/staff"), QJsonObject{{QStringLiteral("staffMembers"), teachers}});
        m_answers.insert(QStringLiteral("/session"), QJsonObject{{QStringLiteral("sessions"), QJsonArray{}}});
        m_answers.insert(QStringLiteral("/term"), QJsonObject{{QStringLiteral("terms"), QJsonArray{}}});
    }
};

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A value already set in the environment wins, so the run can also be watched in a real
    // window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    // Locals are destroyed in reverse order: the window and its screen go first, then the
    // services, and only then the commands, the transport and the folder they were given.
    QTemporaryDir dir;
    SchoolTransport transport;
    MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    // The window is the parent and deletes the screen. It has no layout, so the screen is given
    // the window's size by hand.
    auto* screen = new ClassesScreen(services, QStringLiteral("classes"), &window);
    screen->resize(window.size());
    window.show();
    // Classes and teachers arrive separately, so the loop runs until both are there. It is
    // bounded: 200 passes of at most 10 ms each end after about two seconds even if an answer
    // never comes.
    for (int i = 0;
         i < 200 && (screen->model().state().classes.loading || screen->model().state().teachers.isEmpty());
         ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Figures from a shorter list would look better than they are, so the run fails without
    // printing any.
    if (screen->model().state().classes.items.size() != kArms) {
        std::fprintf(stderr, "bench_classes: the arms did not load\n");
        return 1;
    }
    // The picker lists still answering and their renders end before anyone types.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QLineEdit* search = screen->searchInput();
    search->setFocus();
    // Paints what is still outstanding now, so that the first sample does not pay for it.
    window.repaint();

    // Typing and erasing "level 1" keeps the result between all the arms and a few dozen.
    const QString word = QStringLiteral("level 1");
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Steps 0 to 6 type the seven characters and steps 7 to 13 erase them, so the box is empty
        // again whenever step returns to 0.
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        if (typing)
            press(search, word[step].unicode() == u' ' ? Qt::Key_Space : Qt::Key_A, QString(word[step]));
        else
            press(search, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents(); // layout requests posted by the new texts
        // Unlike update(), repaint() paints before it returns, which keeps the painting inside the
        // measured time.
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("classes.search_keystroke.ms", bench::median(samples));
    // Needs at least one sample, since the result of max_element is dereferenced.
    print("classes.search_keystroke.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
