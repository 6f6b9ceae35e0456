// The main window, the start-up placeholder and the links that leave the program.
#include "host/host_app.h"
#include "host/main_window.h"
#include "host/open_external.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace zentrova;

// Stands in for the system browser and mail/phone handlers.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // setUrlHandler() finds this by the name "open" and passes it the URL, so it has to stay a
    // slot that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class TestMainWindow : public QObject {
    Q_OBJECT

    UrlRecorder m_recorder;
    // Schemes that must be refused are listed too: if one were opened by mistake, the recorder
    // would count it and no real program would start.
    const QStringList m_schemes{"http", "https",      "mailto",   "tel", "file",
                                "ftp",  "javascript", "zentrova", "data"};

private slots:
    void initTestCase() {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
    }
    void cleanupTestCase() {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // The rows share one recorder, so the counts of 0 and 1 in openExternal() hold only when each
    // row starts with an empty list.
    void init() { m_recorder.opened.clear(); }

    void windowGeometry() {
        MainWindow window;
        window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zentrova - School Management System"));
        QCOMPARE(window.size(), QSize(1280, 840));
        QCOMPARE(window.minimumSize(), QSize(1024, 640));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(window.isVisible());
        // The mask drops other state bits, such as Qt::WindowActive, which a window that has just
        // been shown may carry.
        QCOMPARE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized),
                 Qt::WindowNoState);
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));

        // Both sides are below the minimum, so the window has to settle at 1024x640. The retrying
        // compare allows for a window system that applies sizes later.
        window.resize(800, 500);
        QTRY_COMPARE(window.size(), QSize(1024, 640));
        window.resize(1900, 1000);
        QTRY_COMPARE(window.size(), QSize(1900, 1000));
    }

    void contentSwap() {
        MainWindow window;
        // A QPointer turns null when its widget is destroyed, which lets the test tell a pending
        // deletion from a finished one.
        QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
        window.setContent(first);
        QCOMPARE(window.content(), first.data());

        auto* second = new QLabel(QStringLiteral("second"));
        window.setContent(second);
        QCOMPARE(window.content(), second);
        QVERIFY(first); // deleted later, not under the caller's feet
        // deleteLater() waits for an event loop and this function runs none, so the pending
        // deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        // If setContent() scheduled the old content for deletion without comparing it with the
        // new, the next flush would destroy the label still in use.
        window.setContent(second); // the same content again is kept
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.content(), second);
    }

    void startsWithTheSplash() {
        QTemporaryDir dir;
        HostApp host(AppConfig{QStringLiteral("http://127.0.0.1:9/api/v1"),
                               QStringLiteral("https://x/latest.json"), dir.path()});
        QWidget* content = host.window().content();
        QVERIFY(content);
        // The search is recursive, so the label may sit at any depth, but its text has to match in
        // full.
        const QList<QLabel*> labels = content->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel* l) {
            return l->text() == QLatin1String("Unlocking Secure Session...");
        }));
    }

    void openExternal_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://school.example.org/notice?id=1" << true;
        QTest::newRow("http") << "http://example.org" << true;
        // QUrl lower-cases the scheme while parsing, so this row ends up as https.
        QTest::newRow("HTTPS upper case") << "HTTPS://example.org" << true;
        QTest::newRow("mailto") << "mailto:bursar@school.example.org" << true;
        QTest::newRow("tel") << "tel:+2348012345678" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.org/file" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "zentrova://open" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("relative") << "notices/1" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
    }

    void openExternal() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // The qualifier is needed: inside this class a plain openExternal names the test slot
        // itself.
        QCOMPARE(zentrova::openExternal(QUrl(url)), opened);
        QCOMPARE(m_recorder.opened.size(), opened ? 1 : 0);
    }

    void linksAreRouted() {
        QLabel label(
            QStringLiteral("<a href=\"https://example.org\">site</a> <a href=\"file:///etc\">f</a>"));
        routeLinksExternally(&label);
        // With openExternalLinks on, QLabel would open the link itself instead of emitting
        // linkActivated, and the routing would be bypassed.
        QVERIFY(!label.openExternalLinks());
        emit label.linkActivated(QStringLiteral("https://example.org"));
        emit label.linkActivated(QStringLiteral("file:///etc"));

        QTextBrowser browser;
        routeLinksExternally(&browser);
        // With openLinks on, QTextBrowser would also try to load the clicked address as its own
        // document.
        QVERIFY(!browser.openLinks());
        emit browser.anchorClicked(QUrl(QStringLiteral("mailto:head@school.example.org")));
        emit browser.anchorClicked(QUrl(QStringLiteral("zentrova://x")));

        QCOMPARE(m_recorder.opened,
                 (QList<QUrl>{QUrl("https://example.org"), QUrl("mailto:head@school.example.org")}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
