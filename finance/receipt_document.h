#pragma once

#include "finance/fees_records.h"
#include "shell/print/print_document.h"

namespace zentrova {

namespace receipt {

// The receipt on one A4 page: a narrow centred column with the school's header, the label and value lines
// between dashed rules, the amount on a light grey band, the status and the foot line. Text stays text.
PrintDocument document(const ReceiptView& receipt);
// "Receipt ZDA-PSK-100037".
QString documentTitle(const ReceiptView& receipt);

} // namespace receipt

} // namespace zentrova
