#include "assessment/report_sheet.h"

#include "assessment/results_rules.h"

#include "core/formatting.h"
#include "core/school_logo.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace zentrova::reportcards {

namespace {

const QString kDash = QStringLiteral("—");
constexpr int kValueChars = 34; // a grid cell's value is cut short beyond this

// A missing key or a value that is no object gives an empty object, so nested lookups need no
// checks: they end in an empty text or a zero.
QJsonObject member(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toObject();
}

// Reads text values only: a number under the key gives an empty text. Marks go through given() for
// that reason.
QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

// Numbers as the service gave them: 14 stays "14", 67.25 stays "67.25"; text values pass through.
QString given(const QJsonValue& value) {
    if (value.isDouble()) {
        // Whole numbers are printed through qint64 to avoid an exponent; the 1e15 bound keeps the
        // cast well inside its range. Others get at most 12 significant digits, so
        // 66.66666666666667 becomes "66.6666666667".
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 12);
    }
    if (value.isString())
        return value.toString();
    // Missing, null, boolean and nested values all leave the cell blank.
    return {};
}

// A mark of 0 counts as present; only a missing key or an explicit null does not.
bool present(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

QString elided(const QString& value) {
    if (value.size() <= kValueChars)
        return value;
    // The ellipsis takes the place of the last character: a value of 40 is cut to 33 plus "…", 34
    // in all. Trimming drops a blank left just before the ellipsis, which makes it shorter still.
    return value.left(kValueChars - 1).trimmed() + QStringLiteral("…");
}

QString escaped(const QString& value) {
    return value.toHtmlEscaped();
}

// A comment of one long unbroken word would otherwise run past the box and off the page.
QString breakable(const QString& value) {
    constexpr int kRun = 30;
    QString out;
    out.reserve(value.size() + value.size() / kRun);
    int run = 0;
    for (const QChar c : value) {
        run = c.isSpace() ? 0 : run + 1;
        // Puts a zero-width space before the 31st character of a run, where the layout may wrap
        // without showing anything. The count restarts at 1 because that character already belongs
        // to the new run: a word of 65 gets breaks after 30 and 60.
        if (run > kRun) {
            out.append(QChar(0x200B));
            run = 1;
        }
        out.append(c);
    }
    return out;
}

QString classSize(const QJsonObject& record) {
    const std::optional<int> size =
        results::rankCount(member(record, "classInfo").value(QLatin1String("totalStudents")));
    return size ? QString::number(*size) : kDash;
}

// Style of the sheet: small and dense enough that a long subject list still fits one A4 page.
const char* kSheetStyle = R"(
  body { color: #111827; font-size: 9pt; }
  .school { font-size: 15pt; font-weight: 700; }
  .motto { font-size: 9pt; font-style: italic; color: #374151; }
  .contact { font-size: 7.5pt; color: #4b5563; }
  .kind { font-size: 8pt; font-weight: 700; color: #1f2937; }
  .label { font-size: 6.5pt; color: #6b7280; }
  .value { font-size: 9pt; font-weight: 700; }
  .head { font-size: 7pt; font-weight: 700; color: #374151; }
  .boxtitle { font-size: 7pt; font-weight: 700; color: #374151; }
  .comment { font-size: 9pt; font-style: italic; }
  .foot { font-size: 7pt; color: #6b7280; }
)";

QString headerHtml(const QJsonObject& record, const QString& schoolName) {
    const QJsonObject school = member(record, "schoolInfo");
    QString html = QStringLiteral("<div align=\"center\">");
    const QString logo = school_logo::embedded(text(school, "schoolLogo"));
    // Only an embedded image: a sheet never reaches out to an address the service handed over.
    if (logo.startsWith(QLatin1String("data:image/")))
        html += QStringLiteral("<img src=\"%1\" height=\"57\"><br>").arg(escaped(logo));
    html +=
        QStringLiteral("<span class=\"school\">%1</span><br>").arg(escaped(schoolTitle(record, schoolName)));
    const QString motto = text(school, "schoolMotto").trimmed();
    if (!motto.isEmpty())
        html += QStringLiteral("<span class=\"motto\">“%1”</span><br>").arg(escaped(motto));
    QStringList contact;
    for (const char* key : {"schoolAddress", "schoolPhone", "schoolEmail"}) {
        const QString part = text(school, key).trimmed();
        if (!part.isEmpty())
            contact.append(part);
    }
    if (!contact.isEmpty())
        html += QStringLiteral("<span class=\"contact\">%1</span><br>")
                    .arg(escaped(contact.join(QStringLiteral(" · "))));
    html += QStringLiteral("<span class=\"kind\">TERMINAL ACADEMIC REPORT</span></div>");
    // The heavy rule under the header.
    html += QStringLiteral(
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top: 4px;\">"
        "<tr><td bgcolor=\"#111827\" height=\"3\" style=\"font-size: 1pt;\">&nbsp;</td></tr></table>");
    return html;
}

QString entriesHtml(const QJsonObject& record) {
    const QList<SheetEntry> entries = studentEntries(record);
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"5\" border=\"1\" "
                                  "style=\"border-color: #9ca3af; margin-top: 8px;\">");
    constexpr int kColumns = 4;
    // Each pass writes one row of four cells. studentEntries gives 7 entries, or 8 with a
    // position: 8 fill two rows, while 7 leave one empty cell that keeps the last row as wide as
    // the first.
    for (qsizetype i = 0; i < entries.size(); i += kColumns) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = i; c < i + kColumns; ++c) {
            if (c < entries.size())
                html +=
                    QStringLiteral("<td width=\"25%\"><span class=\"label\">%1</span><br>"
                                   "<span class=\"value\">%2</span></td>")
                        .arg(escaped(entries.at(c).label.toUpper()), escaped(elided(entries.at(c).value)));
            else
                html += QStringLiteral("<td width=\"25%\"></td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString subjectsHtml(const QJsonObject& record) {
    // Decided once for the whole record and handed to each row, as subjectColumns decides it for
    // the titles. Titles and cells must agree on this, or the marks would slide under the wrong
    // heading.
    const bool third = hasThirdAssessment(record);
    const QStringList columns = subjectColumns(record);
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"1\" "
                                  "style=\"border-color: #9ca3af; margin-top: 10px;\">"
                                  "<tr bgcolor=\"#e5e7eb\">");
    for (qsizetype c = 0; c < columns.size(); ++c)
        html += QStringLiteral("<td align=\"%1\"><span class=\"head\">%2</span></td>")
                    .arg(c == 0 ? QStringLiteral("left") : QStringLiteral("center"),
                         escaped(columns.at(c).toUpper()));
    html += QStringLiteral("</tr>");
    const qsizetype last = columns.size() - 1;
    for (const QJsonValue& value : record.value(QLatin1String("subjects")).toArray()) {
        const QStringList cells = subjectCells(value.toObject(), third);
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Counted from the right end, so it holds with or without the third assessment: of 6
            // columns, 4 and 5 are bold, of 7 columns, 5 and 6.
            const bool bold = c == 0 || c >= last - 1; // subject, total and grade
            html += QStringLiteral("<td align=\"%1\"%2>%3</td>")
                        .arg(c == 0 ? QStringLiteral("left") : QStringLiteral("center"),
                             bold ? QStringLiteral(" style=\"font-weight: 700;\"") : QString(),
                             escaped(cells.at(c)));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString commentsHtml(const QJsonObject& record) {
    const auto box = [&](const QString& title, const char* key) {
        QString comment = text(record, key).trimmed();
        if (comment.isEmpty())
            comment = kDash;
        // The order matters here: break points go in before escaping, so none lands inside an
        // entity such as &amp;, and line feeds become <br> only after escaping, which would
        // otherwise print the tag as text.
        return QStringLiteral("<td width=\"50%\" valign=\"top\"><span class=\"boxtitle\">%1</span><br>"
                              "<span class=\"comment\">%2</span></td>")
            .arg(escaped(title.toUpper()),
                 escaped(breakable(comment)).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    };
    // Both boxes go into one arg() call, which fills all places in a single pass. With chained
    // calls, a "%2" typed in the teacher's comment would be taken for the second place.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"8\" cellpadding=\"6\" border=\"1\" "
                          "style=\"border-color: #9ca3af; margin-top: 6px;\"><tr>%1%2</tr></table>")
        .arg(box(QStringLiteral("Class teacher's comment"), "teacherFeedback"),
             box(QStringLiteral("Head teacher's comment"), "headTeacherComment"));
}

QString footHtml(const QJsonObject& record) {
    return QStringLiteral(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top: 6px;\"><tr>"
               "<td align=\"left\"><span class=\"foot\">Ref: %1</span></td>"
               "<td align=\"right\"><span class=\"foot\">Generated by ZenTrova</span></td>"
               "</tr></table>")
        .arg(escaped(text(record, "resultReference")));
}

QString safeFilePart(QString part) {
    part.replace(QLatin1Char('/'), QLatin1Char('-'));
    return part.simplified();
}

} // namespace

QString ordinal(int n) {
    // The last two digits are tested first because 11 to 13 take "th" in every hundred: 111 gives
    // 11 and stays "111th", while 121 gives 21, goes on to the last digit 1 and becomes "121st".
    // abs() keeps the remainders positive for a negative n.
    const int lastTwo = std::abs(n) % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (std::abs(n) % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

QString classLabel(const QJsonObject& record) {
    const QJsonObject info = member(record, "classInfo");
    // Trimming removes the joining blank when the code or the subclass is missing.
    return (text(info, "code") + QLatin1Char(' ') + text(info, "subclass")).trimmed();
}

QString studentName(const QJsonObject& record) {
    return text(member(record, "studentInfo"), "name");
}

QList<SheetEntry> studentEntries(const QJsonObject& record) {
    const QJsonObject academic = member(record, "academicInfo");
    const QString term = text(member(record, "term"), "term");
    QList<SheetEntry> entries{
        {QStringLiteral("Student"), studentName(record)},
        {QStringLiteral("Reg. no."), text(member(record, "studentInfo"), "registrationNumber")},
        {QStringLiteral("Class"), classLabel(record)},
        {QStringLiteral("Session / term"), text(member(record, "session"), "session") +
                                               QStringLiteral(" · ") +
                                               (term.isEmpty() ? QString() : termLabel(term))},
        {QStringLiteral("Class size"), classSize(record)},
    };
    const QJsonValue position = academic.value(QLatin1String("position"));
    if (text(academic, "rankingMethod") != QLatin1String("average") && position.isDouble() &&
        position.toDouble() >= 1) {
        // A position that cannot be right (7.5, 1e10) reads "—", never an ordinal of a wrapped number.
        const std::optional<int> place = results::rankCount(position);
        entries.append({QStringLiteral("Position"),
                        QStringLiteral("%1 of %2").arg(place ? ordinal(*place) : kDash, classSize(record))});
    }
    entries.append(
        {QStringLiteral("Average"),
         QString::number(academic.value(QLatin1String("average")).toDouble(), 'f', 1) + QLatin1Char('%')});
    entries.append({QStringLiteral("Total"), given(academic.value(QLatin1String("totalMarks")))});
    return entries;
}

bool hasThirdAssessment(const QJsonObject& record) {
    for (const QJsonValue& subject : record.value(QLatin1String("subjects")).toArray()) {
        // One subject with a third mark is enough to give the whole table the column.
        if (present(subject.toObject().value(QLatin1String("thirdCA"))))
            return true;
    }
    return false;
}

QStringList subjectColumns(const QJsonObject& record) {
    QStringList columns{QStringLiteral("Subject"), QStringLiteral("1st CA"), QStringLiteral("2nd CA")};
    if (hasThirdAssessment(record))
        columns.append(QStringLiteral("3rd CA"));
    columns << QStringLiteral("Exam") << QStringLiteral("Total") << QStringLiteral("Grade");
    return columns;
}

QStringList subjectCells(const QJsonObject& subject, bool thirdAssessment) {
    QStringList cells{given(subject.value(QLatin1String("subject"))),
                      given(subject.value(QLatin1String("firstCA"))),
                      given(subject.value(QLatin1String("secondCA")))};
    // The flag describes the whole record, not this subject: a subject without a third mark still
    // needs a cell here, or its exam mark would move into the "3rd CA" column. Only this cell
    // shows a dash when empty; the other marks stay blank.
    if (thirdAssessment) {
        const QJsonValue third = subject.value(QLatin1String("thirdCA"));
        cells.append(present(third) ? given(third) : kDash);
    }
    cells << given(subject.value(QLatin1String("exam"))) << given(subject.value(QLatin1String("total")))
          << given(subject.value(QLatin1String("grade")));
    return cells;
}

QString schoolTitle(const QJsonObject& record, const QString& schoolName) {
    // Trimmed before the test, so a name made only of blanks also falls through to the next
    // choice.
    QString name = schoolName.trimmed();
    if (name.isEmpty())
        name = text(member(record, "schoolInfo"), "schoolName").trimmed();
    if (name.isEmpty())
        name = QStringLiteral("School");
    return name.toUpper();
}

QString sheetHtml(const QJsonObject& record, const QString& schoolName) {
    // All six parts are filled in one arg() call, so a percent sign followed by a digit in a
    // block, such as width="100%" or a comment's own text, is never read as a place to fill.
    return QStringLiteral("<html><head><style>%1</style></head><body>%2%3%4%5%6</body></html>")
        .arg(QLatin1String(kSheetStyle), headerHtml(record, schoolName), entriesHtml(record),
             subjectsHtml(record), commentsHtml(record), footHtml(record));
}

PrintDocument sheetsDocument(const QList<QJsonObject>& records, const QString& schoolName) {
    QStringList sheets;
    sheets.reserve(records.size());
    for (const QJsonObject& record : records)
        sheets.append(sheetHtml(record, schoolName));
    return PrintDocument::fromSheets(sheets);
}

QString classFileName(const QString& classCode, const QString& session, const QString& term) {
    QStringList parts;
    // Parts that end up empty are skipped, so no separator is left hanging: "JSS 1 Gold",
    // "2024/2025" and no term give "JSS 1 Gold - 2024-2025 - Report Cards". The slash is replaced
    // because it would split the file name into folders.
    for (const QString& part : {classCode, session, term.isEmpty() ? term : termLabel(term)}) {
        const QString safe = safeFilePart(part);
        if (!safe.isEmpty())
            parts.append(safe);
    }
    parts.append(QStringLiteral("Report Cards"));
    return parts.join(QStringLiteral(" - "));
}

QString studentFileName(const QJsonObject& record) {
    QStringList parts;
    for (const QString& part :
         {studentName(record), classLabel(record), text(member(record, "session"), "session"),
          termLabel(text(member(record, "term"), "term"))}) {
        const QString safe = safeFilePart(part);
        if (!safe.isEmpty())
            parts.append(safe);
    }
    parts.append(QStringLiteral("Report Card"));
    return parts.join(QStringLiteral(" - "));
}

QString sheetsTitle(const QList<QJsonObject>& records) {
    if (records.size() == 1)
        return studentFileName(records.constFirst());
    if (records.isEmpty())
        return QStringLiteral("Report Cards");
    const QJsonObject& first = records.constFirst();
    return classFileName(
        classLabel(first),
        first.value(QLatin1String("session")).toObject().value(QLatin1String("session")).toString(),
        first.value(QLatin1String("term")).toObject().value(QLatin1String("term")).toString());
}

} // namespace zentrova::reportcards
