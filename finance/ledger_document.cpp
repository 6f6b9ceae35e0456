#include "finance/ledger_document.h"

#include "core/formatting.h"

namespace zentrova::ledger {

namespace {

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Rules instead of fills: the ledger prints black on white.
const char* const kStyle = "table.figures { border-collapse: collapse; margin-top: 8px; }"
                           "table.figures td { border: 1px solid #999999; padding: 6px; }"
                           "table.rows { border-collapse: collapse; margin-top: 10px; }"
                           "table.rows th { border-bottom: 1px solid #000000; padding: 4px; text-align: left;"
                           " font-size: 8pt; font-weight: 600; }"
                           "table.rows td { border-bottom: 1px solid #cccccc; padding: 4px; font-size: 8pt; }"
                           ".muted { color: #444444; font-size: 8pt; }"
                           ".figure { font-size: 12pt; font-weight: 600; }";

QString figureCell(const QString& label, const QString& figure, const QString& line) {
    return QStringLiteral("<td width=\"25%\"><span class=\"muted\">%1</span><br/><span class=\"figure\">%2"
                          "</span><br/><span class=\"muted\">%3</span></td>")
        .arg(esc(label), esc(figure), esc(line));
}

} // namespace

QString title() {
    return QStringLiteral("Expenses Ledger");
}

QString fileName() {
    return QStringLiteral("Zentrova_Expenses_Ledger");
}

QString html(const LedgerContent& c) {
    const expenses::Figures& f = c.figures;
    QString out;
    out.reserve(4096 + int(c.rows.size()) * 420);
    out += QStringLiteral("<html><head><style>") + QLatin1String(kStyle) +
           QStringLiteral("</style></head><body>");
    out += QStringLiteral("<p style=\"font-size: 14pt; font-weight: 600; margin: 0;\">%1</p>")
               .arg(esc(c.schoolName.isEmpty() ? QStringLiteral("Zentrova") : c.schoolName));
    out += QStringLiteral("<p style=\"font-size: 12pt; font-weight: 600; margin: 2px 0 0 0;\">%1</p>")
               .arg(esc(title()));
    out += QStringLiteral("<p class=\"muted\" style=\"margin: 2px 0 0 0;\">Printed %1</p>")
               .arg(esc(c.printedOn));

    out += QStringLiteral("<table class=\"figures\" width=\"100%\" cellspacing=\"0\"><tr>");
    out += figureCell(QStringLiteral("Total Recorded"), expenses::amountText(f.total),
                      expenses::entriesText(f.count));
    out += figureCell(QStringLiteral("Approved Outflow"), expenses::amountText(f.approved),
                      QStringLiteral("Disbursed and accounted for"));
    out += figureCell(QStringLiteral("Pending Approvals"), expenses::amountText(f.pending),
                      expenses::pendingCountText(f.pendingCount));
    out += figureCell(QStringLiteral("Active Period"), c.activeSession, c.activeTerm);
    out += QStringLiteral("</tr></table>");

    out += QStringLiteral("<p style=\"margin: 10px 0 0 0;\"><b>Filters:</b> %1 &#8212; %2 listed</p>")
               .arg(esc(c.filters), formatCount(c.rows.size()));

    out += QStringLiteral("<table class=\"rows\" width=\"100%\" cellspacing=\"0\"><thead><tr>"
                          "<th width=\"11%\">Date</th><th width=\"31%\">Expense Details</th>"
                          "<th width=\"17%\">Section / Term</th><th width=\"14%\" align=\"right\">Amount</th>"
                          "<th width=\"10%\">Status</th><th width=\"17%\">Approved/Rejected By</th>"
                          "</tr></thead><tbody>");
    double listed = 0;
    for (const Expense& e : c.rows) {
        listed += e.amount;
        out += QStringLiteral("<tr><td>%1</td><td>%2<br/><span class=\"muted\">Req by: %3</span></td>"
                              "<td>%4<br/><span class=\"muted\">%5</span></td><td align=\"right\">%6</td>"
                              "<td>%7</td><td>%8</td></tr>")
                   .arg(esc(expenses::datePart(e.createdAt)), esc(e.reason), esc(e.createdBy),
                        esc(expenses::orDash(e.sectionName)), esc(expenses::orDash(termLabel(e.term))),
                        esc(expenses::amountText(e.amount)), esc(expenses::statusWord(e.status)),
                        esc(expenses::decidedBy(e)));
    }
    if (c.rows.isEmpty())
        out += QStringLiteral("<tr><td colspan=\"6\">No expense records found</td></tr>");
    out += QStringLiteral("</tbody></table>");
    out += QStringLiteral("<p align=\"right\" style=\"margin: 8px 0 0 0;\"><b>Total of the listed expenses: "
                          "%1</b></p>")
               .arg(esc(expenses::amountText(listed)));
    out += QStringLiteral("</body></html>");
    return out;
}

PrintDocument document(const LedgerContent& content) {
    return PrintDocument::fromHtml(html(content));
}

} // namespace zentrova::ledger
