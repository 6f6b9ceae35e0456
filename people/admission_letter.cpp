/*
 * Composes the provisional offer letter from an application, a school name and a date. The small
 * functions each return one piece of the wording, and letterHtml() puts them in order under the
 * letterhead. They return plain text, which letterHtml() escapes, except letterOfferHtml(), which
 * returns finished HTML. letterDocument() wraps that same HTML for printing, so screen and paper
 * cannot drift apart.
 */
#include "people/admission_letter.h"

#include "shell/print/letterhead.h"

#include <QLocale>

namespace zentrova::admissions {

namespace {

QString esc(const QString& text) {
    return letterhead::escaped(text);
}

// Text of blanks only counts as missing; other text is returned as it is, untrimmed.
QString orDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("\u2014") : text;
}

} // namespace

QString letterSubheading() {
    return QStringLiteral("Office of the Registrar & Admissions Board");
}

QString letterReference(const AdmissionApplication& a) {
    return QStringLiteral("Ref: %1/OFFER").arg(a.trackingId);
}

// The format follows the application's default locale, so the same day can be written differently
// from one machine to another.
QString letterDate(const QDate& today) {
    return QStringLiteral("Date: ") + QLocale().toString(today, QLocale::ShortFormat);
}

QString letterSalutation(const AdmissionApplication& a) {
    return QStringLiteral("Dear %1,").arg(a.parentFullName);
}

// The values are escaped before they go between the tags. Both are passed to one arg() call, which
// fills the markers in a single pass, so a name that contains "%2" is not taken for a marker.
QString letterOfferHtml(const AdmissionApplication& a) {
    return QStringLiteral("We are pleased to inform you that your child/ward, <b>%1</b>, has been offered "
                          "provisional admission into <b>%2</b> for the upcoming academic cycle.")
        .arg(esc(a.childFullName), esc(orDash(a.classToBeEnrolled)));
}

QString letterOfferStatus() {
    return QStringLiteral("Provisional Admission Confirmed");
}

QString letterAcceptanceText() {
    return QStringLiteral(
        "To accept this offer, please complete registration and school fee payments via the "
        "Zentrova portal or administrative bursary office within 14 days.");
}

QString letterFooter() {
    return QStringLiteral("Issued by Registrar Office");
}

QString letterHtml(const AdmissionApplication& a, const QString& schoolName, const QDate& today) {
    Letterhead head;
    head.schoolName = schoolName;
    head.subheading = letterSubheading();
    // A template for the paragraphs: arg() returns a new string, so p itself stays unchanged and
    // can be used again.
    const QString p =
        QStringLiteral("<p style=\"font-size:11pt; line-height:150%; margin-top:14px;\">%1</p>");
    QString html = letterhead::html(head);
    html += QStringLiteral(
                "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:10px;\"><tr>"
                "<td style=\"font-size:10pt;\">%1</td><td align=\"right\" style=\"font-size:10pt;\">%2</td>"
                "</tr></table>")
                .arg(esc(letterReference(a)), esc(letterDate(today)));
    html += p.arg(esc(letterSalutation(a)));
    // Not escaped here, as the bold tags would then be printed as text.
    html += p.arg(letterOfferHtml(a));
    // A ruled box instead of a fill: nothing wastes toner.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"10\" border=\"1\" "
                           "style=\"border-color:#000000; border-style:solid; margin-top:16px;\"><tr><td>"
                           "<span style=\"font-size:10pt;\">Offer Status:</span> "
                           "<span style=\"font-size:11pt; font-weight:600;\">%1</span></td></tr></table>")
                .arg(esc(letterOfferStatus()));
    html += p.arg(esc(letterAcceptanceText()));
    html += QStringLiteral(
                "<p style=\"font-size:10pt; margin-top:48px;\">______________________________<br/>%1</p>")
                .arg(esc(letterFooter()));
    return html;
}

PrintDocument letterDocument(const AdmissionApplication& a, const QString& schoolName, const QDate& today) {
    return PrintDocument::fromHtml(letterHtml(a, schoolName, today));
}

// Without a tracking id the record's own id takes its place, so the name does not end at the
// underscore.
QString letterFileName(const AdmissionApplication& a) {
    return QStringLiteral("Offer_Letter_") + (a.trackingId.isEmpty() ? a.id : a.trackingId);
}

QString letterTitle(const AdmissionApplication& a) {
    return QStringLiteral("Offer letter \u2014 %1").arg(a.childFullName);
}

} // namespace zentrova::admissions
