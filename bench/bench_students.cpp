// The students directory with 500 (the service's limit) and 5,000 students loaded: one keystroke in the
// search box, from the key press until the window has re-filtered and painted what changed (the events the
// keystroke left, its paint included, all handled). And a 2,000-row import sheet read and matched into the
// bulk dialog's preview, against reading the same file alone in the same run. Prints "name value" lines.
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "core/host_commands.h"
#include "core/http_transport.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"
#include "people/bulk_import.h"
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

// A multiple of ten, the length of one cycle of five letters typed and five erased, so the run
// makes 24 full cycles and leaves the search box empty.
constexpr int kKeystrokes = 240;

// Answers the screen's reads from a generated roll, as the service shapes it.
class RollTransport : public bench::AnswerTransport {
public:
    // Builds each answer up front and stores it in m_answers, so generating the data falls outside
    // the timed part. The same count gives the same roll in each run, as nothing here is random.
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
        // Five years of four arms: c = 7 gives code "JSS 2" and subclass "Arm 3".
        // writeImportSheet() writes years 1 to 5 and arms 0 to 3 as well, so the two ranges must
        // change together.
        for (int c = 0; c < 20; ++c)
            classes.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("c%1").arg(c)},
                                       {QStringLiteral("code"), QStringLiteral("JSS %1").arg(c / 4 + 1)},
                                       {QStringLiteral("subclass"), QStringLiteral("Arm %1").arg(c % 4)},
                                       {QStringLiteral("section"),
                                        QJsonObject{{QStringLiteral("_id"), QStringLiteral("sec")},
                                                    {QStringLiteral("name"), QStringLiteral("Junior")}}}});
        QJsonArray roll;
        // The last names repeat every nine students and "Okeke" stands at index 6, so students 6,
        // 15, 24 and so on carry it: 55 of 500, or 555 of 5,000. No first name contains "okeke",
        // so changing the name lists changes how much the search filters out.
        for (int i = 0; i < count; ++i) {
            const QJsonObject arm = classes[i % classes.size()].toObject();
            // Student 3 gets the middle name "Adaobi", from index 3 / 3 = 1, while students 1 and
            // 2 get an empty one. The registration number is padded to five digits, so student 42
            // has ZDA/2025/00042.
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
        // Each answer is keyed by its request path and has its own wrapping: the roll sits
        // directly under "students", while the classes are one level deeper, in the single object
        // of the "data" array.
        m_answers.insert(QStringLiteral("/student"), QJsonObject{{QStringLiteral("students"), roll}});
        m_answers.insert(QStringLiteral("/class"),
                         QJsonObject{{QStringLiteral("data"),
                                      QJsonArray{QJsonObject{{QStringLiteral("classes"), classes}}}}});
        m_answers.insert(QStringLiteral("/session"), QJsonObject{{QStringLiteral("sessions"), QJsonArray{}}});
    }
};

// Handles what is posted, and what that posts in turn (the repaint of the widgets marked dirty).
void settle() {
    // A fixed number of passes, so a handler that keeps posting events can't hold the benchmark
    // here forever. processEvents() does not wait for new events, so work behind a timer that is
    // not yet due stays out of the sample.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool measure(int count, const char* name) {
    // The order of these locals matters. They are destroyed in reverse, so the window and its
    // screen go first, then the services, and only then the transport and commands that the
    // services were given.
    QTemporaryDir dir;
    RollTransport transport(count);
    MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    // The window owns the screen as its child and deletes it, so there is no delete here. The
    // window has no layout, which is why the screen is resized by hand.
    auto* screen = new StudentsScreen(services, QStringLiteral("students"), &window);
    screen->resize(window.size());
    window.show();
    // Gives up after 400 passes of about 10 ms at most, so a load that never finishes can't hang
    // the run.
    for (int i = 0; i < 400 && screen->model().state().students.loading; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Checks the exact count, since the loop also ends on its limit or when loading is not set at
    // all. Without this the keystrokes could be timed over an empty or partial list.
    if (screen->model().state().students.items.size() != count) {
        std::fprintf(stderr, "bench_students: the roll did not load\n");
        return false;
    }
    QLineEdit* search = screen->searchInput();
    search->setFocus();
    // What the loaded list left to do (layout passes, the first paint) is not part of a keystroke.
    settle();

    // Typing and erasing "okeke" moves the result between the whole roll and a ninth of it.
    const QString word = QStringLiteral("okeke");
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kKeystrokes; ++i) {
        // step runs from 0 to 9 for the five-letter word: 0 to 4 type a letter and 5 to 9 erase
        // one. Keystroke 13 has step 3 and types the second "k".
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        // The key code is the same for each letter because a QLineEdit inserts the text of a key
        // event, not its code. Backspace is the reverse: the code does the work and the text is
        // empty.
        if (typing)
            press(search, Qt::Key_A, QString(word[step]));
        else
            press(search, Qt::Key_Backspace, QString());
        // Inside the timed span on purpose: the filtering and painting that the key press leaves
        // in the event queue are part of its cost.
        settle();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    print(QStringLiteral("students.search_keystroke.%1.ms").arg(QLatin1String(name)).toUtf8().constData(),
          bench::median(samples));
    // The worst sample shows a single slow keystroke that the median would hide. Dereferencing the
    // result needs at least one sample, which holds while kKeystrokes is above zero.
    print(
        QStringLiteral("students.search_keystroke.%1.worst_ms").arg(QLatin1String(name)).toUtf8().constData(),
        *std::max_element(samples.begin(), samples.end()));
    return true;
}

// A school's import sheet: class texts as people write them (spaced, squeezed, code only).
QString writeImportSheet(const QString& path, int rows) {
    SpreadsheetTable table;
    table.sheetName = QStringLiteral("Roll");
    // The values below are matched to these headers by position, so their order and number must
    // follow the template's columns.
    table.columns = bulk::templateHeaders();
    for (int i = 0; i < rows; ++i) {
        // Row 0 has the class text "jss 1 arm 0", row 1 "JSS2 Arm1" and row 2 "JSS 3", and the
        // three spellings then repeat with other years and arms.
        const int year = i % 5 + 1;
        const QString classText = i % 3 == 0   ? QStringLiteral("jss %1 arm %2").arg(year).arg(i % 4)
                                  : i % 3 == 1 ? QStringLiteral("JSS%1 Arm%2").arg(year).arg(i % 4)
                                               : QStringLiteral("JSS %1").arg(year);
        const QStringList values{QStringLiteral("Adaeze%1").arg(i),
                                 QStringLiteral("Okonkwo"),
                                 QString(),
                                 i % 2 ? QStringLiteral("Female") : QStringLiteral("Male"),
                                 QStringLiteral("ZS/2026/%1").arg(i, 5, 10, QLatin1Char('0')),
                                 classText,
                                 QStringLiteral("Chinedu Okonkwo"),
                                 QStringLiteral("0803%1").arg(i, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("Father"),
                                 QStringLiteral("%1 Allen Avenue").arg(i % 200 + 1),
                                 QStringLiteral("Ikeja"),
                                 QStringLiteral("Lagos"),
                                 QStringLiteral("student%1@school.example").arg(i),
                                 QString()};
        QVariantMap row;
        for (qsizetype c = 0; c < values.size(); ++c) {
            // An empty value leaves its column out of the row altogether, as happens here with the
            // third and the last one.
            if (!values.at(c).isEmpty())
                row.insert(table.columns.at(c), values.at(c));
        }
        table.rows.append(row);
    }
    return writeSpreadsheet(path, table);
}

// Reading and matching a 2,000-row sheet into the bulk dialog's preview, on screen.
bool measureImport() {
    constexpr int kRows = 2000;
    constexpr int kRuns = 9;
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("roll.xlsx"));
    // An empty string means the sheet was written; anything else is the error text to show.
    if (const QString error = writeImportSheet(sheet, kRows); !error.isEmpty()) {
        std::fprintf(stderr, "bench_students: %s\n", qPrintable(error));
        return false;
    }
    RollTransport transport(500);
    MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QCoro::waitFor(services.start());
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new StudentsScreen(services, QStringLiteral("students"), &window);
    screen->resize(window.size());
    window.show();
    StudentsModel& model = screen->model();
    // The classes are waited for as well as the roll, because the sheet's class texts are matched
    // against them.
    for (int i = 0; i < 400 && (model.state().students.loading || model.state().classes.isEmpty()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();

    std::vector<double> reads;
    std::vector<double> imports;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        // The plain read and the import take turns within each run, so a slow spell of the machine
        // tends to affect both sides of the ratio.
        timer.start();
        const SpreadsheetReadResult read = readSpreadsheet(sheet);
        reads.push_back(timer.nsecsElapsed() / 1e6);
        if (read.sheet.rows.size() != kRows)
            return false;

        // The dialog is opened and painted before the timer starts, so only reading, matching and
        // showing the rows is timed.
        model.openBulk();
        settle();
        timer.start();
        model.readImportFile(sheet);
        settle();
        imports.push_back(timer.nsecsElapsed() / 1e6);
        // Read straight after settle(), so the import must be complete by then. A short or stopped
        // import ends the benchmark instead of counting as a fast one.
        if (model.state().importRows.size() != kRows ||
            !bulk::stopMessage(model.state().importRows).isEmpty()) {
            std::fprintf(stderr, "bench_students: the sheet was not matched\n");
            return false;
        }
        // Closes the dialog outside the timed span, so the next run opens it afresh.
        model.closeDialog(StudentsModel::Dialog::Bulk);
        settle();
    }
    const double read = bench::median(reads);
    const double import = bench::median(imports);
    print("spreadsheet.read_2000.ms", read);
    print("students.import_2000.ms", import);
    // With 20 ms for the read and 30 ms for the import this prints 1.5: matching and preview add
    // half the reading time.
    print("students.import_2000.vs_read", import / read);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor picks the platform plugin. A value the
    // caller has set is kept, so the benchmark can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    // The && chain stops at the first failure and gives exit code 1, but results printed before it
    // remain in the output.
    return measure(500, "500") && measure(5000, "5000") && measureImport() ? 0 : 1;
}
