// The grade lookup every score display uses: the standard scale's boundaries, a school's own scale in any
// order, and the badge's rank colours.
#include "core/grading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace zentrova;
using grading::Band;
using grading::GradeTone;

// The test table keeps its cells as QVariant, so both types are declared to the meta-type system
// for use as columns.
Q_DECLARE_METATYPE(QList<grading::Band>)
Q_DECLARE_METATYPE(grading::GradeTone)

class TestGrading : public QObject {
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void schoolBandsFromSettings();
};

void TestGrading::lookup_data() {
    QTest::addColumn<QList<Band>>("bands");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<GradeTone>("tone");

    // An empty list means that the school has no scale of its own, so the rows using it check the
    // built-in one.
    const QList<Band> standard;
    QTest::newRow("70 is A") << standard << 70.0 << "Grade A"
                             << "Excellent" << GradeTone::First;
    // Scores are compared as they are, not rounded: 69.5 stays under the 70 needed for an A.
    QTest::newRow("69.5 is B") << standard << 69.5 << "Grade B"
                               << "Very Good" << GradeTone::Second;
    QTest::newRow("60 is B") << standard << 60.0 << "Grade B"
                             << "Very Good" << GradeTone::Second;
    QTest::newRow("50 is C") << standard << 50.0 << "Grade C"
                             << "Good" << GradeTone::Third;
    QTest::newRow("49.9 is D") << standard << 49.9 << "Grade D"
                               << "Pass" << GradeTone::Lower;
    QTest::newRow("40 is E") << standard << 40.0 << "Grade E"
                             << "Fair" << GradeTone::Lower;
    // Only the last band gets the Lowest tone. The E at 40 is still Lower, and half a point less
    // changes both the letter and the colour.
    QTest::newRow("39.5 is F, red") << standard << 39.5 << "Grade F"
                                    << "Fail" << GradeTone::Lowest;
    QTest::newRow("0 is F") << standard << 0.0 << "Grade F"
                            << "Fail" << GradeTone::Lowest;
    // Scores outside 0 to 100 are not rejected: 120 takes the top band, and -3 below takes the
    // bottom one.
    QTest::newRow("above 100") << standard << 120.0 << "Grade A"
                               << "Excellent" << GradeTone::First;
    QTest::newRow("negative") << standard << -3.0 << "Grade F"
                              << "Fail" << GradeTone::Lowest;

    // Listed out of order on purpose. Sorted by minimum they run D 75, M 65, P 50, X 10, and the
    // tone follows that rank, not the letter or the position in this list.
    const QList<Band> anyOrder{
        {"P", 50, "Pass"}, {"D", 75, "Distinction"}, {"X", 10, "Fail"}, {"M", 65, "Merit"}};
    QTest::newRow("custom scale sorted: 80") << anyOrder << 80.0 << "Grade D"
                                             << "Distinction" << GradeTone::First;
    QTest::newRow("custom scale sorted: 65") << anyOrder << 65.0 << "Grade M"
                                             << "Merit" << GradeTone::Second;
    QTest::newRow("custom scale sorted: 64.5") << anyOrder << 64.5 << "Grade P"
                                               << "Pass" << GradeTone::Third;
    QTest::newRow("lowest minScore 10, score 10") << anyOrder << 10.0 << "Grade X"
                                                  << "Fail" << GradeTone::Lowest;
    // 5 is under the smallest minimum, yet the lowest band still takes it, so a score never ends
    // up without a grade.
    QTest::newRow("lowest minScore 10, score 5") << anyOrder << 5.0 << "Grade X"
                                                 << "Fail" << GradeTone::Lowest;

    // The only band is first and last at once, and being last decides the tone, so even 90 is
    // shown as Lowest.
    const QList<Band> single{{"S", 40, "Sat"}};
    QTest::newRow("single band, above") << single << 90.0 << "Grade S"
                                        << "Sat" << GradeTone::Lowest;
    QTest::newRow("single band, below") << single << 12.0 << "Grade S"
                                        << "Sat" << GradeTone::Lowest;

    // 56 misses C4 at 60 and meets C5 at 55, the fifth of seven bands. Ranks after the third share
    // the Lower tone until the last one. The empty remarks must come back empty, not be filled
    // from the standard scale.
    const QList<Band> seven{{"A1", 75, ""}, {"B2", 70, ""}, {"B3", 65, ""}, {"C4", 60, ""},
                            {"C5", 55, ""}, {"C6", 50, ""}, {"F9", 0, ""}};
    QTest::newRow("fourth band and below orange") << seven << 56.0 << "Grade C5"
                                                  << "" << GradeTone::Lower;
}

void TestGrading::lookup() {
    QFETCH(QList<Band>, bands);
    QFETCH(double, score);
    QFETCH(QString, display);
    QFETCH(QString, remark);
    QFETCH(GradeTone, tone);
    const grading::Grade grade = grading::gradeFor(score, bands);
    QCOMPARE(grade.displayGrade, display);
    // Skips the six characters of "Grade ", so "Grade C5" leaves "C5" to compare with the bare
    // grade.
    QCOMPARE(grade.waec, display.mid(6));
    QCOMPARE(grade.remark, remark);
    QCOMPARE(grade.tone, tone);
    // A scale built once grades alike.
    QCOMPARE(grading::Scale(bands).grade(score), grade);
}

void TestGrading::schoolBandsFromSettings() {
    // A minimum may be stored as text or as a number, so "75" and 0 must both be read. The stray
    // text at the end is not a record and is dropped without spoiling the other bands.
    const QJsonArray stored{QJsonObject{{"grade", "A"}, {"minScore", "75"}, {"remark", "Top"}},
                            QJsonObject{{"grade", "F"}, {"minScore", 0}, {"remark", "Fail"}},
                            QJsonValue("junk")};
    QCOMPARE(grading::bandsFrom(stored), (QList<Band>{{"A", 75, "Top"}, {"F", 0, "Fail"}}));
    // The standard scale would give 74.5 an A, so getting F proves that the school's own minimum
    // of 75 was used.
    QCOMPARE(grading::gradeFor(74.5, grading::bandsFrom(stored)).waec, QString("F"));
    // None of its own: the standard scale.
    QCOMPARE(grading::bandsFrom(QJsonValue()), QList<Band>());
    // A scale built without bands holds the standard ones, although reading absent settings gives
    // an empty list.
    QCOMPARE(grading::Scale().bands(), grading::standardScale());
}

QTEST_GUILESS_MAIN(TestGrading)
#include "test_grading.moc"
