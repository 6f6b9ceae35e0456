#include "academic/subject_rules.h"

#include "core/api_client.h"
#include "core/json_util.h"
#include "core/records/fields.h"
#include "core/requests.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"

#include <QHash>

namespace zentrova::subjects {

namespace {

const QString kDash = QStringLiteral("\u2014");

using records::textOf;

} // namespace

QString subViewKey(SubView view) {
    // There is no default case, so a compiler can warn when a view is added without a key.
    // Subjects and an unexpected value share the return below.
    switch (view) {
    case SubView::Assignments:
        return QStringLiteral("assignments");
    case SubView::MySubjects:
        return QStringLiteral("my-subjects");
    case SubView::Subjects:
        break;
    }
    return QStringLiteral("subjects");
}

ApiRequest subjectsRequest() {
    return requests::subjects();
}

ApiRequest sectionsRequest() {
    return requests::sections();
}

ApiRequest sessionsRequest() {
    return requests::sessions();
}

ApiRequest termsRequest() {
    return requests::terms();
}

ApiRequest classesRequest() {
    return requests::classes();
}

// A failure becomes nullopt, which callers can tell apart from a successful response whose data is
// null or empty. The request is taken by value and moved on, so the caller need not keep it.
QCoro::Task<std::optional<QJsonValue>> fetchBody(ApiClient* api, ApiRequest request) {
    try {
        QCoro::Task<ApiResponse> call = api->request(std::move(request));
        const ApiResponse response = co_await call;
        co_return response.data;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QString sectionName(const Subject& subject) {
    return subject.section;
}

QString sectionLabel(const Subject& subject) {
    return subject.section.isEmpty() ? allSectionsText() : subject.section;
}

QString codeLabel(const Subject& subject) {
    return subject.code.isEmpty() ? kDash : subject.code;
}

// Code "FMTH" gives "FM"; without a code the name is used, so "Music" gives "MU".
QString badgeText(const Subject& subject) {
    return (subject.code.isEmpty() ? subject.name : subject.code).left(2).toUpper();
}

QString statusLabel(const Subject& subject) {
    return subject.status.toUpper();
}

// An exact, case-sensitive match that nextStatus and statusTooltip rest on: an empty or unknown
// status counts as not active, so its next status is "active".
bool isActive(const Subject& subject) {
    return subject.status == QLatin1String("active");
}

QString nextStatus(const Subject& subject) {
    return isActive(subject) ? QStringLiteral("inactive") : QStringLiteral("active");
}

QString statusTooltip(const Subject& subject) {
    return isActive(subject) ? QStringLiteral("Deactivate") : QStringLiteral("Activate");
}

QString choiceLabel(const Subject& subject) {
    return nameWithCode(subject.name, subject.code);
}

// Looks for the text anywhere in the name, code or section, ignoring case: "sci" finds a subject
// in section "Science". A blank search matches every subject.
bool matchesSearch(const Subject& subject, const QString& search) {
    const QString needle = search.trimmed();
    if (needle.isEmpty())
        return true;
    for (const QString& hay : {subject.name, subject.code, subject.section}) {
        if (hay.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QList<Subject> filterSubjects(const QList<Subject>& subjects, const QString& search) {
    QList<Subject> out;
    for (const Subject& s : subjects) {
        if (matchesSearch(s, search))
            out.append(s);
    }
    return out;
}

// Groups the arms by class code and drops repeated names. Arms JSS2 A, JSS1 A, JSS2 B and JSS2 A
// give "JSS2 (A, B)" and then "JSS1 (A)". An arm without a code is skipped, as the code is the
// choice's value.
QList<ClassChoice> classChoices(const QList<ClassArm>& arms) {
    // A QHash has no fixed order, so this list keeps the codes in the order they first appear.
    QStringList codes;
    QHash<QString, QStringList> armsOf;
    for (const ClassArm& arm : arms) {
        if (arm.code.isEmpty())
            continue;
        if (!armsOf.contains(arm.code))
            codes.append(arm.code);
        // operator[] creates the entry even for an arm without a name; otherwise the contains test
        // above would list such a code once for each of its arms.
        QStringList& names = armsOf[arm.code];
        const QString name = arm.subclass.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    QList<ClassChoice> out;
    out.reserve(codes.size());
    for (const QString& code : std::as_const(codes)) {
        const QStringList& names = armsOf[code];
        out.append(
            {names.isEmpty() ? code : code + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')',
             code});
    }
    return out;
}

QString screenTitle() {
    return QStringLiteral("School Curriculum & Subjects");
}

QString screenSubtitle() {
    return QStringLiteral("Subject directory, class assignments, and teacher assessment allocations");
}

QString loadingText() {
    return QStringLiteral("Loading curriculum data\u2026");
}

QString loadFailedText() {
    return QStringLiteral("Failed to load curriculum data.");
}

QString directoryButtonText(int count) {
    return QStringLiteral("Curriculum Directory (%1)").arg(count);
}

QString allocationsButtonText(int count) {
    return QStringLiteral("Teacher Allocations (%1)").arg(count);
}

QString mySubjectsButtonText(int count) {
    return QStringLiteral("My Teaching Subjects (%1)").arg(count);
}

QString allocationsHeading(int count) {
    return QStringLiteral("Allocated Subject Teachers (%1)").arg(count);
}

QString showingText(int filtered, int total) {
    return QStringLiteral("Showing %1 of %2 Subjects").arg(filtered).arg(total);
}

QString saveFailedText() {
    return QStringLiteral("Could not save subject.");
}

QString assignFailedText() {
    return QStringLiteral("Could not assign subject to class.");
}

QString importFailedText() {
    return QStringLiteral("Bulk import failed.");
}

QString statusFailedText() {
    return QStringLiteral("Could not update subject status.");
}

QString invalidSpreadsheetText() {
    return QStringLiteral("Invalid spreadsheet format.");
}

QString importButtonText(int count) {
    return QStringLiteral("Import %1 Subjects").arg(count);
}

QString allSectionsText() {
    return QStringLiteral("All Sections");
}

std::optional<writes::SubjectBody> subjectBody(const SubjectForm& form) {
    const QString title = form.title.trimmed();
    if (title.isEmpty() || form.section.isEmpty())
        return std::nullopt;
    writes::SubjectBody body{title, std::nullopt, form.section};
    if (const QString code = form.code.trimmed(); !code.isEmpty())
        body.subjectCode = code;
    return body;
}

MutationDescriptor createSubjectWrite(const writes::SubjectBody& body) {
    return writes::createSubject(body);
}

MutationDescriptor editSubjectWrite(const QString& subjectId, const writes::SubjectBody& body) {
    return writes::editSubject(subjectId, body);
}

MutationDescriptor statusWrite(const QString& subjectId, const QString& status) {
    return writes::setSubjectStatus(subjectId, status);
}

std::optional<writes::SubjectAssignment> assignBody(const AssignForm& form) {
    const QString email = form.email.trimmed();
    if (form.subject.isEmpty() || form.classCode.isEmpty() || email.isEmpty() || form.session.isEmpty() ||
        form.term.isEmpty())
        return std::nullopt;
    return writes::SubjectAssignment{form.classCode, form.subject, email, form.session, form.term};
}

MutationDescriptor assignWrite(const writes::SubjectAssignment& body) {
    return writes::assignSubject(body);
}

// A row without a code leaves the field out, whereas a code that is present but empty would be
// sent as an empty string.
QJsonObject ImportRow::toJson() const {
    QJsonObject row{{QStringLiteral("subjectName"), subjectName}};
    if (subjectCode)
        row.insert(QStringLiteral("subjectCode"), *subjectCode);
    row.insert(QStringLiteral("section"), section);
    return row;
}

// The first heading wins when a record has both. A record with just "Name" set to "Music" becomes
// a row named Music with no code and with `firstSection` as its section. Records without a name
// still yield a row, so the preview can show them; importableRows leaves them out.
QList<ImportRow> importRows(const SpreadsheetRows& sheet, const QString& firstSection) {
    // The reader keeps only non-empty cells, so "column A, else column B" is a presence test.
    const auto first = [](const QMap<QString, QString>& record, const char* a, const char* b) {
        auto it = record.constFind(QLatin1String(a));
        if (it == record.cend() && b)
            it = record.constFind(QLatin1String(b));
        return it == record.cend() ? std::optional<QString>() : std::optional<QString>(*it);
    };
    QList<ImportRow> out;
    for (const QMap<QString, QString>& record : sheet.rows) {
        ImportRow row;
        row.subjectName = first(record, "Subject Name", "Name").value_or(QString());
        row.subjectCode = first(record, "Subject Code", "Code");
        row.section = first(record, "Section", nullptr).value_or(firstSection);
        out.append(row);
    }
    return out;
}

// Keeps the order and drops rows whose name is blank or whose section is empty, as happens when
// the file gave none and there was no first section to fall back on.
QList<ImportRow> importableRows(const QList<ImportRow>& rows) {
    QList<ImportRow> out;
    for (const ImportRow& row : rows) {
        if (!row.subjectName.trimmed().isEmpty() && !row.section.isEmpty())
            out.append(row);
    }
    return out;
}

MutationDescriptor bulkWrite(const QList<ImportRow>& rows) {
    QList<writes::SubjectBody> list;
    for (const ImportRow& row : rows)
        list.append({row.subjectName, row.subjectCode, row.section});
    return writes::createSubjects(list);
}

QString exportSheetName() {
    return QStringLiteral("Curriculum");
}

QString exportFileName() {
    return QStringLiteral("Zentrova_School_Subjects.xlsx");
}

// Cells are keyed by their column's heading, so both come from table.columns. An empty code
// becomes a null value, not a dash, whereas a missing section or creator gets its on-screen text.
// The first three headings are ones importRows looks for; renaming them here would keep it from
// finding those columns in an exported file.
SpreadsheetTable exportTable(const QList<Subject>& subjects) {
    SpreadsheetTable table;
    table.sheetName = exportSheetName();
    table.columns =
        QStringList{QStringLiteral("Subject Name"), QStringLiteral("Subject Code"), QStringLiteral("Section"),
                    QStringLiteral("Status"), QStringLiteral("Created By")};
    for (const Subject& s : subjects) {
        table.rows.append(QVariantMap{{table.columns[0], s.name},
                                      {table.columns[1], s.code.isEmpty() ? QVariant() : QVariant(s.code)},
                                      {table.columns[2], sectionLabel(s)},
                                      {table.columns[3], s.status},
                                      {table.columns[4], personName(s.createdBy)}});
    }
    return table;
}

} // namespace zentrova::subjects
