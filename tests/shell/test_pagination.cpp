/*
 * Checks the page arithmetic in pager and the Pagination widget that shows it. rules() runs one
 * table of cases through both: first the plain functions for page count, range text and numbered
 * slots, then a shown widget set to the same state, so the two must agree. Apart from boldNumbers,
 * the other tests work on the widget: which buttons are enabled, what a click does, and which
 * signals reach the owner and in what order. Two helpers find its buttons by tooltip and read its
 * numbers by position.
 */
#include "shell/theme.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/pagination_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace zentrova;

namespace {

QPushButton* buttonWithTip(Pagination& p, const QString& tip) {
    for (QPushButton* b : p.findChildren<QPushButton*>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

// The visible numbered buttons and gaps, left to right, as "1 ... 4 5 6 ... 10"; the current page in [].
QString shownNumbers(Pagination& p) {
    // Children come in the order they were added, not as seen, so the visible ones are sorted by x
    // below. That needs a finished layout, which is why callers resize and show the widget first.
    QList<QWidget*> shown;
    for (QWidget* w : p.findChildren<QWidget*>()) {
        // Page buttons carry the class property page, which keeps out the first, previous, next
        // and last buttons; a gap is told from other labels by its text.
        const bool number = qobject_cast<QPushButton*>(w) && w->property("class") == QLatin1String("page");
        const bool gap = qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->text() == QLatin1String("...");
        if ((number || gap) && w->isVisibleTo(&p))
            shown << w;
    }
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList parts;
    for (QWidget* w : shown) {
        if (auto* b = qobject_cast<QPushButton*>(w))
            parts << (b->property("current").toBool() ? u'[' + b->text() + u']' : b->text());
        else
            parts << QStringLiteral("...");
    }
    return parts.join(u' ');
}

} // namespace

class TestPagination : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::applyScheme(*qApp, Theme::Scheme::Light); }

    // Worked example, 95 entries at 10 a page on page 5: ten pages, since the last one is part
    // full; the range runs from (5 - 1) * 10 + 1 = 41 to 50; the slots are the first page, the
    // current one with its neighbours, and the last, with gaps between.
    void rules_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("showing");
        QTest::addColumn<QString>("numbers");
        // An empty list still has one page, and its range starts at 0 instead of 1.
        QTest::newRow("no items") << 0 << 10 << 1 << 1 << "Showing 0 to 0 of 0 entries"
                                  << "1";
        QTest::newRow("95, page 5") << 95 << 10 << 5 << 10 << "Showing 41 to 50 of 95 entries"
                                    << "1 ... 4 5 6 ... 10";
        // Near either end the slots join up: page 5 of 6 shows the last four pages after one gap,
        // as page 3 of 10 shows the first four before one.
        QTest::newRow("60, page 5") << 60 << 10 << 5 << 6 << "Showing 41 to 50 of 60 entries"
                                    << "1 ... 3 4 5 6";
        QTest::newRow("95, page 3") << 95 << 10 << 3 << 10 << "Showing 21 to 30 of 95 entries"
                                    << "1 2 3 4 ... 10";
        QTest::newRow("95, page 4") << 95 << 10 << 4 << 10 << "Showing 31 to 40 of 95 entries"
                                    << "1 ... 3 4 5 ... 10";
        QTest::newRow("95, page 8") << 95 << 10 << 8 << 10 << "Showing 71 to 80 of 95 entries"
                                    << "1 ... 7 8 9 10";
        QTest::newRow("95, last page") << 95 << 10 << 10 << 10 << "Showing 91 to 95 of 95 entries"
                                       << "1 ... 7 8 9 10";
        QTest::newRow("five pages") << 50 << 10 << 3 << 5 << "Showing 21 to 30 of 50 entries"
                                    << "1 2 3 4 5";
        QTest::newRow("six pages, page 4") << 60 << 10 << 4 << 6 << "Showing 31 to 40 of 60 entries"
                                           << "1 ... 3 4 5 6";
        QTest::newRow("exact multiple") << 20 << 10 << 2 << 2 << "Showing 11 to 20 of 20 entries"
                                        << "1 2";
        // 95 / 25 is rounded up to 4 pages, and the last one stops at the total: 76 to 95, not
        // 100.
        QTest::newRow("page size 25") << 95 << 25 << 4 << 4 << "Showing 76 to 95 of 95 entries"
                                      << "1 2 3 4";
        QTest::newRow("one item") << 1 << 100 << 1 << 1 << "Showing 1 to 1 of 1 entries"
                                  << "1";
        // A list that shrank under its page shows its last page rather than "Showing 21 to 5".
        QTest::newRow("page past the end") << 5 << 10 << 3 << 1 << "Showing 1 to 5 of 5 entries"
                                           << "1";
        QTest::newRow("page below one") << 30 << 10 << 0 << 3 << "Showing 1 to 10 of 30 entries"
                                        << "1 2 3";
        // A page size of 0 counts as 1, so there is no division by zero: three entries give three
        // pages, and page 2 holds entry 2 alone.
        QTest::newRow("page size zero") << 3 << 0 << 2 << 3 << "Showing 2 to 2 of 3 entries"
                                        << "1 2 3";
    }

    void rules() {
        QFETCH(int, total);
        QFETCH(int, size);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(QString, showing);
        QFETCH(QString, numbers);
        QCOMPARE(pager::pageCount(total, size), pages);
        QCOMPARE(pager::showingText(page, total, size), showing);
        QCOMPARE(pager::slotsText(pager::pageSlots(page, pager::pageCount(total, size))), numbers);

        Pagination widget;
        widget.setState(page, total, size);
        widget.resize(900, 60);
        widget.show();
        // The plain sentence is read from the accessible name, not from the label's text.
        // findChild() returns the first label it meets, which has to be this one.
        QCOMPARE(widget.findChild<QLabel*>()->accessibleName(), showing);
        // The slot text does not mark the current page, so the brackets are taken out before
        // comparing.
        QString plainNumbers = shownNumbers(widget);
        plainNumbers.remove(u'[').remove(u']');
        QCOMPARE(plainNumbers, numbers);
    }

    void boldNumbers() {
        QCOMPARE(pager::showingRichText(2, 95, 10),
                 QStringLiteral("Showing <b>11</b> to <b>20</b> of <b>95</b> entries"));
    }

    void buttonsEnabled_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");    // first and previous
        QTest::addColumn<bool>("forward"); // next and last
        QTest::newRow("no items") << 0 << 1 << false << false;
        QTest::newRow("one page") << 7 << 1 << false << false;
        QTest::newRow("first of ten") << 95 << 1 << false << true;
        QTest::newRow("middle") << 95 << 5 << true << true;
        QTest::newRow("last of ten") << 95 << 10 << true << false;
    }

    void buttonsEnabled() {
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        Pagination p;
        p.setState(page, total, 10);
        QCOMPARE(buttonWithTip(p, "First Page")->isEnabled(), back);
        QCOMPARE(buttonWithTip(p, "Previous Page")->isEnabled(), back);
        QCOMPARE(buttonWithTip(p, "Next Page")->isEnabled(), forward);
        QCOMPARE(buttonWithTip(p, "Last Page")->isEnabled(), forward);
    }

    void navigation_data() {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << "First Page" << 1;
        QTest::newRow("previous") << "Previous Page" << 4;
        QTest::newRow("next") << "Next Page" << 6;
        QTest::newRow("last") << "Last Page" << 10;
    }

    // Page 5 of 10 is in the middle, so the four targets all differ from it and a signal is due
    // for each. The widget moves itself to the new page and signals once.
    void navigation() {
        QFETCH(QString, tip);
        QFETCH(int, expected);
        Pagination p;
        p.setState(5, 95, 10);
        p.resize(900, 60);
        p.show();
        QSignalSpy changed(&p, &Pagination::pageChanged);
        QTest::mouseClick(buttonWithTip(p, tip), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), expected);
        QCOMPARE(p.currentPage(), expected);
    }

    void numberedButtonsAndHighlight() {
        Pagination p;
        p.setState(5, 95, 10);
        p.resize(900, 60);
        p.show();
        QCOMPARE(shownNumbers(p), QStringLiteral("1 ... 4 [5] 6 ... 10"));
        QSignalSpy changed(&p, &Pagination::pageChanged);
        // A page button out of use may be hidden with an old number on it, so visibility is
        // checked along with the text.
        QPushButton* six = nullptr;
        for (QPushButton* b : p.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("6") && b->isVisibleTo(&p))
                six = b;
        QVERIFY(six);
        QTest::mouseClick(six, Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 6);
        QCOMPARE(shownNumbers(p), QStringLiteral("1 ... 5 [6] 7 ... 10"));
    }

    void pageSizeChoice() {
        Pagination p;
        p.setState(3, 95, 10);
        QComboBox* rows = p.findChild<QComboBox*>();
        QVERIFY(!rows->isVisibleTo(&p));
        p.setPageSizeChoice(true);
        QVERIFY(rows->isVisibleTo(&p));
        QStringList options;
        for (int i = 0; i < rows->count(); ++i)
            options << rows->itemText(i);
        QCOMPARE(options, QStringList({"10", "25", "50", "100"}));
        QCOMPARE(rows->currentText(), QStringLiteral("10"));

        // One shared list is filled by both connections, as two separate spies would not show
        // which signal came first.
        QList<QString> order;
        connect(&p, &Pagination::pageSizeChanged, this,
                [&](int n) { order << QStringLiteral("size %1").arg(n); });
        connect(&p, &Pagination::pageChanged, this,
                [&](int n) { order << QStringLiteral("page %1").arg(n); });
        // Emits the combo box's signal by hand, which does not change its current index; the
        // widget has to go by the index in the signal.
        rows->activated(rows->findText(QStringLiteral("25")));
        // The size goes first, so an owner that reloads on pageChanged already knows it. Page 3
        // gives way to page 1.
        QCOMPARE(order, QStringList({"size 25", "page 1"}));
        QCOMPARE(p.pageSize(), 25);
        QCOMPARE(p.currentPage(), 1);
    }

    // The owner learns when its page no longer exists.
    void shrinkingListMovesPage() {
        Pagination p;
        QSignalSpy changed(&p, &Pagination::pageChanged);
        p.setState(2, 20, 10);
        QCOMPARE(changed.count(), 0);
        // Eight entries fill one page, so page 2 is gone: the widget moves to 1 and says so, where
        // the first setState() with two full pages stayed silent.
        p.setState(2, 8, 10);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
    }
};

QTEST_MAIN(TestPagination)
#include "test_pagination.moc"
