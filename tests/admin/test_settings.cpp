// The settings model against the substitute service: profile, password, school record, logo, bank
// accounts, portal windows and grading.
#include "admin/settings_model.h"
#include "assessment/scoresheet_model.h"
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/messages.h"
#include "core/school_store.h"
#include "support/await_task.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace zentrova;
using namespace zentrova::test;
using settings::Tab;

namespace {

QString pngFile(const QTemporaryDir& dir, const QString& name) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(180, 40, 40));
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

QJsonObject serviceRecord(ServiceProcess& service, const QString& token, const QString& path) {
    return service.call("GET", path, QJsonValue::Undefined, token).data().toObject();
}

// Sets the zone of local time for one test and puts the old one back.
struct LocalZone {
    explicit LocalZone(const QByteArray& zone)
        : before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        qputenv("TZ", before);
        tzset();
    }
    QByteArray before;
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryPartLoaded();
    void profilePictureAndPassword();
    void schoolInformationAndLogo();
    void bankAccountCarriesItsCode();
    void portalDatesRoundTrip_data();
    void portalDatesRoundTrip();
    void portalToggleCreateAndDelete();
    void gradingReachesScoreSheets();
    void offlineWritesAreRefused();
};

void TestSettings::opensWithEveryPartLoaded() {
    ServiceProcess service;
    const auto client = startSignedIn(service, QStringLiteral("principal"));
    QVERIFY(client);
    SettingsModel model(client->services());
    QCOMPARE(model.state().tabs, (QList<Tab>{Tab::Profile, Tab::SchoolInfo, Tab::ExamSettings,
                                             Tab::SchoolSettings, Tab::Updates}));
    service.resetRequests();
    awaitTask(model.load());
    for (const char* path : {"/api/v1/staff/me", "/api/v1/schools/director/school", "/api/v1/exam-settings",
                             "/api/v1/school-settings", "/api/v1/school-bank-details"})
        QCOMPARE(service.requestsTo("GET", QString::fromLatin1(path)).size(), 1);
    const SettingsModel::State& s = model.state();
    QVERIFY(!s.profile.firstName.isEmpty());
    QCOMPARE(s.profile.staffType.toLower(), QStringLiteral("principal"));
    QVERIFY(!s.school.schoolName.isEmpty());
    QCOMPARE(s.portals.size(), 3);
    QVERIFY(!s.portals.first().term.isEmpty());
    QVERIFY(s.accounts.isEmpty()); // refused to a principal: left at its default
    QCOMPARE(s.tab, Tab::Profile);
    // A tab the role does not have cannot be chosen.
    model.chooseTab(Tab::BankDetails);
    QCOMPARE(model.state().tab, Tab::Profile);
}

void TestSettings::profilePictureAndPassword() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    QTemporaryDir dir;

    awaitTask(model.changeAvatar(pngFile(dir, QStringLiteral("me.png"))));
    QCOMPARE(model.state().flash.text, QStringLiteral("Profile picture updated successfully"));
    QVERIFY(model.state().flash.good);
    QVERIFY(!model.state().uploadingAvatar);
    const QString token = service.login(service.account(QStringLiteral("director")));
    QCOMPARE(serviceRecord(service, token, "/staff/me").value("image").toString(),
             model.state().profile.image);
    QVERIFY(model.state().profile.image.contains(QStringLiteral("/uploads/")));

    // Five characters are refused here and nothing is sent; six go, and a wrong current password is the
    // service's to refuse.
    service.resetRequests();
    model.setPassword({QStringLiteral("whatever"), QStringLiteral("abcde"), QStringLiteral("abcde")});
    awaitTask(model.changePassword());
    QCOMPARE(model.state().flash.text, QStringLiteral("New password must be at least 6 characters"));
    QVERIFY(service.requestsTo("PUT", "/api/v1/staff/update-password").isEmpty());
    model.setPassword({QStringLiteral("not-it"), QStringLiteral("abcdef"), QStringLiteral("abcdef")});
    awaitTask(model.changePassword());
    QCOMPARE(model.state().flash.text, QStringLiteral("Current password is incorrect."));
    QVERIFY(!model.state().flash.good);
    QCOMPARE(model.state().password.next, QStringLiteral("abcdef")); // kept for another try
    const QString current = service.account(QStringLiteral("director")).password;
    model.setPassword({current, QStringLiteral("abcdef"), QStringLiteral("abcdef")});
    awaitTask(model.changePassword());
    QCOMPARE(model.state().flash.text, QStringLiteral("Password updated successfully"));
    QCOMPARE(model.state().password.current, QString());
    QVERIFY(!service.login(service.account(QStringLiteral("director")).email, QStringLiteral("abcdef"))
                 .isEmpty());
}

void TestSettings::schoolInformationAndLogo() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());

    settings::SchoolForm form = model.state().school;
    form.state = QStringLiteral("lagos");
    form.lga = QStringLiteral("Ikeja");
    form.motto = QStringLiteral("Knowledge & <b>light</b>");
    model.setSchool(form);
    model.chooseState(QStringLiteral("Oyo"));
    QCOMPARE(model.state().school.lga, QString());
    model.setFeature(QStringLiteral("RESULT_MANAGEMENT"), false);
    model.setFeature(QStringLiteral("RESULT_MANAGEMENT"), true);
    awaitTask(model.saveSchool());
    QCOMPARE(model.state().flash.text, QStringLiteral("School information updated successfully"));
    const QString token = service.login(service.account(QStringLiteral("director")));
    const QJsonObject school = serviceRecord(service, token, "/schools/director/school");
    QCOMPARE(school.value("state").toString(), QStringLiteral("Oyo"));
    QCOMPARE(school.value("lga").toString(), QString());
    QCOMPARE(school.value("motto").toString(), form.motto);
    QCOMPARE(school.value("features").toArray().last().toString(), QStringLiteral("RESULT_MANAGEMENT"));

    awaitTask(model.saveLogo());
    QCOMPARE(model.state().flash.text, QStringLiteral("Please select a logo file first"));
    QTemporaryDir dir;
    model.chooseLogo(pngFile(dir, QStringLiteral("crest.png")));
    awaitTask(model.saveLogo());
    QCOMPARE(model.state().flash.text, QStringLiteral("School logo updated successfully"));
    QVERIFY(model.state().logoFile.isEmpty());
    QCOMPARE(serviceRecord(service, token, "/schools/director/school").value("logo").toString(),
             model.state().school.logo);
    QCOMPARE(client->services().school().state().school->value("logo").toString(), model.state().school.logo);
}

void TestSettings::bankAccountCarriesItsCode() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    QVERIFY(model.state().accounts.isEmpty());

    model.openBankDialog(true);
    settings::BankForm form = model.state().bankForm;
    form.bankName = QStringLiteral("Guaranty Trust Bank");
    form.accountNumber = QStringLiteral("0123456789");
    form.accountName = QStringLiteral("GREENFIELD ACADEMY");
    form.autoSettlement = false;
    model.setBankForm(form);
    awaitTask(model.addBankAccount());
    QCOMPARE(model.state().flash.text, QStringLiteral("Bank details saved successfully"));
    QVERIFY(!model.state().bankDialogOpen);
    QCOMPARE(model.state().accounts.size(), 1);
    QCOMPARE(model.state().accounts.first().bankCode, QStringLiteral("058"));
    QVERIFY(!model.state().accounts.first().autoSettlement);
    QCOMPARE(model.state().bankForm.accountName, form.accountName); // kept for the next opening
}

void TestSettings::portalDatesRoundTrip_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("utc");
    QTest::newRow("Lagos") << QByteArray("Africa/Lagos") << "2026-01-05T13:30:00.000Z";
    QTest::newRow("behind UTC") << QByteArray("America/Sao_Paulo") << "2026-01-05T17:30:00.000Z";
}

void TestSettings::portalDatesRoundTrip() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, utc);
    LocalZone local(zone);
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    const QString id = model.state().portals.first().id;

    model.openEditPortal(id);
    QVERIFY(model.state().portalDialogOpen);
    SettingsModel::PortalForm form = model.state().portalForm;
    form.caOpen = QStringLiteral("05/01/2026 14:30");
    form.examClose.clear();
    model.setPortalForm(form);
    awaitTask(model.savePortal());
    QCOMPARE(model.state().flash.text, QStringLiteral("Exam dates updated"));
    QVERIFY(!model.state().portalDialogOpen);

    const QString token = service.login(service.account(QStringLiteral("director")));
    QJsonObject stored;
    for (const QJsonValue& v :
         service.call("GET", "/exam-settings", QJsonValue::Undefined, token).data().toArray()) {
        if (v.toObject().value("_id").toString() == id)
            stored = v.toObject();
    }
    QCOMPARE(stored.value("ca").toObject().value("openDate").toString(), utc);
    QVERIFY(!stored.value("exam").toObject().contains("closeDate"));
    QVERIFY(stored.value("exam").toObject().contains("openDate"));

    model.openEditPortal(id);
    QCOMPARE(model.state().portalForm.caOpen, QStringLiteral("05/01/2026 14:30"));
    QCOMPARE(model.state().portalForm.examClose, QString());

    // An unreadable picker is refused at its field, not sent as an empty date.
    form = model.state().portalForm;
    form.caClose = QStringLiteral("next friday");
    model.setPortalForm(form);
    service.resetRequests();
    awaitTask(model.savePortal());
    QCOMPARE(model.state().portalProblems.value("caClose"), settings::pickerHint());
    QVERIFY(service.requestsTo("PUT", "/api/v1/exam-settings/" + id).isEmpty());
}

void TestSettings::portalToggleCreateAndDelete() {
    ServiceProcess service;
    const auto client = startSignedIn(service, QStringLiteral("exam-officer"));
    QVERIFY(client);
    SettingsModel model(client->services());
    QCOMPARE(model.state().tabs, (QList<Tab>{Tab::Profile, Tab::ExamSettings, Tab::Updates}));
    awaitTask(model.load());
    const settings::PortalSetting first = model.state().portals.first();
    QVERIFY(first.ca.isOpen);

    awaitTask(model.togglePortal(first.id, false));
    QCOMPARE(model.state().flash.text, QStringLiteral("CA Portal is now Closed"));
    QVERIFY(!model.state().portals.first().ca.isOpen);
    awaitTask(model.togglePortal(first.id, true));
    QCOMPARE(model.state().flash.text, QStringLiteral("Exam Portal is now Open"));
    awaitTask(model.load());
    QVERIFY(!model.state().portals.first().ca.isOpen);
    QVERIFY(model.state().portals.first().exam.isOpen);

    model.askDelete(first.id);
    QCOMPARE(settings::deleteQuestion(*model.state().deleting.candidate),
             QStringLiteral("Delete the exam portal settings for %1 %2?").arg(first.term, first.session));
    awaitTask(model.confirmDelete());
    QCOMPARE(model.state().flash.text, QStringLiteral("Exam settings deleted"));
    QCOMPARE(model.state().portals.size(), 2);

    // Creating: without a term nothing is sent; the active term and its session are preselected.
    awaitTask(model.openCreatePortal());
    QCOMPARE(model.state().portalForm.title, QStringLiteral("Create Exam Settings"));
    QVERIFY(!model.state().portalForm.termId.isEmpty());
    QVERIFY(!model.state().portalForm.sessionId.isEmpty());
    SettingsModel::PortalForm form = model.state().portalForm;
    model.choosePortalSession(QString());
    QVERIFY(model.state().portalForm.termId.isEmpty());
    service.resetRequests();
    awaitTask(model.savePortal());
    QCOMPARE(model.state().flash.text, QStringLiteral("Choose the session and term."));
    QVERIFY(service.requestsTo("POST", "/api/v1/exam-settings").isEmpty());
    // The deleted term's setting made again.
    bool found = false;
    for (const TermRecord& term : model.state().terms) {
        if (term.term == first.term || termLabel(term.term) == first.term) {
            form.termId = term.id;
            found = true;
        }
    }
    QVERIFY(found);
    model.setPortalForm(form);
    awaitTask(model.savePortal());
    QCOMPARE(model.state().flash.text, QStringLiteral("Exam settings created successfully"));
    QCOMPARE(model.state().portals.size(), 3);
}

void TestSettings::gradingReachesScoreSheets() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    QCOMPARE(model.state().bands.size(), grading::standardScale().size());

    QList<settings::BandRow> rows{
        {QStringLiteral(" d "), QStringLiteral("75"), QStringLiteral("Distinction")},
        {QStringLiteral("P"), QStringLiteral("40"), QStringLiteral("Pass")},
        {QString(), QStringLiteral("20"), QStringLiteral("dropped")},
        {QStringLiteral("U"), QStringLiteral("0"), QStringLiteral("Ungraded")}};
    while (model.state().bands.size() > rows.size())
        model.removeBandRow(0);
    for (int i = 0; i < rows.size(); ++i)
        model.setBandRow(i, rows.at(i));
    awaitTask(model.saveGrading());
    QCOMPARE(model.state().flash.text, QStringLiteral("Grading scale saved"));
    QCOMPARE(model.state().bands.size(), 3);
    QCOMPARE(model.state().bands.first().grade, QStringLiteral("D"));

    // A score sheet opened afterwards grades with the new bands.
    ScoreSheetModel sheet(client->services(), QStringLiteral("any"));
    QCOMPARE(sheet.scale().grade(80).waec, QStringLiteral("D"));
    QCOMPARE(sheet.scale().grade(55).waec, QStringLiteral("P"));
    QCOMPARE(sheet.scale().grade(10).waec, QStringLiteral("U"));

    service.resetRequests();
    awaitTask(model.useStandardScale());
    QCOMPARE(model.state().flash.text, QStringLiteral("Grading reset to the standard scale"));
    const QJsonArray sent = service.requestsTo("POST", "/api/v1/school-settings");
    QCOMPARE(sent.size(), 1);
    const QJsonObject body =
        QJsonDocument::fromJson(sent.first().toObject().value("body").toString().toUtf8()).object();
    QVERIFY(body.contains("gradeBands") && body.value("gradeBands").isNull());
    QCOMPARE(body.value("rankingMethod").toString(), QStringLiteral("position"));
    QCOMPARE(model.state().bands.size(), grading::standardScale().size());
    QCOMPARE(ScoreSheetModel(client->services(), QStringLiteral("any")).scale().grade(80).waec,
             QStringLiteral("A"));

    // A kept row out of range stops the save before anything is sent.
    model.setBandRow(0, {QStringLiteral("A"), QStringLiteral("101"), QString()});
    service.resetRequests();
    awaitTask(model.saveGrading());
    QCOMPARE(model.state().flash.text, QStringLiteral("Every grade needs a minimum score from 0 to 100."));
    QVERIFY(service.requestsTo("POST", "/api/v1/school-settings").isEmpty());
}

void TestSettings::offlineWritesAreRefused() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    service.stop();
    QTemporaryDir dir;
    model.chooseLogo(pngFile(dir, QStringLiteral("crest.png")));
    awaitTask(model.saveLogo());
    QCOMPARE(model.state().flash.text, offlineMessageText());
    QVERIFY(!model.state().flash.good);
    awaitTask(model.saveGrading());
    QCOMPARE(model.state().flash.text, offlineMessageText());
    QCOMPARE(client->services().queue().getPendingCount(), 0);
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
