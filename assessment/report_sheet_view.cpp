#include "assessment/report_sheet_view.h"

#include "assessment/report_sheet.h"
#include "shell/theme.h"

#include <QAbstractTextDocumentLayout>

#include <cmath>

namespace zentrova::reportcards {

namespace {

// Paper stays paper whatever the theme: black on white, as printed.
const StyleRules kStyle(QStringLiteral("QTextBrowser#reportSheet { background: #ffffff; color: #111827; "
                                       "border: 1px solid @border@; border-radius: 6px; }"));

// Counts inside the sheet width: the text column is 690 - 2 * 16 = 658 pixels.
constexpr int kPaperPadding = 16;
constexpr int kSheetWidth = 690;

} // namespace

ReportSheetView::ReportSheetView(const QJsonObject& record, const QString& schoolName, QWidget* parent)
    : kit::SafeTextBrowser(parent)
    , m_schoolName(schoolName) {
    setObjectName(QStringLiteral("reportSheet"));
    setOpenLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed width: the sheet is laid out once, not again for every width the dialog passes through.
    setFixedWidth(kSheetWidth + 2 * frameWidth());
    document()->setDocumentMargin(kPaperPadding);
    QFont font(QStringLiteral("Poppins"));
    font.setPointSizeF(10);
    document()->setDefaultFont(font);
    QPalette paper = palette();
    paper.setColor(QPalette::Text, QColor(0x11, 0x18, 0x27));
    paper.setColor(QPalette::Base, Qt::white);
    setPalette(paper);
    setRecord(record);
}

void ReportSheetView::setRecord(const QJsonObject& record) {
    m_record = record;
    setHtml(sheetHtml(record, m_schoolName));
    setAccessibleName(QStringLiteral("Report sheet of %1").arg(studentName(record)));
    fitHeight();
}

QSize ReportSheetView::sizeHint() const {
    return {kSheetWidth, height()};
}

void ReportSheetView::fitHeight() {
    document()->setTextWidth(kSheetWidth);
    // Rounded up so that the last line is not cut: a text 812.3 high with a frame of 1 gives 813 +
    // 2 = 815.
    const int height = int(std::ceil(document()->size().height())) + 2 * frameWidth();
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace zentrova::reportcards
