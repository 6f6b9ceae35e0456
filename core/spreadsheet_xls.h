#pragma once

#include "core/spreadsheet_reader.h"

#include <QByteArray>

namespace zentrova::spreadsheet {

// The first worksheet of a BIFF (.xls) workbook through libfreexl, with the formula results and
// TRUE/FALSE cells it does not report filled in from the workbook stream.
SpreadsheetReadResult readXls(const QByteArray& bytes, const SpreadsheetLimits& limits);

} // namespace zentrova::spreadsheet
