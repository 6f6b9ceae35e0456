// The rules of the settings screen that need no window: tabs per role, the school form, passwords, banks,
// portal dates and the grading rows.
#include "admin/settings_rules.h"
#include "core/banks.h"
#include "core/nigeria_places.h"

#include <QJsonArray>
#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(QList<zentrova::settings::BandRow>)

using namespace zentrova;
using namespace zentrova::settings;

class TestSettingsRules : public QObject {
    Q_OBJECT
private slots:
    void tabsPerRole_data();
    void tabsPerRole();
    void statesAndAreas();
    void featureMovesToTheEnd();
    void passwordChecks_data();
    void passwordChecks();
    void bankAccounts();
    void portalDates_data();
    void portalDates();
    void gradingRows_data();
    void gradingRows();
    void generalSettings();
};

void TestSettingsRules::tabsPerRole_data() {
    QTest::addColumn<QJsonObject>("user");
    QTest::addColumn<QStringList>("tabs");
    const QStringList all{"profile",         "school-info",  "exam-settings",
                          "school-settings", "bank-details", "updates"};
    QTest::newRow("director") << QJsonObject{{"staffType", "Director"}} << all;
    QTest::newRow("universal director")
        << QJsonObject{{"staffType", "teacher"}, {"isUniversalDirector", true}} << all;
    QTest::newRow("principal") << QJsonObject{{"staffType", "principal"}}
                               << QStringList{"profile", "school-info", "exam-settings", "school-settings",
                                              "updates"};
    QTest::newRow("head-mistress") << QJsonObject{{"staffType", "head-mistress"}}
                                   << QStringList{"profile", "school-info", "exam-settings",
                                                  "school-settings", "updates"};
    QTest::newRow("exam officer") << QJsonObject{{"staffType", "exam-officer"}}
                                  << QStringList{"profile", "exam-settings", "updates"};
    QTest::newRow("teacher with a delegated permission")
        << QJsonObject{{"staffType", "teacher"}, {"permissions", QJsonArray{"exam-officer", "principal"}}}
        << QStringList{"profile", "updates"};
    QTest::newRow("no staff type") << QJsonObject{} << QStringList{"profile", "updates"};
}

void TestSettingsRules::tabsPerRole() {
    QFETCH(QJsonObject, user);
    QFETCH(QStringList, tabs);
    QStringList ids;
    for (Tab tab : tabsFor(settingsRole(user)))
        ids << tabId(tab);
    QCOMPARE(ids, tabs);
}

void TestSettingsRules::statesAndAreas() {
    int areas = 0;
    for (const places::State& state : places::states())
        areas += int(state.areas.size());
    QCOMPARE(places::states().size(), 37);
    QCOMPARE(areas, 774);
    QCOMPARE(places::stateNames().first(), QStringLiteral("Adamawa"));
    QCOMPARE(places::stateNames().last(), QStringLiteral("Abia"));

    // A stored state in other letter case still lists its areas, in table order.
    const QStringList lagos = places::areasOf(QStringLiteral("LAGOS"));
    QCOMPARE(lagos.size(), 20);
    QCOMPARE(lagos.first(), QStringLiteral("Agege"));
    QCOMPARE(lagos.last(), QStringLiteral("Surulere Lagos State"));
    QCOMPARE(places::areasOf(QStringLiteral("federal capital territory")).size(), 6);
    QVERIFY(places::areasOf(QStringLiteral("Atlantis")).isEmpty());

    SchoolForm form;
    form.state = QStringLiteral("lagos");
    form.lga = QStringLiteral("Ikeja");
    chooseState(form, QStringLiteral("Lagos")); // the same state
    QCOMPARE(form.lga, QStringLiteral("Ikeja"));
    chooseState(form, QStringLiteral("Oyo"));
    QCOMPARE(form.state, QStringLiteral("Oyo"));
    QCOMPARE(form.lga, QString());
    QCOMPARE(form.body().value("lga").toString(), QString());
}

void TestSettingsRules::featureMovesToTheEnd() {
    const QStringList start{"EXPENSE_TRACKING", "RESULT_MANAGEMENT", "TIMETABLE_GENERATION"};
    QStringList features = toggleFeature(start, "RESULT_MANAGEMENT", false);
    QCOMPARE(features, (QStringList{"EXPENSE_TRACKING", "TIMETABLE_GENERATION"}));
    features = toggleFeature(features, "RESULT_MANAGEMENT", true);
    QCOMPARE(features, (QStringList{"EXPENSE_TRACKING", "TIMETABLE_GENERATION", "RESULT_MANAGEMENT"}));
    // Turning on a key already on does not list it twice.
    QCOMPARE(toggleFeature(features, "EXPENSE_TRACKING", true),
             (QStringList{"TIMETABLE_GENERATION", "RESULT_MANAGEMENT", "EXPENSE_TRACKING"}));
    // A record whose features is not a list reads as none.
    QVERIFY(SchoolForm::from(QJsonObject{{"features", "RESULT_MANAGEMENT"}}).features.isEmpty());
}

void TestSettingsRules::passwordChecks_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("problem");
    QTest::newRow("six characters pass") << "old"
                                         << "abc123"
                                         << "abc123"
                                         << "";
    QTest::newRow("five do not") << "old"
                                 << "abc12"
                                 << "abc12"
                                 << "New password must be at least 6 characters";
    QTest::newRow("current first") << ""
                                   << "abc"
                                   << "x"
                                   << "Please enter your current password";
    QTest::newRow("confirmation differs") << "old"
                                          << "abc123"
                                          << "abc124"
                                          << "New passwords do not match";
}

void TestSettingsRules::passwordChecks() {
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, confirm);
    QFETCH(QString, problem);
    QCOMPARE(passwordProblem({current, next, confirm}), problem);
}

void TestSettingsRules::bankAccounts() {
    const QJsonObject one{{"_id", "b1"},
                          {"bankName", "Zenith Bank"},
                          {"accountNumber", "0123456789"},
                          {"accountName", "GREENFIELD ACADEMY"},
                          {"autoSettlement", true}};
    const QList<BankAccount> single = bankAccountsFrom(one);
    QCOMPARE(single.size(), 1);
    QCOMPARE(single.first().bankName, QStringLiteral("Zenith Bank"));
    QVERIFY(single.first().autoSettlement);
    QCOMPARE(bankAccountsFrom(QJsonArray{one, one}).size(), 2);
    QVERIFY(bankAccountsFrom(QJsonValue::Null).isEmpty());

    // The code travels with the bank chosen, not the code of the bank the form starts with.
    BankForm form;
    QCOMPARE(bankFormProblem(form), QStringLiteral("Account number and name are required"));
    form.accountNumber = "0123456789";
    form.accountName = "GREENFIELD ACADEMY";
    QCOMPARE(bankBody(form).value("bankCode").toString(), QStringLiteral("011"));
    form.bankName = "guaranty trust bank";
    QCOMPARE(bankFormProblem(form), QString());
    QCOMPARE(bankBody(form).value("bankCode").toString(), QStringLiteral("058"));
    QCOMPARE(bankBody(form).value("bankName").toString(), QStringLiteral("Guaranty Trust Bank"));
    form.bankName = "Bank of Atlantis";
    QVERIFY(!bankFormProblem(form).isEmpty());
    form.bankName = "Zenith Bank";
    form.accountNumber = "01234";
    QCOMPARE(bankFormProblem(form), QStringLiteral("The account number must be 10 digits"));
    QSet<QString> codes;
    for (const banks::Bank& bank : banks::all())
        codes.insert(bank.code);
    QCOMPARE(codes.size(), banks::all().size());
}

void TestSettingsRules::portalDates_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("utc");
    QTest::newRow("Lagos") << QByteArray("Africa/Lagos") << "2026-01-05T13:30:00.000Z";
    QTest::newRow("behind UTC") << QByteArray("America/New_York") << "2026-01-05T19:30:00.000Z";
}

void TestSettingsRules::portalDates() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, utc);
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const QDateTime picked(QDate(2026, 1, 5), QTime(14, 30));
    QCOMPARE(utcText(picked), std::optional<QString>(utc));
    QCOMPARE(localMinute(utc), picked);
    QCOMPARE(portalDateText(utc), QStringLiteral("Jan 05, 2026, 14:30"));
    QCOMPARE(utcText(QDateTime()), std::nullopt);
    QCOMPARE(portalDateText(QString()), QStringLiteral("Not set"));
    QCOMPARE(portalDateText(QStringLiteral("soon")), QStringLiteral("Not set"));
    // An empty closing picker leaves its date out.
    QCOMPARE(windowBody(picked, QDateTime()), (QJsonObject{{"openDate", utc}}));
    qputenv("TZ", before);
    tzset();
}

void TestSettingsRules::gradingRows_data() {
    QTest::addColumn<QList<BandRow>>("rows");
    QTest::addColumn<QJsonArray>("sent");
    QTest::addColumn<QString>("problem");
    const QJsonObject f{{"grade", "F"}, {"minScore", 0}, {"remark", "Fail"}};
    QTest::newRow("trimmed in capitals")
        << QList<BandRow>{{" b ", "45", " Pass "}, {"F", "0", "Fail"}}
        << QJsonArray{QJsonObject{{"grade", "B"}, {"minScore", 45}, {"remark", "Pass"}}, f} << "";
    QTest::newRow("empty grade dropped")
        << QList<BandRow>{{"  ", "80", "Star"}, {"F", "0", "Fail"}} << QJsonArray{f} << "";
    const QString range = QStringLiteral("Every grade needs a minimum score from 0 to 100.");
    QTest::newRow("101") << QList<BandRow>{{"A", "101", ""}, {"F", "0", "Fail"}} << QJsonArray{} << range;
    QTest::newRow("no score") << QList<BandRow>{{"A", "", ""}, {"F", "0", "Fail"}} << QJsonArray{} << range;
    QTest::newRow("not a number") << QList<BandRow>{{"A", "nan", ""}, {"F", "0", "Fail"}} << QJsonArray{}
                                  << range;
}

void TestSettingsRules::gradingRows() {
    QFETCH(QList<BandRow>, rows);
    QFETCH(QJsonArray, sent);
    QFETCH(QString, problem);
    QString found;
    const std::optional<QJsonArray> bands = bandsToSend(rows, &found);
    QCOMPARE(found, problem);
    QCOMPARE(bands.has_value(), problem.isEmpty());
    if (bands)
        QCOMPARE(*bands, sent);
}

void TestSettingsRules::generalSettings() {
    const GeneralSettings avg =
        generalFrom(QJsonObject{{"noOfCa", 3}, {"numberOfBranches", 2}, {"rankingMethod", "average"}});
    QCOMPARE(avg.rankingMethod, QStringLiteral("Average"));
    QVERIFY(!avg.hasBranches); // a loaded record without the flag reads off
    QCOMPARE(generalBody(avg).value("rankingMethod").toString(), QStringLiteral("average"));
    QCOMPARE(generalBody(avg).value("noOfCa").toInt(), 3);
    GeneralSettings bad = avg;
    bad.noOfCa = "5";
    QVERIFY(!generalProblem(bad).isEmpty());
    // Saved bands that are empty show the standard scale.
    QCOMPARE(rowsFrom(QJsonObject{{"gradeBands", QJsonArray{}}}).size(), grading::standardScale().size());
    QCOMPARE(rowsFrom(QJsonObject{{"gradeBands", QJsonArray{QJsonObject{{"grade", "P"}, {"minScore", 0}}}}})
                 .size(),
             1);
}

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "test_settings_rules.moc"
