#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/pagination.h"
#include "shell/widgets/spinner.h"
#include "shell/widgets/status_chip.h"
#include "shell/widgets/table_style.h"
#include "support/golden.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace zentrova;

namespace {

// ZENTROVA_TEST_OUTPUT must be defined as a string literal, because it is joined to "/widgets" by
// literal concatenation. mkpath also succeeds when the folder already exists, so calling this for
// each picture is fine; if the folder cannot be made, the save in savePng is what fails.
QString outputPath(const QString& name) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/widgets");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

void savePng(QWidget* w, const QString& name) {
    ZENTROVA_VERIFY_GOLDEN(w, outputPath(name));
}

// Collects the text a user would see under root. isVisibleTo(root) ignores whether root itself is
// on screen and leaves out labels hidden below it; labels without text, such as ones holding only
// a picture, are left out too. Comparing the whole list therefore also proves that no extra text
// is showing.
QStringList labelTexts(const QWidget* root) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty())
            out << l->text();
    return out;
}

// The match is exact, including case and leading spaces, and hidden buttons count as well. The
// first match wins, and the result is null when there is none.
QPushButton* buttonWithText(const QWidget* root, const QString& text) {
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A window of the program's shape to put dialogs over: a page header, a table in a card and a pager.
class SampleWindow : public QWidget {
public:
    SampleWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(metrics::pageMargin, metrics::pageMargin, metrics::pageMargin,
                                   metrics::pageMargin);
        layout->setSpacing(metrics::cardGap);
        auto* header = new PageHeader(QStringLiteral("users"), QStringLiteral("Students"));
        header->setSubtitle(QStringLiteral("Everyone enrolled this session"));
        header->setBadge(QStringLiteral("248 students"));
        auto* add = new QPushButton(QStringLiteral("Add Student"));
        Theme::setStyleClass(add, QStringLiteral("primary"));
        header->addAction(new QPushButton(QStringLiteral("Export")));
        header->addAction(add);
        layout->addWidget(header);
        auto* card = new Card;
        table = new QTableWidget(5, 4);
        styleTable(table);
        table->setHorizontalHeaderLabels({"Name", "Reg. number", "Class", "Status"});
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        const char* rows[][4] = {{"Adaeze Okafor", "ZS/2024/001", "JSS 1A", "Active"},
                                 {"Tunde Bello", "ZS/2024/002", "JSS 1A", "Active"},
                                 {"Chiamaka Eze", "ZS/2024/003", "JSS 1B", "Inactive"},
                                 {"Ibrahim Musa", "ZS/2024/004", "JSS 2A", "Graduated"},
                                 {"Funke Adeyemi", "ZS/2024/005", "JSS 2B", "Active"}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
        card->addWidget(table, 1);
        auto* pager = new Pagination;
        pager->setState(1, 248, 10);
        pager->setPageSizeChoice(true);
        card->addWidget(pager);
        layout->addWidget(card, 1);
        resize(1100, 720);
    }
    QTableWidget* table;
};

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Fixing the locale keeps default formatting the same on each machine; offlineNotice
        // compares a formatted date with literal text.
        QLocale::setDefault(QLocale::c());
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void pageHeader() {
        PageHeader h(QStringLiteral("calendar-days"), QStringLiteral("Attendance"));
        h.setSubtitle(QStringLiteral("Take the daily class register and see attendance over time"));
        h.setBadge(QStringLiteral("Today"));
        h.addAction(new QPushButton(QStringLiteral("Save Register")));
        // The height is taken from the size hint only after the subtitle, badge and button are in,
        // so the hint covers all of them.
        h.resize(860, h.sizeHint().height());
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        const QStringList texts = labelTexts(&h);
        QVERIFY(texts.contains("Attendance"));
        QVERIFY(texts.contains("Take the daily class register and see attendance over time"));
        QVERIFY(texts.contains("Today"));
        QVERIFY(buttonWithText(&h, "Save Register")->isVisible());
        // The title really is Poppins SemiBold at 20 px once the stylesheet has been applied.
        QLabel* title = nullptr;
        // The title has to be found by its text, as the header is only searched from outside. The
        // check above that "Attendance" is visible guarantees that this loop finds a label, so
        // title is not null below.
        for (QLabel* l : h.findChildren<QLabel*>())
            if (l->text() == QLatin1String("Attendance"))
                title = l;
        // QFontInfo describes the font the system really picked, while QFont only repeats what was
        // asked for. If the font were not available, a substitute's name would appear here and the
        // comparison would fail.
        QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Poppins"));
        QCOMPARE(QFontInfo(title->font()).styleName(), QStringLiteral("SemiBold"));
        QCOMPARE(title->font().pixelSize(), 20);
        // Empty strings clear the two optional texts. filter looks for a substring and labelTexts
        // skips hidden and empty labels, so the check passes whether the badge is hidden or merely
        // emptied. Both texts are then set again, which shows they can come back and gives the
        // picture its full content.
        h.setBadge({});
        h.setSubtitle({});
        QCOMPARE(labelTexts(&h).filter("Today").size(), 0);
        h.setSubtitle(QStringLiteral("Take the daily class register and see attendance over time"));
        h.setBadge(QStringLiteral("Today"));
        savePng(&h, "page-header");
    }

    void cardAndStates() {
        Card card(QStringLiteral("Fees collected"));
        card.addWidget(new QLabel(QStringLiteral("This term")));
        card.resize(360, 140);
        card.show();
        QVERIFY(labelTexts(&card).contains("Fees collected"));
        savePng(&card, "card");

        LoadingState loading;
        loading.resize(360, 200);
        loading.show();
        QCOMPARE(loading.label(), QString::fromUtf8("Loading…"));
        QVERIFY(labelTexts(&loading).contains(QString::fromUtf8("Loading…")));
        QVERIFY(loading.findChild<Spinner*>()->isVisible());
        // The spinner is a drawing without text, so its accessible name is all a screen reader has
        // to announce.
        QVERIFY(!loading.findChild<Spinner*>()->accessibleName().isEmpty());
        loading.setLabel(QString::fromUtf8("Loading inventory…"));
        QVERIFY(labelTexts(&loading).contains(QString::fromUtf8("Loading inventory…")));
        savePng(&loading, "loading-state");

        EmptyState empty(QStringLiteral("No students yet"));
        empty.resize(420, 240);
        empty.show();
        // The whole list is compared, so before a description is set no second label with text may
        // be visible, not even a placeholder.
        QCOMPARE(labelTexts(&empty), QStringList{"No students yet"});
        empty.setDescription(QStringLiteral("Students you enrol appear here."));
        QVERIFY(labelTexts(&empty).contains("Students you enrol appear here."));
        savePng(&empty, "empty-state");
    }

    void errorBanner() {
        // The banner sits in a host that is already shown, because isVisible is false for any
        // widget whose parent is hidden. With the host on screen, the result depends on the banner
        // alone.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* banner = new ErrorBanner;
        layout->addWidget(banner);
        host.resize(560, 80);
        host.show();
        QVERIFY(!banner->isVisible());
        // Service text is shown as it is, never interpreted as markup.
        banner->setMessage(QStringLiteral("Class <b>JSS 1A</b> already exists"));
        QVERIFY(banner->isVisible());
        QVERIFY(labelTexts(banner).contains("Class <b>JSS 1A</b> already exists"));
        // QLabel's default format guesses whether text is markup, and text() returns the raw
        // string either way. The tags would pass the check above even if they were drawn as bold,
        // so the format itself has to be checked.
        for (QLabel* l : banner->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                QCOMPARE(l->textFormat(), Qt::PlainText);
        banner->setMessage(QStringLiteral("You appear to be offline. This needs an internet connection."));
        savePng(banner, "error-banner");
        // An empty message is how the banner is dismissed; it must hide itself rather than stay as
        // an empty strip.
        banner->setMessage({});
        QVERIFY(!banner->isVisible());
    }

    void offlineNotice_data() {
        QTest::addColumn<QDateTime>("cachedAt");
        QTest::addColumn<QString>("text");
        // The time is given as local time, so 14:05 reads as 14:05:00 in the expected sentence
        // whatever time zone the machine uses.
        QTest::newRow("time known")
            << QDateTime(QDate(2025, 3, 4), QTime(14, 5), Qt::LocalTime)
            << "You're offline. Showing data saved at 4 Mar 2025 14:05:00; changes sync when "
               "you're back online.";
        // A default-constructed QDateTime is invalid and stands for an unknown time; the sentence
        // then says "earlier" instead of giving a date.
        QTest::newRow("time unknown")
            << QDateTime()
            << "You're offline. Showing data saved earlier; changes sync when you're back "
               "online.";
    }

    void offlineNotice() {
        QFETCH(QDateTime, cachedAt);
        QFETCH(QString, text);
        QWidget host;
        auto* notice = new OfflineNotice(&host);
        (new QVBoxLayout(&host))->addWidget(notice);
        host.resize(680, 64);
        host.show();
        QVERIFY(!notice->isVisible());
        notice->setNotice(true, cachedAt);
        QVERIFY(notice->isVisible());
        QCOMPARE(labelTexts(notice), QStringList{text});
        savePng(notice, QStringLiteral("offline-notice-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        notice->setNotice(false);
        QVERIFY(!notice->isVisible());
    }

    // The rows pin how loosely a status is matched: case does not matter, and "out_of_stock", "Out
    // of stock" and "under-review" show that underscores, spaces and hyphens all work as
    // separators. "INACTIVE" guards against matching by substring, since it contains "active" and
    // would then come out as Good instead of Neutral. Unknown and empty statuses fall back to
    // Neutral.
    void statusTone_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Tone>("tone");
        QTest::newRow("active") << "ACTIVE" << Tone::Good;
        QTest::newRow("approved") << "approved" << Tone::Good;
        QTest::newRow("present") << "Present" << Tone::Good;
        QTest::newRow("pending") << "PENDING" << Tone::Waiting;
        QTest::newRow("late") << "late" << Tone::Waiting;
        QTest::newRow("rejected") << "REJECTED" << Tone::Bad;
        QTest::newRow("out of stock") << "out_of_stock" << Tone::Bad;
        QTest::newRow("out of stock words") << "Out of stock" << Tone::Bad;
        QTest::newRow("absent") << "absent" << Tone::Bad;
        QTest::newRow("inactive") << "INACTIVE" << Tone::Neutral;
        QTest::newRow("excused") << "excused" << Tone::Neutral;
        QTest::newRow("graduated") << "GRADUATED" << Tone::Info;
        QTest::newRow("under review") << "under-review" << Tone::Info;
        QTest::newRow("unknown") << "something else" << Tone::Neutral;
        QTest::newRow("empty") << "" << Tone::Neutral;
    }

    void statusTone() {
        QFETCH(QString, status);
        QFETCH(Tone, tone);
        QCOMPARE(toneForStatus(status), tone);
        StatusChip chip;
        // The raw status and the words shown are passed separately. The chip must display "Shown"
        // while its tone still comes from the status, so a reworded or translated label cannot
        // change the tone.
        chip.setStatus(status, QStringLiteral("Shown"));
        QCOMPARE(chip.text(), QStringLiteral("Shown"));
        QCOMPARE(chip.property("tone").toString(), toneName(tone));
    }

    void busyButton() {
        BusyButton button(QStringLiteral("Save"));
        Theme::setStyleClass(&button, QStringLiteral("primary"));
        button.show();
        // The spy is attached before the button becomes busy, so the click sent below would be
        // counted if it got through. A disabled button emits no clicked signal, which is what
        // stops a second submission while the first is running.
        QSignalSpy clicked(&button, &QPushButton::clicked);
        button.setBusy(true, QStringLiteral("Saving..."));
        QCOMPARE(button.text(), QStringLiteral("Saving..."));
        QVERIFY(!button.isEnabled());
        QVERIFY(!button.icon().isNull());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        savePng(&button, "busy-button");
        // Leaving the busy state takes no text: the button has to remember "Save" from before and
        // also drop the icon it was given.
        button.setBusy(false);
        QCOMPARE(button.text(), QStringLiteral("Save"));
        QVERIFY(button.isEnabled());
        QVERIFY(button.icon().isNull());

        // A scope outliving its button (the screen closed while the request ran) does nothing.
        auto* doomed = new BusyButton(QStringLiteral("Delete"));
        {
            // The button is deleted inside the block, so the scope's destructor runs at the
            // closing brace with its button already gone. It has to notice this; writing through a
            // plain pointer there would touch freed memory.
            BusyButton::Scope busy(doomed, QStringLiteral("Deleting..."));
            QVERIFY(doomed->isBusy());
            delete doomed;
        }
        BusyButton kept(QStringLiteral("Send"));
        // The scope must restore the enabled state it found instead of simply enabling. Otherwise
        // a button disabled for another reason would become clickable once the request ended.
        kept.setEnabled(false);
        { BusyButton::Scope busy(&kept); }
        QVERIFY2(!kept.isEnabled(), "a button disabled before stays disabled after");
    }

    // The expected panel width is 512, or 768 when wide, unless the window is too narrow: a 500
    // pixel window gives 500 - 48 = 452. The tall row keeps the normal width and tests height
    // instead, with a 2000 pixel body in a 600 pixel window.
    void modalGeometry_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("bodyHeight");
        QTest::addColumn<int>("width");
        QTest::newRow("normal") << QSize(1100, 720) << false << 200 << 512;
        QTest::newRow("wide") << QSize(1100, 720) << true << 200 << 768;
        QTest::newRow("narrow window") << QSize(500, 600) << false << 200 << 452;
        QTest::newRow("tall body") << QSize(1100, 600) << false << 2000 << 512;
    }

    void modalGeometry() {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        QFETCH(int, bodyHeight);
        QFETCH(int, width);
        QWidget host;
        host.resize(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        Modal modal(&host, QStringLiteral("Edit class"));
        modal.setWide(wide);
        auto* body = new QWidget;
        body->setMinimumHeight(bodyHeight);
        modal.setBody(body);
        modal.addButton(QStringLiteral("Save"), QStringLiteral("primary"));
        modal.open();
        // Lets pending layout and resize events run, so that the geometry read below is the
        // settled one.
        QCoreApplication::processEvents();
        const QRect panel = modal.panelGeometry();
        // The modal covers the host from its top left corner, so the panel's coordinates within
        // the modal can be compared directly with the host's.
        QCOMPARE(modal.geometry(), host.rect());
        QCOMPARE(panel.width(), width);
        // The panel may take at most nine tenths of the window height. In the tall row that is 540
        // of 600 pixels, so the 2000 pixel body cannot fit and has to scroll.
        QVERIFY(panel.height() <= window.height() * 0.9);
        QCOMPARE(panel.center().x(), host.rect().center().x());
        QScrollArea* scroll = modal.findChild<QScrollArea*>();
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, bodyHeight > window.height());
    }

    void modalClosing() {
        SampleWindow host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The table holds the focus before the dialog opens, so that its return can be checked
        // after the dialog closes.
        host.table->setFocus();
        Modal modal(host.table, QStringLiteral("Add Class"));
        auto* body = new QWidget;
        auto* form = new QVBoxLayout(body);
        auto* nameLabel = new QLabel(QStringLiteral("Class name"));
        Theme::setStyleClass(nameLabel, QStringLiteral("label"));
        auto* name = new QLineEdit;
        nameLabel->setBuddy(name);
        form->addWidget(nameLabel);
        form->addWidget(name);
        modal.setBody(body);
        // A new layout starts with margins from the style. setBody removes them from the body's
        // own layout, so the panel's padding is not added twice.
        QCOMPARE(form->contentsMargins(), QMargins());
        QPushButton* cancel = modal.addButton(QStringLiteral("Cancel"));
        QPushButton* save = modal.addButton(QStringLiteral("Save"), QStringLiteral("primary"));
        modal.setDefaultButton(save);
        QSignalSpy saved(save, &QPushButton::clicked);
        QSignalSpy cancelled(cancel, &QPushButton::clicked);
        QSignalSpy closeRequested(&modal, &Modal::closeRequested);

        modal.open();
        QCoreApplication::processEvents();
        QVERIFY(modal.isOpen());
        // Opening puts the cursor straight into the first field, not on the close button or the
        // footer buttons.
        QCOMPARE(QApplication::focusWidget(), name);
        QVERIFY(labelTexts(&modal).contains("Add Class"));
        QCOMPARE(modal.closeButton()->accessibleName(), QStringLiteral("Close"));
        savePng(&host, "modal");

        // Enter in a field presses the default button; Enter on another button presses that one.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QCOMPARE(cancelled.count(), 1);
        // The count stays at 1, so Enter on Cancel does not press the default button as well.
        // Neither button has closed the dialog, as the check after the press inside the panel
        // shows: closing is up to the code that connects to them.
        QCOMPARE(saved.count(), 1);

        // Tab goes round the panel and never reaches the window behind it.
        name->setFocus();
        // Eight presses are more than the one field and three buttons here, so focus has to wrap
        // at least once. Each key goes to whichever widget holds the focus at that moment, as it
        // would for a user.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(modal.isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->metaObject()->className()));
        }

        // A press inside the panel keeps it open; on the backdrop it closes.
        QTest::mouseClick(&modal, Qt::LeftButton, {}, modal.panelGeometry().center());
        QVERIFY(modal.isOpen());
        // The panel is centred and 512 wide in a window of 1100, so it starts near x = 294 and the
        // point (10, 10) lies on the backdrop.
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!modal.isOpen());
        QCOMPARE(closeRequested.count(), 1);
        // Closing gives the focus back to the widget that had it before, so keyboard users carry
        // on where they were.
        QCOMPARE(QApplication::focusWidget(), host.table);

        modal.open();
        // The key is sent to the focused widget inside the panel, not to the modal, so Escape has
        // to work from within a field. The same modal is opened again for each way of closing, and
        // the running count shows that each close emits closeRequested exactly once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!modal.isOpen());
        QCOMPARE(closeRequested.count(), 2);

        modal.open();
        QTest::mouseClick(modal.closeButton(), Qt::LeftButton);
        QVERIFY(!modal.isOpen());
        QCOMPARE(closeRequested.count(), 3);
    }

    void modalFollowsWindowSize() {
        QWidget host;
        host.resize(1000, 700);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        Modal modal(&host, QStringLiteral("Title"));
        modal.setBody(new QLabel(QStringLiteral("Body")));
        modal.open();
        // The host shrinks while the dialog is open, so the overlay has to follow the resize
        // itself. At 420 wide the normal 512 no longer fits, and the panel becomes 420 - 48 = 372.
        host.resize(420, 500);
        QCoreApplication::processEvents();
        QCOMPARE(modal.geometry(), host.rect());
        QCOMPARE(modal.panelGeometry().width(), 420 - 48);
    }

    // A screen that closes while its dialog is open takes the dialog with it.
    void modalGoesWithItsScreen() {
        QWidget window;
        auto* screen = new QWidget(&window);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The modal is created with the screen but ends up parented to the window, as checked
        // below. Deleting the screen therefore does not delete it through Qt's parent and child
        // rule; the modal has to react to the screen's end on its own. QPointer becomes null once
        // the modal is destroyed.
        QPointer<Modal> modal = new Modal(screen, QStringLiteral("Edit"));
        modal->open();
        QVERIFY(modal->isOpen());
        QCOMPARE(modal->parentWidget(), &window);
        delete screen;
        // Right after the screen goes, the modal may already be gone or only hidden and waiting
        // for deletion. Either is accepted, but it must not stay visible.
        QVERIFY(!modal || !modal->isVisible());
        // processEvents does not handle deferred deletions, so they are sent explicitly here;
        // without this a modal removed with deleteLater would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(modal.isNull());
    }

    void credentialHandover() {
        SampleWindow host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        CredentialHandoverDialog dialog(&host);
        QSignalSpy closeRequested(&dialog, &Modal::closeRequested);

        // With no rows there is nothing to hand over, so the dialog must not open at all.
        dialog.showRows({});
        QVERIFY(!dialog.isOpen());

        // The quotes in the first name are deliberate: they must reach the clipboard unchanged,
        // while CSV needs them escaped. The two rows differ in their last value to cover both
        // "Yes" and "No".
        const QList<HandoverRow> rows{{"Adaeze \"Ada\" Okafor", "ZS/2024/001", "Kx7#mP2q", true},
                                      {"Tunde Bello", "ZS/2024/002", "Qw3$zL9v", false}};
        dialog.showRows(rows, CredentialHandoverDialog::defaultTitle(), QStringLiteral("Reg. number"));
        QCoreApplication::processEvents();
        QVERIFY(dialog.isOpen());
        QVERIFY(labelTexts(&dialog).contains("New sign-in details"));
        QVERIFY(labelTexts(&dialog).contains("These temporary passwords are shown only once. Hand them over "
                                             "privately; each person must set a new "
                                             "password the first time they sign in."));
        QTableWidget* table = dialog.table();
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"Name", "Reg. number", "Temporary password", "Emailed"}));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Kx7#mP2q"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Yes"));
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("No"));
        QCOMPARE(dialog.downloadButton()->text(), QStringLiteral(" Download CSV"));
        QCOMPARE(dialog.defaultButton(), dialog.doneButton());
        savePng(&host, "credential-handover");

        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        // Copied text has one line per person with tabs between the fields, ready to paste into a
        // spreadsheet. It has no heading line, no Emailed column and no line break at the end.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral(
                     "Adaeze \"Ada\" Okafor\tZS/2024/001\tKx7#mP2q\nTunde Bello\tZS/2024/002\tQw3$zL9v"));
        QCOMPARE(dialog.copyButton()->text(), QStringLiteral("Copied"));
        // The button's text changes back by itself. The macro keeps the event loop running and
        // checks repeatedly, so the test goes on as soon as "Copy" returns and fails only after
        // ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.copyButton()->text(), QStringLiteral("Copy"), 10000);

        QTemporaryDir dir;
        QString suggested;
        QString answer;
        // Replaces the save dialog, which would otherwise wait for a person. Both variables are
        // captured by reference, so assigning answer below decides what the next click gets; while
        // it is empty, the click counts as cancelled.
        dialog.setSavePathChooser([&](QWidget*, const QString& s) {
            suggested = s;
            return answer;
        });
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton); // cancelled
        QVERIFY(suggested.endsWith(QLatin1String("/zentrova-sign-in-details.csv")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        answer = dir.filePath(QStringLiteral("details.csv"));
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
        QFile saved(answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The expected bytes come from credentialsCsv itself, so this proves that the dialog
        // writes that text unaltered as UTF-8 under the chosen heading, not what the CSV format
        // is. The file is opened without text mode, so line endings are compared as stored.
        QCOMPARE(saved.readAll(), credentialsCsv(rows, QStringLiteral("Reg. number")).toUtf8());
        // The file holds passwords, so neither the group nor other users may read it. The mask
        // leaves only those two bits, so the owner's permissions do not affect the result.
        QCOMPARE(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // The folder does not exist, so the file cannot be created. The failure has to appear as a
        // message in the dialog, in exactly one label.
        answer = dir.filePath(QStringLiteral("missing/folder/details.csv"));
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
        QVERIFY(labelTexts(&dialog).filter("The file could not be saved").size() == 1);

        QTest::mouseClick(dialog.doneButton(), Qt::LeftButton);
        QVERIFY(!dialog.isOpen());
        QCOMPARE(closeRequested.count(), 1);
        // Closing clears the rows and the table, so the passwords do not linger in a dialog object
        // that is still alive. This is what makes the "shown only once" promise hold inside the
        // window.
        QVERIFY(dialog.rows().isEmpty());
        QCOMPARE(table->rowCount(), 0);
    }

    // The whole set in both schemes, for people to look at.
    void gallery() {
        for (Theme::Scheme scheme : {Theme::Scheme::Light, Theme::Scheme::Dark}) {
            // The scheme is applied before the page is built, and the page is destroyed at the end
            // of each round, so each picture shows widgets created under its own scheme.
            Theme::applyScheme(*qApp, scheme);
            QWidget page;
            page.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&page);
            layout->setContentsMargins(24, 24, 24, 24);
            layout->setSpacing(16);
            auto* header = new PageHeader(QStringLiteral("wallet"), QStringLiteral("School Fees"));
            header->setSubtitle(QStringLiteral("Fee schedules and payments for this term"));
            header->setBadge(QStringLiteral("3 pending"), Tone::Waiting);
            auto* record = new QPushButton(QStringLiteral("Record Payment"));
            Theme::setStyleClass(record, QStringLiteral("primary"));
            header->addAction(new QPushButton(QStringLiteral("Print")));
            header->addAction(record);
            layout->addWidget(header);

            auto* error = new ErrorBanner;
            error->setMessage(QStringLiteral("Could not load the fee schedules."));
            layout->addWidget(error);
            auto* offline = new OfflineNotice;
            offline->setNotice(true, QDateTime(QDate(2025, 3, 4), QTime(14, 5), Qt::LocalTime));
            layout->addWidget(offline);

            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            auto* buttons = new Card(QStringLiteral("Buttons and chips"));
            auto* line = new QHBoxLayout;
            const std::pair<const char*, const char*> kinds[] = {{"Save", "primary"},
                                                                 {"Cancel", ""},
                                                                 {"Delete", "destructive"},
                                                                 {"Delete for good", "danger"}};
            for (const auto& [text, cls] : kinds) {
                auto* b = new QPushButton(QLatin1String(text));
                // Cancel has an empty class and is left unstyled, so the row also shows how a
                // plain button looks.
                if (*cls)
                    Theme::setStyleClass(b, QLatin1String(cls));
                line->addWidget(b);
            }
            auto* disabled = new QPushButton(QStringLiteral("Disabled"));
            Theme::setStyleClass(disabled, QStringLiteral("primary"));
            disabled->setEnabled(false);
            line->addWidget(disabled);
            auto* busy = new BusyButton(QStringLiteral("Send"));
            Theme::setStyleClass(busy, QStringLiteral("primary"));
            // The button is never released, so the picture shows it in its busy state.
            busy->setBusy(true, QStringLiteral("Sending..."));
            line->addWidget(busy);
            line->addStretch();
            buttons->body()->addLayout(line);
            auto* chips = new QHBoxLayout;
            // One status for each tone, in the order Good, Waiting, Bad, Neutral and Info, as the
            // rows of statusTone_data list them.
            for (const char* s : {"Active", "Pending", "Rejected", "Inactive", "Graduated"})
                chips->addWidget(new StatusChip(QLatin1String(s), toneForStatus(QLatin1String(s))));
            chips->addStretch();
            buttons->body()->addLayout(chips);
            auto* fieldLabel = new QLabel(QStringLiteral("Amount"));
            Theme::setStyleClass(fieldLabel, QStringLiteral("label"));
            auto* field = new QLineEdit(QStringLiteral("25000"));
            fieldLabel->setBuddy(field);
            auto* figure = new QLabel(QString::fromUtf8("₦1,234,567"));
            Theme::setStyleClass(figure, QStringLiteral("figure"));
            buttons->addWidget(fieldLabel);
            buttons->addWidget(field);
            auto* inputs = new QHBoxLayout;
            auto* combo = new QComboBox;
            combo->addItems({"JSS 1A", "JSS 1B"});
            auto* spin = new QSpinBox;
            spin->setValue(12);
            auto* date = new QDateEdit(QDate(2025, 3, 4));
            date->setCalendarPopup(true);
            auto* off = new QComboBox;
            off->addItem(QStringLiteral("Disabled"));
            off->setEnabled(false);
            // The casts give the list a single element type; the loop could not deduce one from
            // three different widget classes.
            for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin),
                               static_cast<QWidget*>(date), static_cast<QWidget*>(off)})
                inputs->addWidget(w);
            buttons->body()->addLayout(inputs);
            buttons->addWidget(figure);
            buttons->body()->addStretch();
            row->addWidget(buttons, 3);

            auto* states = new Card(QStringLiteral("States"));
            states->addWidget(new LoadingState);
            states->addWidget(new EmptyState(QStringLiteral("No payments yet"),
                                             QStringLiteral("Payments you record appear here.")));
            row->addWidget(states, 2);
            layout->addLayout(row);

            auto* pager = new Pagination;
            pager->setState(5, 95, 10);
            pager->setPageSizeChoice(true);
            layout->addWidget(pager);
            page.resize(1180, 880);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Focus goes to the field after the page is exposed, so the picture also shows how a
            // focused input looks.
            field->setFocus();
            QCoreApplication::processEvents();
            savePng(&page, scheme == Theme::Scheme::Dark ? "gallery-dark" : "gallery-light");
            // Only the dark picture of this dialog is made here, as credentialHandover already
            // saves one under the light scheme.
            if (scheme == Theme::Scheme::Dark) {
                SampleWindow host;
                host.show();
                QVERIFY(QTest::qWaitForWindowExposed(&host));
                CredentialHandoverDialog dialog(&host);
                dialog.showRows({{"Ngozi Okafor", "n.okafor@school.ng", "Tmp-4821", true}},
                                CredentialHandoverDialog::defaultTitle(), QStringLiteral("Email / staff ID"));
                QCoreApplication::processEvents();
                savePng(&host, "credential-handover-dark");
            }
        }
        // The scheme belongs to the whole application, so a test added after this one would
        // otherwise run in the dark scheme.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }
};

// Creates the QApplication that qApp refers to and runs the slots. The moc include below is needed
// because a class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
