// The school calendar: dates and types as listed, the editor's checks, the bodies (a cleared end is null),
// the model against the substitute service online and with it stopped (a queued save leaves the list as
// it was), the calendar-file export, the dashboard's upcoming events, and the screen with its PNGs.
#include "admin/calendar_model.h"
#include "admin/calendar_screen.h"
#include "core/app_services.h"
#include "shell/dashboard/upcoming_events.h"
#include "shell/kit/date_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/table_model.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"
#include "support/academic_checks.h"
#include "support/await_task.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::test::awaitTask;
using zentrova::test::ServiceProcess;

namespace {

void snap(QWidget& window, const QString& name) {
    zentrova::test::snapIn(window, QStringLiteral("admin"), name);
}

CalendarEvent makeEvent(const QString& title, const QDate& start, const QDate& end = {},
                        const QString& category = "event") {
    return {title, title, {}, category, start, end};
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void listedDatesAndTypes() {
        QCOMPARE(calendar::whenText(makeEvent("a", QDate(2027, 2, 18), QDate(2027, 2, 18))),
                 QString("Thu, 18 Feb 2027"));
        QCOMPARE(calendar::whenText(makeEvent("a", QDate(2027, 2, 18), QDate(2027, 2, 20))),
                 QString::fromUtf8("Thu, 18 Feb 2027 \u2013 Sat, 20 Feb 2027"));
        QCOMPARE(calendar::categoryLabel("meeting"), QString("Meeting (PTA, staff)"));
        QCOMPARE(calendar::categoryLabel("founders_day"), QString("founders_day"));
        // A stored date-time is reduced to its UTC date.
        QCOMPARE(calendar::dateOf(QJsonValue("2027-03-01T23:30:00.000-02:00")), QDate(2027, 3, 2));
        QCOMPARE(calendar::dateOf(QJsonValue("2027-03-01")), QDate(2027, 3, 1));
        QVERIFY(!calendar::dateOf(QJsonValue::Null).isValid());
    }

    void editorChecks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("problem");
        QTest::newRow("blank title") << " "
                                     << "2027-02-01"
                                     << ""
                                     << "Title and start date are required.";
        QTest::newRow("no start") << "Open day"
                                  << ""
                                  << ""
                                  << "Title and start date are required.";
        QTest::newRow("end before start") << "Open day"
                                          << "2027-02-10"
                                          << "2027-02-09"
                                          << "The end date must be on or after the start date.";
        QTest::newRow("impossible end") << "Open day"
                                        << "2027-02-10"
                                        << "2027-02-30" << DateField::formatHint();
        QTest::newRow("same day") << "Open day"
                                  << "2027-02-10"
                                  << "10/02/2027"
                                  << "";
        QTest::newRow("one day") << "Open day"
                                 << "2027-02-10"
                                 << ""
                                 << "";
    }
    void editorChecks() {
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, problem);
        QCOMPARE(calendar::formProblem({title, "event", start, end, {}}), problem);
    }

    void bodies() {
        const MutationDescriptor add =
            CalendarModel::saveWrite({}, {" Open day ", "exam", "01/02/2027", "", " x "});
        QCOMPARE(add.method, QByteArray("POST"));
        QCOMPARE(add.path, QString("/calendar"));
        const QJsonObject body = add.payload.toObject();
        QCOMPARE(body.value("title").toString(), QString("Open day"));
        QCOMPARE(body.value("description").toString(), QString("x"));
        QCOMPARE(body.value("startDate").toString(), QString("2027-02-01"));
        QVERIFY(body.contains("endDate") && body.value("endDate").isNull());
        const MutationDescriptor edit =
            CalendarModel::saveWrite("ev/1", {"a", "event", "2027-02-01", "2027-02-03", ""});
        QCOMPARE(edit.method, QByteArray("PUT"));
        QCOMPARE(edit.path, QString("/calendar/ev%2F1"));
        QCOMPARE(edit.payload.toObject().value("endDate").toString(), QString("2027-02-03"));
        QCOMPARE(edit.feature, QString("general"));
    }

    void upcomingFromToday() {
        const QDate today(2027, 1, 4);
        const QList<CalendarEvent> events{
            makeEvent("past", QDate(2026, 12, 1)), makeEvent("running", QDate(2027, 1, 1), QDate(2027, 1, 5)),
            makeEvent("later", QDate(2027, 3, 1)), makeEvent("today", today), makeEvent("no date", QDate())};
        QStringList titles;
        for (const CalendarEvent& e : calendar::upcoming(events, today, 5))
            titles << e.title;
        QCOMPARE(titles, (QStringList{"running", "today", "later"}));
        QCOMPARE(calendar::upcoming(events, today, 1).size(), 1);
    }

    void againstService() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "admin-officer");
        QVERIFY(client);
        CalendarModel model(client->services());
        awaitTask(model.load());
        const auto& s = model.state();
        QVERIFY2(s.events.error.isEmpty(), qPrintable(s.events.error));
        const qsizetype before = s.events.items.size();
        QVERIFY(before > 0);

        model.openAdd();
        model.setForm({"Careers day", "event", "2027-05-03", "2027-05-01", ""});
        QVERIFY(!awaitTask(model.save()));
        QCOMPARE(s.editorError, QString("The end date must be on or after the start date."));
        QCOMPARE(service.requestsTo("POST", "/api/v1/calendar").size(), 0);
        model.setForm({"Careers day", "event", "2027-05-03", "2027-05-04", "Hall A"});
        QVERIFY(awaitTask(model.save()));
        QCOMPARE(s.result, QString("Event saved."));
        QTRY_COMPARE(s.events.items.size(), before + 1);
        const CalendarEvent made = s.events.items.last();
        QCOMPARE(made.endDate, QDate(2027, 5, 4));

        // The end date cleared goes as null; the service stores a one-day event.
        model.openEdit(made.id);
        CalendarModel::Form f = s.form;
        f.endDate.clear();
        model.setForm(f);
        QVERIFY(awaitTask(model.save()));
        const QJsonArray puts = service.requestsTo("PUT", "/api/v1/calendar/" + made.id);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(puts.first().toObject().value("body").toString().toUtf8()).object();
        QVERIFY(body.contains("endDate") && body.value("endDate").isNull());
        QTRY_VERIFY(!s.events.items.last().endDate.isValid());

        // Queued: the list stays as it was until the next load.
        service.stop();
        const QList<QString> ids = [&s] {
            QList<QString> out;
            for (const CalendarEvent& e : s.events.items)
                out << e.id;
            return out;
        }();
        model.openAdd();
        model.setForm({"Offline meeting", "meeting", "2027-06-01", "", ""});
        QVERIFY(awaitTask(model.save()));
        QCOMPARE(s.result, QString("Saved on this computer. It will sync when you are back online."));
        QList<QString> after;
        for (const CalendarEvent& e : s.events.items)
            after << e.id;
        QCOMPARE(after, ids);
    }

    void screenExportsAndDashboardShowsNext() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service, "admin-officer");
        QVERIFY(client);
        QWidget window;
        window.resize(1280, 800);
        auto* screen = new CalendarScreen(client->services(), "calendar", &window);
        screen->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!screen->model().state().events.loading);
        const qsizetype count = screen->model().state().events.items.size();
        QVERIFY(count > 0);
        zentrova::test::saveIn(window, QStringLiteral("admin"),
                               "calendar-list"); // the events lie in the coming weeks

        QTemporaryDir dir;
        const QString path = dir.filePath("school-calendar.ics");
        setSavePathChooser([&path](const QString&, const QString&) { return path; });
        screen->exportButton()->click();
        QTRY_VERIFY(QFile::exists(path));
        setSavePathChooser({});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ics = file.readAll();
        QCOMPARE(qsizetype(ics.count("BEGIN:VEVENT\r\n")), count);
        QVERIFY(ics.contains("DTSTART;VALUE=DATE:"));
        QTRY_VERIFY(screen->model().state().result.contains("events saved to"));

        auto* rows = static_cast<kit::TableModel*>(screen->table()->model());
        rows->trigger(0, "edit");
        QTRY_VERIFY(screen->editor()->isVisible());
        snap(window, "calendar-editor");
        screen->model().closeEditor();
        rows->trigger(0, "delete");
        QTRY_VERIFY(screen->deleteQuestion()->modal()->isVisible());
        QVERIFY(screen->deleteQuestion()->textLabel()->text().contains(
            QString::fromUtf8("\u201D will be removed from the school calendar.")));
        snap(window, "calendar-delete");
        screen->deleteQuestion()->close();
        delete screen;

        // The dashboard card: every role reads the calendar; the demo school has events ahead.
        const auto teacher = zentrova::test::startSignedIn(service, "teacher");
        QVERIFY(teacher);
        auto* card = new UpcomingEventsCard(teacher->services(), &window);
        card->resize(900, 320);
        card->show();
        QTRY_VERIFY(!card->findChildren<QWidget*>("dashboardEvent").isEmpty());
        QVERIFY(card->findChildren<QWidget*>("dashboardEvent").size() <= 5);
        zentrova::test::settle();
        QVERIFY(card->grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/admin/dashboard-events.png")));
    }
};

QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
