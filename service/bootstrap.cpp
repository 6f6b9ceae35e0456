/*
 * Fills a new data file with one school, its settings and a director who can sign in, and lists
 * the demo accounts afterwards. The meta key `schoolId` marks the work as done: ensureSchool
 * returns its value when it is set, and otherwise writes the records and the mark in one
 * transaction. demoAccounts pairs rows of the accounts table with the staff records they belong
 * to.
 */
#include "bootstrap.h"

#include "accounts.h"
#include "collections.h"
#include "db.h"
#include "secrets.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zentrova::service {

// On a fresh file this opens its own Transaction, so the caller must not already be inside one:
// SQLite refuses a nested BEGIN and a DbError results. Once the school exists, demoPassword has no
// effect here.
QString ensureSchool(Db& db, Accounts& accounts, const QString& demoPassword) {
    const QString existing = db.meta(QStringLiteral("schoolId"));
    if (!existing.isEmpty())
        return existing;

    // The records and the `schoolId` mark are committed together. If a step throws, the rollback
    // leaves neither, so the next call starts afresh instead of adding a second school.
    Transaction tx(db);
    QJsonObject school{
        {QStringLiteral("schoolName"), QStringLiteral("Zentrova Demonstration Academy")},
        {QStringLiteral("email"), QStringLiteral("info@zentrova-academy.test")},
        {QStringLiteral("address"), QStringLiteral("12 Unity Road, Ikeja, Lagos")},
        {QStringLiteral("phoneNumber"), QStringLiteral("08012345678")},
        {QStringLiteral("motto"), QStringLiteral("Knowledge, Character, Service")},
        {QStringLiteral("state"), QStringLiteral("Lagos")},
        {QStringLiteral("lga"), QStringLiteral("Ikeja")},
        {QStringLiteral("features"),
         QJsonArray{QStringLiteral("COMPLAIN_MANAGEMENT"), QStringLiteral("EMAIL_NOTIFICATION"),
                    QStringLiteral("EXPENSE_TRACKING"), QStringLiteral("FORM_MASTER_MANAGEMENT"),
                    QStringLiteral("RESULT_MANAGEMENT"), QStringLiteral("SCHOOL_FEES_PAYMENT"),
                    QStringLiteral("SUBJECT_TEACHER_MANAGEMENT"), QStringLiteral("TIMETABLE_GENERATION")}},
    };
    // A school's own record is filed under itself, like every other record of the school.
    const QString schoolId = newId();
    // Db::insert keeps an `_id` that is already set, so the record's id equals the school it is
    // filed under.
    school.insert(QStringLiteral("_id"), schoolId);
    db.insert(collections::Schools, schoolId, school);

    db.insert(collections::SchoolSettings, schoolId,
              QJsonObject{{QStringLiteral("noOfCa"), 2},
                          {QStringLiteral("hasBranches"), false},
                          {QStringLiteral("numberOfBranches"), 0},
                          {QStringLiteral("rankingMethod"), QStringLiteral("position")},
                          {QStringLiteral("gradeBands"), QJsonArray()}});

    const QJsonObject director =
        db.insert(collections::Staff, schoolId,
                  QJsonObject{
                      {QStringLiteral("firstName"), QStringLiteral("Adaeze")},
                      {QStringLiteral("otherName"), QStringLiteral("Ngozi")},
                      {QStringLiteral("surname"), QStringLiteral("Okafor")},
                      {QStringLiteral("email"), QStringLiteral("director@zentrova-academy.test")},
                      {QStringLiteral("phoneNumber"), QStringLiteral("08030000001")},
                      {QStringLiteral("gender"), QStringLiteral("Female")},
                      {QStringLiteral("staffType"), QStringLiteral("director")},
                      {QStringLiteral("staffId"), QStringLiteral("ZDA/STF/001")},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("permissions"), QJsonArray()},
                      {QStringLiteral("isUniversalDirector"), false},
                      {QStringLiteral("passwordUpdateRequired"), false},
                      {QStringLiteral("schoolId"), schoolId},
                  });
    // The director's id is made inside Db::insert, so it has to be read from the returned record.
    accounts.setPassword(director.value(QLatin1String("_id")).toString(), schoolId,
                         director.value(QLatin1String("email")).toString(), demoPassword, true);
    db.setMeta(QStringLiteral("schoolId"), schoolId);
    tx.commit();
    return schoolId;
}

QList<DemoAccount> demoAccounts(Db& db, const QString& demoPassword) {
    auto guard = db.lock();
    QList<DemoAccount> out;
    Statement st = db.prepare(
        "SELECT staff_id, school, email, password_changed FROM accounts WHERE demo = 1 ORDER BY rowid");
    while (st.step()) {
        // The query yields staff_id in column 0 and school in column 1, while find takes the
        // school first.
        const std::optional<QJsonObject> staff = db.find(collections::Staff, st.text(1), st.text(0));
        // An account whose staff record is gone is left out of the list.
        if (!staff)
            continue;
        DemoAccount account;
        account.role = staff->value(QLatin1String("staffType")).toString();
        account.email = st.text(2);
        // Once password_changed is set, the demo password no longer applies and an empty one is
        // reported.
        account.password = st.integer(3) ? QString() : demoPassword;
        account.mustChangePassword = staff->value(QLatin1String("passwordUpdateRequired")).toBool();
        out.append(account);
    }
    return out;
}

} // namespace zentrova::service
