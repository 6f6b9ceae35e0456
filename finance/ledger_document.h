#pragma once

#include "finance/expense_records.h"
#include "shell/print/print_document.h"

#include <QList>
#include <QString>

namespace zentrova {

// What the printed expenses ledger holds: the screen's figures and filters and every expense the filters
// keep, not only the page on screen.
struct LedgerContent {
    QString schoolName;
    expenses::Figures figures;
    QString activeSession; // as the figure shows it
    QString activeTerm;
    QString filters; // ExpenseModel::filterSummary()
    QList<Expense> rows;
    QString printedOn; // the date under the title
};

namespace ledger {

QString title(); // "Expenses Ledger"
// The document name a saved copy is offered under (without ".pdf").
QString fileName();
// The ledger on A4 pages: the school and title, the four figures and the filters, then the table of every
// row with its column heads on each page (a row never splits over a page break), the total of the listed
// expenses, and "page i of n" at the foot.
PrintDocument document(const LedgerContent& content);

} // namespace ledger

} // namespace zentrova
