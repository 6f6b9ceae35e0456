#include "academic/subject_rules.h"

#include "core/api_client.h"
#include "core/json_util.h"
#include "core/requests.h"
#include "core/spreadsheet_reader.h"
#include "core/spreadsheet_writer.h"

#include <QHash>

namespace zentrova::subjects {

namespace {

const QString kDash = QStringLiteral("\u2014");

QString textOf(const QJsonValue& record, const char* field) {
    const QJsonValue v = record.toObject().value(QLatin1String(field));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return {};
}

} // namespace

QString subViewKey(SubView view) {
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

QList<QJsonObject> objectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

QList<QJsonObject> flattenGroups(const QJsonValue& groups) {
    QList<QJsonObject> out;
    for (const QJsonObject& group : objectsOf(groups))
        out.append(objectsOf(group.value(QLatin1String("classes"))));
    return out;
}

ApiRequest subjectsRequest() {
    return requests::subjects();
}

ApiRequest assignmentsRequest() {
    return requests::subjectClasses();
}

ApiRequest ownAssignmentsRequest(const QString& teacherId) {
    return requests::teacherAssignments(teacherId);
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

QCoro::Task<std::optional<QJsonValue>> fetchBody(ApiClient* api, ApiRequest request) {
    try {
        QCoro::Task<ApiResponse> call = api->request(std::move(request));
        const ApiResponse response = co_await call;
        co_return response.data;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Subject subjectFromJson(const QJsonObject& record) {
    return {textOf(record, "_id"),         textOf(record, "subjectName"),
            textOf(record, "subjectCode"), textOf(record.value(QLatin1String("section")), "name"),
            textOf(record, "status"),      record.value(QLatin1String("createdBy"))};
}

QList<Subject> subjectsFrom(const QList<QJsonObject>& records) {
    QList<Subject> out;
    out.reserve(records.size());
    for (const QJsonObject& r : records)
        out.append(subjectFromJson(r));
    return out;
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

QString badgeText(const Subject& subject) {
    return (subject.code.isEmpty() ? subject.name : subject.code).left(2).toUpper();
}

QString statusLabel(const Subject& subject) {
    return subject.status.toUpper();
}

bool isActive(const Subject& subject) {
    return subject.status == QLatin1String("active");
}

QString nextStatus(const Subject& subject) {
    return isActive(subject) ? QStringLiteral("inactive") : QStringLiteral("active");
}

QString statusTooltip(const Subject& subject) {
    return isActive(subject) ? QStringLiteral("Deactivate") : QStringLiteral("Activate");
}

QString personName(const QJsonValue& person) {
    if (!person.isObject())
        return kDash;
    QStringList parts;
    for (const char* field : {"firstName", "surname"}) {
        const QString part = textOf(person, field).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? kDash : parts.join(u' ');
}

QString nameWithCode(const QString& name, const QString& code) {
    return code.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, code);
}

QString choiceLabel(const Subject& subject) {
    return nameWithCode(subject.name, subject.code);
}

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

QString classArmLabel(const QJsonValue& arm) {
    const QString code = textOf(arm, "code");
    const QString subclass = textOf(arm, "subclass");
    if (subclass.isEmpty())
        return code;
    return code.isEmpty() ? subclass : code + u' ' + subclass;
}

QList<ClassChoice> classChoices(const QList<ClassArm>& arms) {
    QStringList codes;
    QHash<QString, QStringList> armsOf;
    for (const ClassArm& arm : arms) {
        if (arm.code.isEmpty())
            continue;
        if (!armsOf.contains(arm.code))
            codes.append(arm.code);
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

Assignment assignmentFromJson(const QJsonObject& record) {
    const QJsonValue subject = record.value(QLatin1String("subject"));
    const QJsonValue arm = record.value(QLatin1String("class"));
    return {textOf(record, "_id"),
            textOf(subject, "subjectName"),
            textOf(subject, "subjectCode"),
            textOf(arm, "code"),
            textOf(arm, "subclass"),
            record.value(QLatin1String("teacher")),
            textOf(record.value(QLatin1String("session")), "session"),
            textOf(record.value(QLatin1String("term")), "term"),
            textOf(record, "status")};
}

QList<Assignment> assignmentsFrom(const QList<QJsonObject>& records) {
    QList<Assignment> out;
    out.reserve(records.size());
    for (const QJsonObject& r : records)
        out.append(assignmentFromJson(r));
    return out;
}

QString assignmentSubject(const Assignment& assignment) {
    return nameWithCode(assignment.subjectName, assignment.subjectCode);
}

QString assignmentClass(const Assignment& assignment) {
    return classArmLabel(QJsonObject{{QStringLiteral("code"), assignment.classCode},
                                     {QStringLiteral("subclass"), assignment.subclass}});
}

QString assignmentTeacher(const Assignment& assignment) {
    return personName(assignment.teacher);
}

QString assignmentPeriod(const Assignment& assignment) {
    return QStringLiteral("%1 / %2").arg(assignment.session.isEmpty() ? kDash : assignment.session,
                                         assignment.term.isEmpty() ? kDash : assignment.term);
}

QString assignmentBadge(const Assignment& assignment) {
    return assignment.subjectCode.isEmpty() ? assignment.subjectName : assignment.subjectCode;
}

QString assignmentStatus(const Assignment& assignment) {
    return assignment.status == QLatin1String("active") ? QStringLiteral("Portal Active") : assignment.status;
}

QString assignmentClassLine(const Assignment& assignment) {
    return QStringLiteral("Class: %1 %2").arg(assignment.classCode, assignment.subclass).trimmed();
}

QString scoreSheetTitle(const Assignment& assignment) {
    return assignment.subjectName.isEmpty() ? QStringLiteral("Score Sheet")
                                            : assignment.subjectName + QStringLiteral(" Sheet");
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

QJsonObject ImportRow::toJson() const {
    QJsonObject row{{QStringLiteral("subjectName"), subjectName}};
    if (subjectCode)
        row.insert(QStringLiteral("subjectCode"), *subjectCode);
    row.insert(QStringLiteral("section"), section);
    return row;
}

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
