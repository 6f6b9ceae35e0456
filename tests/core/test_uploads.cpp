// Uploads through the API client: the checks before sending, the multipart form and the answers.
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/messages.h"
#include "core/uploads.h"
#include "support/await_task.h"
#include "support/core_harness.h"
#include "support/scripted_transport.h"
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

QByteArray pngBytes(int side = 24) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(20, 110, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

Q_DECLARE_METATYPE(zentrova::test::ScriptedAnswer)

class TestUploads : public QObject {
    Q_OBJECT
private slots:
    void pictureUploadAgainstService();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void answers_data();
    void answers();
    void serviceRefusesNonImageWhereAsked();
};

void TestUploads::pictureUploadAgainstService() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    QTemporaryDir dir;
    // A quote and a line break in the name must not break the part's header.
    const QByteArray png = pngBytes();
    const QString path = writeFile(dir, QStringLiteral("crest \"new\"\r\n.png"), png);
    QVERIFY(!path.isEmpty());

    const uploads::Result result =
        awaitTask(uploads::send(&client->services().api(), path, uploads::Rule{.imagesOnly = true}));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.url.startsWith(service.rootUrl() + QStringLiteral("/uploads/")));
    QVERIFY(result.url.endsWith(QStringLiteral(".png")));
    QVERIFY(!result.url.contains(QStringLiteral("crest")));

    // The stored file is served back byte for byte, and only files inside the upload folder are.
    const ServiceReply served = service.call("GET", result.url);
    QCOMPARE(served.status, 200);
    QCOMPARE(served.raw, png);
    QCOMPARE(service.rawGet("/uploads/../" + QFileInfo(service.dataFile()).fileName().toUtf8()).status, 404);
    QCOMPARE(service.rawGet("/uploads/%2e%2e/" + QFileInfo(service.dataFile()).fileName().toUtf8()).status,
             404);
}

void TestUploads::refusedBeforeSending_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("imagesOnly");
    QTest::addColumn<QString>("error");
    QTest::newRow("over the limit") << pngBytes(200) << "big.png" << qint64(64) << true
                                    << uploads::tooLargeText(64);
    QTest::newRow("text named as a picture") << QByteArray("just some notes\n") << "notes.png"
                                             << qint64(5 << 20) << true << uploads::notAnImageText();
    QTest::newRow("markup picture") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << "logo.svg"
                                    << qint64(5 << 20) << true << uploads::notAnImageText();
    QTest::newRow("missing file") << QByteArray() << "" << qint64(5 << 20) << false
                                  << QStringLiteral("The chosen file could not be read.");
}

void TestUploads::refusedBeforeSending() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, imagesOnly);
    QFETCH(QString, error);
    CoreHarness h;
    h.signIn();
    QTemporaryDir dir;
    const QString path =
        name.isEmpty() ? dir.filePath(QStringLiteral("gone.png")) : writeFile(dir, name, bytes);
    const uploads::Result result =
        awaitTask(uploads::send(&h.api(), path, uploads::Rule{maxBytes, imagesOnly}));
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    QCOMPARE(h.transport().requests().size(), 0);
}

void TestUploads::answers_data() {
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString url = QStringLiteral("https://files.example.test/a.png");
    QTest::newRow("fileUrl") << ScriptedAnswer::json(200, QJsonObject{{"fileUrl", url}}) << url << QString();
    QTest::newRow("data.url") << ScriptedAnswer::json(200, QJsonObject{{"data", QJsonObject{{"url", url}}}})
                              << url << QString();
    QTest::newRow("no url") << ScriptedAnswer::json(200, QJsonObject{{"message", "ok"}}) << QString()
                            << uploads::noUrlText();
    QTest::newRow("refused") << ScriptedAnswer::json(413, QJsonObject{{"message", "The file is too large."}})
                             << QString() << QStringLiteral("The file is too large.");
    QTest::newRow("refused without message") << ScriptedAnswer::text(500, "oops") << QString()
                                             << QStringLiteral("Request failed with status code 500");
    QTest::newRow("offline") << ScriptedAnswer::networkError() << QString() << offlineMessageText();
}

void TestUploads::answers() {
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, url);
    QFETCH(QString, error);
    CoreHarness h;
    h.signIn();
    h.transport().enqueue("POST", QStringLiteral("/upload/single"), answer);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("face.png"), pngBytes());
    const uploads::Result result =
        awaitTask(uploads::send(&h.api(), path, uploads::Rule{.imagesOnly = true}));
    QCOMPARE(result.ok, !url.isEmpty());
    QCOMPARE(result.url, url);
    QCOMPARE(result.error, error);

    // One multipart part named file, typed from its bytes; never retried or queued.
    const QList<HttpRequest> sent = h.transport().requestsTo("POST", QStringLiteral("/upload/single"));
    QCOMPARE(sent.size(), 1);
    QVERIFY(
        ScriptedTransport::header(sent.first(), "Content-Type").startsWith("multipart/form-data; boundary="));
    const QByteArray body = sent.first().body.value_or(QByteArray());
    QVERIFY(body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"face.png\"\r\n"
                          "Content-Type: image/png\r\n"));
    QCOMPARE(h.services().queue().getPendingCount(), 0);
}

void TestUploads::serviceRefusesNonImageWhereAsked() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("notes.txt"), "plain words");
    ApiRequest request("POST", QStringLiteral("/upload/single?type=image"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    request.withMultipart(
        {MultipartPart{QStringLiteral("file"), file.readAll(), QStringLiteral("notes.png"), "image/png"}});
    const std::optional<ApiError> refused = failureOf(client->services().api().request(request));
    QVERIFY(refused);
    QCOMPARE(refused->status(), 422);
    QCOMPARE(refused->serviceMessage(), QStringLiteral("Only image files can be uploaded here."));
    // Without the question any file is kept, under a name of the service's own.
    const uploads::Result kept = awaitTask(uploads::send(&client->services().api(), path, uploads::Rule{}));
    QVERIFY2(kept.ok, qPrintable(kept.error));
    QVERIFY(kept.url.endsWith(QStringLiteral(".bin")));
}

QTEST_MAIN(TestUploads)
#include "test_uploads.moc"
