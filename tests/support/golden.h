#pragma once

#include <QImage>
#include <QString>
#include <QTest>

class QWidget;

namespace zentrova::golden {

// How far a picture may stray from its stored golden: a pixel differs when one of its channels is off by
// more than kGoldenChannelTolerance, and the picture matches while at most kGoldenPixelFraction of its
// pixels differ. A moved button, a changed colour or a changed word differs in far more pixels than that.
inline constexpr int kGoldenChannelTolerance = 24;
inline constexpr double kGoldenPixelFraction = 0.0002;

struct GoldenDifference {
    qsizetype differing = 0; // pixels off by more than the channel tolerance
    qsizetype total = 0;
    int largest = 0; // the largest channel difference seen
    bool sizeDiffers = false;
    QImage diff; // the golden faded, the differing pixels in red
    bool matches() const;
};

// Compares two pictures pixel by pixel; pictures of different sizes never match.
GoldenDifference compareImages(const QImage& actual, const QImage& golden);

// Grabs `widget`, saves the picture to `outputFile` (under ZENTROVA_TEST_OUTPUT, as the tests always did)
// and compares it with tests/golden/<test program>/<file name> (ZENTROVA_GOLDEN_DIR moves the folder).
// What differs on every run is painted over in both: a spinner's frame, a pulsing dot, a label holding the
// service's port or a time of day, temporary passwords. On a mismatch <name>.new.png and <name>.diff.png are
// written beside `outputFile`; a missing golden is a mismatch. With ZENTROVA_UPDATE_GOLDENS=1 the golden is
// written instead. Returns what went wrong, or an empty text when the picture matches.
QString check(QWidget* widget, const QString& outputFile);
QString check(QWidget& widget, const QString& outputFile);
QString check(const QImage& picture, const QString& outputFile);

// Where the golden of `outputFile` is kept.
QString pathFor(const QString& outputFile);

} // namespace zentrova::golden

// Fails the running test unless the widget (or picture) matches its golden.
#define ZENTROVA_VERIFY_GOLDEN(widget, outputFile)                                                           \
    do {                                                                                                     \
        const QString goldenProblem_ = ::zentrova::golden::check((widget), (outputFile));                    \
        QVERIFY2(goldenProblem_.isEmpty(), qPrintable(goldenProblem_));                                      \
    } while (false)
