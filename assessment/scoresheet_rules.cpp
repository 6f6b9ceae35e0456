#include "assessment/scoresheet_rules.h"

#include "core/api_request.h"
#include "core/json_util.h"
#include "core/requests.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace zentrova::scoresheet {

namespace {

QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Takes a score sent as a number or as text, so 12.5 and "12.5" read alike. A missing or null
// score, or any other type, becomes 0.
double number(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return readNumber(value.toString());
    return 0;
}

// The first of the named cells that the record holds.
std::optional<QString> cell(const QMap<QString, QString>& record, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // An empty cell under an earlier name still counts as held and hides a later name.
        const auto it = record.constFind(QLatin1String(name));
        if (it != record.constEnd())
            return it.value();
    }
    return std::nullopt;
}

QString percent(const QString& number) {
    return number + QLatin1Char('%');
}

} // namespace

double Row::score(Field field) const {
    switch (field) {
    case Field::Ca1:
        return ca1;
    case Field::Ca2:
        return ca2;
    case Field::Ca3:
        return ca3;
    case Field::Exam:
        return exam;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

void Row::setScore(Field field, double value) {
    switch (field) {
    case Field::Ca1:
        ca1 = value;
        break;
    case Field::Ca2:
        ca2 = value;
        break;
    case Field::Ca3:
        ca3 = value;
        break;
    case Field::Exam:
        exam = value;
        break;
    }
}

// Joins two lists: the students give the rows and their order, the assignments give the scores.
// Assignments are put in a hash by student id first, so each student needs one lookup. Scores for
// someone not among the students are left out.
Sheet sheetFrom(const QJsonValue& payload) {
    const QJsonObject data = payload.toObject();
    QHash<QString, QJsonObject> saved;
    for (const QJsonValue& v : data.value(QLatin1String("assignments")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QJsonValue student = entry.value(QLatin1String("studentId"));
        // The student may come as a whole object or as a bare id. An entry that yields no id is
        // skipped, and of two entries for one student the later replaces the earlier.
        const QString id = student.isObject() ? text(student.toObject(), "_id") : student.toString();
        if (!id.isEmpty())
            saved.insert(id, entry);
    }
    Sheet sheet;
    const QJsonObject subjectClass = data.value(QLatin1String("subjectClass")).toObject();
    sheet.subjectName = text(subjectClass.value(QLatin1String("subject")).toObject(), "subjectName");
    const QJsonObject arm = subjectClass.value(QLatin1String("class")).toObject();
    // Trimming removes the joining space when one part is missing: "JSS1" with no subclass gives
    // "JSS1", not "JSS1 ".
    sheet.classLabel = (text(arm, "code") + QLatin1Char(' ') + text(arm, "subclass")).trimmed();
    for (const QJsonValue& v : data.value(QLatin1String("students")).toArray()) {
        const QJsonObject student = v.toObject();
        Row row;
        row.studentId = text(student, "_id");
        QStringList names;
        for (const char* key : {"firstName", "middleName", "lastName"}) {
            const QString part = text(student, key);
            // Empty parts are left out so that a missing middle name does not leave two spaces in
            // a row.
            if (!part.isEmpty())
                names.append(part);
        }
        row.name = names.join(QLatin1Char(' '));
        row.regNumber = text(student, "registrationNumber");
        // A student with no saved scores gets an empty object here, and so 0 in all four fields.
        const QJsonObject scores = saved.value(row.studentId);
        row.ca1 = number(scores.value(QLatin1String("firstCA")));
        row.ca2 = number(scores.value(QLatin1String("secondCA")));
        row.ca3 = number(scores.value(QLatin1String("thirdCA")));
        row.exam = number(scores.value(QLatin1String("exam")));
        sheet.rows.append(row);
    }
    return sheet;
}

// Any number other than 3, also 0 or 1, gives the sheet with two CAs. The dialog's fields, its
// checks and its total all follow this list.
QList<Field> fieldsFor(int noOfCa) {
    if (noOfCa == 3)
        return {Field::Ca1, Field::Ca2, Field::Ca3, Field::Exam};
    return {Field::Ca1, Field::Ca2, Field::Exam};
}

// The same limits are written out in the texts of fieldLabel(), so the two must be changed
// together.
double maxScore(Field field) {
    return field == Field::Exam ? 60 : 20;
}

QString fieldLabel(Field field) {
    switch (field) {
    case Field::Ca1:
        return QStringLiteral("CA 1 (20)");
    case Field::Ca2:
        return QStringLiteral("CA 2 (20)");
    case Field::Ca3:
        return QStringLiteral("CA 3 (20)");
    case Field::Exam:
        return QStringLiteral("Exam (60)");
    }
    return {};
}

// A row keeps its third CA even when it is not in use, so it has to be left out here. With CAs of
// 15, 12 and 10 the result is 37 for three CAs and 27 otherwise.
double caTotal(const Row& row, int noOfCa) {
    return row.ca1 + row.ca2 + (noOfCa == 3 ? row.ca3 : 0);
}

double total(const Row& row, int noOfCa) {
    return caTotal(row, noOfCa) + row.exam;
}

std::optional<double> parseScore(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double n = trimmed.toDouble(&ok); // QString::toDouble reads the C locale, whatever the system's
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

double readNumber(const QString& text) {
    return parseScore(text).value_or(0);
}

QString limitProblem(double value, Field field) {
    const double max = maxScore(field);
    if (value >= 0 && value <= max)
        return {};
    const QString name =
        field == Field::Exam ? QStringLiteral("The exam") : fieldLabel(field).section(QLatin1Char(' '), 0, 1);
    return QStringLiteral("%1 is out of %2.").arg(name).arg(max);
}

Entry readEntry(const QString& text, Field field) {
    if (text.trimmed().isEmpty())
        return {0.0, {}};
    const std::optional<double> value = parseScore(text);
    if (!value)
        return {std::nullopt, QStringLiteral("Enter a number.")};
    const QString problem = limitProblem(*value, field);
    if (!problem.isEmpty())
        return {std::nullopt, problem};
    return {value, {}};
}

QStringList outOfLimits(const QList<Row>& rows, int noOfCa) {
    QStringList out;
    for (const Row& row : rows) {
        for (Field field : fieldsFor(noOfCa)) {
            const QString problem = limitProblem(row.score(field), field);
            if (problem.isEmpty())
                continue;
            const QString name = field == Field::Exam ? QStringLiteral("Exam")
                                                      : fieldLabel(field).section(QLatin1Char(' '), 0, 1);
            QString lower = problem;
            lower[0] = lower[0].toLower();
            out.append(QStringLiteral("%1 (%2): %3 %4 \u2013 %5")
                           .arg(row.name, row.regNumber, name, QString::number(row.score(field)), lower));
        }
    }
    return out;
}

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// Halves are rounded away from zero: 67.25 becomes 672.5, then 673, and so 67.3.
double roundToTenth(double value) {
    return std::round(value * 10) / 10;
}

// Gives average, highest total and pass rate, in that order. Totals of 45, 50 and 70 give "55.0%",
// "70.0%" and, with two of three passed, "67%". An empty sheet is answered first, because the
// average would divide by zero and there is no first row to start the highest from.
Figures figures(const QList<Row>& rows, int noOfCa) {
    if (rows.isEmpty())
        return {QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%")};
    double sum = 0;
    double highest = total(rows.first(), noOfCa);
    int passed = 0;
    for (const Row& row : rows) {
        const double t = total(row, noOfCa);
        sum += t;
        highest = std::max(highest, t);
        // The pass mark of the sheet is 50 whatever the grading scale says.
        if (t >= 50)
            ++passed;
    }
    const double n = double(rows.size());
    return {percent(oneDecimal(sum / n)), percent(oneDecimal(highest)),
            percent(QString::number(qint64(std::round(passed / n * 100))))};
}

// A blank search keeps every row. Otherwise the text may stand anywhere in the name or the
// registration number, in either case of letters, and the order of the rows is kept.
QList<Row> filtered(const QList<Row>& rows, const QString& search) {
    const QString needle = search.trimmed();
    if (needle.isEmpty())
        return rows;
    QList<Row> out;
    for (const Row& row : rows) {
        if (row.name.contains(needle, Qt::CaseInsensitive) ||
            row.regNumber.contains(needle, Qt::CaseInsensitive))
            out.append(row);
    }
    return out;
}

writes::ScoreSheet sheetToSend(const QList<Row>& rows, int noOfCa, const std::optional<QString>& term,
                               const std::optional<QString>& session) {
    writes::ScoreSheet sheet{noOfCa, term, session, {}};
    for (const Row& row : rows)
        sheet.rows.append({row.regNumber, row.ca1, row.ca2, row.ca3, row.exam});
    return sheet;
}

QJsonObject saveBody(const QList<Row>& rows, int noOfCa, const std::optional<QString>& term,
                     const std::optional<QString>& session) {
    return writes::scoreSheetJson(sheetToSend(rows, noOfCa, term, session));
}

MutationDescriptor saveWrite(const QString& subjectClassId, const writes::ScoreSheet& sheet) {
    return writes::saveScores(subjectClassId, sheet);
}

ApiRequest loadRequest(const QString& subjectClassId) {
    return requests::scoreSheet(subjectClassId);
}

// Each column title is also the key of its cell in the row maps, so a title must be spelled alike
// in both places. applyImport() looks for "Reg No", the CA titles and "Exam" again; renaming one
// here alone would make an exported file come back with unmatched rows or zero scores.
SpreadsheetTable exportTable(const QList<Row>& rows, int noOfCa, const grading::Scale& scale) {
    SpreadsheetTable table;
    table.sheetName = QStringLiteral("Score Sheet");
    table.columns = {QStringLiteral("Reg No"), QStringLiteral("Full Name"), QStringLiteral("1st CA Test"),
                     QStringLiteral("2nd CA Test")};
    if (noOfCa == 3)
        table.columns.append(QStringLiteral("3rd CA Test"));
    // The totals, grades and remark are for the reader: applyImport() ignores them, and they are
    // worked out anew from the scores.
    table.columns +=
        QStringList{QStringLiteral("Total CA"), QStringLiteral("Exam"),       QStringLiteral("Total"),
                    QStringLiteral("Grade"),    QStringLiteral("WAEC Grade"), QStringLiteral("Remark")};
    for (const Row& row : rows) {
        const double sum = total(row, noOfCa);
        const grading::Grade grade = scale.grade(sum);
        QVariantMap out{{QStringLiteral("Reg No"), row.regNumber},
                        {QStringLiteral("Full Name"), row.name},
                        {QStringLiteral("1st CA Test"), row.ca1},
                        {QStringLiteral("2nd CA Test"), row.ca2},
                        {QStringLiteral("Total CA"), caTotal(row, noOfCa)},
                        {QStringLiteral("Exam"), row.exam},
                        {QStringLiteral("Total"), sum},
                        {QStringLiteral("Grade"), grade.displayGrade},
                        {QStringLiteral("WAEC Grade"), grade.waec},
                        {QStringLiteral("Remark"), grade.remark}};
        if (noOfCa == 3)
            out.insert(QStringLiteral("3rd CA Test"), row.ca3);
        table.rows.append(out);
    }
    return table;
}

// A label of "JSS1 A" and the subject "Biology" give "JSS1 A_Biology_Score_Sheet.xlsx".
QString exportFileName(const QString& classLabel, const QString& subjectName) {
    return classLabel + QLatin1Char('_') + subjectName + QStringLiteral("_Score_Sheet.xlsx");
}

// Returns a changed copy and never adds or removes a student: records are matched to rows by
// registration number, a record without a match is ignored, and a row without one keeps its
// scores. The name in the file plays no part.
QList<Row> applyImport(const QList<Row>& rows, const SpreadsheetRows& sheet) {
    // The later of two records with one number wins.
    QHash<QString, QMap<QString, QString>> byNumber;
    for (const QMap<QString, QString>& record : sheet.rows) {
        const std::optional<QString> number = cell(record, {"Reg No", "Registration Number"});
        if (number)
            byNumber.insert(*number, record);
    }
    QList<Row> out = rows;
    for (Row& row : out) {
        // The match is exact, so a difference in spaces or letter case leaves the row as it was.
        const auto it = byNumber.constFind(row.regNumber);
        if (it == byNumber.constEnd())
            continue;
        const QMap<QString, QString>& record = it.value();
        // Each score goes by the exported title first and a short form second. A matched row takes
        // all four scores from its record, so a column the file lacks sets that score to 0.
        const auto read = [&record](std::initializer_list<const char*> names) {
            const std::optional<QString> value = cell(record, names);
            return value ? readNumber(*value) : 0.0;
        };
        row.ca1 = read({"1st CA Test", "CA 1"});
        row.ca2 = read({"2nd CA Test", "CA 2"});
        row.ca3 = read({"3rd CA Test", "CA 3"});
        row.exam = read({"Exam", "Exams"});
    }
    return out;
}

// Names the columns by their exported titles; the short forms that applyImport() also accepts are
// not mentioned.
QString importText(int noOfCa) {
    QStringList columns{QStringLiteral("Reg No"), QStringLiteral("1st CA Test"),
                        QStringLiteral("2nd CA Test")};
    if (noOfCa == 3)
        columns.append(QStringLiteral("3rd CA Test"));
    columns.append(QStringLiteral("Exam"));
    return QStringLiteral("Upload an Excel file exported from this score sheet (matching reg numbers). "
                          "Expected columns: ") +
           columns.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString scoreProblem(const QString& text, Field field) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a score.");
    const std::optional<double> parsed = parseScore(trimmed);
    if (!parsed)
        return QStringLiteral("Enter a number.");
    const double value = *parsed;
    const QString outside = limitProblem(value, field);
    if (!outside.isEmpty())
        return outside;
    if (std::abs(value * 2 - std::round(value * 2)) > 1e-9)
        return QStringLiteral("Use steps of 0.5.");
    return {};
}

// The subject name is empty until a sheet has loaded and again after a failed load, so a general
// title stands in then.
QString title(const QString& subjectName) {
    return subjectName.isEmpty() ? QStringLiteral("Score Sheet") : subjectName;
}

QString loadingText() {
    return QStringLiteral("Loading score sheet\u2026");
}

QString loadFailedText() {
    return QStringLiteral("Failed to load score sheet.");
}

QString saveFailedText() {
    return QStringLiteral("Could not save score sheet.");
}

QString emptyText() {
    return QStringLiteral("No students enrolled in this class yet.");
}

QString outOfLimitsText() {
    return QStringLiteral("Some scores are outside their limits. Correct them before saving the sheet.");
}

// importFile() puts this text in the alert state when the spreadsheet cannot be read.
QString parseFailedText() {
    return QStringLiteral("Failed to parse Excel file. Please use the exported score sheet template.");
}

} // namespace zentrova::scoresheet
