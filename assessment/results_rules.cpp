#include "assessment/results_rules.h"

#include "core/records/classes.h"
#include "core/writes/results.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <cmath>

#include <algorithm>

namespace zentrova::results {

namespace {

// A number or null also reads as empty, so a numeric id counts as missing.
QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

QJsonObject object(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toObject();
}

int sortPosition(const QJsonObject& record) {
    const QJsonValue p = object(record, "academicInfo").value(QLatin1String("position"));
    return rankCount(p).value_or(9999);
}

} // namespace

QString scoresChangedText() {
    return QStringLiteral("Scores changed since these results were generated");
}

QStringList changedSets(const QList<ResultRow>& rows) {
    QStringList out;
    for (const ResultRow& row : rows) {
        if (!row.scoresChanged)
            continue;
        const QString set =
            QStringList{row.classCode, row.session, row.term}.join(QStringLiteral(" \u00B7 "));
        if (!out.contains(set))
            out.append(set);
    }
    return out;
}

QString setKey(const ResultRow& row) {
    return row.classCode + QLatin1Char('|') + row.session + QLatin1Char('|') + row.term;
}

QList<CardSet> cardSets(const QList<ResultRow>& rows) {
    QList<CardSet> sets;
    // Maps a key to its place in sets. A place stays right when append() moves the list's storage;
    // a pointer would not. Rows with keys A, B, A give A at 0 with two records and B at 1 with
    // one.
    QHash<QString, qsizetype> index;
    for (const ResultRow& row : rows) {
        const QString key = setKey(row);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            // sets.size() is the place the new set is about to take, so it has to be read before
            // the append.
            it = index.insert(key, sets.size());
            sets.append({key, row.classCode, row.session, row.term, {}});
        }
        sets[*it].records.append(row.record);
    }
    for (CardSet& set : sets) {
        // Positions 2, none, 1 come out as 1, 2, none; two cards at 2 go by name. The sort is
        // stable, so cards equal in both keep the order received.
        std::stable_sort(set.records.begin(), set.records.end(),
                         [](const QJsonObject& a, const QJsonObject& b) {
                             const int pa = sortPosition(a);
                             const int pb = sortPosition(b);
                             if (pa != pb)
                                 return pa < pb;
                             return QString::localeAwareCompare(text(object(a, "studentInfo"), "name"),
                                                                text(object(b, "studentInfo"), "name")) < 0;
                         });
    }
    return sets;
}

// The result points into the caller's list and is valid only while that list lives unchanged, so
// do not keep it from a temporary. Null when no set has the row's key.
const CardSet* setFor(const QList<CardSet>& sets, const ResultRow& row) {
    const QString key = setKey(row);
    for (const CardSet& set : sets) {
        if (set.key == key)
            return &set;
    }
    return nullptr;
}

QString setButtonClass(const CardSet& set) {
    return set.classCode.isEmpty() ? QStringLiteral("Class") : set.classCode;
}

QString setButtonPeriod(const CardSet& set) {
    return set.session + QStringLiteral(" \u00b7 ") + set.term;
}

QString setButtonCount(const CardSet& set) {
    return QStringLiteral("%1 cards").arg(set.records.size());
}

QString setTitle(const CardSet& set) {
    return set.classCode + QStringLiteral(" \u00b7 ") + set.session + QStringLiteral(" \u00b7 ") + set.term;
}

// One decimal is shown even for whole numbers: 70 gives "70.0%".
QString averageText(double average) {
    return QString::number(average, 'f', 1) + QLatin1Char('%');
}

// Tests whether there is a position, not its value: 0 would show as "0".
QString positionText(std::optional<int> position) {
    return position ? QString::number(*position) : QStringLiteral("\u2014");
}

QString periodText(const ResultRow& row) {
    return row.session + QStringLiteral(" / ") + row.term;
}

// The flag decides before the role. Case does not matter in staffType but the hyphen does:
// "Exam-Officer" matches, "exam officer" does not.
bool isResultsOfficer(const QJsonObject& profile) {
    if (profile.value(QLatin1String("isUniversalDirector")).toBool())
        return true;
    static const QStringList roles{QStringLiteral("director"), QStringLiteral("principal"),
                                   QStringLiteral("head-master"), QStringLiteral("head-mistress"),
                                   QStringLiteral("exam-officer")};
    return roles.contains(text(profile, "staffType").toLower());
}

bool mayComment(const QJsonObject& profile, const QString& classId, const QJsonArray& classes) {
    if (isResultsOfficer(profile))
        return true;
    for (const QJsonValue& permission : profile.value(QLatin1String("permissions")).toArray()) {
        if (permission.toString().toLower() == QLatin1String("exam-officer"))
            return true;
    }
    const QString me = text(profile, "_id");
    if (me.isEmpty() || classId.isEmpty())
        return false;
    for (const ClassArm& arm : records::classListFrom(classes)) {
        if (arm.id == classId)
            return arm.serviceFormMaster == me;
    }
    return false;
}

Coverage coverageOf(const QJsonValue& payload) {
    const QJsonObject data = payload.toObject();
    QSet<QString> saved;
    for (const QJsonValue& v : data.value(QLatin1String("assignments")).toArray()) {
        const QJsonValue student = v.toObject().value(QLatin1String("studentId"));
        saved.insert(student.isObject() ? text(student.toObject(), "_id") : student.toString());
    }
    Coverage c;
    for (const QJsonValue& v : data.value(QLatin1String("students")).toArray()) {
        ++c.students;
        if (saved.contains(text(v.toObject(), "_id")))
            ++c.scored;
    }
    return c;
}

QString coverageLine(const QString& subject, const Coverage& coverage) {
    return QStringLiteral("%1: %2 of %3 students scored")
        .arg(subject)
        .arg(coverage.scored)
        .arg(coverage.students);
}

QString incompleteText() {
    return QStringLiteral("Some subjects are not scored for every student. Generate anyway?");
}

QString schoolName(const QJsonObject& profile) {
    const QJsonValue school = profile.value(QLatin1String("school"));
    return school.isObject() ? text(school.toObject(), "schoolName") : QString();
}

bool termOffered(const QJsonObject& term, const QString& sessionId, const QString& sessionLabel) {
    if (sessionId.isEmpty())
        return true;
    const QJsonValue session = term.value(QLatin1String("session"));
    if (session.isUndefined() || session.isNull() || (session.isString() && session.toString().isEmpty()))
        return true;
    // An embedded session is judged by its _id alone; the label is not consulted.
    if (session.isObject())
        return text(session.toObject(), "_id") == sessionId;
    const QString value = session.toString();
    // Without the check for an empty label, a session that is neither string nor object would read
    // as "" and match an unknown label. With id "s1" and label "2024/2025", a term naming either
    // is offered, one naming "2023/2024" is not.
    return value == sessionId || (!sessionLabel.isEmpty() && value == sessionLabel);
}

MutationDescriptor generateWrite(const QString& sessionId, const QString& termId, const QString& classId) {
    return writes::generateResults({sessionId, termId, classId});
}

QString title() {
    return QStringLiteral("Results & Report Cards");
}

QString subjectsLine() {
    return QStringLiteral(
        "Open a subject's score sheet from Subjects \u2192 Teacher Allocations to enter scores.");
}

QString keepersLine() {
    return QStringLiteral("Open one of your score sheets below to enter scores.");
}

QString loadingText() {
    return QStringLiteral("Loading results\u2026");
}

QString emptyTitle() {
    return QStringLiteral("No generated results yet");
}

QString emptyText() {
    return QStringLiteral("Use \"Generate Result\" after score sheets are completed.");
}

QString keepersTitle() {
    return QStringLiteral("My Score Sheets");
}

QString keepersEmptyTitle() {
    return QStringLiteral("No score sheet assigned yet");
}

QString keepersEmptyText() {
    return QStringLiteral(
        "Ask the admin officer to assign you a subject and class; its score sheet will show here.");
}

QString generateIntro() {
    return QStringLiteral("Works out totals, averages and class positions from the saved score sheets. Run "
                          "it again after scores change.");
}

// Shown when at least one of the three is missing, so it names them all.
QString chooseAllText() {
    return QStringLiteral("Choose a session, term and class.");
}

QString offlineGenerateText() {
    return QStringLiteral("Generating results needs an internet connection. Connect and try again.");
}

QString generatedText() {
    return QStringLiteral("Results and class positions generated.");
}

// Goes into the message policy of the write in ResultsModel::generate().
QString generateFailedText() {
    return QStringLiteral("Could not generate results.");
}

QString pickerText() {
    return QStringLiteral("Pick a class to see and print every student's report card.");
}

} // namespace zentrova::results
