#pragma once

#include <QString>
#include <QStringList>

namespace zentrova::csv {

// Whether a field that a spreadsheet would read as a formula is written as text.
enum class Guard { Formula, Verbatim };

// One field, quoted, with its quotes doubled. With Guard::Formula, text beginning with =, +, -, @, a tab
// or a carriage return gets a leading apostrophe, so that a spreadsheet shows it as text instead of
// running it. Verbatim is for values that must stay exactly as given (a password typed back in).
QString field(const QString& text, Guard guard = Guard::Formula);
// Fields joined by commas.
QString line(const QStringList& fields);

} // namespace zentrova::csv
