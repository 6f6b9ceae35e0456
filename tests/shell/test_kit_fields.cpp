#include "shell/kit/date_field.h"
#include "shell/kit/form_field.h"
#include "shell/kit/money_field.h"
#include "shell/kit/time_field.h"
#include "shell/theme.h"

#include <QCalendarWidget>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace zentrova;

namespace {

// Saving an image does not create folders, so the output folder is made before the path is handed
// out. Callers pass a bare name without its ending.
QString outputPath(const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/widgets");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// A field between two plain inputs, as in a form.
struct Form {
    // Owns the three inputs once the layout has reparented them, so a field given to Form must
    // come from new and dies with the form.
    QWidget window;
    QLineEdit* before = new QLineEdit;
    QLineEdit* after = new QLineEdit;

    // The order of the addWidget calls is also the Tab order: before, field, after. hasFocus() is
    // true only inside the active window, which is why activation is awaited before a test moves
    // the focus.
    explicit Form(QWidget* field) {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(before);
        row->addWidget(field);
        row->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

class TestKitFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Weekday names in the calendar follow the default locale; the C locale gives the English
        // ones that calendarPopup measures.
        QLocale::setDefault(QLocale::c());
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void typedDate_data() {
        QTest::addColumn<QString>("start"); // shown before typing, selected as Tab enters
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("value");
        QTest::addColumn<bool>("refused");
        auto row = [](const char* name, const char* start, const char* keys, const char* text, QDate value,
                      bool refused) {
            QTest::newRow(name) << QString(start) << QString(keys) << QString(text) << value << refused;
        };
        const QDate jul23(2027, 7, 23);
        row("with dashes", "", "2027-07-23", "2027-07-23", jul23, false);
        row("digits only", "", "20270723", "2027-07-23", jul23, false);
        row("short month", "", "2027-7-23", "2027-07-23", jul23, false);
        row("over a date", "2025-01-01", "2027-07-23", "2027-07-23", jul23, false);
        row("extra digit", "", "2027-07-231", "2027-07-23", jul23, false);
        row("letters", "", "July", "", QDate(), false);
        row("no such day", "", "2027-02-30", "2027-02-30", QDate(), true);
        row("month 13", "", "2027-13-01", "2027-13-01", QDate(), true);
        row("unfinished", "", "2027-07", "2027-07", QDate(), true);
        // The school's day-first form; the digits stay where they were typed.
        const QDate dec31(2026, 12, 31);
        row("day first", "", "31/12/2026", "31/12/2026", dec31, false);
        row("day first, digits only", "", "31122026", "31/12/2026", dec31, false);
        row("day first, short day and month", "", "1/2/2026", "01/02/2026", QDate(2026, 2, 1), false);
        row("day first over a date", "2025-01-01", "31/12/2026", "31/12/2026", dec31, false);
        row("day first, a day like a year", "", "20/12/2026", "20/12/2026", QDate(2026, 12, 20), false);
        row("day first, no such day", "", "30/02/2026", "30/02/2026", QDate(), true);
        row("day first, month 13", "", "12/13/2026", "12/13/2026", QDate(), true);
        row("year first, no such day", "", "2026-02-30", "2026-02-30", QDate(), true);
    }

    // Text and value are compared before Tab leaves, so formatting has to happen while typing and
    // not on focus-out. Entry is by a Tab from the input before, because the old text must be
    // selected that way.
    void typedDate() {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QDate, value);
        QFETCH(bool, refused);
        auto* field = new DateField;
        Form form(field);
        field->setValue(DateField::parse(start));
        form.before->setFocus();
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, keys);
        QCOMPARE(field->text(), text);
        QCOMPARE(field->value(), value);
        QVERIFY(field->problem().isEmpty()); // nothing is refused while typing
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        QCOMPARE(field->problem(), refused ? DateField::formatHint() : QString());
        QCOMPARE(field->property("invalid").toBool(), refused);
        if (refused) {
            // Mending the text clears the mark at once.
            field->setValue(QDate(2027, 7, 23));
            QVERIFY(field->problem().isEmpty());
        }
    }

    // What a person types in an amount field: the amount read, or the refusal.
    void moneyReading_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind"); // money::Reading::Kind
        QTest::addColumn<double>("value");
        using Kind = money::Reading::Kind;
        auto row = [](const char* name, const QString& typed, Kind kind, double value = 0) {
            QTest::newRow(name) << typed << int(kind) << value;
        };
        row("plain", "85000", Kind::Amount, 85000);
        row("comma groups", "85,000", Kind::Amount, 85000);
        row("blank groups", "85 000", Kind::Amount, 85000);
        row("no-break blank groups", QStringLiteral("1\u00A0250\u00A0000"), Kind::Amount, 1250000);
        row("naira sign", QStringLiteral("\u20A685,000"), Kind::Amount, 85000);
        row("naira sign and blank", QStringLiteral("\u20A6 85,000"), Kind::Amount, 85000);
        row("NGN", "NGN 85000", Kind::Amount, 85000);
        row("kobo", "85,000.50", Kind::Amount, 85000.5);
        row("one kobo digit", "85000.5", Kind::Amount, 85000.5);
        row("blanks around", "  7500 ", Kind::Amount, 7500);
        row("zero", "0", Kind::Amount, 0);
        row("millions", "12,500,000", Kind::Amount, 12500000);
        row("empty", "", Kind::Empty);
        row("only blanks", "   ", Kind::Empty);
        // A comma always groups thousands, a dot always starts the kobo: the other convention is refused,
        // never read as a different amount.
        row("decimal comma", "1.234,50", Kind::Unreadable);
        row("dot groups", "1.234", Kind::Unreadable);
        row("three kobo digits", "85000.505", Kind::Unreadable);
        row("comma kobo", "85,5", Kind::Unreadable);
        row("short group", "85,00", Kind::Unreadable);
        row("mixed groups", "1,250 000", Kind::Unreadable);
        row("half typed", "85,", Kind::Unreadable);
        row("words", "abc", Kind::Unreadable);
        row("digits and words", "12abc", Kind::Unreadable);
        row("two amounts", "85000 85000", Kind::Unreadable);
        row("too large", "9999999999999", Kind::Unreadable);
        row("exponent", "1e5", Kind::Unreadable);
        row("minus", "-5000", Kind::Negative);
        row("minus after the sign", QStringLiteral("\u20A6-5,000"), Kind::Negative);
        row("minus before the sign", QStringLiteral("-\u20A65,000"), Kind::Negative);
        row("unicode minus", QStringLiteral("\u22125000"), Kind::Negative);
        row("minus zero", "-0", Kind::Negative);
    }

    void moneyReading() {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(double, value);
        const money::Reading r = money::read(typed);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.value, value);
        const bool refused =
            kind == int(money::Reading::Kind::Negative) || kind == int(money::Reading::Kind::Unreadable);
        QCOMPARE(money::problemText(r).isEmpty(), !refused);
    }

    // In the field: a minus sign is refused as it is typed, anything else unreadable when the person
    // leaves; the refusal shows under the field in place of the form's own problem, and mending clears it.
    void moneyFieldSaysAtTheField() {
        auto* money = new MoneyField;
        auto* form = new FormField(QStringLiteral("Amount *"), money);
        Form window(form);
        form->setProblem(QStringLiteral("Enter the amount."));
        money->setFocus();
        QTRY_VERIFY(money->hasFocus());
        QTest::keyClicks(money, "-");
        QCOMPARE(money->problem(), money::negativeText());
        QCOMPARE(form->problem(), money::negativeText());
        QTest::keyClick(money, Qt::Key_Backspace);
        QCOMPARE(form->problem(), QStringLiteral("Enter the amount."));
        QTest::keyClicks(money, "85,");
        QVERIFY(money->problem().isEmpty()); // still typing
        QTest::keyClick(money, Qt::Key_Tab);
        QCOMPARE(money->problem(), money::formatHint());
        QCOMPARE(form->problem(), money::formatHint());
        QVERIFY(money->property("invalid").toBool());
        money->setFocus();
        QTest::keyClick(money, Qt::Key_End);
        QTest::keyClicks(money, "000");
        QVERIFY(money->problem().isEmpty());
        QCOMPARE(money->reading().value, 85000.0);
        form->setProblem(QString());
        QCOMPARE(form->problem(), QString());
    }

    void typedTime_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("entry"); // how focus arrives: Tab, a click, or placed by the program
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("value");
        QTest::addColumn<bool>("refused");
        auto row = [](const char* name, const char* start, const char* entry, const char* keys, QTime value,
                      bool refused) {
            QTest::newRow(name) << QString(start) << QString(entry) << QString(keys) << value << refused;
        };
        row("with colon", "", "tab", "09:20", QTime(9, 20), false);
        row("digits only", "", "tab", "0920", QTime(9, 20), false);
        row("short hour", "", "tab", "9:20", QTime(9, 20), false);
        row("over a time, tab", "08:00", "tab", "09:20", QTime(9, 20), false);
        row("over a time, click", "08:00", "click", "09:20", QTime(9, 20), false);
        row("over a time, placed", "08:00", "placed", "09:20", QTime(9, 20), false);
        row("afternoon", "08:45", "tab", "1405", QTime(14, 5), false);
        row("hour 24", "", "tab", "24:00", QTime(), true);
        row("minute 60", "", "tab", "10:60", QTime(), true);
        // The old 08:00 must not survive a half-typed entry: value() is invalid, not the last good
        // time.
        row("unfinished", "08:00", "tab", "09:2", QTime(), true);
    }

    void typedTime() {
        QFETCH(QString, start);
        QFETCH(QString, entry);
        QFETCH(QString, keys);
        QFETCH(QTime, value);
        QFETCH(bool, refused);
        auto* field = new TimeField;
        Form form(field);
        field->setValue(TimeField::parse(start));
        form.before->setFocus();
        // The three ways in carry different focus reasons, yet the "over a time" rows expect the
        // old text to be replaced in each. A click lands near the left edge at half height.
        if (entry == "tab")
            QTest::keyClick(form.before, Qt::Key_Tab);
        else if (entry == "click")
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        else
            field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Created after setValue() and focusing, so it records what typing causes. Intermediate
        // values may be signalled too; just the last one is compared, and rows that end in an
        // invalid time skip that check.
        QSignalSpy changes(field, &TimeField::valueChanged);
        QTest::keyClicks(field, keys);
        QCOMPARE(field->value(), value);
        if (value.isValid())
            QCOMPARE(changes.constLast().at(0).toTime(), value);
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        QCOMPARE(field->problem(), refused ? TimeField::formatHint() : QString());
    }

    // Tab and Shift+Tab leave the field whatever it holds.
    void tabLeaves_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("half a date") << "2027-0";
        QTest::newRow("whole date") << "2027-07-23";
    }

    // One pass covers both ways out: Tab to the input after, back in, then out again to the input
    // before. Qt reports Shift+Tab as Key_Backtab.
    void tabLeaves() {
        QFETCH(QString, text);
        auto* field = new DateField;
        Form form(field);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        QTest::keyClick(form.after, Qt::Key_Backtab);
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Backtab);
        QVERIFY(form.before->hasFocus());
    }

    void arrowKeys() {
        DateField date;
        QTest::keyClick(&date, Qt::Key_Up);
        QCOMPARE(date.value(), QDate::currentDate()); // an empty field starts from today
        // The turn of the year shows that whole dates are stepped, not just the day part: Up gives
        // 1 January 2028, then two Downs pass 31 December and stop at the 30th.
        date.setValue(QDate(2027, 12, 31));
        QTest::keyClick(&date, Qt::Key_Up);
        QCOMPARE(date.value(), QDate(2028, 1, 1));
        QTest::keyClick(&date, Qt::Key_Down);
        QTest::keyClick(&date, Qt::Key_Down);
        QCOMPARE(date.value(), QDate(2027, 12, 30));

        TimeField time;
        // One step is five minutes and wraps at midnight.
        time.setValue(QTime(23, 55));
        QTest::keyClick(&time, Qt::Key_Up);
        QCOMPARE(time.value(), QTime(0, 0));
    }

    // Opens the popup twice, by Alt+Down and by F4, to try cancelling and then choosing. The field
    // starts empty, so the expected choice is counted from today.
    void calendarPopup() {
        auto* field = new DateField;
        Form form(field);
        form.window.resize(640, 120);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(field->isCalendarOpen());
        QCalendarWidget* calendar = field->calendar();
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());

        // Every weekday name and every day number fits its cell, and all six weeks are shown.
        auto* view = calendar->findChild<QTableView*>();
        QVERIFY(view);
        const QFontMetrics fm(view->font());
        for (int column = 0; column < 7; ++column)
            QVERIFY2(view->columnWidth(column) >= fm.horizontalAdvance(QStringLiteral("Wed")),
                     qPrintable(QString::number(view->columnWidth(column))));
        // The bottom edge of the last row must lie inside the viewport, so a calendar that cuts
        // off its sixth week fails.
        const int lastRow = view->model()->rowCount() - 1;
        QVERIFY(view->rowViewportPosition(lastRow) + view->rowHeight(lastRow) <= view->viewport()->height());
        QCOMPARE(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), Theme::tokens().textMuted);
        QVERIFY(calendar->grab().save(outputPath(QStringLiteral("date-field-calendar"))));

        // Escape closes without a date; then the arrow keys and Enter pick one.
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!field->isCalendarOpen());
        QVERIFY(field->isEmpty());
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_F4);
        QTRY_VERIFY(field->isCalendarOpen());
        // The field is still empty after Escape, so the selection starts from today and Right
        // moves it to tomorrow.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!field->isCalendarOpen());
        QCOMPARE(field->value(), QDate::currentDate().addDays(1));
        QTRY_VERIFY(field->hasFocus());
    }
};

QTEST_MAIN(TestKitFields)
#include "test_kit_fields.moc"
