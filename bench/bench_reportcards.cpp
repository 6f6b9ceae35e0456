// A 40-student class's report sheets written to one PDF, against a bare QPdfWriter writing the same number
// of pages of plain text in the same run (the floor). Prints "name value" lines; the goal is at most 25 ms
// per page and the whole class under one second.
#include "assessment/report_card_dialogs.h"
#include "assessment/report_sheet.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "shell/print/print_document.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <vector>

using namespace zentrova;

namespace {

// Times two things on the same 40 generated records: writing the class's report sheets to a PDF,
// and opening the class dialog until it is painted. In the PDF part each of the five runs writes
// the real document and then the bare one, so both meet a similar machine load, and the medians
// are compared. The dialog part opens, paints and deletes the dialog five times in one window. A
// PDF that cannot be written ends the program with 1 before any figure is printed.
constexpr int kStudents = 40;
constexpr int kRuns = 5;

// The values are worked out from the student and subject numbers alone, so repeated runs measure
// the same content.
QList<QJsonObject> classOf(int count) {
    const QStringList subjects{"Mathematics",      "English Language", "Basic Science",
                               "Basic Technology", "Social Studies",   "Civic Education",
                               "Yoruba",           "French",           "Computer Studies"};
    QList<QJsonObject> records;
    for (int i = 0; i < count; ++i) {
        QJsonArray lines;
        // Nine lines per student. For student 5 and subject 8 the first mark is 8 + 13 % 12 = 9.
        // Subjects 0, 3 and 6 have a third mark of 7 and the other six a null, so both filled and
        // empty cells are drawn. The total has its own formula and is not the sum of the marks.
        for (qsizetype s = 0; s < subjects.size(); ++s)
            lines.append(QJsonObject{{"subject", subjects.at(s)},
                                     {"firstCA", 8 + (i + s) % 12},
                                     {"secondCA", 9 + (i * 3 + s) % 11},
                                     {"thirdCA", s % 3 ? QJsonValue() : QJsonValue(7)},
                                     {"exam", 30 + (i * 7 + s) % 30},
                                     {"total", 60 + (i + s) % 40},
                                     {"grade", "B"}});
        // Ids count from 0, names and positions from 1: record 7 has the reference RES/2025/00007
        // and belongs to student 8 in position 8. Averages run from 61.4 to 80.4.
        records.append(QJsonObject{
            {"resultId", QString::number(i)},
            {"resultReference", QStringLiteral("RES/2025/%1").arg(i, 5, 10, QChar(u'0'))},
            {"studentInfo", QJsonObject{{"name", QStringLiteral("Student %1 Okonkwo-Bello").arg(i + 1)},
                                        {"registrationNumber", QStringLiteral("ZA/2025/%1").arg(i + 1)}}},
            {"classInfo", QJsonObject{{"code", "JSS 2"}, {"subclass", "Diamond"}, {"totalStudents", count}}},
            {"session", QJsonObject{{"session", "2025/2026"}}},
            {"term", QJsonObject{{"term", "First Term"}}},
            {"academicInfo", QJsonObject{{"average", 61.4 + i % 20},
                                         {"totalMarks", 552 + i},
                                         {"position", i + 1},
                                         {"rankingMethod", "position"}}},
            {"subjects", lines},
            {"schoolInfo", QJsonObject{{"schoolName", "Zentrova Demo Academy"},
                                       {"schoolMotto", "Knowledge and Service"},
                                       {"schoolAddress", "12 Allen Avenue, Ikeja"},
                                       {"schoolPhone", "+234 801 234 5678"},
                                       {"schoolEmail", "office@demo.school"}}},
            {"teacherFeedback", "A steady term with clear progress in mathematics; reads widely."},
            {"headTeacherComment", "Good conduct. Keep it up."},
        });
    }
    return records;
}

// The floor: the same number of pages, a few lines of plain text each.
bool barePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    // Resolution and page layout are set before painting begins, because the width and height used
    // for the text rectangle follow from them. The layout is the one the report sheets use, so the
    // page geometry is comparable.
    writer.setResolution(300);
    writer.setPageLayout(PrintDocument::pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(QStringLiteral("Poppins"), 10));
    for (int p = 0; p < pages; ++p) {
        // The writer already starts on a first page, so a new one is asked for only from the
        // second on: 40 pages take 39 calls.
        if (p > 0)
            writer.newPage();
        painter.drawText(
            QRectF(0, 0, writer.width(), writer.height()), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("Student %1 Okonkwo-Bello\nJSS 2 Diamond\n2025/2026 · First Term").arg(p + 1));
    }
    // Ending the painter finishes the document, so this belongs to the measured work, and its
    // result tells whether that succeeded.
    return painter.end();
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the QApplication is constructed, which is when Qt picks its platform. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light); // the program's fonts
    QTemporaryDir dir;
    const QList<QJsonObject> records = classOf(kStudents);

    std::vector<double> sheets, bare;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The sample covers building the document as well as writing it. The same file name is
        // used in each run, and an empty string means success.
        const QString error = reportcards::sheetsDocument(records, QString())
                                  .writePdf(dir.filePath(QStringLiteral("class.pdf")));
        sheets.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        timer.restart();
        if (!barePdf(dir.filePath(QStringLiteral("bare.pdf")), kStudents))
            return 1;
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double whole = bench::median(sheets);
    const double floor = bench::median(bare);
    // Divided by the 40 students, one page each: a class written in 1000 ms comes to 25 ms per
    // page, so the two goals are the same limit.
    bench::print("reportcards.pdf_40.ms_per_page", whole / kStudents);
    bench::print("reportcards.pdf_40.total_ms", whole);
    bench::print("reportcards.pdf_40.bare_ms_per_page", floor / kStudents);
    // The check avoids a division by zero if the bare median is 0.
    bench::print("reportcards.pdf_40.ratio_to_bare", floor > 0 ? whole / floor : 0);

    // Opening the class dialog of the same class until it is painted: every sheet and editor built.
    bench::AnswerTransport transport;
    bench::MemoryCommands commands;
    const AppServicesOptions options = bench::screenOptions(dir.path());
    AppServices services(options, transport, commands);
    QWidget window;
    window.resize(1280, 900);
    window.show();
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        reportcards::openClassReportCards(&window, services, QStringLiteral("JSS 2 Diamond"),
                                          QStringLiteral("2025/2026"), QStringLiteral("First Term"), records,
                                          {QString(), true}, {});
        // Found by its object name among the window's children. This relies on the dialog of the
        // run before being gone, otherwise the old one could be returned.
        auto* modal = window.findChild<Modal*>(QStringLiteral("classReportCardsDialog"));
        // Grabbing renders synchronously into a pixmap, so the sample ends after painting without
        // waiting for the event loop.
        window.grab(); // lays out and paints what shows
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Deleted after the sample is taken, so tearing the dialog down is not measured.
        delete modal;
    }
    bench::print("reportcards.class_dialog_40.open_ms", bench::median(opens));
    return 0;
}
