#pragma once

#include "shell/print/print_document.h"

#include <QDate>
#include <QString>

namespace zentrova {

struct DashboardView;

namespace dashboard {

// The one-page A4 "School at a glance": the school's name and period, the four summary figures, and every
// chart drawn beside its table, all as text on the page.
PrintDocument glanceReport(const DashboardView& view, const QString& schoolName, const QDate& printedOn);

} // namespace dashboard

} // namespace zentrova
