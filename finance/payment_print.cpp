/*
 * Builds the payments list as one HTML string and wraps it as a printable document; both figures
 * arrive as finished text, so nothing here is added up from the rows.
 */
#include "finance/payment_print.h"

#include "core/formatting.h"

namespace zentrova::payments {

QString listHtml(const QList<FeeTransaction>& rows, const QString& revenue, const QString& recorded) {
    // A percent sign counts as a place marker only before a digit, so the one in width="100%"
    // survives arg().
    QString html = QStringLiteral("<h2 style=\"margin:0\">Payment Transactions</h2>"
                                  "<p style=\"color:#5E667A\">Total Revenue Collected: <b>%1</b> &#183; "
                                  "Transactions Recorded: <b>%2</b></p>"
                                  "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\" "
                                  "style=\"border-collapse:collapse\">"
                                  "<tr style=\"color:#5E667A\"><th align=\"left\">Reference</th><th "
                                  "align=\"left\">Student Name</th>"
                                  "<th align=\"left\">Section / Term</th><th align=\"right\">Amount</th><th "
                                  "align=\"left\">Date</th>"
                                  "<th align=\"left\">Status</th></tr>")
                       .arg(revenue.toHtmlEscaped(), recorded.toHtmlEscaped());
    // An empty list still prints the figures and the column heads.
    for (const FeeTransaction& t : rows) {
        // All six texts go into a single arg() call, which fills the markers in one pass: a
        // student name containing "%3" prints as typed. Escaping turns "<" into "&lt;", so a name
        // cannot break the table.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td><td>%5</td>"
                               "<td>%6</td></tr>")
                    .arg(t.reference.toHtmlEscaped(), t.studentName.toHtmlEscaped(),
                         fees::pair(t.section, t.term).toHtmlEscaped(), formatNaira(t.amount),
                         t.date.toHtmlEscaped(), fees::capitalised(t.status).toHtmlEscaped());
    }
    html += QStringLiteral("</table>");
    return html;
}

PrintDocument listDocument(const QList<FeeTransaction>& rows, const QString& revenue,
                           const QString& recorded) {
    return PrintDocument::fromHtml(listHtml(rows, revenue, recorded));
}

} // namespace zentrova::payments
