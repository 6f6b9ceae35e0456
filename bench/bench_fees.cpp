// The school-fees screen with 200 transactions (the screen's limit) loaded: one keystroke in the search box,
// from the key press until the table has re-filtered and the window repainted. Prints "name value" lines.
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "finance/fees_screen.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

// The count check in main compares against this same number, so the list and the check change
// together.
constexpr int kTransactions = 200;
// Typing and erasing the five letters takes ten keystrokes, so 240 gives 24 full rounds and each
// step of the word weighs equally in the median.
constexpr int kKeystrokes = 240;

// The screen's reads as the service shapes them.
class FeesTransport : public bench::AnswerTransport {
public:
    // Only the transactions carry data; the other lists are answered empty, so the rows of the
    // table are the load being measured.
    FeesTransport() {
        const QStringList first{QStringLiteral("Chukwuemeka"), QStringLiteral("Adaobi"),
                                QStringLiteral("Fatima"),      QStringLiteral("Oluwaseun"),
                                QStringLiteral("Ngozi"),       QStringLiteral("Usman")};
        const QStringList last{QStringLiteral("Okonkwo"), QStringLiteral("Adeleke"),
                               QStringLiteral("Ibrahim"), QStringLiteral("Okeke"), QStringLiteral("Bello")};
        // "successful" is listed twice so that half of the rows get it: of 200 rows 100 are
        // successful, 50 pending and 50 cancelled.
        const QStringList statuses{QStringLiteral("successful"), QStringLiteral("successful"),
                                   QStringLiteral("pending"), QStringLiteral("cancelled")};
        QJsonArray rows;
        for (int i = 0; i < kTransactions; ++i) {
            // The lists have different lengths, so their remainders mix: six first names and five
            // last names give 30 different pairs before they repeat. Amount and status both follow
            // i % 4 and therefore go together; a pending row is always 105000 and a cancelled one
            // 115000. The references step by 37 from 100000 to 107363, so no two rows share one.
            rows.append(QJsonObject{
                {QStringLiteral("_id"), QStringLiteral("p%1").arg(i)},
                {QStringLiteral("reference"), QStringLiteral("ZDA-PSK-%1").arg(100000 + i * 37)},
                {QStringLiteral("studentId"),
                 QJsonObject{{QStringLiteral("firstName"), first[i % first.size()]},
                             {QStringLiteral("lastName"), last[i % last.size()]},
                             {QStringLiteral("registrationNumber"), QStringLiteral("ZDA/2025/%1").arg(i)},
                             {QStringLiteral("class"),
                              QJsonObject{{QStringLiteral("code"), QStringLiteral("JSS 1")}}}}},
                {QStringLiteral("schoolFeesId"),
                 QJsonObject{
                     {QStringLiteral("section"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Junior")}}},
                     {QStringLiteral("term"), QJsonObject{{QStringLiteral("term"), QStringLiteral("1st")}}},
                     {QStringLiteral("session"),
                      QJsonObject{{QStringLiteral("session"), QStringLiteral("2025/2026")}}}}},
                {QStringLiteral("amount"), 85000 + (i % 4) * 10000},
                {QStringLiteral("status"), statuses[i % statuses.size()]},
                {QStringLiteral("createdAt"), QStringLiteral("2025-09-08T10:15:00.000Z")}});
        }
        m_answers.insert(QStringLiteral("/payment/get-all-school-fees-transaction"),
                         QJsonObject{{QStringLiteral("data"), rows}});
        m_answers.insert(QStringLiteral("/schoolfees"),
                         QJsonObject{{QStringLiteral("schoolFeess"), QJsonArray{}}});
        m_answers.insert(QStringLiteral("/session"), QJsonObject{{QStringLiteral("sessions"), QJsonArray{}}});
        m_answers.insert(QStringLiteral("/term"), QJsonObject{{QStringLiteral("terms"), QJsonArray{}}});
        m_answers.insert(QStringLiteral("/section"), QJsonObject{{QStringLiteral("sections"), QJsonArray{}}});
    }
};

} // namespace

int main(int argc, char** argv) {
    // The platform is read when the QApplication is constructed, so a default set later would have
    // no effect. It applies only if the caller chose none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);

    QTemporaryDir dir;
    FeesTransport transport;
    bench::MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    // Runs the event loop until the start-up coroutine has finished, so the screen is built on
    // services that are ready.
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    // Owned by the window through its parent pointer, so it is not deleted here.
    auto* screen = new FeesScreen(services, QStringLiteral("payments"), &window);
    screen->resize(window.size());
    window.show();
    // Gives up after 400 passes, about four seconds at most. Running out is not an error in
    // itself; the row count below decides.
    for (int i = 0; i < 400 && screen->model().showsLoading(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screen->model().state().transactions.items.size() != kTransactions) {
        std::fprintf(stderr, "bench_fees: the transactions did not load\n");
        return 1;
    }
    QLineEdit* search = screen->searchInput();
    search->setFocus();
    // Draws the loaded table before timing starts, so the first keystroke is not charged for it.
    window.repaint();

    // Typing and erasing "okeke" moves the table between every row and a fifth of them.
    const QString word = QStringLiteral("okeke");
    // The very first keystroke also pays one-off costs (the clear button's icon, glyphs drawn for the first
    // time); it is reported on its own and the word is typed and erased once before the measured run.
    std::vector<double> samples;
    QElapsedTimer timer;
    // One whole round of ten keystrokes. A part of a round would start the measured run with
    // letters already in the box.
    const int warmUp = 2 * int(word.size());
    double first = 0;
    for (int i = 0; i < warmUp + kKeystrokes; ++i) {
        // For the five letters, steps 0 to 4 type and 5 to 9 erase. The count runs on through the
        // warm-up, so i = 10 is step 0 again with an empty box.
        const int step = i % (2 * int(word.size()));
        const bool typing = step < word.size();
        timer.start();
        // The line edit inserts the text an event carries, not its key code, so one key serves for
        // every letter.
        if (typing)
            bench::press(search, Qt::Key_A, QString(word[step]));
        else
            bench::press(search, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
        window.repaint();
        // Read once, before any bookkeeping, so that storing the sample is not part of it.
        // Nanoseconds divided by 1e6 give milliseconds.
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i == 0)
            first = ms;
        // Skips i = 0 to 9 and leaves exactly kKeystrokes samples.
        if (i >= warmUp)
            samples.push_back(ms);
    }
    bench::print("fees.filter_keystroke_200.ms", bench::median(samples));
    // The worst of the measured run only; the very first keystroke is not among the samples and
    // has its own line below.
    bench::print("fees.filter_keystroke_200.worst_ms", *std::max_element(samples.begin(), samples.end()));
    bench::print("fees.filter_keystroke_200.first_ms", first);
    return 0;
}
