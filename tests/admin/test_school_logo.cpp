// The school's logo in printed documents: fetched once from the service's own host, checked, held, and
// embedded in report sheets, receipts and letterheads.
#include "academic/timetable_sheet.h"
#include "admin/settings_model.h"
#include "assessment/report_sheet.h"
#include "core/app_services.h"
#include "core/school_logo.h"
#include "finance/fees_records.h"
#include "finance/ledger_document.h"
#include "finance/receipt_document.h"
#include "shell/print/letterhead.h"
#include "shell/print/print_document.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace zentrova;
using namespace zentrova::test;

namespace {

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

class TestSchoolLogo : public QObject {
    Q_OBJECT
private slots:
    void whereALogoMayComeFrom_data();
    void whereALogoMayComeFrom();
    void pictureChecks();
    void anotherHostIsNotFetched();
    void uploadedLogoIsPrinted();
};

void TestSchoolLogo::whereALogoMayComeFrom_data() {
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("loopback service") << "http://127.0.0.1:4100/uploads/a.png"
                                      << "http://127.0.0.1:4100/api/v1" << true;
    QTest::newRow("https service") << "https://school.example/uploads/a.png"
                                   << "https://school.example/api/v1" << true;
    QTest::newRow("another host") << "https://cdn.example/a.png"
                                  << "https://school.example/api/v1" << false;
    QTest::newRow("plain http away from loopback") << "http://school.example/uploads/a.png"
                                                   << "http://school.example/api/v1" << false;
    QTest::newRow("a path") << "/tmp/logo.png"
                            << "https://school.example/api/v1" << false;
    QTest::newRow("a file") << "file:///etc/passwd"
                            << "https://school.example/api/v1" << false;
}

void TestSchoolLogo::whereALogoMayComeFrom() {
    QFETCH(QString, logo);
    QFETCH(QString, service);
    QFETCH(bool, allowed);
    QCOMPARE(school_logo::refusal(logo, service).isEmpty(), allowed);
}

void TestSchoolLogo::pictureChecks() {
    QCOMPARE(school_logo::headerSize(png(40, 30)), QSize(40, 30));
    QCOMPARE(school_logo::headerSize(jpeg(33, 21)), QSize(33, 21));
    QCOMPARE(school_logo::pictureProblem(png(40, 30)), QString());
    QVERIFY(!school_logo::pictureProblem("<svg xmlns='http://www.w3.org/2000/svg'/>").isEmpty());
    QVERIFY(!school_logo::pictureProblem(png(5000, 2)).isEmpty()); // decoded, it would be too big
    QVERIFY(!school_logo::pictureProblem(QByteArray(3 * 1024 * 1024, 'x')).isEmpty());
    // An address nobody fetched embeds nothing; a data: picture embeds as it is.
    QCOMPARE(school_logo::embedded(QStringLiteral("https://cdn.example/never.png")), QString());
    QCOMPARE(school_logo::embedded(QStringLiteral("data:image/png;base64,AAAA")),
             QStringLiteral("data:image/png;base64,AAAA"));
}

void TestSchoolLogo::anotherHostIsNotFetched() {
    CoreHarness h;
    h.signIn();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Printing without the logo: the logo is on another host"));
    QCOMPARE(awaitTask(school_logo::fetch(&h.api(), QStringLiteral("https://cdn.example/logo.png"))),
             QString());
    QCOMPARE(h.transport().requests().size(), 0);
}

void TestSchoolLogo::uploadedLogoIsPrinted() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    SettingsModel model(client->services());
    awaitTask(model.load());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crest.png"));
    QVERIFY(QImage::fromData(png(64, 48), "PNG").save(path));
    model.chooseLogo(path);
    awaitTask(model.saveLogo());
    const QString url = model.state().school.logo;
    QVERIFY(!url.isEmpty());
    QTRY_VERIFY(!school_logo::current().isEmpty());
    QVERIFY(school_logo::current().startsWith(QStringLiteral("data:image/png;base64,")));
    QCOMPARE(school_logo::embedded(url), school_logo::current());
    // Kept in the offline cache: a later run finds it without asking the service.
    QCOMPARE(school_logo::cached(client->services().offlineCache(), url), school_logo::current());

    // The report sheet embeds it from the address the result record names.
    const QJsonObject record{{"schoolInfo", QJsonObject{{"schoolLogo", url}}}};
    QVERIFY(reportcards::sheetHtml(record, QStringLiteral("Zentrova Academy"))
                .contains(QStringLiteral("data:image/png")));

    // The receipt and a letterhead PDF hold a picture.
    ReceiptView receipt;
    receipt.school.schoolName = QStringLiteral("Zentrova Academy");
    receipt.school.logo = url;
    receipt.status = QStringLiteral("successful");
    const QString receiptPdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QCOMPARE(receipt::document(receipt).writePdf(receiptPdf), QString());
    QFile pdf(receiptPdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().contains("/Subtype /Image"));
    QVERIFY(letterhead::html(Letterhead{QStringLiteral("Zentrova Academy")})
                .contains(QStringLiteral("data:image/png")));
}

QTEST_MAIN(TestSchoolLogo)
#include "test_school_logo.moc"
