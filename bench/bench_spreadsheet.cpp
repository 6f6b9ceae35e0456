// Reading a 5,000-row student import, against xlsx2csv (Debian package) on the same file in the same run.
// Prints "name value" lines; the ratio's goal is at most 1.
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace zentrova;

namespace {

// Writes a generated 5,000-row workbook once, untimed, then reads it seven times with the
// program's own reader and seven times with the external converter. The medians of the two series
// give the ratio. The reader's own figure is printed before the converter is looked up, so it
// appears even when the ratio cannot be worked out. A read that fails or returns another number of
// rows ends the run with 1.
constexpr int kRows = 5000;
constexpr int kRuns = 7;

SpreadsheetTable students() {
    SpreadsheetTable table;
    table.sheetName = QStringLiteral("Students");
    table.columns = QStringList{QStringLiteral("First Name"),     QStringLiteral("Last Name"),
                                QStringLiteral("Gender"),         QStringLiteral("Registration Number"),
                                QStringLiteral("Class"),          QStringLiteral("Guardian Name"),
                                QStringLiteral("Guardian Phone"), QStringLiteral("Relationship"),
                                QStringLiteral("Address"),        QStringLiteral("City"),
                                QStringLiteral("State"),          QStringLiteral("Email"),
                                QStringLiteral("Guardian Email")};
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i);
        // Cells are keyed by the column titles, so the titles are written in one place only. Row 7
        // is female, has the number ZS/2024/00007, class JSS2 A and the address 8 Allen Avenue.
        // The phone is given as a number, 8030000007, while the other cells are text.
        table.rows.append(
            QVariantMap{{table.columns[0], QStringLiteral("Adaeze") + n},
                        {table.columns[1], QStringLiteral("Okonkwo-Bello")},
                        {table.columns[2], i % 2 ? QStringLiteral("female") : QStringLiteral("male")},
                        {table.columns[3], QStringLiteral("ZS/2024/%1").arg(i, 5, 10, QChar(u'0'))},
                        {table.columns[4], QStringLiteral("JSS%1 A").arg(i % 3 + 1)},
                        {table.columns[5], QStringLiteral("Chinedu Okonkwo")},
                        {table.columns[6], 8030000000.0 + i},
                        {table.columns[7], QStringLiteral("Parent")},
                        {table.columns[8], QStringLiteral("%1 Allen Avenue").arg(i % 200 + 1)},
                        {table.columns[9], QStringLiteral("Ikeja")},
                        {table.columns[10], QStringLiteral("Lagos")},
                        {table.columns[11], QStringLiteral("student%1@school.example").arg(i)},
                        {table.columns[12], QStringLiteral("guardian%1@mail.example").arg(i)}});
    }
    return table;
}

// Takes a copy, so sorting leaves the caller's samples in order. With 7 values the result is the
// one at index 3; the list must not be empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void print(const char* name, double value) {
    std::printf("%s %.3f\n", name, value);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("students_5000.xlsx"));
    if (const QString error = writeSpreadsheet(path, students()); !error.isEmpty()) {
        std::fprintf(stderr, "could not write the workbook: %s\n", qPrintable(error));
        return 1;
    }

    QList<double> ours;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const SpreadsheetReadResult result = readSpreadsheet(path);
        // The sample is taken before the checks, so they cost the measurement nothing.
        ours.append(timer.nsecsElapsed() / 1e6);
        // The row count is compared as well, so that a read that stopped early cannot pass for a
        // fast one.
        if (!result.ok() || result.sheet.rows.size() != kRows) {
            std::fprintf(stderr, "read failed: %s\n", qPrintable(result.detail));
            return 1;
        }
    }
    print("spreadsheet.read_5000.ms", median(ours));

    // Searches the PATH and gives an empty string when nothing is found.
    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    if (xlsx2csv.isEmpty()) {
        std::fprintf(stderr, "xlsx2csv is not installed: no ratio\n");
        return 1;
    }
    QList<double> theirs;
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        // The converted text is discarded by the system, so no output file is written and no pipe
        // has to be emptied.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        // The clock already runs, so the converter's process start is part of its time.
        process.start(xlsx2csv, {path});
        // Waits up to two minutes. A program that could not be started also ends up here, because
        // the wait then returns false.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::fprintf(stderr, "xlsx2csv failed\n");
            return 1;
        }
        theirs.append(timer.nsecsElapsed() / 1e6);
    }
    print("spreadsheet.read_5000.xlsx2csv_ms", median(theirs));
    // Below 1 the program's reader is the faster one: 50 ms against 100 ms gives 0.5.
    print("spreadsheet.read_5000.ratio_vs_xlsx2csv", median(ours) / median(theirs));
    return 0;
}
