#pragma once

#include "shell/print/print_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class QWidget;

namespace zentrova::reportcards {

// Report sheets through the window's print service; nothing outside a workspace.
void printReportSheets(QWidget* from, const QList<QJsonObject>& records, const QString& schoolName,
                       PrintService::Show show = PrintService::Show::PrintDialog);

} // namespace zentrova::reportcards
