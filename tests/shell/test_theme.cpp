/*
 * Checks the theme through its public functions: colour contrast computed from the tokens, the
 * generated stylesheet, the palette and font of the application, the built-in fonts, tinted icons
 * and control heights. Two helpers turn a pair of colours into a contrast ratio, and a data-driven
 * test feeds them named tokens from both schemes. Other tests act on the single QApplication, so
 * the current scheme is state they share. Those that switch it end by applying the fixed light
 * scheme, which is where the later tests start.
 */
#include "shell/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace zentrova;

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by its
// share in perceived brightness. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        // Very dark channels lie on the straight part of the curve: 0.03 gives about 0.0023, while
        // 0.5 takes the power branch and gives about 0.214.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour always goes on top, so argument order does not matter and the result is at
// least 1. Black and white give 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above
// zero.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::applyScheme(*qApp, Theme::Scheme::Light); }

    void textContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("pair");
        // Two schemes with 21 pairs each make 42 rows. A name with a slash means foreground over
        // background; a single name means a status chip.
        for (bool dark : {false, true}) {
            const char* scheme = dark ? "dark" : "light";
            for (const char* pair : {"text/bg",
                                     "text/surface",
                                     "text/surface-muted",
                                     "text/accent-soft",
                                     "text-muted/bg",
                                     "text-muted/surface",
                                     "text-muted/surface-muted",
                                     "accent/surface",
                                     "accent/bg",
                                     "accent/accent-soft",
                                     "on-accent/accent",
                                     "on-accent/bad",
                                     "good",
                                     "waiting",
                                     "bad",
                                     "neutral",
                                     "info",
                                     "good/surface",
                                     "waiting/surface",
                                     "bad/surface",
                                     "info/surface"})
                QTest::addRow("%s %s", scheme, pair) << dark << QString::fromLatin1(pair);
        }
    }

    // Every text colour the theme puts on a background reads at 4.5 : 1 or better.
    void textContrast() {
        QFETCH(bool, dark);
        QFETCH(QString, pair);
        const ThemeTokens& t = dark ? ThemeTokens::darkScheme() : ThemeTokens::light();
        // The keys have to match the names in the rows. A status name stands for its text colour,
        // so "on-accent/bad" measures onAccent on bad.text used as a fill.
        const QHash<QString, QColor> named{
            {"bg", t.bg},
            {"surface", t.surface},
            {"surface-muted", t.surfaceMuted},
            {"text", t.text},
            {"text-muted", t.textMuted},
            {"accent", t.accent},
            {"accent-soft", t.accentSoft},
            {"on-accent", t.onAccent},
            {"bad", t.bad.text},
            {"good", t.good.text},
            {"waiting", t.waiting.text},
            {"info", t.info.text},
        };
        QColor fg;
        QColor bg;
        const QStringList parts = pair.split(u'/');
        if (parts.size() == 1) { // a status chip: its text on its own background
            // A new chip row needs an entry here too, because value() turns an unknown key into
            // the enumerator with value zero.
            const QHash<QString, Tone> tones{{"good", Tone::Good},
                                             {"waiting", Tone::Waiting},
                                             {"bad", Tone::Bad},
                                             {"neutral", Tone::Neutral},
                                             {"info", Tone::Info}};
            fg = t.tone(tones.value(pair)).text;
            bg = t.tone(tones.value(pair)).background;
        } else {
            fg = named.value(parts[0]);
            bg = named.value(parts[1]);
        }
        // A name missing from the hash yields an invalid QColor, whose channels read as black.
        // Without this check it could pass the ratio test against a light colour.
        QVERIFY2(fg.isValid() && bg.isValid(), qPrintable(pair));
        const double ratio = contrast(fg, bg);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 is %2 : 1").arg(pair).arg(ratio, 0, 'f', 2)));
    }

    void styleSheetHasEveryToken() {
        for (bool dark : {false, true}) {
            const QString qss = Theme::styleSheet(dark ? ThemeTokens::darkScheme() : ThemeTokens::light());
            QVERIFY(qss.contains(QLatin1String("QPushButton[class=\"primary\"]")));
            // The sheet may not use this character for anything else, not even in a comment, since
            // one occurrence fails the test.
            QVERIFY2(!qss.contains(u'@'), "a placeholder was left in the stylesheet");
            // Each scheme is recognised by a colour of its own. The search is case-sensitive, so
            // the hex digits must be written in lower case.
            QVERIFY(qss.contains(dark ? QLatin1String("#818cf8") : QLatin1String("#4f46e5")));
        }
    }

    void schemeFollowsPaletteLightness() {
        QPalette light;
        // Only the Window role is set, to greys far from the middle, so the test does not fix
        // where light turns into dark.
        light.setColor(QPalette::Window, QColor(0xEFEFEF));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x202020));
        QCOMPARE(Theme::schemeOf(light), Theme::Scheme::Light);
        QCOMPARE(Theme::schemeOf(dark), Theme::Scheme::Dark);
    }

    void applySetsPaletteAndFont() {
        // The suite starts in light, so dark goes first: otherwise the palette checks could pass
        // without any switch having happened.
        Theme::applyScheme(*qApp, Theme::Scheme::Dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), ThemeTokens::darkScheme().bg);
        QCOMPARE(QApplication::palette().color(QPalette::Text), ThemeTokens::darkScheme().text);
        QVERIFY(Theme::isDark());
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), ThemeTokens::light().bg);
        // QFontInfo reports the font really matched, while QFont::family() would only repeat the
        // requested name even if a fallback were in use.
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Poppins"));
        QCOMPARE(QApplication::font().pixelSize(), 13);
    }

    // The offscreen platform is light: following the system gives the light scheme, and a theme change
    // from the platform applies it again, while a fixed scheme ignores the platform.
    void followsSystemThemeChanges() {
        Theme::applyScheme(*qApp, Theme::Scheme::Dark);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changed(Theme::instance(), &Theme::changed);
        QEvent fixedChange(QEvent::ThemeChange);
        // The event goes to the QWindow, not the widget, and that handle exists only once the
        // window has been shown.
        QCoreApplication::sendEvent(window.windowHandle(), &fixedChange);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(Theme::isDark());

        Theme::apply(*qApp);
        QCOMPARE(Theme::scheme(), Theme::Scheme::Light);
        // Drops whatever apply() itself emitted, so that the count below covers the two events
        // alone.
        changed.clear();
        QEvent change(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window.windowHandle(), &change);
        QCoreApplication::sendEvent(window.windowHandle(), &change);
        QTRY_COMPARE(changed.count(), 1);
        // Gives a late second signal the chance to arrive; the wait above stops as soon as the
        // count is 1.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1); // one re-application for the burst of events
        QCOMPARE(QApplication::palette().color(QPalette::Window), ThemeTokens::light().bg);
        // Ends the following of the platform, so that no theme event can change the scheme under
        // later tests.
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }

    void fontsAreCompiledIn() {
        const QFont title = Theme::font(TextRole::PageTitle);
        QCOMPARE(QFontInfo(title).family(), QStringLiteral("Poppins"));
        QCOMPARE(QFontInfo(title).styleName(), QStringLiteral("SemiBold"));
        QCOMPARE(title.pixelSize(), 20);
        // Table figures: every digit has the same advance.
        const QFontMetrics figures(Theme::font(TextRole::Body, true));
        QCOMPARE(QFontInfo(Theme::font(TextRole::Body, true)).family(), QStringLiteral("Poppins Tabular"));
        // The digit 1 is the reference and so is left out of the list; in proportional figures it
        // is usually the narrowest.
        for (QChar d : QStringLiteral("023456789"))
            QCOMPARE(figures.horizontalAdvance(d), figures.horizontalAdvance(u'1'));
    }

    void iconIsTintedAndCached() {
        const QColor colour(0x15803D);
        const QIcon icon = Theme::icon(QStringLiteral("check"), colour);
        QVERIFY(!icon.isNull());
        const QImage img = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor px = img.pixelColor(x, y);
                // Only fully opaque pixels are compared. Antialiased edges are blended, and
                // rounding in premultiplied form can shift their colour slightly.
                if (px.alpha() == 255) {
                    ++inked;
                    QCOMPARE(px.rgb(), colour.rgb());
                }
            }
        // Without a minimum, an empty picture would pass, since the loop would have compared
        // nothing.
        QVERIFY(inked > 20);
        // Copies of one QIcon share a cache key, while an icon built anew gets another, so equal
        // keys show that the second call reused the first result.
        QCOMPARE(Theme::icon(QStringLiteral("check"), colour).cacheKey(), icon.cacheKey());
        QVERIFY(Theme::icon(QStringLiteral("no-such-icon"), colour).isNull());
    }

    // Inputs and buttons are 36 px high, with and without the focus ring.
    void controlHeights() {
        QWidget w;
        // The layout hands its widgets to w, which deletes them when it leaves scope.
        auto* layout = new QVBoxLayout(&w);
        auto* edit = new QLineEdit;
        auto* other = new QLineEdit;
        auto* primary = new QPushButton(QStringLiteral("Save"));
        Theme::setStyleClass(primary, QStringLiteral("primary"));
        auto* plain = new QPushButton(QStringLiteral("Cancel"));
        for (QWidget* c : {static_cast<QWidget*>(edit), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(primary), static_cast<QWidget*>(plain)})
            layout->addWidget(c, 0, Qt::AlignTop);
        layout->addStretch();
        w.resize(300, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Focus starts on the other field so that edit is measured without the ring first, then
        // with it; the last round does the same for the primary button.
        for (QWidget* focus :
             {static_cast<QWidget*>(other), static_cast<QWidget*>(edit), static_cast<QWidget*>(primary)}) {
            focus->setFocus();
            QCoreApplication::processEvents();
            w.layout()->activate();
            QCOMPARE(edit->sizeHint().height(), 36);
            QCOMPARE(primary->sizeHint().height(), 36);
            QCOMPARE(plain->sizeHint().height(), 36);
        }
    }
};

// Creates the QApplication behind qApp and runs the slots in the order they are declared.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"
