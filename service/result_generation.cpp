#include "result_generation.h"

#include "collections.h"
#include "db.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// A missing or non-numeric score counts as 0.
double number(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toDouble();
}

// Halves round away from zero. With 2 decimals, 66.6667 becomes 6666.67, then 6667, then 66.67.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

struct Band {
    double minScore;
    QString grade;
};

// The list returned is never empty and runs from the highest minimum to the lowest; gradeOf
// depends on both.
QList<Band> gradeScale(Db& db, const QString& school) {
    QList<Band> bands;
    const QList<QJsonObject> settings = db.all(collections::SchoolSettings, school);
    if (!settings.isEmpty()) {
        for (const QJsonValue& value : settings.constFirst().value(QLatin1String("gradeBands")).toArray()) {
            const QJsonObject band = value.toObject();
            bands.append({number(band, "minScore"), str(band, "grade")});
        }
    }
    if (bands.isEmpty())
        bands = {{70, QStringLiteral("A")}, {60, QStringLiteral("B")}, {50, QStringLiteral("C")},
                 {45, QStringLiteral("D")}, {40, QStringLiteral("E")}, {0, QStringLiteral("F")}};
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Band& a, const Band& b) { return a.minScore > b.minScore; });
    return bands;
}

// The first band whose minimum is reached wins: with the default scale 65 fails 70, passes 60 and
// gives B. A score below all minimums gets the lowest band's grade.
QString gradeOf(const QList<Band>& bands, double score) {
    for (const Band& band : bands) {
        if (score >= band.minScore)
            return band.grade;
    }
    return bands.constLast().grade;
}

QString rankingMethod(Db& db, const QString& school) {
    const QList<QJsonObject> settings = db.all(collections::SchoolSettings, school);
    const QString method =
        settings.isEmpty() ? QString() : str(settings.constFirst(), "rankingMethod").trimmed().toLower();
    // Case and outer spaces are ignored, and anything other than "average", including no settings
    // at all, means ranking by total marks.
    return method == QLatin1String("average") ? method : QStringLiteral("position");
}

// One student's figures while the class is worked out; position stays 0 until the sheets have been
// sorted.
struct Sheet {
    QString studentId;
    QJsonArray subjects;
    double total = 0;
    double average = 0;
    int position = 0;
};

QString nextReference(Db& db, const QString& school, const QString& sessionLabel) {
    QString year = sessionLabel.left(4);
    if (year.isEmpty())
        year = QString::number(QDate::currentDate().year());
    // The serial counts the school's results across all classes and terms. With 41 stored and the
    // session 2025/2026 the text is RES/2025/00042.
    const int serial = db.count(collections::Results, school) + 1;
    return QStringLiteral("RES/%1/%2").arg(year).arg(serial, 5, 10, QLatin1Char('0'));
}

} // namespace

Generated generateClassResults(Db& db, const QString& school, const QString& classId,
                               const QString& sessionId, const QString& termId) {
    Generated out;
    const std::optional<QJsonObject> session = db.find(collections::Sessions, school, sessionId);
    const std::optional<QJsonObject> term = db.find(collections::Terms, school, termId);
    if (!db.find(collections::Classes, school, classId) || !session || !term) {
        out.status = 404;
        out.error = QStringLiteral("Class, session or term not found.");
        return out;
    }
    // The subjects taught in the class that term, in the order they were assigned.
    QHash<QString, QString> subjectNames;
    for (const QJsonObject& subject : db.all(collections::Subjects, school))
        subjectNames.insert(str(subject, "_id"), str(subject, "subjectName"));
    QStringList sheetIds;
    QHash<QString, QString> sheetSubject;
    for (const QJsonObject& assignment : db.all(collections::SubjectClasses, school)) {
        if (str(assignment, "classId") != classId || str(assignment, "sessionId") != sessionId ||
            str(assignment, "termId") != termId)
            continue;
        sheetIds.append(str(assignment, "_id"));
        sheetSubject.insert(str(assignment, "_id"), subjectNames.value(str(assignment, "subjectId")));
    }
    QHash<QString, QHash<QString, QJsonObject>> scores; // sheet -> student -> saved scores
    for (const QJsonObject& score : db.all(kScoreCollection, school)) {
        const QString sheet = str(score, "subjectClassId");
        if (sheetSubject.contains(sheet))
            scores[sheet].insert(str(score, "studentId"), score);
    }

    const QList<Band> bands = gradeScale(db, school);
    QList<Sheet> sheets;
    for (const QJsonObject& student : db.all(collections::Students, school)) {
        if (str(student, "classId") != classId || str(student, "status") == QLatin1String("inactive"))
            continue;
        Sheet sheet;
        sheet.studentId = str(student, "_id");
        for (const QString& id : sheetIds) {
            const auto saved = scores.value(id).constFind(sheet.studentId);
            if (saved == scores.value(id).constEnd())
                continue; // nothing saved for this student in this subject
            const QJsonObject& score = *saved;
            const QJsonValue third = score.value(QLatin1String("thirdCA"));
            const bool hasThird = third.isDouble();
            const double total = rounded(number(score, "firstCA") + number(score, "secondCA") +
                                             (hasThird ? third.toDouble() : 0) + number(score, "exam"),
                                         2);
            sheet.subjects.append(
                QJsonObject{{QStringLiteral("subject"), sheetSubject.value(id)},
                            {QStringLiteral("firstCA"), number(score, "firstCA")},
                            {QStringLiteral("secondCA"), number(score, "secondCA")},
                            {QStringLiteral("thirdCA"), hasThird ? third : QJsonValue::Null},
                            {QStringLiteral("exam"), number(score, "exam")},
                            {QStringLiteral("total"), total},
                            {QStringLiteral("grade"), gradeOf(bands, total)}});
            sheet.total += total;
        }
        if (sheet.subjects.isEmpty())
            continue; // no saved scores at all: no result
        sheet.total = rounded(sheet.total, 2);
        sheet.average = rounded(sheet.total / double(sheet.subjects.size()), 2);
        sheets.append(sheet);
    }

    // Competition ranking: equal figures share a position and the next one skips (1, 2, 2, 4).
    const QString method = rankingMethod(db, school);
    // Compared in hundredths: sums of rounded subject totals must not split a tie by a rounding error.
    const auto figure = [&method](const Sheet& s) {
        return qRound64((method == QLatin1String("average") ? s.average : s.total) * 100);
    };
    std::stable_sort(sheets.begin(), sheets.end(),
                     [&figure](const Sheet& a, const Sheet& b) { return figure(a) > figure(b); });
    for (qsizetype i = 0; i < sheets.size(); ++i)
        sheets[i].position = i > 0 && figure(sheets.at(i)) == figure(sheets.at(i - 1))
                                 ? sheets.at(i - 1).position
                                 : int(i + 1);

    // Regenerating keeps each student's record (its id, reference and comments) and drops the rest.
    QHash<QString, QJsonObject> previous;
    for (const QJsonObject& result : db.all(collections::Results, school)) {
        if (str(result, "classId") == classId && str(result, "sessionId") == sessionId &&
            str(result, "termId") == termId)
            previous.insert(str(result, "studentId"), result);
    }
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const Sheet& sheet : sheets) {
        const QJsonObject fields{
            {QStringLiteral("studentId"), sheet.studentId},
            {QStringLiteral("classId"), classId},
            {QStringLiteral("sessionId"), sessionId},
            {QStringLiteral("termId"), termId},
            {QStringLiteral("academicInfo"), QJsonObject{{QStringLiteral("average"), sheet.average},
                                                         {QStringLiteral("totalMarks"), sheet.total},
                                                         {QStringLiteral("position"), sheet.position},
                                                         {QStringLiteral("rankingMethod"), method}}},
            {QStringLiteral("subjects"), sheet.subjects},
            {QStringLiteral("generatedAt"), now},
        };
        const auto kept = previous.constFind(sheet.studentId);
        if (kept != previous.constEnd()) {
            out.results.append(*db.update(collections::Results, school, str(*kept, "_id"), fields));
            previous.erase(kept);
            continue;
        }
        QJsonObject fresh = fields;
        fresh.insert(QStringLiteral("resultReference"), nextReference(db, school, str(*session, "session")));
        fresh.insert(QStringLiteral("teacherFeedback"), QString());
        fresh.insert(QStringLiteral("headTeacherComment"), QString());
        out.results.append(db.insert(collections::Results, school, fresh));
    }
    for (const QJsonObject& stale : std::as_const(previous))
        db.remove(collections::Results, school, str(stale, "_id"));
    return out;
}

} // namespace zentrova::service
