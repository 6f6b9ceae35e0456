// The school, its settings and the figures of the dashboard.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "records.h"
#include "routes.h"
#include "school_period.h"
#include "server.h"

#include <QJsonArray>
#include <QMap>

#include <algorithm>

namespace zentrova::service {

namespace {

// An absent or non-text field reads as an empty string; in the tallies below, such records gather
// under an empty key.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Reads no records, so it answers even when no school has been set up.
Reply reachability(Call&) {
    return Reply::ok(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("time"), nowIso()}},
        QStringLiteral("Zentrova service is running"));
}

Reply school(Call& call) {
    const std::optional<QJsonObject> school = call.find(collections::Schools, call.schoolId());
    if (!school)
        return Reply::refuse(404, QStringLiteral("School not found."));
    QJsonObject record = *school;
    record.remove(QStringLiteral("createdById"));
    // The same record goes out twice, as the reply's data and under "school".
    return Reply::ok(record).with(QStringLiteral("school"), record);
}

Reply schoolSettings(Call& call) {
    const QList<QJsonObject> settings = call.all(collections::SchoolSettings);
    // Must stay ahead of constFirst(), which may not be called on an empty list. If several
    // settings records exist, only the first is returned.
    if (settings.isEmpty())
        return Reply::refuse(404, QStringLiteral("School settings have not been configured yet."));
    return Reply::ok(settings.constFirst());
}

Reply examSettings(Call& call) {
    Embeds embeds(call);
    QJsonArray list;
    for (QJsonObject setting : call.all(collections::ExamSettings)) {
        // The embeds are inserted before the ids they are read from are removed; the other order
        // would look up empty ids.
        setting.insert(QStringLiteral("term"), embeds.term(str(setting, "termId")));
        setting.insert(QStringLiteral("session"), embeds.session(str(setting, "sessionId")));
        setting.remove(QStringLiteral("termId"));
        setting.remove(QStringLiteral("sessionId"));
        list.append(setting);
    }
    return Reply::ok(list).with(QStringLiteral("examSettings"), list);
}

// The current period; its term is empty while the active session has no active term.
Reply lastTermSession(Call& call) {
    const SchoolPeriod period = currentPeriod(call);
    if (!period.term && !period.session)
        return Reply::refuse(404, QStringLiteral("No academic term has been set up yet."));
    // Without a session record, the session name comes from the term. The refusal above guarantees
    // that the term exists in that case.
    const QString session = period.session ? str(*period.session, "session") : str(*period.term, "session");
    return Reply::ok(QJsonObject{
        {QStringLiteral("session"), session},
        {QStringLiteral("term"), period.term ? str(*period.term, "term") : QString()},
        {QStringLiteral("sessionId"), period.session ? str(*period.session, "_id") : QString()},
        {QStringLiteral("termId"), period.term ? str(*period.term, "_id") : QString()},
    });
}

// The zero defaults matter: operator[] on the hashes below creates a fresh entry that is added to
// at once.
struct Totals {
    double amount = 0;
    int count = 0;
};

// Takes the term and session names from the embedded term. If the embed lacks them, those members
// are left out of the figure, while termId and the totals remain.
QJsonObject termFigure(Embeds& embeds, const QString& termId, const Totals& totals) {
    const QJsonValue term = embeds.term(termId);
    return QJsonObject{
        {QStringLiteral("termId"), termId},
        {QStringLiteral("term"), term.toObject().value(QLatin1String("term"))},
        {QStringLiteral("session"), term.toObject().value(QLatin1String("session"))},
        {QStringLiteral("totalAmount"), totals.amount},
        {QStringLiteral("count"), totals.count},
    };
}

// Works in two passes: the records are first tallied into hashes by class or term, then the
// classes and terms are walked to produce the figures. The output thus follows the order of those
// collections, not the hash order.
Reply dashboardOverview(Call& call) {
    Embeds embeds(call);
    const SchoolPeriod period = currentPeriod(call);
    const QString currentSessionId = period.session ? str(*period.session, "_id") : QString();

    const QList<QJsonObject> students = call.all(collections::Students);
    int activeStudents = 0;
    // A QMap iterates in key order, so the genders come out sorted. Lowercasing the key puts
    // "Male" and "male" into one count.
    QMap<QString, int> byGender;
    QHash<QString, int> byClass;
    for (const QJsonObject& student : students) {
        // Both distributions count active students only, so their sums match activeStudents and
        // can be lower than totalStudents.
        if (str(student, "status") != QLatin1String("active"))
            continue;
        ++activeStudents;
        ++byGender[str(student, "gender").toLower()];
        ++byClass[str(student, "classId")];
    }
    const QList<QJsonObject> staff = call.all(collections::Staff);
    const auto activeStaff = std::count_if(staff.begin(), staff.end(), [](const QJsonObject& member) {
        return member.value(QLatin1String("status")).toString() == QLatin1String("active");
    });

    double feesGenerated = 0;
    QHash<QString, Totals> feesByTerm;
    for (const QJsonObject& payment : call.all(collections::Payments)) {
        if (str(payment, "status") != QLatin1String("successful"))
            continue;
        const QJsonObject* schedule = embeds.record(collections::SchoolFees, str(payment, "schoolFeesId"));
        const double amount = payment.value(QLatin1String("amount")).toDouble();
        // Session and term are known only through the schedule, so a payment whose schedule is not
        // found counts in neither the total nor the term figures.
        if (!schedule)
            continue;
        // The summary total is limited to the current session, or takes in everything when there
        // is none; the term figures always span all sessions. With 100 paid in the current session
        // and 50 in an earlier one, the summary shows 100 while the terms show both.
        if (currentSessionId.isEmpty() || str(*schedule, "sessionId") == currentSessionId)
            feesGenerated += amount;
        Totals& totals = feesByTerm[str(*schedule, "termId")];
        totals.amount += amount;
        ++totals.count;
    }

    double expensesTotal = 0;
    QHash<QString, Totals> expensesByTerm;
    for (const QJsonObject& expense : call.all(collections::Expenses)) {
        // An amount that cannot be read adds 0 but still raises the count of its term.
        const double amount = number(expense, QStringLiteral("amountSpent")).value_or(0);
        // This total spans all sessions, unlike the fees total above.
        expensesTotal += amount;
        Totals& totals = expensesByTerm[str(expense, "termId")];
        totals.amount += amount;
        ++totals.count;
    }

    QHash<QString, QList<QJsonObject>> resultsByTerm;
    for (const QJsonObject& result : call.all(collections::Results))
        resultsByTerm[str(result, "termId")].append(result);

    QJsonArray classDistribution;
    for (const QJsonObject& classDoc : call.all(collections::Classes)) {
        // Each class gets an entry; value() gives 0 for one without active students.
        classDistribution.append(QJsonObject{
            {QStringLiteral("classId"), str(classDoc, "_id")},
            {QStringLiteral("classCode"), classLabel(classDoc)},
            {QStringLiteral("totalStudents"), byClass.value(str(classDoc, "_id"))},
        });
    }
    QJsonArray genderDistribution;
    for (auto it = byGender.constBegin(); it != byGender.constEnd(); ++it)
        genderDistribution.append(
            QJsonObject{{QStringLiteral("gender"), it.key()}, {QStringLiteral("count"), it.value()}});

    QJsonArray feesFigures, expenseFigures, topStudents;
    for (const QJsonObject& term : call.all(collections::Terms)) {
        const QString termId = str(term, "_id");
        // Terms without payments are skipped rather than shown with zeros, and expenses follow the
        // same rule. Amounts booked under an id that matches no term get no figure here, though
        // they may be part of the summary.
        if (feesByTerm.contains(termId))
            feesFigures.append(termFigure(embeds, termId, feesByTerm.value(termId)));
        if (expensesByTerm.contains(termId))
            expenseFigures.append(termFigure(embeds, termId, expensesByTerm.value(termId)));
        // A copy, so sorting leaves the grouped results as they were.
        QList<QJsonObject> results = resultsByTerm.value(termId);
        if (results.isEmpty())
            continue;
        // Highest average first, with a missing average read as 0. The stable sort keeps ties in
        // stored order, which decides who takes the last place when two equal averages compete for
        // it.
        std::stable_sort(results.begin(), results.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QLatin1String("academicInfo"))
                       .toObject()
                       .value(QLatin1String("average"))
                       .toDouble() > b.value(QLatin1String("academicInfo"))
                                         .toObject()
                                         .value(QLatin1String("average"))
                                         .toDouble();
        });
        QJsonArray best;
        // mid() stops at the end of the list, so a term with three results lists three students.
        for (const QJsonObject& result : results.mid(0, 5)) {
            const QJsonObject* student = embeds.record(collections::Students, str(result, "studentId"));
            const QJsonObject* classDoc = embeds.record(collections::Classes, str(result, "classId"));
            const QJsonObject info = result.value(QLatin1String("academicInfo")).toObject();
            best.append(QJsonObject{
                {QStringLiteral("studentId"), str(result, "studentId")},
                {QStringLiteral("name"), student ? studentName(*student) : QString()},
                {QStringLiteral("registrationNumber"),
                 student ? str(*student, "registrationNumber") : QString()},
                {QStringLiteral("classCode"), classDoc ? classLabel(*classDoc) : QString()},
                {QStringLiteral("average"), info.value(QLatin1String("average"))},
                {QStringLiteral("position"), info.value(QLatin1String("position"))},
            });
        }
        // termFigure() is called only for its term and session names; the zero totals it adds mean
        // nothing here and are taken out again.
        QJsonObject figure = termFigure(embeds, termId, {});
        figure.remove(QStringLiteral("totalAmount"));
        figure.remove(QStringLiteral("count"));
        figure.insert(QStringLiteral("students"), best);
        topStudents.append(figure);
    }

    // The cast on activeStaff picks one QJsonValue constructor, as the count type returned by
    // std::count_if need not match one exactly on every platform.
    const QJsonObject summary{
        {QStringLiteral("totalStudents"), students.size()},
        {QStringLiteral("activeStudents"), activeStudents},
        {QStringLiteral("totalStaffs"), staff.size()},
        {QStringLiteral("activeStaffs"), qint64(activeStaff)},
        {QStringLiteral("totalFeesGenerated"), feesGenerated},
        {QStringLiteral("totalExpenses"), expensesTotal},
    };
    const QJsonObject analytics{
        {QStringLiteral("classDistribution"), classDistribution},
        {QStringLiteral("genderDistribution"), genderDistribution},
        {QStringLiteral("feesByTerm"), feesFigures},
        {QStringLiteral("expensesByTerm"), expenseFigures},
        {QStringLiteral("topStudentsByTerm"), topStudents},
    };
    return Reply::ok(
        QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("analytics"), analytics}});
}

} // namespace

// Only the reachability check asks for public access; the other routes take the default access of
// server.get().
void registerSchoolRoutes(Server& server) {
    server.get(QStringLiteral("/test"), reachability, Access::Public);
    server.get(QStringLiteral("/schools/director/school"), school);
    server.get(QStringLiteral("/schools/dashboard/overview"), dashboardOverview);
    server.get(QStringLiteral("/school-settings"), schoolSettings);
    server.get(QStringLiteral("/exam-settings"), examSettings);
    server.get(QStringLiteral("/staff/last-term-session"), lastTermSession);
}

} // namespace zentrova::service
