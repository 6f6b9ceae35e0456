#pragma once

#include <QString>

namespace zentrova {

// The school's heading at the top of printed letters, receipts and sheets, as HTML for PrintDocument:
// the logo mark beside the school's name, then the motto, the contact line and a sub heading (each left
// out when empty), over a thin rule. Every text is escaped; the pieces stay text in the PDF.
struct Letterhead {
    QString schoolName;
    QString motto;
    QString contactLine; // address, phone, e-mail on one line
    QString subheading;  // e.g. "Office of the Registrar & Admissions Board"
    int logoPixels = 56; // the mark's side in the document's pixels; 0 leaves it out
};

namespace letterhead {

QString html(const Letterhead& head);
// The logo mark as an <img> source QTextDocument loads (a PNG data URL drawn from the compiled-in SVG);
// empty when the resource cannot be drawn.
QString logoSource(int pixels);
// A plain text as HTML: escaped, line breaks kept.
QString escaped(const QString& text);

} // namespace letterhead

} // namespace zentrova
