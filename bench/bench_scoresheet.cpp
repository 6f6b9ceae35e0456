// A 60-student score sheet in its table view: one keystroke in a score cell, from the key press until the
// sheet has re-graded the row, re-worked its figures and the window has repainted. Prints "name value" lines
// (median and worst).
#include "assessment/score_table.h"
#include "assessment/scoresheet_screen.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/school_store.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

// Loads a generated 60-student sheet through a transport with a prepared answer, switches it to
// the table view and opens the editor on one exam cell. It then sends 240 key presses to that
// editor and times each one up to the finished repaint. The order matters: the sheet must have
// loaded before the view is switched, and the editor must be open before typing starts. At the end
// the model is checked, so figures are printed only if the edits really arrived there.
constexpr int kStudents = 60;
constexpr int kKeystrokes = 240;

class SheetTransport : public bench::AnswerTransport {
public:
    SheetTransport() {
        QJsonArray students;
        QJsonArray saved;
        for (int i = 0; i < kStudents; ++i) {
            const QString id = QStringLiteral("st%1").arg(i);
            students.append(QJsonObject{{QStringLiteral("_id"), id},
                                        {QStringLiteral("firstName"), QStringLiteral("Student%1").arg(i)},
                                        {QStringLiteral("lastName"), QStringLiteral("Surname%1").arg(i)},
                                        {QStringLiteral("registrationNumber"),
                                         QStringLiteral("ZDA/2025/%1").arg(i, 4, 10, QLatin1Char('0'))}});
            // Saved marks point at their student by the nested id, which has to equal the "_id"
            // above. The marks spread over fixed ranges: 5 to 19, 4 to 19, 3 to 19, and 20 to 59
            // for the exam.
            saved.append(QJsonObject{{QStringLiteral("studentId"), QJsonObject{{QStringLiteral("_id"), id}}},
                                     {QStringLiteral("firstCA"), 5 + i % 15},
                                     {QStringLiteral("secondCA"), 4 + i % 16},
                                     {QStringLiteral("thirdCA"), 3 + i % 17},
                                     {QStringLiteral("exam"), 20 + i % 40}});
        }
        const QJsonObject subjectClass{
            {QStringLiteral("subject"),
             QJsonObject{{QStringLiteral("subjectName"), QStringLiteral("Mathematics")}}},
            {QStringLiteral("class"), QJsonObject{{QStringLiteral("code"), QStringLiteral("JSS 1")},
                                                  {QStringLiteral("subclass"), QStringLiteral("Gold")}}}};
        // Registered under the path the screen asks for; it must be in place before the screen is
        // built and starts loading.
        m_answers.insert(QStringLiteral("/result/get-assignment"),
                         QJsonObject{{QStringLiteral("data"),
                                      QJsonObject{{QStringLiteral("students"), students},
                                                  {QStringLiteral("assignments"), saved},
                                                  {QStringLiteral("subjectClass"), subjectClass}}}});
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    QTemporaryDir dir;
    SheetTransport transport;
    bench::MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());
    services.school().setNoOfCa(3);

    QWidget window;
    window.resize(1280, 900);
    // In a tab, as in the program: every edit is also kept with the tab.
    auto* screen = new ScoreSheetScreen(services, QStringLiteral("sc-1"), &window, QStringLiteral("results"));
    screen->resize(window.size());
    window.show();
    for (int i = 0; i < 200 && screen->model().state().loading; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screen->model().state().rows.size() != kStudents) {
        std::fprintf(stderr, "bench_scoresheet: the sheet did not load\n");
        return 1;
    }
    screen->model().setPageSize(100);
    screen->model().setView(ScoreSheetModel::View::Table);
    QCoreApplication::processEvents();
    QTableView* table = screen->table();
    ScoreTableModel* rows = screen->tableModel();
    const QModelIndex cell = rows->index(kStudents / 2, rows->columnOf(scoresheet::Field::Exam));
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* field = table->findChild<ScoreField*>();
    if (!field || rows->rowCount() != kStudents) {
        std::fprintf(stderr, "bench_scoresheet: no editor on a 60-row table\n");
        return 1;
    }
    field->edit()->selectAll();
    window.repaint();

    // Typing and erasing "45.5", then "65,5": the total crosses grade boundaries as the digits come and go,
    // and the second word passes the exam's limit of 60, so the limit check refuses it at the cell.
    const QString words[] = {QStringLiteral("45.5"), QStringLiteral("65,5")};
    std::vector<double> samples;
    QElapsedTimer timer;
    bool refused = false;
    for (int i = 0; i < kKeystrokes; ++i) {
        const QString& word = words[(i / 8) % 2];
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        if (typing)
            bench::press(field->edit(),
                         word[step] == u'.'   ? Qt::Key_Period
                         : word[step] == u',' ? Qt::Key_Comma
                                              : Qt::Key_0 + (word[step].unicode() - u'0'),
                         QString(word[step]));
        else
            bench::press(field->edit(), Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
        refused = refused || !screen->model().state().entryProblem.isEmpty();
    }
    if (!refused) {
        std::fprintf(stderr, "bench_scoresheet: no score was refused at its limit\n");
        return 1;
    }
    const double expected = 0; // all erased again
    if (screen->model().state().rows[kStudents / 2].exam != expected) {
        std::fprintf(stderr, "bench_scoresheet: the edits did not reach the sheet\n");
        return 1;
    }
    bench::print("scoresheet.keystroke_60.ms", bench::median(samples));
    bench::print("scoresheet.keystroke_60.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
