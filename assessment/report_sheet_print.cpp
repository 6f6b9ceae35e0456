#include "assessment/report_sheet_print.h"

#include "assessment/report_sheet.h"

namespace zentrova::reportcards {

void printReportSheets(QWidget* from, const QList<QJsonObject>& records, const QString& schoolName,
                       PrintService::Show show) {
    printThroughService(from, sheetsDocument(records, schoolName), sheetsTitle(records), show);
}

} // namespace zentrova::reportcards
