#pragma once

#include "people/admission_records.h"
#include "shell/print/print_document.h"

#include <QDate>
#include <QString>

namespace zentrova::admissions {

// The provisional offer letter of an accepted candidate, the same words on screen and on paper.
QString letterSubheading();                             // "Office of the Registrar & Admissions Board"
QString letterReference(const AdmissionApplication& a); // "Ref: ZA-ADM-0001/OFFER"
QString letterDate(const QDate& today);                 // "Date: " and the local short date
QString letterSalutation(const AdmissionApplication& a);
// The offer paragraph, with the candidate's name and the class in bold.
QString letterOfferHtml(const AdmissionApplication& a);
QString letterOfferStatus();    // "Provisional Admission Confirmed"
QString letterAcceptanceText(); // how to take up the offer
QString letterFooter();         // "Issued by Registrar Office"

// The whole letter under the school's letterhead, one A4 page.
QString letterHtml(const AdmissionApplication& a, const QString& schoolName, const QDate& today);
PrintDocument letterDocument(const AdmissionApplication& a, const QString& schoolName, const QDate& today);
// The name offered when saving it: Offer_Letter_<tracking id>.
QString letterFileName(const AdmissionApplication& a);
QString letterTitle(const AdmissionApplication& a);

} // namespace zentrova::admissions
