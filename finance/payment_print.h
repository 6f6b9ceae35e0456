#pragma once

#include "finance/fees_records.h"
#include "shell/print/print_document.h"

#include <QList>

namespace zentrova::payments {

// The transactions shown on the current page as a printable list: the school fees title, the figures and
// one table row per transaction.
QString listHtml(const QList<FeeTransaction>& rows, const QString& revenue, const QString& recorded);
PrintDocument listDocument(const QList<FeeTransaction>& rows, const QString& revenue,
                           const QString& recorded);

} // namespace zentrova::payments
