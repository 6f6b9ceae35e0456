/*
 * Checks isNewerVersion against a table of version pairs that follows Semantic Versioning
 * precedence, plus text that is no valid version. The data function fills the rows and isNewer
 * runs once for each, comparing the answer and, where it is true, asking again with the arguments
 * swapped.
 */
#include "core/semver.h"

#include <QTest>

using namespace zentrova;

class TestSemver : public QObject {
    Q_OBJECT

private slots:
    void isNewer_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "1.1.1"
                               << "1.1.0" << true;
        QTest::newRow("minor beats patch") << "1.2.0"
                                           << "1.1.9" << true;
        // As text "1.10.0" sorts before "1.9.0", because '1' is below '9'; as numbers 10 is above
        // 9.
        QTest::newRow("numeric, not text, order") << "1.10.0"
                                                  << "1.9.0" << true;
        QTest::newRow("major") << "2.0.0"
                               << "1.99.99" << true;
        QTest::newRow("equal") << "1.1.0"
                               << "1.1.0" << false;
        QTest::newRow("older") << "1.0.9"
                               << "1.1.0" << false;
        QTest::newRow("release beats its pre-release") << "1.2.0"
                                                       << "1.2.0-rc.1" << true;
        QTest::newRow("pre-release below its release") << "1.2.0-rc.1"
                                                       << "1.2.0" << false;
        // The minor numbers differ, 2 against 1, so the pre-release part does not matter here.
        QTest::newRow("pre-release of a newer version") << "1.2.0-beta"
                                                        << "1.1.0" << true;
        // The first identifiers are equal, so the second decides, as numbers: 10 beats 9, though
        // "10" sorts below "9" as text.
        QTest::newRow("pre-release numeric identifiers") << "1.2.0-rc.10"
                                                         << "1.2.0-rc.9" << true;
        QTest::newRow("alphanumeric beats numeric identifier") << "1.2.0-rc.a"
                                                               << "1.2.0-rc.1" << true;
        // The shared identifiers are equal, so the longer list wins.
        QTest::newRow("longer identifier list beats prefix") << "1.2.0-alpha.1"
                                                             << "1.2.0-alpha" << true;
        QTest::newRow("ASCII order of identifiers") << "1.2.0-beta"
                                                    << "1.2.0-alpha" << true;
        // Without the part after the plus sign both sides are 1.1.0, hence equal and not newer.
        QTest::newRow("build metadata ignored") << "1.1.0+build.9"
                                                << "1.1.0" << false;
        // A v in front is accepted, unlike the sign, space and leading zero in the rows further
        // down.
        QTest::newRow("leading v") << "v1.2.0"
                                   << "1.1.0" << true;
        // The larger number is 2 to the power of 64 minus 1, the top of an unsigned 64-bit
        // integer. A double would round both to the same value and lose the difference.
        QTest::newRow("huge numbers") << "1.18446744073709551615.0"
                                      << "1.18446744073709551614.0" << true;
        // Invalid text is never newer, in either position.
        QTest::newRow("empty") << ""
                               << "1.1.0" << false;
        QTest::newRow("two parts") << "2.0"
                                   << "1.1.0" << false;
        // Would be newer if the parser stopped after three parts, so the extra part has to make
        // the text invalid.
        QTest::newRow("four parts") << "2.0.0.0"
                                    << "1.1.0" << false;
        QTest::newRow("leading zero") << "01.2.0"
                                      << "1.1.0" << false;
        QTest::newRow("leading zero in pre-release number") << "2.0.0-01"
                                                            << "1.1.0" << false;
        QTest::newRow("empty pre-release") << "2.0.0-"
                                           << "1.1.0" << false;
        QTest::newRow("empty build") << "2.0.0+"
                                     << "1.1.0" << false;
        QTest::newRow("empty pre-release identifier") << "2.0.0-a..b"
                                                      << "1.1.0" << false;
        QTest::newRow("letters") << "two.0.0"
                                 << "1.1.0" << false;
        QTest::newRow("sign") << "+2.0.0"
                              << "1.1.0" << false;
        QTest::newRow("space") << " 2.0.0"
                               << "1.1.0" << false;
        // One past the 64-bit limit: the text counts as invalid, although as a plain number this
        // minor part would outrank 1.
        QTest::newRow("overflow") << "1.18446744073709551616.0"
                                  << "1.1.0" << false;
        QTest::newRow("invalid current") << "2.0.0"
                                         << "garbage" << false;
    }
    // False rows are not swapped, because equal or invalid pairs are false both ways while an
    // older candidate turns true.
    void isNewer() {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(candidate, current), newer);
        // Strict order: never both ways.
        if (newer)
            QVERIFY(!isNewerVersion(current, candidate));
    }
};

QTEST_GUILESS_MAIN(TestSemver)
#include "test_semver.moc"
