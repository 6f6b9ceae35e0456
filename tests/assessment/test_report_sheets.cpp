// Report sheets: what the sheet says, the comment editor and its writes, the print service, and whole
// classes read back from the PDF they print to.
#include "assessment/comment_editor.h"
#include "assessment/comment_model.h"
#include "assessment/report_card_dialogs.h"
#include "assessment/report_sheet.h"
#include "assessment/report_sheet_print.h"
#include "assessment/report_sheet_view.h"
#include "core/app_services.h"
#include "core/mutation_queue.h"
#include "shell/print/print_dialog.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"
#include "shell/workspace/workspace.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/golden.h"
#include "support/pdf_checks.h"
#include "support/screen_checks.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using namespace zentrova::reportcards;
namespace zt = zentrova::test;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

namespace {

// The folder is created on each call, since mkpath succeeds when it already exists. Images written
// here outlast the run, unlike the PDFs, which go to temporary folders. QPixmap::save picks its
// format from the suffix, so callers that save a grabbed window pass a name ending in ".png".
QString output(const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/assessment");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Without a second argument the "thirdCA" key is absent; with null the key is there and holds
// null. The tests need both forms. The total is fixed at 14 + 12.5 + 48 = 74.5 and does not change
// when a third mark is given.
QJsonObject subject(const QString& name, const QJsonValue& third = QJsonValue::Undefined) {
    QJsonObject s{{"subject", name}, {"firstCA", 14}, {"secondCA", 12.5},
                  {"exam", 48},      {"total", 74.5}, {"grade", "A"}};
    // Null is not undefined, so it passes this test and is stored as a JSON null.
    if (!third.isUndefined())
        s.insert("thirdCA", third);
    return s;
}

// A result record as the service returns it.
QJsonObject record(const QString& name, const QJsonValue& position = 2, const QJsonValue& classSize = 35,
                   const QString& ranking = QStringLiteral("position")) {
    // Position and class size are left out of the record only when passed as undefined. Zero and
    // null are stored as given, so a test can tell a missing value from an empty one.
    QJsonObject academic{{"average", 67.25}, {"totalMarks", 269}, {"rankingMethod", ranking}};
    if (!position.isUndefined())
        academic.insert("position", position);
    QJsonObject classInfo{{"code", "JSS 1"}, {"subclass", "Gold"}};
    if (!classSize.isUndefined())
        classInfo.insert("totalStudents", classSize);
    // The id follows from the name: "Ada Obi" becomes "r-ada-obi" and "Pupil AB" becomes
    // "r-pupil-ab". The tests that script answers for a PATCH rely on this form in their paths.
    return QJsonObject{
        {"resultId", "r-" + name.toLower().replace(' ', '-')},
        {"resultReference", "RES/2025/00042"},
        {"studentInfo", QJsonObject{{"name", name}, {"registrationNumber", "ZA/2025/017"}}},
        {"classInfo", classInfo},
        {"session", QJsonObject{{"session", "2025/2026"}}},
        {"term", QJsonObject{{"term", "First Term"}}},
        {"academicInfo", academic},
        {"subjects",
         QJsonArray{subject("Mathematics"), subject("English Language"), subject("Basic Science")}},
        {"schoolInfo", QJsonObject{{"schoolName", "Zentrova Demo Academy"},
                                   {"schoolMotto", "Knowledge and Service"},
                                   {"schoolAddress", "12 Allen Avenue, Ikeja"},
                                   {"schoolPhone", "+234 801 234 5678"},
                                   {"schoolEmail", "office@demo.school"}}},
        {"teacherFeedback", "A steady term."},
        {"headTeacherComment", "Keep it up."},
    };
}

// Thirty names none of which holds another.
QList<QJsonObject> classOf(int count, const QString& ranking = QStringLiteral("position")) {
    // The names are equally long and differ in their last two letters, so a page text can be
    // searched for one of them without a false match on another. Positions run from 1 to count,
    // and count is also the class size.
    QList<QJsonObject> records;
    for (int i = 0; i < count; ++i) {
        // The first letter moves on after every 26 pupils: index 0 gives "Pupil AA", 25 gives
        // "Pupil AZ", 26 gives "Pupil BA" and 29 gives "Pupil BD".
        const QString name = QStringLiteral("Pupil %1%2").arg(QChar(u'A' + i / 26)).arg(QChar(u'A' + i % 26));
        records.append(record(name, i + 1, count, ranking));
    }
    return records;
}

// Each entry becomes one "label: value" string, so a single list comparison checks the labels, the
// values, their order and that no entry is extra or missing.
QStringList entryTexts(const QJsonObject& r) {
    QStringList out;
    for (const SheetEntry& e : studentEntries(r))
        out.append(e.label + ": " + e.value);
    return out;
}

// Pages count from 1 here. The leading :: is needed because a bare "test" would be ambiguous
// between the global namespace and zentrova::test, which the using directive makes visible.
QString pageText(const QString& path, int page) {
    return ::test::pdfPageText(path, page);
}

} // namespace

class TestReportSheets : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. Test mode points QStandardPaths at separate test
    // locations, so the run does not read or write the user's own application data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }
    void cleanup() {
        setSavePathChooser({});
        setPrintDialogStandIn({});
        setPrintPreviewStandIn({});
    }

    // Numbers ending in 11, 12 or 13 take "th" although their last digit is 1, 2 or 3, and this
    // repeats in each hundred: 101 is "101st" but 111 is "111th".
    void ordinals_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        const QList<std::pair<int, const char*>> rows{
            {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"},
            {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},
            {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}};
        for (const auto& [n, text] : rows)
            QTest::newRow(text) << n << QString::fromLatin1(text);
    }
    void ordinals() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(ordinal(n), text);
    }

    void studentBlock_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("entries");
        const QStringList head{"Student: Ada Obi", "Reg. no.: ZA/2025/017", "Class: JSS 1 Gold",
                               "Session / term: 2025/2026 · First Term"};
        const QStringList tail{"Average: 67.3%", "Total: 269"};
        QTest::newRow("position of class")
            << record("Ada Obi", 11, 40)
            << head + QStringList{"Class size: 40", "Position: 11th of 40"} + tail;
        QTest::newRow("no class size") << record("Ada Obi", 22, QJsonValue::Undefined)
                                       << head + QStringList{"Class size: —", "Position: 22nd of —"} + tail;
        QTest::newRow("class size 0")
            << record("Ada Obi", 2, 0) << head + QStringList{"Class size: —", "Position: 2nd of —"} + tail;
        QTest::newRow("ranked by average")
            << record("Ada Obi", 3, 40, "average") << head + QStringList{"Class size: 40"} + tail;
        QTest::newRow("position 0") << record("Ada Obi", 0, 40)
                                    << head + QStringList{"Class size: 40"} + tail;
        QTest::newRow("no position") << record("Ada Obi", QJsonValue::Undefined, 40)
                                     << head + QStringList{"Class size: 40"} + tail;
        QTest::newRow("position null")
            << record("Ada Obi", QJsonValue::Null, 40) << head + QStringList{"Class size: 40"} + tail;
        // Figures that cannot be right read "—", never a wrapped ordinal.
        QTest::newRow("position 1e10") << record("Ada Obi", 1e10, 40)
                                       << head + QStringList{"Class size: 40", "Position: — of 40"} + tail;
        QTest::newRow("position 7.5")
            << record("Ada Obi", 7.5, 40) << head + QStringList{"Class size: 40", "Position: — of 40"} + tail;
        QTest::newRow("class size 1e10")
            << record("Ada Obi", 3, 1e10) << head + QStringList{"Class size: —", "Position: 3rd of —"} + tail;
        QTest::newRow("class size 100000")
            << record("Ada Obi", 3, 100000)
            << head + QStringList{"Class size: 100000", "Position: 3rd of 100000"} + tail;
    }
    void studentBlock() {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, entries);
        QCOMPARE(entryTexts(record), entries);
    }

    // The column belongs to the whole sheet: one subject with a third mark is enough to show it.
    // Null counts as no mark, while 0 is a real mark and brings the column in.
    void thirdAssessmentColumn_data() {
        QTest::addColumn<QJsonArray>("subjects");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("firstRow");
        const QStringList two{"Subject", "1st CA", "2nd CA", "Exam", "Total", "Grade"};
        const QStringList three{"Subject", "1st CA", "2nd CA", "3rd CA", "Exam", "Total", "Grade"};
        QTest::newRow("none") << QJsonArray{subject("Mathematics"), subject("Physics")} << two
                              << QStringList{"Mathematics", "14", "12.5", "48", "74.5", "A"};
        QTest::newRow("all null") << QJsonArray{subject("Mathematics", QJsonValue::Null)} << two
                                  << QStringList{"Mathematics", "14", "12.5", "48", "74.5", "A"};
        // The first subject has no third mark but the second has 7, so the first row must hold a
        // dash in that place to stay in line with the header.
        QTest::newRow("one subject has it")
            << QJsonArray{subject("Mathematics"), subject("Physics", 7)} << three
            << QStringList{"Mathematics", "14", "12.5", "—", "48", "74.5", "A"};
        QTest::newRow("a zero counts") << QJsonArray{subject("Mathematics", 0)} << three
                                       << QStringList{"Mathematics", "14", "12.5", "0", "48", "74.5", "A"};
    }
    void thirdAssessmentColumn() {
        QFETCH(QJsonArray, subjects);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, firstRow);
        QJsonObject r = record("Ada Obi");
        r.insert("subjects", subjects);
        QCOMPARE(subjectColumns(r), columns);
        // Whether the column exists is worked out from the whole record and handed to the row,
        // because a single subject cannot tell what the others have.
        QCOMPARE(subjectCells(subjects.first().toObject(), hasThirdAssessment(r)), firstRow);
    }

    void headerAndNames() {
        QJsonObject r = record("Ada Obi");
        // The name passed in wins over the one in the record. When it is empty the record's
        // schoolName is used, and when that is missing too the title falls back to "SCHOOL". Each
        // is put in capitals.
        QCOMPARE(schoolTitle(r, "Bright Stars School"), QString("BRIGHT STARS SCHOOL"));
        QCOMPARE(schoolTitle(r, ""), QString("ZENTROVA DEMO ACADEMY"));
        r.insert("schoolInfo", QJsonObject());
        QCOMPARE(schoolTitle(r, ""), QString("SCHOOL"));
        // The slash in "2025/2026" would act as a folder separator in a file name, so it becomes a
        // hyphen.
        QCOMPARE(classFileName("JSS 1 Gold", "2025/2026", "First Term"),
                 QString("JSS 1 Gold - 2025-2026 - First Term - Report Cards"));
        // Names from the service are text, never markup.
        const QString html = sheetHtml(record("<b>Ada</b> & Co"), "");
        QVERIFY(html.contains("&lt;b&gt;Ada&lt;/b&gt; &amp; Co"));
        // A logo is drawn from an embedded image only; an address is never fetched.
        QJsonObject logo = record("Ada Obi");
        // The insert replaces the whole schoolInfo object, so the logo is the only school detail
        // left in this record.
        logo.insert("schoolInfo", QJsonObject{{"schoolLogo", "https://cdn.example/logo.png"}});
        QVERIFY(!sheetHtml(logo, "").contains("<img"));
        logo.insert("schoolInfo", QJsonObject{{"schoolLogo", "data:image/png;base64,iVBORw0KGgo="}});
        QVERIFY(sheetHtml(logo, "").contains("<img src=\"data:image/png;base64,iVBORw0KGgo=\""));
    }

    // For a teacher the head teacher's key must be absent, not empty, since an empty value sent
    // along could overwrite the stored comment.
    void commentPayloads_data() {
        QTest::addColumn<bool>("canEditAll");
        QTest::addColumn<QJsonObject>("payload");
        QTest::newRow("teacher") << false << QJsonObject{{"teacherFeedback", "Good work."}};
        QTest::newRow("head teacher")
            << true << QJsonObject{{"teacherFeedback", "Good work."}, {"headTeacherComment", "Well done."}};
    }
    void commentPayloads() {
        QFETCH(bool, canEditAll);
        QFETCH(QJsonObject, payload);
        // The id holds a slash on purpose: it must be sent as %2F, or it would split the path into
        // an extra segment. Both texts carry outer spaces or a line break that the payload must
        // not have. The head comment is passed in for the teacher row as well, and the flag alone
        // decides that it is dropped.
        const MutationDescriptor write =
            CommentModel::commentWrite("r/1", "  Good work. ", " Well done.\n", canEditAll);
        QCOMPARE(write.feature, QString("results"));
        QCOMPARE(write.operation, QString("UPDATE"));
        QCOMPARE(write.method, QByteArray("PATCH"));
        QCOMPARE(write.path, QString("/result/r%2F1/primary-details"));
        QCOMPARE(write.payload.toObject(), payload);
        // The write names no entity and carries no display snapshot; the path is the only place
        // where the record is identified.
        QVERIFY(!write.entityId);
        QVERIFY(write.displaySnapshot.isUndefined());
    }

    // The rows sit on both sides of the limit: 500 characters are kept whole, 501 lose one and 800
    // lose 300.
    void commentLimit_data() {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("500") << 500 << 500;
        QTest::newRow("501") << 501 << 500;
        QTest::newRow("a paste of 800") << 800 << 500;
    }
    void commentLimit() {
        QFETCH(int, typed);
        QFETCH(int, kept);
        zt::CoreHarness h;
        CommentEditor editor(h.services(), record("Ada Obi"), true, {});
        for (QPlainTextEdit* box : {editor.teacherBox(), editor.headBox()}) {
            // The box starts with the comment from the record, which would use up part of the 500
            // characters, so it is emptied first.
            box->clear();
            // The text goes in as one insertion, as a paste does, so the limit has to cut a long
            // block and not merely refuse single keys.
            box->insertPlainText(QString(typed, u'x'));
            QCOMPARE(box->toPlainText().size(), kept);
        }
        // The box and the model must agree after the cut, because the model's text is what gets
        // saved.
        QCOMPARE(editor.model()->state().teacherText.size(), kept);
        QCOMPARE(editor.model()->state().headText.size(), kept);
        QVERIFY(editor.saveButton()->isEnabled());
    }

    void editorFollowsRole() {
        zt::CoreHarness h;
        // Without the right to edit all comments the head teacher's box is not created at all, so
        // headBox() returns null. Code that uses it must check first.
        CommentEditor teacher(h.services(), record("Ada Obi"), false, {});
        QVERIFY(!teacher.headBox());
        QCOMPARE(teacher.teacherBox()->placeholderText(), QString("Class teacher's comment"));
        QVERIFY(!teacher.saveButton()->isEnabled()); // nothing changed yet
        teacher.teacherBox()->setPlainText("A steady term!");
        QVERIFY(teacher.saveButton()->isEnabled());
        // This is the exact text of the record again. The button goes back to disabled because the
        // current text is compared with the saved one; having been edited at some time is not
        // enough.
        teacher.teacherBox()->setPlainText("A steady term.");
        QVERIFY(!teacher.saveButton()->isEnabled());

        // Without a result id there is no path to write to. The model then accepts text but cannot
        // save: save() yields false, sets the status text and sends no request.
        QJsonObject noId = record("Ada Obi");
        noId.remove("resultId");
        CommentModel model(h.services(), noId, true);
        QVERIFY(!model.editable());
        model.setTeacherText("Changed");
        QVERIFY(!model.canSave());
        QVERIFY(!awaitTask(model.save()));
        QCOMPARE(model.state().status, CommentModel::notEditableText());
        QVERIFY(h.transport().requests().isEmpty());
    }

    // An answer of 403 is a refusal by the service, so the save fails. The service's own message
    // becomes the status, the typed text stays, saving remains possible for another try, and the
    // saved callback is not called.
    void refusedSaveKeepsTexts() {
        zt::CoreHarness h;
        h.signIn();
        // The answer must be queued before save() runs, since the scripted transport takes the
        // place of a real service.
        h.transport().enqueue("PATCH", "/result/r-ada-obi/primary-details",
                              zt::ScriptedAnswer::json(403, QJsonObject{{"message", "Not your class."}}));
        bool called = false;
        CommentModel model(h.services(), record("Ada Obi"), false);
        model.setOnSaved([&called](const QJsonObject&) { called = true; });
        model.setTeacherText("Better this time.");
        QVERIFY(!awaitTask(model.save()));
        QCOMPARE(model.state().status, QString("Not your class."));
        QVERIFY(model.state().failed);
        QCOMPARE(model.state().teacherText, QString("Better this time."));
        QVERIFY(model.canSave());
        QVERIFY(!called);
    }

    void teacherSavesOnlyTheirComment();
    void commentQueuedOfflineAndReplayedOnce();

    void classPdfOnePagePerStudent_data() {
        QTest::addColumn<QString>("ranking");
        QTest::newRow("ranked by position") << "position";
        QTest::newRow("ranked by average") << "average";
    }
    // Prints a class of thirty and reads the file back to check that each pupil has exactly one
    // page, in the order of the records.
    void classPdfOnePagePerStudent() {
        QFETCH(QString, ranking);
        const QList<QJsonObject> records = classOf(30, ranking);
        QTemporaryDir dir;
        const QString path = dir.filePath("class.pdf");
        // writePdf returns its error as text, so an empty string is the result to expect here.
        QCOMPARE(sheetsDocument(records, "Zentrova Demo Academy").writePdf(path), QString());
        const ::test::PdfPages pages = ::test::pdfPages(path);
        QCOMPARE(pages.count, 30);
        // Pages count from 1, while the sizes and the records count from 0, hence the p - 1 below.
        for (int p = 1; p <= pages.count; ++p) {
            const QString text = pageText(path, p);
            // Sizes are in points and may be off by a fraction after rounding, so a difference
            // below one point passes.
            QVERIFY(qAbs(pages.sizes.at(p - 1).width() - ::test::kA4WidthPoints) < 1);
            for (int i = 0; i < records.size(); ++i) {
                const QString name = studentName(records.at(i));
                // Both sides are booleans, so the test fails in two cases: a pupil's name is
                // missing from their own page, or it appears on someone else's. Every page is
                // checked against all thirty names.
                if (text.contains(name) != (i == p - 1))
                    QFAIL(qPrintable(QStringLiteral("page %1 and %2").arg(p).arg(name)));
            }
            QVERIFY(text.contains("TERMINAL ACADEMIC REPORT"));
            QVERIFY(text.contains("Generated by ZenTrova")); // the sheet ends on its own page
            QCOMPARE(text.contains("POSITION"), ranking == "position");
        }
        // Page 11 belongs to the pupil at position 11, which also shows the "11th" form in print.
        // The image is written for this row only, so the second row does not replace it.
        if (ranking == "position") {
            QVERIFY(pageText(path, 11).contains("11th of 30"));
            QVERIFY(::test::pdfPageToPng(path, 1, output("report-sheet-page-1"), 80));
        }
    }

    void longSheetStillOnePage() {
        QJsonObject r = record("Ada Obi");
        QJsonArray subjects;
        // Indexes 0, 3, 6, 9, 12 and 15 get a third mark of 8. The others get a default
        // QJsonValue, which is null, so six subjects fill the extra column and twelve show no mark
        // there.
        for (int i = 0; i < 18; ++i)
            subjects.append(subject(QStringLiteral("Subject number %1").arg(i + 1),
                                    i % 3 == 0 ? QJsonValue(8) : QJsonValue()));
        r.insert("subjects", subjects);
        // Ten characters times 50 gives 500, the most the editor accepts; the head comment below
        // comes to 480.
        r.insert("teacherFeedback", QString("Good work ").repeated(50));
        r.insert("headTeacherComment", QString("Well done ").repeated(48));
        QTemporaryDir dir;
        const QString path = dir.filePath("long.pdf");
        // The short second sheet shows up any overflow: if the long one ran on to another page,
        // the count would be 3 and "Bola Ade" would no longer be on page 2.
        QCOMPARE(sheetsDocument({r, record("Bola Ade")}, "").writePdf(path), QString());
        // The image is written before the page count is checked, so it is there to look at when
        // that check fails.
        QVERIFY(::test::pdfPageToPng(path, 1, output("report-sheet-long"), 60));
        QCOMPARE(::test::pdfPages(path).count, 2);
        QVERIFY(pageText(path, 1).contains("Subject number 18"));
        QVERIFY(pageText(path, 2).contains("Bola Ade"));

        // One unbroken word of 500 characters still wraps inside its box.
        QJsonObject unbroken = record("Ada Obi");
        unbroken.insert("teacherFeedback", QString(500, u'w'));
        const QString one = dir.filePath("unbroken.pdf");
        QCOMPARE(sheetsDocument({unbroken}, "").writePdf(one), QString());
        QCOMPARE(::test::pdfPages(one).count, 1);
        QVERIFY(pageText(one, 1).contains("Generated by ZenTrova"));
    }

    void printServiceHoldsOnlyTheNewestJob();
    void printServiceNeedsTheWorkspace();
    void classDialog();
    void singleDialog();
    void dialogClosedWhileSaving();
};

// Runs against a real service process. The teacher's client makes the change, while a separate
// director login reads the record before and after, so the result does not rest on what the client
// believes it stored.
void TestReportSheets::teacherSavesOnlyTheirComment() {
    ServiceProcess service;
    const auto client = zt::startSignedIn(service, "teacher");
    QVERIFY(client);
    const QString token = service.login(service.account("director"));
    const QJsonArray groups = service.call("GET", "/result/results?limit=200", {}, token).data().toArray();
    QVERIFY(!groups.isEmpty());
    const QJsonObject first = groups.first()["classes"][0]["results"][0].toObject();
    const QString id = first["resultId"].toString();
    QVERIFY(!id.isEmpty());
    const QString head = first["headTeacherComment"].toString();
    // The comparison at the end would prove little if this comment were empty from the start.
    QVERIFY(!head.isEmpty());

    QJsonObject saved;
    CommentModel model(client->services(), first, false);
    model.setOnSaved([&saved](const QJsonObject& r) { saved = r; });
    model.setTeacherText("  Reads widely; must show working in mathematics.  ");
    QVERIFY(awaitTask(model.save()));
    QCOMPARE(model.state().status, CommentModel::savedText());
    QCOMPARE(saved["teacherFeedback"].toString(), QString("Reads widely; must show working in mathematics."));
    // After a save the new text is the one to compare with, so there is nothing left to save.
    QVERIFY(!model.canSave());

    // The service logs the full path with its /api/v1 prefix, which the write itself does not
    // carry.
    const QJsonArray sent = service.requestsTo("PATCH", "/api/v1/result/" + id + "/primary-details");
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first()["body"].toString().toUtf8()).object();
    // The exact list of keys matters: a head teacher's comment in the body, even an unchanged one,
    // would make this fail.
    QCOMPARE(body.keys(), QStringList{"teacherFeedback"});
    const QJsonArray after = service.call("GET", "/result/results?limit=200", {}, token).data().toArray();
    const QJsonObject stored = after.first()["classes"][0]["results"][0].toObject();
    QCOMPARE(stored["teacherFeedback"].toString(),
             QString("Reads widely; must show working in mathematics."));
    QCOMPARE(stored["headTeacherComment"].toString(), head);
}

// Saves with the service stopped, checks the queued write, then restarts the service and replays.
// The write must arrive once, however often the queue is replayed.
void TestReportSheets::commentQueuedOfflineAndReplayedOnce() {
    ServiceProcess service;
    const auto client = zt::startSignedIn(service, "director");
    QVERIFY(client);
    // The port has to be read before the service stops, because the restart must use the same one
    // for the client to reach it again.
    const int port = service.port();
    const QString token = service.login(service.account("director"));
    const QJsonObject first = service.call("GET", "/result/results?limit=200", {}, token)
                                  .data()
                                  .toArray()
                                  .first()["classes"][0]["results"][0]
                                  .toObject();
    const QString id = first["resultId"].toString();
    service.stop();

    QJsonObject saved;
    CommentModel model(client->services(), first, true);
    model.setOnSaved([&saved](const QJsonObject& r) { saved = r; });
    model.setTeacherText("Offline feedback.");
    model.setHeadText(" Offline head comment. ");
    // Being offline is not a failure: the save yields true, the status says the write is queued,
    // and the callback receives the record with the trimmed texts.
    QVERIFY(awaitTask(model.save()));
    QCOMPARE(model.state().status, CommentModel::queuedText());
    QCOMPARE(saved["headTeacherComment"].toString(), QString("Offline head comment."));
    zt::compareQueued(client->services().queue().state().mutations, "results",
                      {{"UPDATE", "PATCH", "/result/" + id + "/primary-details",
                        QJsonObject{{"teacherFeedback", "Offline feedback."},
                                    {"headTeacherComment", "Offline head comment."}},
                        std::nullopt}});
    // A failed check inside a helper returns only from the helper, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(service.start({"--seed", "demo", "--port", QString::number(port)}));
    client->replayQueue();
    QCOMPARE(client->services().queue().state().mutations.size(), 0);
    // The queue is already empty, so this second replay must send nothing; the count of one
    // request below proves it.
    client->replayQueue();
    QCOMPARE(service.requestsTo("PATCH", "/api/v1/result/" + id + "/primary-details").size(), 1);
    const QJsonObject stored =
        service.call("GET", "/result/results?limit=200", {}, service.login(service.account("director")))
            .data()
            .toArray()
            .first()["classes"][0]["results"][0]
            .toObject();
    QCOMPARE(stored["teacherFeedback"].toString(), QString("Offline feedback."));
    QCOMPARE(stored["headTeacherComment"].toString(), QString("Offline head comment."));
}

// Print requests wait for a short time, and a newer one replaces the one that is held. Only the
// last of several quick requests reaches the printer.
void TestReportSheets::printServiceHoldsOnlyTheNewestJob() {
    zt::CoreHarness h;
    Workspace workspace(h.services().workspace(), ScreenRegistry(), {});
    auto* screen = new QWidget(&workspace);
    QTemporaryDir dir;
    QStringList printed;
    // Takes the place of the system dialog: it turns the printer into a PDF writer and returns
    // true, as if the user had accepted. The files are numbered, so an unwanted second job would
    // show up as another entry instead of overwriting the first.
    setPrintDialogStandIn([&](QPrinter& printer) {
        const QString path = dir.filePath(QStringLiteral("job-%1.pdf").arg(printed.size() + 1));
        printed.append(path);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    PrintService* service = PrintService::of(screen);
    QVERIFY(service);
    QCOMPARE(PrintService::of(&workspace), service); // one for the window
    bool dropped = false;
    connect(service, &PrintService::jobDropped, this, [&dropped] { dropped = true; });

    // Three requests in one turn of the event loop: well within the wait.
    printReportSheets(screen, classOf(3), "");
    printReportSheets(screen, {record("Chidi Eze")}, "");
    printReportSheets(screen, {record("Ngozi Bello"), record("Musa Garba")}, "");
    QVERIFY(service->holdsJob());
    QVERIFY(printed.isEmpty()); // nothing before the wait is over
    // The wait runs the event loop, which the delayed job needs. The drop signal marks the end of
    // the job, so the list and the PDF are read only after it.
    QTRY_VERIFY(dropped);
    QVERIFY(!service->holdsJob());
    QCOMPARE(printed.size(), 1);
    // Two pages mean the third request was printed; the first had three sheets and the second had
    // one.
    QCOMPARE(::test::pdfPages(printed.first()).count, 2);
    QVERIFY(pageText(printed.first(), 1).contains("Ngozi Bello"));
    QVERIFY(pageText(printed.first(), 2).contains("Musa Garba"));
    QVERIFY(!pageText(printed.first(), 1).contains("Chidi Eze"));

    // A cancelled dialog drops the job too.
    setPrintDialogStandIn([](QPrinter&) { return false; });
    // The flag is still true from the first job and would end the wait below at once.
    dropped = false;
    printReportSheets(screen, {record("Chidi Eze")}, "");
    QTRY_VERIFY(dropped);
    QVERIFY(!service->holdsJob());
}

// A widget outside a Workspace has no print service. Printing from it does nothing, and the
// attempt must not create a service as a side effect.
void TestReportSheets::printServiceNeedsTheWorkspace() {
    QWidget signIn;
    bool asked = false;
    // The assignment is intended: it records the call and returns true in one step.
    setPrintDialogStandIn([&asked](QPrinter&) { return asked = true; });
    QVERIFY(!PrintService::of(&signIn));
    printReportSheets(&signIn, {record("Ada Obi")}, "");
    QVERIFY(!PrintService::of(&signIn));
    QVERIFY(signIn.findChildren<PrintService*>().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(!asked);
}

void TestReportSheets::classDialog() {
    zt::CoreHarness h;
    h.signIn();
    Workspace workspace(h.services().workspace(), ScreenRegistry(), {});
    workspace.resize(1280, 1000);
    auto* screen = new QWidget(&workspace);
    screen->resize(workspace.size());
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));

    QList<QJsonObject> records = classOf(3);
    records[1].insert("subjects", QJsonArray{subject("Mathematics"), subject("Physics", 8)});
    QList<QJsonObject> savedRecords;
    openClassReportCards(screen, h.services(), "JSS 1 Gold", "2025/2026", "First Term", records,
                         {"Zentrova Demo Academy", true},
                         [&savedRecords](const QJsonObject& r) { savedRecords.append(r); });
    auto* modal = workspace.window()->findChild<Modal*>("classReportCardsDialog");
    QVERIFY(modal);
    QTRY_VERIFY(modal->isOpen());
    QCOMPARE(modal->title(), QString("Class report cards"));
    QCOMPARE(modal->findChild<QLabel*>("classReportCardsSubtitle")->text(),
             QString("JSS 1 Gold · 2025/2026 · First Term · 3 students"));
    auto* printAll = modal->findChild<QPushButton*>("reportCardsPrintAll");
    QVERIFY(printAll);
    QCOMPARE(printAll->text(), QString("Print all (3)"));
    QCOMPARE(modal->findChildren<CommentEditor*>().size(), 3);
    zt::settle();
    ZENTROVA_VERIFY_GOLDEN(workspace.window(), output("class-report-cards.png"));

    // "Print all" opens the preview of the whole class, one sheet a page.
    QTemporaryDir dir;
    const QString path = dir.filePath("preview.pdf");
    bool previewed = false;
    setPrintPreviewStandIn([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return previewed = true;
    });
    QVERIFY(printAll->isEnabled());
    QVERIFY(PrintService::of(screen));
    printAll->click();
    QVERIFY(PrintService::of(screen)->holdsJob());
    QTRY_VERIFY(previewed);
    QTRY_VERIFY(!PrintService::of(screen)->holdsJob());
    QCOMPARE(::test::pdfPages(path).count, 3);
    QVERIFY(pageText(path, 2).contains("3RD CA"));
    QVERIFY(!pageText(path, 1).contains("3RD CA"));

    // "Save as PDF": the whole class in one file named after class, session and term.
    QString suggested;
    setSavePathChooser([&](const QString& suggestedPath, const QString&) {
        suggested = QFileInfo(suggestedPath).fileName();
        return dir.filePath("class.pdf");
    });
    modal->findChild<QPushButton*>("reportCardsSavePdf")->click();
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("class.pdf")));
    QCOMPARE(suggested, QString("JSS 1 Gold - 2025-2026 - First Term - Report Cards.pdf"));
    QCOMPARE(::test::pdfPages(dir.filePath("class.pdf")).count, 3);
    QVERIFY(pageText(dir.filePath("class.pdf"), 3).contains("Pupil AC"));

    // A save rebuilds that student's editor from the saved record, without a status line.
    h.transport().enqueue("PATCH", "/result/r-pupil-ab/primary-details",
                          zt::ScriptedAnswer::json(200, QJsonObject{{"message", "Comments saved."}}));
    CommentEditor* second = modal->findChildren<CommentEditor*>().at(1);
    second->teacherBox()->setPlainText("Much improved. ");
    QTest::mouseClick(second->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(savedRecords.size(), 1);
    QCOMPARE(savedRecords.first()["teacherFeedback"].toString(), QString("Much improved."));
    QTRY_COMPARE(modal->findChildren<CommentEditor*>().size(), 3);
    CommentEditor* rebuilt = nullptr;
    for (CommentEditor* e : modal->findChildren<CommentEditor*>()) {
        if (e->model()->state().record["resultId"] == "r-pupil-ab")
            rebuilt = e;
    }
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->teacherBox()->toPlainText(), QString("Much improved."));
    QVERIFY(rebuilt->model()->state().status.isEmpty());
    QVERIFY(!rebuilt->saveButton()->isEnabled());
}

void TestReportSheets::singleDialog() {
    zt::CoreHarness h;
    h.signIn();
    Workspace workspace(h.services().workspace(), ScreenRegistry(), {});
    workspace.resize(1280, 1000);
    auto* screen = new QWidget(&workspace);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));

    QList<QJsonObject> savedRecords;
    openReportCard(screen, h.services(), record("Ada Obi", 11, 40), {"", false},
                   [&savedRecords](const QJsonObject& r) { savedRecords.append(r); });
    auto* modal = workspace.window()->findChild<Modal*>("reportCardDialog");
    QVERIFY(modal);
    QTRY_VERIFY(modal->isOpen());
    QCOMPARE(modal->title(), QString("Report card"));
    auto* sheet = modal->findChild<ReportSheetView*>();
    QVERIFY(sheet->toPlainText().contains("11th of 40"));
    zt::settle();
    ZENTROVA_VERIFY_GOLDEN(workspace.window(), output("report-card.png"));

    // "Save as PDF": the one sheet, named after the student, class, session and term.
    QTemporaryDir dir;
    QString suggested;
    setSavePathChooser([&](const QString& suggestedPath, const QString&) {
        suggested = QFileInfo(suggestedPath).fileName();
        return dir.filePath("card.pdf");
    });
    modal->findChild<QPushButton*>("reportCardsSavePdf")->click();
    QTRY_VERIFY(QFileInfo::exists(dir.filePath("card.pdf")));
    QCOMPARE(suggested, QString("Ada Obi - JSS 1 Gold - 2025-2026 - First Term - Report Card.pdf"));
    QCOMPARE(::test::pdfPages(dir.filePath("card.pdf")).count, 1);

    // A teacher's save: the sheet shows the new comment and the editor keeps its status line.
    h.transport().enqueue("PATCH", "/result/r-ada-obi/primary-details",
                          zt::ScriptedAnswer::json(200, QJsonObject{{"message", "Comments saved."}}));
    auto* editor = modal->findChild<CommentEditor*>();
    QVERIFY(!editor->headBox());
    editor->teacherBox()->setPlainText("Shows real promise.");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(savedRecords.size(), 1);
    QCOMPARE(editor->statusLabel()->text(), CommentModel::savedText());
    QVERIFY(sheet->toPlainText().contains("Shows real promise."));
    QCOMPARE(savedRecords.first()["headTeacherComment"].toString(), QString("Keep it up."));
    const QJsonObject body =
        QJsonDocument::fromJson(h.transport()
                                    .requestsTo("PATCH", "/result/r-ada-obi/primary-details")
                                    .first()
                                    .body.value_or(QByteArray()))
            .object();
    QCOMPARE(body, QJsonObject({{"teacherFeedback", "Shows real promise."}}));
}

// The dialog is closed while its request is still unanswered. The callback writes to a local
// variable of the test, and it must not be called for a dialog that is already closed.
void TestReportSheets::dialogClosedWhileSaving() {
    zt::CoreHarness h;
    h.signIn();
    Workspace workspace(h.services().workspace(), ScreenRegistry(), {});
    auto* screen = new QWidget(&workspace);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    bool saved = false;
    openClassReportCards(screen, h.services(), "JSS 1 Gold", "2025/2026", "First Term", classOf(2),
                         {"", true}, [&saved](const QJsonObject&) { saved = true; });
    auto* modal = workspace.window()->findChild<Modal*>("classReportCardsDialog");
    QVERIFY(modal);
    // The answer is held back, so the save is still under way when the dialog closes.
    h.transport().enqueue("PATCH", "/result/r-pupil-aa/primary-details",
                          zt::ScriptedAnswer::json(200, QJsonObject{{"message", "Comments saved."}}).held());
    CommentEditor* editor = modal->findChildren<CommentEditor*>().first();
    editor->teacherBox()->setPlainText("Late answer.");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    zt::closeWhileHeld(h.transport(), modal, 1);
    QVERIFY(!saved);
}

// Creates the application object and runs the tests. The .moc file has to be included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestReportSheets)
#include "test_report_sheets.moc"
