#pragma once

#include "core/queued_mutation.h"
#include "core/records/results.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova::results {

// "{classCode}|{session}|{term}".
QString setKey(const ResultRow& row);

// The report cards of one class, session and term, across section groups.
struct CardSet {
    QString key;
    QString classCode;
    QString session;
    QString term;
    QList<QJsonObject> records; // by position (none as 9999), then name
};
// In the order of each set's first row.
QList<CardSet> cardSets(const QList<ResultRow>& rows);
const CardSet* setFor(const QList<CardSet>& sets, const ResultRow& row);
QString setButtonClass(const CardSet& set);  // the class code, "Class" when empty
QString setButtonPeriod(const CardSet& set); // "{session} · {term}"
QString setButtonCount(const CardSet& set);  // "{n} cards"
QString setTitle(const CardSet& set);        // "{classCode} · {session} · {term}"

QString averageText(double average);               // 67.25 → "67.3%"
QString positionText(std::optional<int> position); // "—" without one
QString periodText(const ResultRow& row);          // "{session} / {term}"
QString scoresChangedText();                       // "Scores changed since these results were generated"
// The classes whose listed results are out of date, each once: "JSS 1 Gold · 2026/2027 · 1st".
QStringList changedSets(const QList<ResultRow>& rows);

// Who may generate results and edit every comment: the leadership and the exam officer.
bool isResultsOfficer(const QJsonObject& profile);
// Who may write a class's comments: the leadership and the exam officer (also as a delegated permission),
// and the class's own form master (`formMaster` of the class in `classes`, plain or grouped entries).
bool mayComment(const QJsonObject& profile, const QString& classId, const QJsonArray& classes);
// The signed-in user's school name (the school embedded as an object), else empty.
QString schoolName(const QJsonObject& profile);

// The generate dialog's term choice: offered when no session is chosen, when the term names none, or when
// it names the chosen one by id, by the id of its embedded object, or by label.
bool termOffered(const QJsonObject& term, const QString& sessionId, const QString& sessionLabel);
// The session's id as a term carries it (an id, an object with `_id`, or the label), for matching.
MutationDescriptor generateWrite(const QString& sessionId, const QString& termId, const QString& classId);

// Texts.
QString title();
QString subjectsLine(); // for users who can open Subjects
QString keepersLine();  // for the others
QString loadingText();
QString emptyTitle();
QString emptyText();
QString keepersTitle();
QString keepersEmptyTitle();
QString keepersEmptyText();
QString generateIntro();
QString chooseAllText();
// How many of a sheet's students have saved scores (the assignment answer's payload).
struct Coverage {
    int scored = 0;
    int students = 0;
};
Coverage coverageOf(const QJsonValue& payload);
QString coverageLine(const QString& subject,
                     const Coverage& coverage); // "Mathematics: 2 of 16 students scored"
QString incompleteText();                       // asked before generating from incomplete sheets
QString offlineGenerateText();
QString generatedText();
QString generateFailedText();
QString pickerText();

} // namespace zentrova::results
