#include "shell/print/print_dialog.h"
#include "shell/print/print_document.h"
#include "shell/save_file.h"
#include "support/golden.h"
#include "support/pdf_checks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace zentrova;

namespace {

// Sizes are compared in PDF points, 72 to the inch: 210 mm is about 595.3 points, 297 mm about
// 841.9 and 10 mm about 28.3.
constexpr double kA4Width = test::kA4WidthPoints;
constexpr double kA4Height = test::kA4HeightPoints;
constexpr double kMargin = test::kTenMillimetresPoints;

using test::PdfPages;
using test::pdfPages;
// These references give the helpers shorter local names, which a using declaration could not do.
const auto& pageText = test::pdfPageText;
const auto& firstWordCorner = test::pdfFirstWordCorner;

QString paragraphs(int count, const QString& word) {
    QString html;
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<p>%1 %2</p>").arg(word).arg(i);
    return html;
}

// The callback gets an index that starts at 0 while the drawn text starts at 1, matching the page
// numbers that pageText takes. So index 1 draws "Painted page 2".
PrintDocument paintedPages(int count) {
    return PrintDocument::fromPages(count, [](QPainter& painter, const QRectF& page, int index) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        painter.drawText(page, Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Painted page %1").arg(index + 1));
        // An outline drawn with a pen reaches one unit past the rectangle's width and height, so
        // the right and bottom edges are pulled in by one to keep the frame inside the page.
        painter.drawRect(page.adjusted(0, 0, -1, -1));
    });
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void previewFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1280x800 less a panel") << QRect(0, 0, 1280, 770) << QRect(190, 24, 900, 722);
        QTest::newRow("tall screen") << QRect(0, 0, 1920, 1200) << QRect(510, 100, 900, 1000);
        QTest::newRow("narrow, second screen") << QRect(1280, 0, 800, 600) << QRect(1304, 24, 752, 552);
    }
    void previewFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(previewGeometry(available), expected);
        QVERIFY(available.contains(previewGeometry(available)));
    }
    void previewOpensZoomedToThePage() {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [](QPrinter* target) {
            PrintDocument::fromHtml(QStringLiteral("<h1>Receipt</h1><p>Ada Obi</p>")).paint(*target);
        });
        fitPreview(&dialog, nullptr);
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitInView);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.screen()->availableGeometry().contains(dialog.geometry()));
        for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
            if (!box->isEditable())
                continue;
            const QString shown = box->lineEdit()->text();
            QVERIFY2(box->lineEdit()->width() >= box->fontMetrics().horizontalAdvance(shown),
                     qPrintable(shown));
        }
        ZENTROVA_VERIFY_GOLDEN(dialog, QStringLiteral(ZENTROVA_TEST_OUTPUT "/print-preview.png"));
    }
    void pages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("pageTexts"); // a text each page must show, in page order

        QTest::newRow("one page") << "html" << QStringList{"<h1>Report Sheet</h1><p>Ada Obi</p>"}
                                  << QStringList{"Report Sheet Ada Obi"};
        QTest::newRow("explicit page break")
            << "html"
            << QStringList{"<p>First page</p><p style=\"page-break-before: always\">Second page</p>"}
            << QStringList{"First page", "Second page"};
        QTest::newRow("trailing page break")
            << "html" << QStringList{"<p style=\"page-break-after: always\">Only page</p>"}
            << QStringList{"Only page"};
        QTest::newRow("blank paragraphs past the page end")
            << "html"
            << QStringList{"<p>Only page</p>" + QString(QStringLiteral("<p>&nbsp;</p>")).repeated(120)}
            << QStringList{"Only page"};
        QTest::newRow("one sheet per page")
            << "sheets" << QStringList{"<h2>Sheet one</h2>", "<h2>Sheet two</h2>"}
            << QStringList{"Sheet one", "Sheet two"};
        QTest::newRow("sheet ending in a page break")
            << "sheets"
            << QStringList{"<p style=\"page-break-after: always\">Sheet one</p>", "<p>Sheet two</p>"}
            << QStringList{"Sheet one", "Sheet two"};
        QTest::newRow("painted pages")
            << "pages" << QStringList{} << QStringList{"Painted page 1", "Painted page 2"};
    }
    void pages() {
        QFETCH(QString, kind);
        QFETCH(QStringList, input);
        QFETCH(QStringList, pageTexts);
        const PrintDocument document = kind == u"html"     ? PrintDocument::fromHtml(input.first())
                                       : kind == u"sheets" ? PrintDocument::fromSheets(input)
                                                           : paintedPages(2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("document.pdf"));
        QCOMPARE(document.writePdf(path, QStringLiteral("Test")), QString());

        const PdfPages pages = pdfPages(path);
        QCOMPARE(pages.count, pageTexts.size());
        QCOMPARE(pages.sizes.size(), pageTexts.size());
        for (const QSizeF& size : pages.sizes) {
            QVERIFY2(qAbs(size.width() - kA4Width) < 0.5 && qAbs(size.height() - kA4Height) < 0.5,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
        for (int i = 0; i < pageTexts.size(); ++i)
            QVERIFY2(pageText(path, i + 1).contains(pageTexts[i]), qPrintable(pageText(path, i + 1)));

        // The printable area starts 10 mm from the top left corner of the sheet.
        const QPointF corner = firstWordCorner(path);
        QVERIFY2(corner.x() >= kMargin - 0.5 && corner.x() < kMargin + 2,
                 qPrintable(QString::number(corner.x())));
        QVERIFY2(corner.y() >= kMargin - 0.5 && corner.y() < kMargin + 20,
                 qPrintable(QString::number(corner.y())));
    }

    // Both inputs have to be longer than one page. The second column is the text of the final
    // item, which must land on the final page.
    void flowingContentEndsOnItsLastPage_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("last");
        QTest::newRow("paragraphs") << paragraphs(150, QStringLiteral("Line")) << "Line 150";
        QString table = QStringLiteral("<table border=\"1\" cellpadding=\"4\">");
        for (int i = 1; i <= 90; ++i)
            table += QStringLiteral("<tr><td>Row %1</td><td>Paid</td></tr>").arg(i);
        QTest::newRow("table rows") << table + QStringLiteral("</table>") << "Row 90";
    }
    void flowingContentEndsOnItsLastPage() {
        QFETCH(QString, html);
        QFETCH(QString, last);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flow.pdf"));
        QCOMPARE(writeHtmlPdf(path, html), QString());
        const int count = pdfPages(path).count;
        // With a single page the test would prove nothing about flowing, so short input counts as
        // a failure.
        QVERIFY(count >= 2);
        // Page numbers start at 1 here. Each page must have text, which rules out blank pages in
        // the middle as well as at the end.
        for (int page = 1; page <= count; ++page)
            QVERIFY2(!pageText(path, page).isEmpty(),
                     qPrintable(QStringLiteral("page %1 is blank").arg(page)));
        QVERIFY(pageText(path, count).contains(last));
    }

    void printerGetsTheSamePages() {
        // The print path paints the same document, and puts A4 portrait back even when the dialog's page
        // set-up chose another paper.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        // The function receives the printer as the dialog would and returns true for "accepted".
        // It sends the output to a PDF file and picks Letter landscape, which the print path has
        // to override. The path is captured by value, so the stored function does not depend on
        // the local variable.
        setPrintDialogStandIn([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        std::optional<PrintOutcome> outcome;
        printDocument(nullptr, paintedPages(2), QStringLiteral("Timetable"),
                      [&outcome](PrintOutcome result) { outcome = result; });
        // Cleared before the checks, because a failing QCOMPARE leaves the test at once. The
        // outcome is read without waiting, so printDocument has to report before it returns.
        setPrintDialogStandIn({});
        QCOMPARE(outcome, std::optional(PrintOutcome::Printed));
        const PdfPages pages = pdfPages(path);
        QCOMPARE(pages.count, 2);
        // Letter landscape would measure 792 by 612 points, far outside the tolerance around A4
        // portrait.
        QVERIFY(qAbs(pages.sizes.first().width() - kA4Width) < 0.5);
        QVERIFY(qAbs(pages.sizes.first().height() - kA4Height) < 0.5);
        QVERIFY(pageText(path, 2).contains(QStringLiteral("Painted page 2")));
        const QPointF corner = firstWordCorner(path);
        QVERIFY(corner.x() >= kMargin - 0.5 && corner.x() < kMargin + 2);

        // Returning false means the user cancelled. The outcome still holds Printed from the first
        // run, so finding Cancelled afterwards shows that the callback ran a second time.
        setPrintDialogStandIn([](QPrinter&) { return false; });
        printHtml(nullptr, QStringLiteral("<p>x</p>"), QStringLiteral("Cancelled"),
                  [&outcome](PrintOutcome result) { outcome = result; });
        setPrintDialogStandIn({});
        QCOMPARE(outcome, std::optional(PrintOutcome::Cancelled));
    }

    void previewPrintsTheSamePages() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("previewed.pdf"));
        // Only the orientation is changed here. If it were kept, the page height would be about
        // 595 points instead of 842 and the last check would fail.
        setPrintPreviewStandIn([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        std::optional<PrintOutcome> outcome;
        previewDocument(nullptr, paintedPages(3), QStringLiteral("Class"),
                        [&outcome](PrintOutcome result) { outcome = result; });
        setPrintPreviewStandIn({});
        QCOMPARE(outcome, std::optional(PrintOutcome::Printed));
        const PdfPages pages = pdfPages(path);
        QCOMPARE(pages.count, 3);
        QVERIFY(qAbs(pages.sizes.last().height() - kA4Height) < 0.5);
    }

    void saveAsPdf() {
        QTemporaryDir dir;
        QString offered;
        // The chooser holds references to dir and offered, so it must be cleared before they go
        // out of scope. It records the suggested name and then answers with a path of its own.
        setSavePathChooser([&](const QString& suggested, const QString&) {
            offered = QFileInfo(suggested).fileName();
            return dir.filePath(QStringLiteral("JSS1_A.pdf"));
        });
        std::optional<SaveOutcome> outcome;
        saveDocumentAsPdf(nullptr, paintedPages(2), QStringLiteral("JSS1/A"), QStringLiteral("Class"),
                          [&outcome](const SaveOutcome& result) { outcome = result; });
        // This result is waited for with the event loop running, unlike the print outcomes above.
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(int(outcome->status), int(SaveOutcome::Status::Saved));
        // The title "JSS1/A" must be offered as "JSS1_A.pdf". Had the slash stayed, QFileInfo
        // would have taken it for a folder and returned only the part after it.
        QCOMPARE(offered, QStringLiteral("JSS1_A.pdf"));
        QCOMPARE(pdfPages(outcome->path).count, 2);

        // A document that fails half way leaves the earlier file as it was.
        const QByteArray before = [&] {
            QFile f(outcome->path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // A painter that returns false reports that painting failed, and writePdf has to turn this
        // into an error text.
        const PrintDocument failing = PrintDocument::fromPainter([](QPagedPaintDevice&) { return false; });
        QVERIFY(!failing.writePdf(outcome->path).isEmpty());
        QFile after(outcome->path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        setSavePathChooser({});
    }

    // The folder "missing" is never created, so the write has to fail and say so through its
    // returned text.
    void unwritablePdf() {
        QTemporaryDir dir;
        QVERIFY(!writeHtmlPdf(dir.filePath(QStringLiteral("missing/folder.pdf")), QStringLiteral("<p>x</p>"))
                     .isEmpty());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestPrint)
#include "test_print.moc"
