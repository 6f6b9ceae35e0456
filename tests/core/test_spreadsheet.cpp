/*
 * Checks spreadsheet reading and writing from both ends: fixture files are read and compared with
 * recorded JSON, and tables written here are read back by the same reader and by openpyxl. The
 * recorded JSON is shared, since its keys become the rows of the fixture test and one of its
 * entries also says what the writer's output must read as. Cells are compared as text, so helpers
 * turn each record into a JSON object of strings. The other tests pin single rules through data
 * tables, such as error codes, limits, number and date text, format codes and column references.
 */
#include "core/spreadsheet_cells.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using spreadsheet::NumberKind;

// Makes the enums known to the meta-type system, so they can be columns of the data tables and be
// fetched again with QFETCH.
Q_DECLARE_METATYPE(zentrova::SpreadsheetError)
Q_DECLARE_METATYPE(zentrova::spreadsheet::NumberKind)

namespace {

// ZENTROVA_TEST_DATA has to be a string literal set by the build, because it is joined to
// "/spreadsheets/" by literal concatenation at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(ZENTROVA_TEST_DATA "/spreadsheets/") + name;
}

// Turns each record into an object keyed by column header. A JSON object does not keep the order
// of its columns, so comparing these arrays says nothing about column order, and the tests check
// the headers separately.
QJsonArray rowsAsJson(const SpreadsheetRows& sheet) {
    QJsonArray rows;
    for (const auto& row : sheet.rows) {
        QJsonObject object;
        for (auto it = row.begin(); it != row.end(); ++it)
            object.insert(it.key(), it.value());
        rows.append(object);
    }
    return rows;
}

// What each fixture holds, with a line on why it is there: expected.json next to the fixtures.
QJsonObject expectations() {
    QFile json(fixture(QStringLiteral("expected.json")));
    // Ends the whole run instead of failing one check, because this is also called while the data
    // rows are being built. An empty object there would leave the fixture test with no files to
    // read.
    if (!json.open(QIODevice::ReadOnly))
        qFatal("expected.json is missing");
    return QJsonDocument::fromJson(json.readAll()).object();
}

// A missing entry stops the run. An empty expectation would otherwise match a reader that returns
// no headers and no rows.
QJsonObject expected(const QString& file) {
    const QJsonObject entry = expectations().value(file).toObject();
    if (entry.isEmpty())
        qFatal("expected.json has no entry for %s", qPrintable(file));
    return entry;
}

// The headers are recorded as an array because their order matters.
QStringList headersOf(const QJsonObject& entry) {
    QStringList headers;
    for (const QJsonValue& header : entry.value(QStringLiteral("headers")).toArray())
        headers.append(header.toString());
    return headers;
}

// The table the writer tests write; zentrova_written.xlsx in the fixtures is this table, as written.
SpreadsheetTable curriculum() {
    SpreadsheetTable table;
    table.sheetName = QStringLiteral("Curriculum");
    table.columns =
        QStringList{QStringLiteral("Subject Name"), QStringLiteral("Subject Code"), QStringLiteral("Section"),
                    QStringLiteral("Units"),        QStringLiteral("Weight"),       QStringLiteral("Active"),
                    QStringLiteral("Note")};
    // "=1+1" looks like a formula but is given as a string and must stay one, next to an integer,
    // a fraction and a boolean that must keep their own cell types.
    table.rows.append(QVariantMap{{QStringLiteral("Subject Name"), QStringLiteral("Mathematics")},
                                  {QStringLiteral("Subject Code"), QStringLiteral("MTH")},
                                  {QStringLiteral("Section"), QStringLiteral("Junior")},
                                  {QStringLiteral("Units"), 4},
                                  {QStringLiteral("Weight"), 0.25},
                                  {QStringLiteral("Active"), true},
                                  {QStringLiteral("Note"), QStringLiteral("=1+1")}});
    // Characters beyond Latin-1, an empty string, an invalid QVariant and a negative fraction.
    // "007" would lose its zeros if it were stored as a number.
    table.rows.append(QVariantMap{{QStringLiteral("Subject Name"), QStringLiteral("Yorùbá ₦")},
                                  {QStringLiteral("Subject Code"), QString()},
                                  {QStringLiteral("Section"), QStringLiteral("All Sections")},
                                  {QStringLiteral("Units"), QVariant()},
                                  {QStringLiteral("Weight"), -1.5},
                                  {QStringLiteral("Active"), false},
                                  {QStringLiteral("Note"), QStringLiteral("007")}});
    // Subject Code, Weight and Active have no key at all here, a third kind of gap beside the
    // empty string and the invalid QVariant above. 12.0 is a whole number held as a double, and
    // the note has spaces at both ends that must survive.
    table.rows.append(QVariantMap{{QStringLiteral("Subject Name"), QStringLiteral("@A1+1")},
                                  {QStringLiteral("Section"), QStringLiteral("+cmd")},
                                  {QStringLiteral("Units"), 12.0},
                                  {QStringLiteral("Note"), QStringLiteral("  spaced  ")}});
    return table;
}

// A file that cannot be opened and a file with no content both give an empty array, so the result
// alone does not tell them apart.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests share no members, only the fixtures and the output folder. A slot named after a test
// with _data added fills that test's table, and QtTest runs the test once for each row, so the two
// names have to change together.
class TestSpreadsheet : public QObject {
    Q_OBJECT

private slots:
    void fixtures_data() {
        QTest::addColumn<QString>("file");
        // Each key of expected.json becomes a row, so a new fixture needs a file and an entry but
        // no code.
        for (const QString& file : expectations().keys())
            QTest::newRow(qPrintable(file)) << file;
    }
    void fixtures() {
        QFETCH(QString, file);
        const QJsonObject entry = expected(file);
        const QString sheetName = entry.value(QStringLiteral("sheet")).toString();
        const QStringList headers = headersOf(entry);
        const QJsonArray rows = entry.value(QStringLiteral("rows")).toArray();

        const SpreadsheetReadResult result = readSpreadsheet(fixture(file));
        QVERIFY2(result.ok(),
                 qPrintable(spreadsheetErrorName(result.error) + QStringLiteral(": ") + result.detail));
        QCOMPARE(result.sheet.sheetName, sheetName);
        QCOMPARE(result.sheet.headers, headers);
        const QJsonArray actual = rowsAsJson(result.sheet);
        // Logs the records as compact JSON, the form expected.json keeps them in, before QCOMPARE
        // leaves the test on a mismatch.
        if (actual != rows)
            qWarning().noquote() << "read:" << QJsonDocument(actual).toJson(QJsonDocument::Compact);
        QCOMPARE(actual, rows);

        // Bytes with the format named give the same records.
        const QByteArray bytes = readAll(fixture(file));
        // Bytes carry no name, so the format is taken from the file's ending. A name ending in
        // ".xlsx" does not end in ".xls", so the test for the shorter ending cannot confuse the
        // two.
        const SpreadsheetFormat format =
            file.endsWith(u".xls") ? SpreadsheetFormat::Xls : SpreadsheetFormat::Xlsx;
        const SpreadsheetReadResult fromBytes = readSpreadsheet(bytes, format);
        QVERIFY(fromBytes.ok());
        QCOMPARE(rowsAsJson(fromBytes.sheet), rows);
    }

    void xlsAndXlsxAgree_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("formulas and booleans") << "libreoffice";
        // 700 rows: the .xls shared strings continue over many records, with characters beyond Latin-1
        // on both sides of the breaks.
        QTest::newRow("long shared string table") << "libreoffice_many_strings";
    }
    // One workbook saved in both formats must give the same sheet. An .xlsx is a zip of XML parts
    // and an .xls holds binary records, so agreement checks two quite different ways of decoding
    // against each other, without expected.json.
    void xlsAndXlsxAgree() {
        QFETCH(QString, name);
        const SpreadsheetReadResult xlsx = readSpreadsheet(fixture(name + QStringLiteral(".xlsx")));
        const SpreadsheetReadResult xls = readSpreadsheet(fixture(name + QStringLiteral(".xls")));
        QVERIFY(xlsx.ok());
        QVERIFY(xls.ok());
        // Keeps two empty results from passing as agreement.
        QVERIFY(!xlsx.sheet.rows.isEmpty());
        QCOMPARE(xls.sheet.sheetName, xlsx.sheet.sheetName);
        QCOMPARE(xls.sheet.headers, xlsx.sheet.headers);
        // Compared before the loop, so at(i) cannot run past the end of the .xlsx rows.
        QCOMPARE(xls.sheet.rows.size(), xlsx.sheet.rows.size());
        for (qsizetype i = 0; i < xls.sheet.rows.size(); ++i)
            QCOMPARE(xls.sheet.rows.at(i), xlsx.sheet.rows.at(i));
    }

    // NotASpreadsheet stands for wrong content as well as damaged content: plain text, a cut-off
    // zip, a cut-off .xls and a zip with no workbook inside all give it. A file with no bytes and
    // a file that cannot be opened have codes of their own.
    void errors_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SpreadsheetError>("error");
        QTest::newRow("empty file") << "empty.xlsx" << SpreadsheetError::Empty;
        QTest::newRow("text file") << "not_a_spreadsheet.xlsx" << SpreadsheetError::NotASpreadsheet;
        QTest::newRow("truncated zip") << "truncated.xlsx" << SpreadsheetError::NotASpreadsheet;
        QTest::newRow("truncated xls") << "truncated.xls" << SpreadsheetError::NotASpreadsheet;
        QTest::newRow("zip without workbook")
            << "zip_without_workbook.xlsx" << SpreadsheetError::NotASpreadsheet;
        // With nothing on the first sheet there is no row to take column names from, so this is an
        // error and not an empty result.
        QTest::newRow("blank first sheet") << "blank_first_sheet.xlsx" << SpreadsheetError::NoHeaderRow;
        // This one fails under the default limits. A part can be small inside the zip and large
        // once inflated, so the size on disk alone would not catch it.
        QTest::newRow("part inflating past the cap") << "oversized_part.xlsx" << SpreadsheetError::TooLarge;
        QTest::newRow("missing file") << "no_such_file.xlsx" << SpreadsheetError::CannotOpen;
    }
    void errors() {
        QFETCH(QString, file);
        QFETCH(SpreadsheetError, error);
        const SpreadsheetReadResult result = readSpreadsheet(fixture(file));
        QCOMPARE(result.error, error);
        // A failure must explain itself and leave no half-read sheet behind, even when the file
        // breaks off part-way.
        QVERIFY(!result.detail.isEmpty());
        QVERIFY(result.sheet.headers.isEmpty());
        QVERIFY(result.sheet.rows.isEmpty());
    }

    void namedFormatMustMatchContent() {
        // A forced format reads only that format: an .xlsx handed over as .xls is refused, not guessed.
        const QByteArray xlsx = readAll(fixture(QStringLiteral("libreoffice.xlsx")));
        QCOMPARE(readSpreadsheet(xlsx, SpreadsheetFormat::Xls).error, SpreadsheetError::NotASpreadsheet);
        const QByteArray xls = readAll(fixture(QStringLiteral("libreoffice.xls")));
        QCOMPARE(readSpreadsheet(xls, SpreadsheetFormat::Xlsx).error, SpreadsheetError::NotASpreadsheet);
        // The bytes just refused as .xlsx are accepted once the format is detected, so the refusal
        // came from the named format and not from the file.
        QVERIFY(readSpreadsheet(xls, SpreadsheetFormat::Detect).ok());
    }

    // The row, column and cell caps are inclusive: a sheet exactly at the cap is read, and one
    // past it is TooLarge. Each of those caps therefore has one row at the limit and one just over
    // it.
    void limits_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<SpreadsheetError>("error");
        // The LibreOffice sheets have 3 data rows and 10 columns.
        for (const char* file : {"libreoffice.xlsx", "libreoffice.xls"}) {
            const QString f = QString::fromLatin1(file);
            // maxRows counts data rows without the header: 3 data rows pass with a cap of 3,
            // although the sheet has 4 rows with its header line.
            QTest::addRow("%s rows at the cap", file)
                << f << "maxRows" << qint64(3) << SpreadsheetError::None;
            QTest::addRow("%s rows over the cap", file)
                << f << "maxRows" << qint64(2) << SpreadsheetError::TooLarge;
            QTest::addRow("%s columns at the cap", file)
                << f << "maxColumns" << qint64(10) << SpreadsheetError::None;
            QTest::addRow("%s columns over the cap", file)
                << f << "maxColumns" << qint64(9) << SpreadsheetError::TooLarge;
            // 1000 bytes is less than either fixture takes on disk, so one value serves both
            // formats.
            QTest::addRow("%s file over the cap", file)
                << f << "maxFileBytes" << qint64(1000) << SpreadsheetError::TooLarge;
        }
        // maxPartBytes looks at one zip part by itself and maxTotalBytes at the parts added up. An
        // .xls is not a zip, so only the .xlsx has rows for these two.
        QTest::newRow("xlsx part over the cap")
            << "libreoffice.xlsx"
            << "maxPartBytes" << qint64(2000) << SpreadsheetError::TooLarge;
        QTest::newRow("xlsx parts together over the cap")
            << "libreoffice.xlsx"
            << "maxTotalBytes" << qint64(8000) << SpreadsheetError::TooLarge;
        // The first sheet of the .xls has 10 + 10 + 9 + 3 non-empty cells; the second sheet does not count.
        QTest::newRow("xls cells at the cap") << "libreoffice.xls"
                                              << "maxCells" << qint64(32) << SpreadsheetError::None;
        // 10 + 10 + 9 + 3 is 32, so 31 is the highest cap that must still fail.
        QTest::newRow("xls cells over the cap") << "libreoffice.xls"
                                                << "maxCells" << qint64(31) << SpreadsheetError::TooLarge;
    }
    void limits() {
        QFETCH(QString, file);
        QFETCH(QString, limit);
        QFETCH(qint64, value);
        QFETCH(SpreadsheetError, error);
        // Starts from the default limits and changes just the one that the row names, so the
        // outcome can be put down to that limit.
        SpreadsheetLimits limits;
        // The table holds each value as qint64; the row and column caps are narrowed to int, which
        // the small numbers used here fit easily.
        if (limit == u"maxRows")
            limits.maxRows = int(value);
        else if (limit == u"maxColumns")
            limits.maxColumns = int(value);
        else if (limit == u"maxFileBytes")
            limits.maxFileBytes = value;
        else if (limit == u"maxPartBytes")
            limits.maxPartBytes = value;
        else if (limit == u"maxTotalBytes")
            limits.maxTotalBytes = value;
        else if (limit == u"maxCells")
            limits.maxCells = value;
        const SpreadsheetReadResult result = readSpreadsheet(fixture(file), limits);
        QCOMPARE(result.error, error);
        // Reaching a cap must not cut the sheet short, so a successful read still has all 3 rows.
        if (result.ok())
            QCOMPARE(result.sheet.rows.size(), 3);
    }

    // Writes one table and reads it back with this project's reader, then with openpyxl, then
    // writes a different table to the same path. The second reader matters because a mistake
    // shared by the writer and reader here would cancel out in a plain round trip.
    void writerRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Zentrova_School_Subjects.xlsx"));
        // The writer returns its error as text, so an empty string means success.
        QCOMPARE(writeSpreadsheet(path, curriculum()), QString());

        const SpreadsheetReadResult result = readSpreadsheet(path);
        QVERIFY(result.ok());
        QCOMPARE(result.sheet.sheetName, QStringLiteral("Curriculum"));
        const QJsonObject written = expected(QStringLiteral("zentrova_written.xlsx"));
        QCOMPARE(result.sheet.headers, headersOf(written));
        QCOMPARE(rowsAsJson(result.sheet), written.value(QStringLiteral("rows")).toArray());
        // QFile::copy() does not overwrite, so a copy left by an earlier run has to go first. The
        // copy is kept outside the temporary folder, which is deleted when the test ends.
        QFile::remove(QStringLiteral(ZENTROVA_TEST_OUTPUT "/written_by_zentrova.xlsx"));
        QVERIFY(QFile::copy(path, QStringLiteral(ZENTROVA_TEST_OUTPUT "/written_by_zentrova.xlsx")));

        // Another reader agrees that "=1+1" is a text and not a formula, that numbers are numbers, and that
        // there is exactly one sheet.
        QProcess python;
        // The path is passed as sys.argv[1] and not pasted into the script, so it needs no
        // quoting. Row 1 holds the headers, so row 2 is the first record. Columns D, E, F and G
        // are Units, Weight, Active and Note, which makes G2 the "=1+1" note and G3 the "007" of
        // the second record.
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "wb = openpyxl.load_workbook(sys.argv[1])\n"
                            "ws = wb.worksheets[0]\n"
                            "print(wb.sheetnames, ws['G2'].data_type, repr(ws['G2'].value),"
                            " ws['D2'].data_type, ws['E2'].value, ws['F2'].value, ws['G3'].value)\n"),
             path});
        QVERIFY(python.waitForFinished(60000));
        const QString seen = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        // A missing module skips the rest of this test, including the second export below. Another
        // Python failure goes on to the comparison and fails there, because the expected line was
        // not printed.
        if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
            QSKIP("openpyxl is not installed for /usr/bin/python3");
        // "s" and "n" are openpyxl's types for text and number. Only G2 goes through repr(), which
        // is why it has quotes and 007 has none.
        QCOMPARE(seen, QStringLiteral("['Curriculum'] s '=1+1' n 0.25 True 007"));

        // A second export over the first replaces it whole.
        SpreadsheetTable roster;
        // This table has another sheet name, fewer columns and fewer rows than the first, so
        // anything left over from the earlier export would show up.
        roster.sheetName = QStringLiteral("Students");
        roster.columns = QStringList{QStringLiteral("Registration Number"), QStringLiteral("Full Name")};
        roster.rows.append(QVariantMap{{QStringLiteral("Registration Number"), QStringLiteral("ZS/2024/001")},
                                       {QStringLiteral("Full Name"), QStringLiteral("Ada Obi")}});
        QCOMPARE(writeSpreadsheet(path, roster), QString());
        const SpreadsheetReadResult second = readSpreadsheet(path);
        QVERIFY(second.ok());
        QCOMPARE(second.sheet.sheetName, QStringLiteral("Students"));
        QCOMPARE(second.sheet.rows.size(), 1);
        QCOMPARE(
            second.sheet.rows.first(),
            (QMap<QString, QString>{{QStringLiteral("Registration Number"), QStringLiteral("ZS/2024/001")},
                                    {QStringLiteral("Full Name"), QStringLiteral("Ada Obi")}}));
        // Hidden files are listed too, since a leftover temporary file could have a name that
        // starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Zentrova_School_Subjects.xlsx")}); // no partial file left

        QByteArray bytes;
        // The in-memory export is judged by the records it reads back as, not byte for byte
        // against the file.
        QCOMPARE(writeSpreadsheetBytes(roster, &bytes), QString());
        QCOMPARE(rowsAsJson(readSpreadsheet(bytes, SpreadsheetFormat::Detect).sheet),
                 rowsAsJson(second.sheet));
    }

    void writerFailures_data() {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("value");
        QTest::newRow("sheet name with a slash") << "Scores/2024"
                                                 << "x";
        QTest::newRow("empty sheet name") << ""
                                          << "x";
        // A sheet name may have at most 31 characters, so 32 is the shortest that is too long.
        QTest::newRow("sheet name too long") << QString(32, u'S') << "x";
        // An apostrophe may not be the first or last character of a sheet name, because references
        // use it to quote the name.
        QTest::newRow("sheet name quoted") << "'Scores'"
                                           << "x";
        // A cell holds at most 32767 characters, and this text has one more.
        QTest::newRow("text longer than a cell holds") << "Scores" << QString(32768, u'x');
    }
    // A good export is written first and its bytes are kept for comparison. The refused one then
    // goes to the same path, so the test shows both that an error is reported and that a failed
    // write costs the user nothing already saved.
    void writerFailures() {
        QFETCH(QString, sheetName);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        QCOMPARE(writeSpreadsheet(path, curriculum()), QString());
        const QByteArray before = readAll(path);

        SpreadsheetTable table;
        table.sheetName = sheetName;
        table.columns = QStringList{QStringLiteral("A")};
        table.rows.append(QVariantMap{{QStringLiteral("A"), value}});
        QVERIFY(!writeSpreadsheet(path, table).isEmpty());
        QCOMPARE(readAll(path), before); // the earlier file is untouched
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("out.xlsx")});
    }

    // The writer does not create folders on the way to its target: it reports an error, and "gone"
    // still does not exist afterwards.
    void writerRefusesMissingFolder() {
        QTemporaryDir dir;
        const QString error = writeSpreadsheet(dir.filePath(QStringLiteral("gone/out.xlsx")), curriculum());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));
    }

    void fiveThousandRows() {
        SpreadsheetTable table;
        table.sheetName = QStringLiteral("Students");
        table.columns = QStringList{QStringLiteral("Registration Number"), QStringLiteral("First Name"),
                                    QStringLiteral("Score"), QStringLiteral("Class")};
        // The values follow from i, so single rows can be checked without keeping the whole table:
        // the number is padded to five digits (0 gives "ZS/00000"), the score cycles through 0.5
        // to 100.5 and the class through JSS1 to JSS3.
        for (int i = 0; i < 5000; ++i)
            table.rows.append(
                QVariantMap{{table.columns[0], QStringLiteral("ZS/%1").arg(i, 5, 10, QChar(u'0'))},
                            {table.columns[1], QStringLiteral("Student %1").arg(i)},
                            {table.columns[2], i % 101 + 0.5},
                            {table.columns[3], QStringLiteral("JSS%1 A").arg(i % 3 + 1)}});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("five_thousand.xlsx"));
        QCOMPARE(writeSpreadsheet(path, table), QString());
        const SpreadsheetReadResult result = readSpreadsheet(path);
        QVERIFY(result.ok());
        QCOMPARE(result.sheet.rows.size(), 5000);
        QCOMPARE(result.sheet.rows.first().value(QStringLiteral("Registration Number")),
                 QStringLiteral("ZS/00000"));
        QCOMPARE(result.sheet.rows.last().value(QStringLiteral("First Name")),
                 QStringLiteral("Student 4999"));
        // The last i is 4999, and 49 * 101 is 4949, so the remainder is 50 and the score 50.5.
        QCOMPARE(result.sheet.rows.last().value(QStringLiteral("Score")), QStringLiteral("50.5"));
        QCOMPARE(result.sheet.rows.at(2500).value(QStringLiteral("Class")),
                 QStringLiteral("JSS2 A")); // 2500 % 3 == 1
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integral double") << 12.0 << "12";
        // Negative zero equals zero but is commonly printed as "-0", so its sign has to be
        // dropped.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("fraction") << 52.5 << "52.5";
        // As a double this sum is 0.30000000000000004. The text must be rounded to fewer digits
        // than the full precision to come out as 0.3.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("phone number") << 8031234567.0 << "8031234567";
        // At 1e15 the text has switched to exponent form, while the ten digits of the phone number
        // above are still written out in full.
        QTest::newRow("beyond integral range") << 1e15 << "1e+15";
        QTest::newRow("tiny") << 1e-7 << "1e-07";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(spreadsheet::numberText(value), text);
    }

    void serialText_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<NumberKind>("kind");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        // In the 1900 date system serial 1 is 1 January 1900. The system also counts a 29 February
        // 1900 that never existed, as serial 60, so 59 is 28 February and 61 is 1 March. A plain
        // day count from one fixed start would be a day off on one side of it.
        QTest::newRow("first day") << 1.0 << NumberKind::Date << false << "1900-01-01";
        QTest::newRow("before the phantom day") << 59.0 << NumberKind::Date << false << "1900-02-28";
        QTest::newRow("phantom day") << 60.0 << NumberKind::Date << false << "1900-02-29";
        QTest::newRow("after the phantom day") << 61.0 << NumberKind::Date << false << "1900-03-01";
        QTest::newRow("recent") << 45306.0 << NumberKind::Date << false << "2024-01-15";
        // The .75 is 18:00, but the kind is Date, so only the day is written.
        QTest::newRow("time dropped from a date") << 45306.75 << NumberKind::Date << false << "2024-01-15";
        // The fraction is less than a tenth of a millisecond short of midnight. Rounded to whole
        // seconds it becomes 24:00:00, which has to carry into the date and give the 16th at
        // 00:00:00.
        QTest::newRow("rounds to the next day")
            << 45306.999999999 << NumberKind::DateTime << false << "2024-01-16 00:00:00";
        // The 1904 system starts at 0 and has no phantom day. The same date is 1462 lower in it:
        // 45306 - 1462 is 43844, and both give 2024-01-15.
        QTest::newRow("1904 start") << 0.0 << NumberKind::Date << true << "1904-01-01";
        QTest::newRow("1904 recent") << 43844.0 << NumberKind::Date << true << "2024-01-15";
        // The fraction is a share of 24 hours: 0.3541666666667 * 24 is 8.5, so 08:30:00.
        QTest::newRow("time") << 0.3541666666667 << NumberKind::Time << false << "08:30:00";
        QTest::newRow("last day") << 2958465.0 << NumberKind::Date << false << "9999-12-31";
        // Serials after 9999-12-31 or below zero are not dates, so the number itself is returned
        // as text even though the kind is Date.
        QTest::newRow("past the last day") << 2958466.0 << NumberKind::Date << false << "2958466";
        QTest::newRow("negative") << -1.0 << NumberKind::Date << false << "-1";
        QTest::newRow("plain number") << 45306.0 << NumberKind::Number << false << "45306";
    }
    void serialText() {
        QFETCH(double, serial);
        QFETCH(NumberKind, kind);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(spreadsheet::serialText(serial, kind, date1904), text);
    }

    void formatCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<NumberKind>("kind");
        QTest::newRow("General") << "General" << NumberKind::Number;
        QTest::newRow("decimals") << "#,##0.00" << NumberKind::Number;
        QTest::newRow("scientific") << "0.00E+00" << NumberKind::Number;
        QTest::newRow("text") << "@" << NumberKind::Number;
        // The d in [Red] is part of a colour name and must not count as a day.
        QTest::newRow("colour") << "[Red]0.00;[Blue]-0.00" << NumberKind::Number;
        // Letters in quotes or after a backslash are literal text, so neither the d in "days" nor
        // the \d in the next row makes a date.
        QTest::newRow("quoted letters") << "\"days\" 0" << NumberKind::Number;
        QTest::newRow("escaped letter") << "0\\d" << NumberKind::Number;
        QTest::newRow("ISO date") << "yyyy\\-mm\\-dd" << NumberKind::Date;
        QTest::newRow("month name") << "mmm" << NumberKind::Date;
        // The locale tag in brackets is passed over, and the part before the semicolon decides the
        // kind.
        QTest::newRow("locale date") << "[$-409]d-mmm-yy;@" << NumberKind::Date;
        // The letter m is ambiguous: alone, or beside days and years, it means month, but next to
        // hours or seconds it means minutes. So "mmm" is a Date and "mm:ss" a Time.
        QTest::newRow("minutes") << "mm:ss" << NumberKind::Time;
        // Unlike a colour or a locale tag, [h] does count: it stands for hours that run on past
        // 24.
        QTest::newRow("elapsed hours") << "[h]:mm" << NumberKind::Time;
        // The M in AM/PM belongs to the marker and must not add a month, which would make this a
        // DateTime.
        QTest::newRow("twelve hours") << "h:mm AM/PM" << NumberKind::Time;
        QTest::newRow("date and time") << "d/m/yyyy h:mm" << NumberKind::DateTime;
        // Only the first section decides, so the date codes after the semicolon change nothing
        // here.
        QTest::newRow("date in the second section only") << "0;dd/mm" << NumberKind::Number;
    }
    void formatCodes() {
        QFETCH(QString, code);
        QFETCH(NumberKind, kind);
        QCOMPARE(spreadsheet::kindOfFormatCode(code), kind);
    }

    void ooxmlEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("none") << "Plain text"
                              << "Plain text";
        // An escape is _x, four hexadecimal digits and an underscore, and stands for the character
        // with that code. 000D is the carriage return; the line feed after it is already in the
        // text.
        QTest::newRow("carriage return") << "Line one_x000D_\nLine two"
                                         << "Line one\r\nLine two";
        // 005F is the underscore itself. Decoding passes over the text once: _x005F_ becomes "_",
        // the remaining "x0041_" is copied, and the result is not decoded again into "A".
        QTest::newRow("escaped underscore") << "_x005F_x0041_"
                                            << "_x0041_";
        // ZZZZ is not hexadecimal and 12 has only two digits, so both stay as they are.
        QTest::newRow("not hexadecimal") << "_xZZZZ_ and _x12_"
                                         << "_xZZZZ_ and _x12_";
        // Without the closing underscore this is ordinary text, and the decoder must not read past
        // its end to look for one.
        QTest::newRow("at the end") << "end_x0041"
                                    << "end_x0041";
    }
    void ooxmlEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(spreadsheet::decodeOoxmlEscapes(text), decoded);
    }

    // The result is the zero-based column, and -1 stands for a reference that is not one to three
    // letters followed by digits.
    void cellReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 0;
        QTest::newRow("Z9") << "Z9" << 25;
        // Letters count in base 26 with A as 1, and one is taken off at the end: AA is 1 * 26 + 1
        // = 27, so 26. XFD is 24 * 676 + 6 * 26 + 4 = 16384, so 16383.
        QTest::newRow("AA1") << "AA1" << 26;
        QTest::newRow("last column") << "XFD1048576" << 16383;
        QTest::newRow("no row") << "A" << -1;
        QTest::newRow("no column") << "12" << -1;
        QTest::newRow("four letters") << "AAAA1" << -1;
        QTest::newRow("letters after the row") << "A1B" << -1;
    }
    void cellReferences() {
        QFETCH(QString, reference);
        QFETCH(int, column);
        QCOMPARE(spreadsheet::columnOfReference(reference), column);
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
