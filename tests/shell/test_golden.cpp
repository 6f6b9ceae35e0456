#include "shell/theme.h"
#include "shell/widgets/spinner.h"
#include "support/golden.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;
using zentrova::golden::check;
using zentrova::golden::compareImages;

namespace {

// A small window of the program's shape: a button on a card-coloured ground.
QImage screen(QPoint buttonAt, QColor button, int noise = 0) {
    QImage img(320, 200, QImage::Format_ARGB32);
    img.fill(QColor(0xf5, 0xf6, 0xfa));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(button);
    p.drawRoundedRect(QRect(buttonAt, QSize(96, 32)), 6, 6);
    p.end();
    // Rounding that differs between two renderers: every pixel of a wide strip a little off.
    for (int y = 0; y < img.height() && noise; y += 2) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(qBound(0, qRed(line[x]) - noise, 255), qGreen(line[x]), qBlue(line[x]));
    }
    return img;
}

QString readable(const QString& file) {
    return QFile::exists(file) ? file : QString();
}

} // namespace

class TestGolden : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_goldens.isValid() && m_output.isValid());
        qputenv("ZENTROVA_GOLDEN_DIR", m_goldens.path().toUtf8());
        qunsetenv("ZENTROVA_UPDATE_GOLDENS");
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void pictures_data() {
        QTest::addColumn<QImage>("actual");
        QTest::addColumn<bool>("matches");
        const QColor accent(0x4f, 0x46, 0xe5);
        QTest::newRow("the same") << screen({40, 60}, accent) << true;
        QTest::newRow("anti-aliasing noise") << screen({40, 60}, accent, 6) << true;
        QTest::newRow("button moved by 3 px") << screen({43, 60}, accent) << false;
        QTest::newRow("button moved by 1 px") << screen({40, 61}, accent) << false;
        QTest::newRow("accent a shade darker") << screen({40, 60}, accent.darker(130)) << false;
        QTest::newRow("other size") << screen({40, 60}, accent).copy(0, 0, 320, 199) << false;
    }
    void pictures() {
        QFETCH(QImage, actual);
        QFETCH(bool, matches);
        const auto d = compareImages(actual, screen({40, 60}, QColor(0x4f, 0x46, 0xe5)));
        QVERIFY2(d.matches() == matches, qPrintable(QString::number(d.differing)));
        QCOMPARE(d.diff.size(), QSize(320, 200));
    }

    // The first picture fails until it is stored; a changed look fails with the new picture and its
    // differences beside the output; the update accepts it.
    void storeCompareAndUpdate() {
        QWidget window;
        window.resize(240, 80);
        auto* layout = new QHBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Save Student"));
        Theme::setStyleClass(button, QStringLiteral("primary"));
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString out = m_output.filePath(QStringLiteral("sub/button.png"));
        const QString newFile = m_output.filePath(QStringLiteral("sub/button.new.png"));
        const QString diffFile = m_output.filePath(QStringLiteral("sub/button.diff.png"));

        QString problem = check(window, out);
        QVERIFY2(problem.contains(QStringLiteral("no golden")), qPrintable(problem));
        QCOMPARE(readable(newFile), newFile);
        QCOMPARE(readable(out), out);

        qputenv("ZENTROVA_UPDATE_GOLDENS", "1");
        QCOMPARE(check(window, out), QString());
        qunsetenv("ZENTROVA_UPDATE_GOLDENS");
        const QString stored = golden::pathFor(out);
        QVERIFY(stored.startsWith(m_goldens.path() + u'/'));
        QVERIFY(stored.endsWith(QStringLiteral("/test_golden/button.png")));
        QCOMPARE(readable(stored), stored);

        QCOMPARE(check(window, out), QString());
        QVERIFY(!QFile::exists(newFile));
        QVERIFY(!QFile::exists(diffFile));

        button->setText(QStringLiteral("Save Staff"));
        problem = check(window, out);
        QVERIFY2(problem.contains(QStringLiteral("differs from its golden")), qPrintable(problem));
        QCOMPARE(readable(newFile), newFile);
        QCOMPARE(readable(diffFile), diffFile);
        QCOMPARE(QImage(diffFile).size(), QImage(stored).size());

        window.resize(260, 80);
        problem = check(window, out);
        QVERIFY2(problem.contains(QStringLiteral("is 260x80")), qPrintable(problem));

        qputenv("ZENTROVA_UPDATE_GOLDENS", "1");
        QCOMPARE(check(window, out), QString());
        qunsetenv("ZENTROVA_UPDATE_GOLDENS");
        QCOMPARE(check(window, out), QString());
    }

    // A spinner's frame, the service's port, the time of day and today's date differ on every run and are
    // covered; the text beside them is still compared.
    void partsThatChangeEveryRun() {
        QWidget window;
        window.resize(900, 60);
        auto* layout = new QHBoxLayout(&window);
        auto* spinner = new Spinner(20);
        auto* link = new QLabel(QStringLiteral("Connected to http://127.0.0.1:40537/api/v1"));
        auto* clock = new QLabel(QStringLiteral("Last Sync: 17:36"));
        auto* plain = new QLabel(QStringLiteral("All changes synced"));
        const auto dated = [](const QDate& d) {
            return QLocale::c().toString(d, QStringLiteral("d MMM yyyy"));
        };
        auto* released = new QLabel(QStringLiteral("Released ") + dated(QDate::currentDate()));
        for (QWidget* w :
             {static_cast<QWidget*>(spinner), static_cast<QWidget*>(link), static_cast<QWidget*>(clock),
              static_cast<QWidget*>(plain), static_cast<QWidget*>(released)})
            layout->addWidget(w);
        layout->addStretch();
        // Slots of their own width, so that a changed text moves nothing beside it.
        link->setFixedWidth(300);
        clock->setFixedWidth(120);
        released->setFixedWidth(160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString out = m_output.filePath(QStringLiteral("footer.png"));
        qputenv("ZENTROVA_UPDATE_GOLDENS", "1");
        QCOMPARE(check(window, out), QString());
        qunsetenv("ZENTROVA_UPDATE_GOLDENS");

        QTest::qWait(200); // the spinner turns on
        link->setText(QStringLiteral("Connected to http://127.0.0.1:54179/api/v1"));
        clock->setText(QStringLiteral("Last Sync: 17:37"));
        released->setText(QStringLiteral("Released ") + QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(check(window, out), QString());

        plain->setText(QStringLiteral("1 change waiting"));
        QVERIFY(!check(window, out).isEmpty());
    }

    // Two rows of a table that save under one name would take turns as the golden: the second is refused.
    void oneNameOnePicture_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << QStringLiteral("Paid");
        QTest::newRow("second") << QStringLiteral("Unpaid");
    }
    void oneNameOnePicture() {
        QFETCH(QString, text);
        QLabel label(text);
        label.resize(120, 30);
        qputenv("ZENTROVA_UPDATE_GOLDENS", "1");
        const QString problem = check(label, m_output.filePath(QStringLiteral("status.png")));
        qunsetenv("ZENTROVA_UPDATE_GOLDENS");
        if (QTest::currentDataTag() == QByteArray("first"))
            QCOMPARE(problem, QString());
        else
            QVERIFY2(
                problem.contains(QStringLiteral("already holds the picture of oneNameOnePicture(first)")),
                qPrintable(problem));
    }

private:
    QTemporaryDir m_goldens;
    QTemporaryDir m_output;
};

QTEST_MAIN(TestGolden)

#include "test_golden.moc"
