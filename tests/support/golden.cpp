#include "support/golden.h"

#include "shell/widgets/busy_button.h"
#include "shell/widgets/credential_handover_dialog.h"
#include "shell/widgets/modal.h"
#if __has_include("shell/widgets/icon_spin.h")
#include "shell/widgets/icon_spin.h"
#else
#include "shell/workspace/icon_spin.h"
#endif
#if __has_include("shell/widgets/pulse_dot.h")
#include "shell/widgets/pulse_dot.h"
#else
#include "shell/workspace/pulse_dot.h"
#endif

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegion>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace zentrova::golden {

namespace {

// The goldens are drawn by FreeType on Linux; the font engines of other systems place every glyph a little
// differently, so there the pictures are only saved.
#ifdef Q_OS_LINUX
constexpr bool kComparedHere = true;
#else
constexpr bool kComparedHere = false;
#endif

bool updating() {
    return qEnvironmentVariableIntValue("ZENTROVA_UPDATE_GOLDENS") == 1;
}

// What turns or pulses on a timer paints a different frame on every run.
bool movesOnItsOwn(const QWidget* w) {
    if (w->inherits("zentrova::Spinner"))
        return true;
    if (const auto* dot = qobject_cast<const PulseDot*>(w))
        return dot->isPulsing();
    if (const auto* b = qobject_cast<const BusyButton*>(w))
        return b->isBusy();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        for (const IconSpin* spin : b->findChildren<IconSpin*>(Qt::FindDirectChildrenOnly))
            if (spin->isSpinning())
                return true;
    }
    // The splash's dots are a plain widget that names itself like a spinner.
    return w->accessibleName() == QLatin1String("Loading");
}

// Texts that differ on every run: the port the substitute service listens on and the time of day.
bool changesEveryRun(const QString& text) {
    static const QRegularExpression volatileText(
        QStringLiteral(R"((127\.0\.0\.1|localhost):\d+|\b\d{1,2}:\d{2}(:\d{2})?\b)"));
    return volatileText.match(text).hasMatch();
}

// Today's date, in the forms the program writes a date in (a release made today, a day picked by default).
bool showsToday(const QString& text) {
    const QDate today = QDate::currentDate();
    for (const char* form :
         {"d MMM yyyy", "d MMMM yyyy", "dd MMM yyyy", "MMM d, yyyy", "yyyy-MM-dd", "dd/MM/yyyy"}) {
        if (text.contains(QLocale::c().toString(today, QLatin1String(form))))
            return true;
    }
    return false;
}

// A part to paint over, in the colour the picture has at `sample` (its background, where no text is).
struct Cover {
    QRect box;
    QPoint sample;
};

QList<Cover> partsThatChange(const QWidget* root) {
    QList<Cover> out;
    // Only the part that shows: a label in a scrolled or clipped area is cut by every parent's edge.
    const auto inRoot = [root](const QWidget* w, const QRect& r) {
        QRect box(w->mapTo(root, r.topLeft()), r.size());
        for (const QWidget* p = w; p && p != root; p = p->parentWidget())
            if (const QWidget* up = p->parentWidget())
                box &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
        return box;
    };
    const auto whole = [&](const QWidget* w) {
        const QRect box = inRoot(w, w->rect());
        if (!box.isEmpty())
            out.append({box, box.topLeft()});
    };
    QList<QWidget*> parts = root->findChildren<QWidget*>();
    parts.prepend(const_cast<QWidget*>(root)); // a picture of the spinner or the busy button itself
    // An open dialog lies over the whole window: what is beneath it shows only blurred, in the backdrop.
    const QWidget* top = nullptr;
    for (const QWidget* w : std::as_const(parts))
        if (w != root && qobject_cast<const Modal*>(w) && w->isVisibleTo(root))
            top = w;
    for (const QWidget* w : std::as_const(parts)) {
        if (w != root && !w->isVisibleTo(root))
            continue;
        if (top && w != top && !top->isAncestorOf(w))
            continue;
        if (const auto* modal = qobject_cast<const Modal*>(w)) {
            // The blurred picture of the window behind a dialog is taken when it opens, of whatever the
            // window showed at that moment: only the dialog itself is compared.
            const QRect all = inRoot(w, w->rect());
            QRegion backdrop(all);
            for (const QWidget* part : modal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (part->isVisibleTo(root))
                    backdrop -= inRoot(modal, part->geometry());
            for (const QRect& r : backdrop)
                out.append({r, all.topLeft()});
        }
        if (const auto* handover = qobject_cast<const CredentialHandoverDialog*>(w)) {
            // Temporary passwords are made at random.
            const QTableWidget* table = handover->table();
            const int column = 2;
            for (int row = 0; row < table->rowCount(); ++row) {
                if (const QTableWidgetItem* item = table->item(row, column)) {
                    const QRect box = inRoot(table->viewport(), table->visualItemRect(item));
                    out.append({box, box.topLeft()});
                }
            }
        }
        if (movesOnItsOwn(w)) {
            whole(w);
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (changesEveryRun(label->text()) || showsToday(label->text()))
                whole(w);
        }
    }
    return out;
}

// Painted in the colour of the part's background, so that a part whose width follows its text (a time, a
// port) leaves no edge that moves.
void coverChanging(QImage& picture, const QWidget* root) {
    const qreal dpr = picture.devicePixelRatio();
    const QRect frame = picture.rect();
    const auto scaled = [dpr](const QRect& r) {
        return QRect(QPoint(qRound(r.x() * dpr), qRound(r.y() * dpr)),
                     QSize(qRound(r.width() * dpr), qRound(r.height() * dpr)));
    };
    QList<QPair<QRect, QColor>> covers;
    for (const Cover& c : partsThatChange(root)) {
        const QRect box = scaled(c.box).intersected(frame);
        const QPoint at(qRound(c.sample.x() * dpr), qRound(c.sample.y() * dpr));
        if (!box.isEmpty() && frame.contains(at))
            covers.append({box, picture.pixelColor(at)});
    }
    QPainter p(&picture);
    for (const auto& [box, colour] : covers)
        p.fillRect(box, colour);
}

// Windows are opaque: stored without an alpha channel and at the strongest compression, they take a
// quarter less room in the tree.
QImage storable(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return picture;
        }
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

QString siblingFile(const QString& outputFile, const char* suffix) {
    const QFileInfo info(outputFile);
    return info.dir().filePath(info.completeBaseName() + QLatin1String(suffix));
}

QString compareAndReport(const QImage& picture, const QString& outputFile) {
    const QString golden = pathFor(outputFile);
    // Two pictures under one name would take turns as the golden, and one of them would always fail.
    static QHash<QString, QString> takenBy;
    const QString taker = QStringLiteral("%1(%2)").arg(QLatin1String(QTest::currentTestFunction()),
                                                       QLatin1String(QTest::currentDataTag()));
    if (const auto it = takenBy.constFind(golden); it != takenBy.constEnd() && *it != taker)
        return QStringLiteral("%1 already holds the picture of %2; give this one its own name")
            .arg(golden, *it);
    takenBy.insert(golden, taker);
    if (updating()) {
        const QImage stored(golden);
        // Rewritten only when it changed, so that an update leaves untouched goldens as they are.
        if (!stored.isNull() && stored.size() == picture.size() &&
            compareImages(picture, stored).largest == 0)
            return {};
        if (!QDir().mkpath(QFileInfo(golden).path()) || !storable(picture).save(golden, "PNG", 0))
            return QStringLiteral("could not write the golden %1").arg(golden);
        return {};
    }
    if (!kComparedHere)
        return {};
    const QString newFile = siblingFile(outputFile, ".new.png");
    const QString diffFile = siblingFile(outputFile, ".diff.png");
    QFile::remove(newFile);
    QFile::remove(diffFile);
    const QImage stored(golden);
    if (stored.isNull()) {
        picture.save(newFile);
        return QStringLiteral("no golden %1 yet; the picture is in %2 (ZENTROVA_UPDATE_GOLDENS=1 stores it)")
            .arg(golden, newFile);
    }
    // Most pictures are the same to the pixel: one comparison of the pixel data, no difference picture.
    if (stored.convertToFormat(QImage::Format_ARGB32) == picture)
        return {};
    const GoldenDifference d = compareImages(picture, stored);
    if (d.matches())
        return {};
    picture.save(newFile);
    d.diff.save(diffFile);
    if (d.sizeDiffers)
        return QStringLiteral("%1 is %2x%3, its golden %4 is %5x%6; see %7")
            .arg(outputFile)
            .arg(picture.width())
            .arg(picture.height())
            .arg(golden)
            .arg(stored.width())
            .arg(stored.height())
            .arg(diffFile);
    return QStringLiteral("%1 differs from its golden %2 in %3 of %4 pixels (by up to %5 in a channel); "
                          "new picture %6, differences in red %7 (ZENTROVA_UPDATE_GOLDENS=1 accepts it)")
        .arg(outputFile, golden)
        .arg(d.differing)
        .arg(d.total)
        .arg(d.largest)
        .arg(newFile, diffFile);
}

} // namespace

bool GoldenDifference::matches() const {
    return !sizeDiffers && double(differing) <= double(total) * kGoldenPixelFraction;
}

GoldenDifference compareImages(const QImage& actualIn, const QImage& goldenIn) {
    const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32);
    const QImage golden = goldenIn.convertToFormat(QImage::Format_ARGB32);
    GoldenDifference d;
    d.sizeDiffers = actual.size() != golden.size();
    const QSize size = actual.size().expandedTo(golden.size());
    d.total = qsizetype(size.width()) * size.height();
    d.diff = QImage(size, QImage::Format_ARGB32);
    d.diff.fill(QColor(255, 0, 0));
    const int w = qMin(actual.width(), golden.width());
    const int h = qMin(actual.height(), golden.height());
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(d.diff.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (a[x] == g[x]) {
                const int grey = qGray(g[x]);
                out[x] = qRgb(191 + grey / 4, 191 + grey / 4, 191 + grey / 4);
                continue;
            }
            const int most =
                std::max({std::abs(qRed(a[x]) - qRed(g[x])), std::abs(qGreen(a[x]) - qGreen(g[x])),
                          std::abs(qBlue(a[x]) - qBlue(g[x])), std::abs(qAlpha(a[x]) - qAlpha(g[x]))});
            d.largest = std::max(d.largest, most);
            if (most > kGoldenChannelTolerance) {
                ++d.differing;
            } else {
                const int grey = qGray(g[x]);
                out[x] = qRgb(191 + grey / 4, 191 + grey / 4, 191 + grey / 4);
            }
        }
    }
    // Whatever lies outside the smaller picture stays red.
    d.differing += d.total - qsizetype(w) * h;
    return d;
}

QString pathFor(const QString& outputFile) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString root = qEnvironmentVariable("ZENTROVA_GOLDEN_DIR", QStringLiteral(ZENTROVA_GOLDEN_DIR));
    return QStringLiteral("%1/%2/%3").arg(root, program, QFileInfo(outputFile).fileName());
}

QString check(QWidget* widget, const QString& outputFile) {
    // A text cursor that blinks would be caught on or off; without the timer it stays on.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // A layout that grew with the last answer posts requests for the next level down; the picture shows
    // the settled layout, without running anything else that is queued.
    for (int level = 0; level < 10; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage grabbed = widget->grab().toImage();
    QDir().mkpath(QFileInfo(outputFile).path());
    if (!grabbed.save(outputFile))
        return QStringLiteral("could not write %1").arg(outputFile);
    QImage picture = grabbed.convertToFormat(QImage::Format_ARGB32);
    coverChanging(picture, widget);
    return compareAndReport(picture, outputFile);
}

QString check(QWidget& widget, const QString& outputFile) {
    return check(&widget, outputFile);
}

QString check(const QImage& picture, const QString& outputFile) {
    QDir().mkpath(QFileInfo(outputFile).path());
    if (!picture.save(outputFile))
        return QStringLiteral("could not write %1").arg(outputFile);
    return compareAndReport(picture.convertToFormat(QImage::Format_ARGB32), outputFile);
}

} // namespace zentrova::golden
