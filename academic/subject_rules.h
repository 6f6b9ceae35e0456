#pragma once

#include "core/api_request.h"
#include "core/queued_mutation.h"
#include "core/records/assignments.h"
#include "core/records/classes.h"
#include "core/records/subjects.h"
#include "core/writes/subjects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class ApiClient;
struct SpreadsheetRows;
struct SpreadsheetTable;

// The curriculum screen's plain rules: requests, write descriptors, display texts, import and export rows.
namespace subjects {

enum class SubView { Subjects, Assignments, MySubjects };
QString subViewKey(SubView view); // subjects, assignments, my-subjects

// Requests, with the parameters in the order the sync-down pre-fetch uses (the cache key depends on it).
ApiRequest subjectsRequest();
ApiRequest sectionsRequest();
ApiRequest sessionsRequest();
ApiRequest termsRequest();
ApiRequest classesRequest();
// The body of a successful read; nothing when it failed in any way (the lists that never report an error).
QCoro::Task<std::optional<QJsonValue>> fetchBody(ApiClient* api, ApiRequest request);

// The curriculum's subject is the program's one subject record.
using Subject = SubjectRecord;
using records::subjectFromJson;
using records::subjectsFrom;

// Subject record texts.
QString sectionName(const Subject& subject);  // the section's name, else empty
QString sectionLabel(const Subject& subject); // else "All Sections"
QString codeLabel(const Subject& subject);    // the code, else "—"
QString badgeText(const Subject& subject);    // two characters of the code, else of the name, in capitals
QString statusLabel(const Subject& subject);  // the status in capitals
bool isActive(const Subject& subject);
QString nextStatus(const Subject& subject);    // inactive for an active subject, else active
QString statusTooltip(const Subject& subject); // Deactivate / Activate
QString choiceLabel(const Subject& subject);

// Case-insensitive match of the trimmed search on name, code or section name; an empty search matches all.
bool matchesSearch(const Subject& subject, const QString& search);
QList<Subject> filterSubjects(const QList<Subject>& subjects, const QString& search);

// A class choice of the assignment dialog. The service assigns by class code, so one choice stands for
// every arm of its code and names them: "TC 1 (Gold, Diamond)".
struct ClassChoice {
    QString label;
    QString code;
    bool operator==(const ClassChoice&) const = default;
};
// One per code in the order the codes first come; arm names in list order without repeats or empty ones.
QList<ClassChoice> classChoices(const QList<ClassArm>& arms);

// Fixed texts.
QString screenTitle();
QString screenSubtitle();
QString loadingText();
QString loadFailedText();
QString directoryButtonText(int count);
QString allocationsButtonText(int count);
QString mySubjectsButtonText(int count);
QString allocationsHeading(int count);
QString showingText(int filtered, int total);
QString saveFailedText();
QString assignFailedText();
QString importFailedText();
QString statusFailedText();
QString invalidSpreadsheetText();
QString importButtonText(int count);
QString allSectionsText();

// The subject dialog's fields and write.
struct SubjectForm {
    QString title;
    QString code;    // as typed
    QString section; // a section name
};
// Empty when the form cannot be submitted (no trimmed title or no section).
std::optional<writes::SubjectBody> subjectBody(const SubjectForm& form);
MutationDescriptor createSubjectWrite(const writes::SubjectBody& body);
MutationDescriptor editSubjectWrite(const QString& subjectId, const writes::SubjectBody& body);
// Queued with the status in the path only; the live call sends it as `status` with an empty body.
MutationDescriptor statusWrite(const QString& subjectId, const QString& status);

// The assignment dialog's fields and write.
struct AssignForm {
    QString subject;   // subjectName
    QString classCode; // the arm's code
    QString email;
    QString session; // _id
    QString term;    // _id
};
std::optional<writes::SubjectAssignment> assignBody(const AssignForm& form);
MutationDescriptor assignWrite(const writes::SubjectAssignment& body);

// One subject read from a spreadsheet row.
struct ImportRow {
    QString subjectName;
    std::optional<QString> subjectCode;
    QString section;
    QJsonObject toJson() const;
    bool operator==(const ImportRow&) const = default;
};
QList<ImportRow> importRows(const SpreadsheetRows& sheet, const QString& firstSection);
// The rows an import sends: a non-empty trimmed name and a section.
QList<ImportRow> importableRows(const QList<ImportRow>& rows);
MutationDescriptor bulkWrite(const QList<ImportRow>& rows);

// The curriculum as a sheet.
QString exportSheetName();
QString exportFileName();
// Every subject in list order; a missing code is an empty cell.
SpreadsheetTable exportTable(const QList<Subject>& subjects);

} // namespace subjects

} // namespace zentrova
