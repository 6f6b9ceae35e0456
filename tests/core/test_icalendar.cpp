// The calendar file: folding never breaks a UTF-8 sequence, TEXT is escaped, and a real iCalendar reader
// (Python's icalendar) reads back every event with its all-day dates and texts unchanged.
#include "core/icalendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;

namespace {

// Reads the file with the Python reader and prints its events as JSON.
const char* kReader = R"(
import json, sys, datetime, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = []
for e in cal.walk('VEVENT'):
    start, end = e.decoded('dtstart'), e.decoded('dtend')
    cats = e.get('categories')
    out.append({
        'uid': str(e.get('uid')),
        'summary': str(e.get('summary')),
        'description': str(e.get('description', '')),
        'categories': [str(c) for c in cats.cats] if cats is not None else [],
        'start': start.isoformat(), 'end': end.isoformat(),
        'allDay': not isinstance(start, datetime.datetime) and not isinstance(end, datetime.datetime),
        'stamp': e.decoded('dtstamp').isoformat(),
    })
print(json.dumps({'name': str(cal.get('x-wr-calname')), 'events': out}))
)";

} // namespace

class TestICalendar : public QObject {
    Q_OBJECT
private slots:
    void foldsAtOctetsNotCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QString(200, QLatin1Char('a'));
        QTest::newRow("two-byte") << QString(90, QChar(0xE9));             // é
        QTest::newRow("three-byte") << QString(70, QChar(0x20A6));         // ₦
        QTest::newRow("four-byte") << QString::fromUtf8("🎉").repeated(40); // outside the BMP
        QTest::newRow("mixed offset") << QStringLiteral("ab") + QString::fromUtf8("₦é🎉").repeated(30);
        QTest::newRow("exactly 75") << QString(75 - 8, QLatin1Char('x'));
    }
    void foldsAtOctetsNotCharacters() {
        QFETCH(QString, text);
        const QByteArray line = "SUMMARY:" + text.toUtf8();
        const QByteArray folded = icalendar::foldLine(line);
        QByteArray unfolded;
        const QList<QByteArray> parts = folded.split('\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QByteArray part = parts.at(i);
            if (i + 1 < parts.size()) {
                QVERIFY(part.endsWith('\r'));
                part.chop(1);
            }
            QVERIFY2(part.size() <= 75, part.constData());
            if (i > 0) {
                QVERIFY(part.startsWith(' '));
                part.remove(0, 1);
            }
            // Each physical line is valid UTF-8 by itself.
            QCOMPARE(QString::fromUtf8(part).toUtf8(), part);
            QVERIFY(!QString::fromUtf8(part).contains(QChar::ReplacementCharacter));
            unfolded += part;
        }
        QCOMPARE(unfolded, line);
        QCOMPARE(parts.size() == 1, line.size() <= 75);
    }

    void escapesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Open day"
                               << "Open day";
        QTest::newRow("specials") << "a,b;c\\d"
                                  << "a\\,b\\;c\\\\d";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree\rfour"
                                     << "one\\ntwo\\nthree\\nfour";
        QTest::newRow("colon stays") << "Time: 10:00"
                                     << "Time: 10:00";
        QTest::newRow("control dropped") << QString("bell") + QChar(7) << "bell";
    }
    void escapesText() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(icalendar::escapeText(text), escaped);
    }

    void readBackByARealReader() {
        const QString longText = QString::fromUtf8("Parents, guardians; staff\\visitors.\nBring ₦500 for the "
                                                   "raffle — Ọ̀ṣun, Ẹ̀kọ́ and 🎉 all welcome. ")
                                     .repeated(3);
        const QList<icalendar::Event> events{
            {"ev-1@zentrova", "Mid-term break", "No classes.", "Holiday / break", QDate(2027, 2, 18),
             QDate(2027, 2, 20)},
            {"ev-2@zentrova", "PTA meeting, hall; 10:00", longText, "Meeting", QDate(2027, 3, 6),
             QDate(2027, 3, 6)},
            {"ev-3@zentrova", "Founders' day", {}, {}, QDate(2027, 12, 31), {}},
            {"ev-4@zentrova", "No date", {}, {}, QDate(), {}},
        };
        const QDateTime stamp(QDate(2027, 1, 4), QTime(17, 30, 5), Qt::UTC);
        const QByteArray file =
            icalendar::calendarFile(events, QStringLiteral("Zentrova Academy, Lagos"), stamp);

        // Every line ends in CRLF and is at most 75 octets.
        QVERIFY(file.endsWith("\r\n"));
        for (const QByteArray& line : file.split('\n')) {
            if (line.isEmpty())
                continue;
            QVERIFY(line.endsWith('\r'));
            QVERIFY2(line.size() - 1 <= 75, line.constData());
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("calendar.ics"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QLatin1String(kReader), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QCOMPARE(read.value("name").toString(), QString("Zentrova Academy, Lagos"));
        const QJsonArray got = read.value("events").toArray();
        QCOMPARE(got.size(), 3); // the event without a date is left out

        struct Expected {
            const char* start;
            const char* end; // the day after the last
        };
        const Expected dates[] = {
            {"2027-02-18", "2027-02-21"}, {"2027-03-06", "2027-03-07"}, {"2027-12-31", "2028-01-01"}};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject e = got.at(i).toObject();
            QCOMPARE(e.value("uid").toString(), events.at(i).uid);
            QCOMPARE(e.value("summary").toString(), events.at(i).summary);
            QCOMPARE(e.value("description").toString(), events.at(i).description);
            QVERIFY(e.value("allDay").toBool());
            QCOMPARE(e.value("start").toString(), QString(dates[i].start));
            QCOMPARE(e.value("end").toString(), QString(dates[i].end));
            QCOMPARE(e.value("stamp").toString(), QString("2027-01-04T17:30:05+00:00"));
            const QJsonArray cats = e.value("categories").toArray();
            QCOMPARE(cats.isEmpty(), events.at(i).category.isEmpty());
            if (!cats.isEmpty())
                QCOMPARE(cats.first().toString(), events.at(i).category);
        }
    }
};

QTEST_GUILESS_MAIN(TestICalendar)
#include "test_icalendar.moc"
