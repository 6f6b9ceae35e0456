// The expenses ledger of 200 expenses written as an A4 PDF: from the screen's figures, filters and rows to
// the finished file (HTML built, laid out over its pages, painted). Prints "name value" lines (median and
// worst of the runs after a warm-up).
#include "bench/bench_support.h"
#include "finance/ledger_document.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace zentrova;

using bench::median;
using bench::print;

namespace {

constexpr int kExpenses = 200;
// An odd number, so the median is the time of one actual run.
constexpr int kRuns = 9;

// Builds the same content on every call, with fixed dates and no random values, so that runs can
// be compared. The records go through the JSON parser of the expenses module instead of being
// filled in field by field.
LedgerContent content() {
    const char* statuses[] = {"pending", "approved", "rejected"};
    const char* sections[] = {"Nursery School", "Primary School", "Junior Secondary School",
                              "Senior Secondary School"};
    LedgerContent c;
    c.schoolName = QStringLiteral("Zentrova Demonstration College");
    for (int i = 0; i < kExpenses; ++i) {
        const QJsonObject staff{{QStringLiteral("firstName"), QStringLiteral("Requester%1").arg(i % 17)},
                                {QStringLiteral("surname"), QStringLiteral("Okafor")}};
        // Status repeats every three rows and section every four, so all twelve combinations
        // occur. The day is padded to two digits and wraps after 28: i = 0 gives 01, i = 27 gives
        // 28 and i = 28 gives 01 again.
        QJsonObject record{
            {QStringLiteral("_id"), QStringLiteral("e%1").arg(i)},
            {QStringLiteral("reason"),
             QStringLiteral("Purchase of supplies for department %1, batch %2").arg(i % 9).arg(i)},
            {QStringLiteral("amountSpent"), 1500.5 * (i + 1)},
            {QStringLiteral("status"), QLatin1String(statuses[i % 3])},
            {QStringLiteral("section"),
             QJsonObject{{QStringLiteral("_id"), QStringLiteral("s%1").arg(i % 4)},
                         {QStringLiteral("name"), QLatin1String(sections[i % 4])}}},
            {QStringLiteral("term"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("t1")},
                                                 {QStringLiteral("term"), QStringLiteral("1st")}}},
            {QStringLiteral("createdAt"),
             QStringLiteral("2025-10-%1T09:30:00.000Z").arg(1 + i % 28, 2, 10, QChar(u'0'))},
            {QStringLiteral("createdBy"), staff}};
        // Matches index 1 of the statuses, so exactly the approved expenses name an approver.
        if (i % 3 == 1)
            record.insert(QStringLiteral("approvedBy"), staff);
        c.rows.append(expenses::expenseFromJson(record));
    }
    // Has to follow the loop: the figures are computed from the finished rows and so agree with
    // the table.
    c.figures = expenses::figuresOf(c.rows);
    c.activeSession = QStringLiteral("2025/2026");
    c.activeTerm = QStringLiteral("First Term");
    c.filters = QStringLiteral("All expenses");
    c.printedOn = QStringLiteral("2026-01-15");
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
    // Built once, outside the timed part.
    const LedgerContent ledgerContent = content();

    std::vector<double> samples;
    // Runs ten times, from 0 to kRuns inclusive, to leave nine samples after the warm-up.
    for (int run = 0; run <= kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The document is built anew in each run, so its construction is timed along with the
        // writing. An empty string means success.
        const QString error = ledger::document(ledgerContent).writePdf(path, ledger::title());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (run > 0) // the first run loads the fonts
            samples.push_back(ms);
    }
    // An optional first argument names a place to keep the PDF, since the temporary folder is
    // removed when main returns. QFile::copy does not replace an existing file.
    if (argc > 1 && QFile::exists(path))
        QFile::copy(path, QString::fromLocal8Bit(argv[1]));
    print("ledger.pdf_200.ms", median(samples));
    print("ledger.pdf_200.worst_ms", *std::max_element(samples.begin(), samples.end()));
    return 0;
}
