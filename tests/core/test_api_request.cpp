/*
 * Checks the textual output of ApiRequest and encodeMultipart without any network. Each table row
 * gives a path with ordered parameters and the exact URL and cache key expected from them, and a
 * second table covers how a path is cut to its endpoint and judged public. The URL and the cache
 * key come from the same request but follow different rules: the URL is encoded and drops what
 * cannot be sent, while the key keeps the path as the caller wrote it, followed by the parameters
 * as compact JSON. The multipart test compares a whole body byte for byte.
 */
#include "core/api_request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace zentrova;

// QTest::addColumn and QFETCH pass values through QVariant, so the type must be known to the
// meta-type system before the first table uses it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(zentrova::QueryParams)

namespace {
const QString kBase = QStringLiteral("https://api.test/api/v1");
}

class TestApiRequest : public QObject {
    Q_OBJECT
private slots:
    void urlAndCacheKey_data();
    void urlAndCacheKey();
    void endpointAndPublic_data();
    void endpointAndPublic();
    void multipartWireForm();
};

void TestApiRequest::urlAndCacheKey_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("cacheKey");

    // Undefined and Null are separate QJsonValue states, and the rows below expect different cache
    // keys for them.
    const QJsonValue undefined(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);

    QTest::newRow("one parameter") << kBase << "/student" << QueryParams{{"limit", 500}}
                                   << kBase + "/student?limit=500"
                                   << R"(/student:{"limit":500})";
    QTest::newRow("no parameters") << kBase << "/student" << QueryParams{} << kBase + "/student"
                                   << "/student:{}";
    QTest::newRow("caller order kept") << kBase << "/student" << QueryParams{{"page", 2}, {"limit", 100}}
                                       << kBase + "/student?page=2&limit=100"
                                       << R"(/student:{"page":2,"limit":100})";
    // Base ending in "/" plus "///class" gives one slash in the URL, but the key keeps all three.
    // Two spellings of one address therefore have two cache keys.
    QTest::newRow("slashes joined once") << kBase + "/"
                                         << "///class" << QueryParams{} << kBase + "/class"
                                         << "///class:{}";
    QTest::newRow("absolute url unchanged")
        << kBase << "https://files.test/x" << QueryParams{{"a", 1}} << "https://files.test/x?a=1"
        << R"(https://files.test/x:{"a":1})";
    QTest::newRow("path with query") << kBase << "/student?page=2" << QueryParams{{"limit", 10}}
                                     << kBase + "/student?page=2&limit=10"
                                     << R"(/student?page=2:{"limit":10})";
    // The fragment must go before the query is appended, otherwise "?q=a" would end up inside it.
    // The key still contains "#top".
    QTest::newRow("fragment cut") << kBase << "/student#top" << QueryParams{{"q", "a"}}
                                  << kBase + "/student?q=a"
                                  << R"(/student#top:{"q":"a"})";
    // Neither value reaches the URL, but the key keeps "a":null and loses only the undefined "c".
    QTest::newRow("null and undefined left out")
        << kBase << "/staff" << QueryParams{{"a", null}, {"b", 1}, {"c", undefined}} << kBase + "/staff?b=1"
        << R"(/staff:{"a":null,"b":1})";
    QTest::newRow("booleans and fractions")
        << kBase << "/staff" << QueryParams{{"active", true}, {"archived", false}, {"ratio", 0.5}}
        << kBase + "/staff?active=true&archived=false&ratio=0.5"
        << R"(/staff:{"active":true,"archived":false,"ratio":0.5})";
    // 09:15 at an offset of +3600 seconds is 08:15 UTC, so the expected text also proves the
    // conversion and the three millisecond digits.
    const QString iso =
        ApiRequest::isoDate(QDateTime(QDate(2026, 1, 31), QTime(9, 15), Qt::OffsetFromUTC, 3600));
    QTest::newRow("date as UTC ISO text") << kBase << "/attendance" << QueryParams{{"from", iso}}
                                          << kBase + "/attendance?from=2026-01-31T08:15:00.000Z"
                                          << R"(/attendance:{"from":"2026-01-31T08:15:00.000Z"})";
    // Each list element becomes its own "ids[]" pair with the brackets encoded. The null element
    // and the empty list produce no pair, yet both stay in the key.
    QTest::newRow("list pairs skip null")
        << kBase << "/student" << QueryParams{{"ids", QJsonArray{1, null, "x y"}}, {"none", QJsonArray{}}}
        << kBase + "/student?ids%5B%5D=1&ids%5B%5D=x+y"
        << R"(/student:{"ids":[1,null,"x y"],"none":[]})";
    QTest::newRow("record pairs") << kBase << "/result"
                                  << QueryParams{{"filter", QJsonObject{{"class", "JSS 1"}, {"term", null}}}}
                                  << kBase + "/result?filter%5Bclass%5D=JSS+1"
                                  << R"(/result:{"filter":{"class":"JSS 1","term":null}})";
    // Space becomes "+", and ",", ":" and "$" stay literal, while "&", "=", "/", "?" and "#" are
    // escaped so that they cannot end the value. The "é" is escaped as its two UTF-8 bytes.
    QTest::newRow("component encoding with written-back characters")
        << kBase << "/student" << QueryParams{{"q", "a&b=c d,e:f$g/h?é!*'()~#"}}
        << kBase + "/student?q=a%26b%3Dc+d,e:f$g%2Fh%3F%C3%A9!*'()~%23"
        << R"(/student:{"q":"a&b=c d,e:f$g/h?é!*'()~#"})";
    QTest::newRow("encoded names") << kBase << "/x" << QueryParams{{"a b&", "1"}} << kBase + "/x?a+b%26=1"
                                   << R"(/x:{"a b&":"1"})";
    // The URL sends both values of "a" in caller order. The key is a JSON object with one entry
    // per name: the last value, 3, in the first position.
    QTest::newRow("repeated name keeps its first place in the key")
        << kBase << "/x" << QueryParams{{"a", 1}, {"b", 2}, {"a", 3}} << kBase + "/x?a=1&b=2&a=3"
        << R"(/x:{"a":3,"b":2})";
}

void TestApiRequest::urlAndCacheKey() {
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QueryParams, params);
    QFETCH(QString, url);
    QFETCH(QString, cacheKey);

    // Both results are read from one const request; the base is supplied only for the URL, so the
    // key does not depend on the server address.
    const ApiRequest request = ApiRequest::get(path, params);
    QCOMPARE(request.urlString(base), url);
    QCOMPARE(request.cacheKey(), cacheKey);
    // The encoded form survives the transport's URL type unchanged.
    QCOMPARE(QString::fromUtf8(QUrl(url, QUrl::TolerantMode).toEncoded()), url);
}

void TestApiRequest::endpointAndPublic_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("isPublic");

    QTest::newRow("plain") << "/student"
                           << "/student" << false;
    // Only the first "?" separates, so the second one inside the value of x plays no part.
    QTest::newRow("query cut at first ?") << "/student?page=2&x=?"
                                          << "/student" << false;
    QTest::newRow("login") << "/staff/login"
                           << "/staff/login" << true;
    QTest::newRow("renewal") << "/staff/refresh-access-token"
                             << "/staff/refresh-access-token" << true;
    QTest::newRow("reset") << "/staff/reset-password?x=1"
                           << "/staff/reset-password" << true;
    QTest::newRow("public anywhere") << "/schools/public/info"
                                     << "/schools/public/info" << true;
    // Shares the "/staff/" prefix and the word "password" with public paths, so a loose match on
    // either would wrongly make it public.
    QTest::newRow("password update is not public") << "/staff/update-password"
                                                   << "/staff/update-password" << false;
}

void TestApiRequest::endpointAndPublic() {
    QFETCH(QString, path);
    QFETCH(QString, endpoint);
    QFETCH(bool, isPublic);
    const ApiRequest request("GET", path);
    QCOMPARE(request.endpoint(), endpoint);
    QCOMPARE(request.isPublic(), isPublic);
}

void TestApiRequest::multipartWireForm() {
    // The data holds CR LF and a line starting with "--" to show that content is copied untouched.
    // The explicit length of 24 counts every byte of the literal without its terminating zero.
    const MultipartBody parts{
        {QStringLiteral("file"), QByteArray("\x89PNG\r\n--not-a-boundary\r\n", 24),
         QStringLiteral("logo \"1\".png"), "image/png"},
        {QStringLiteral("folder"), "logos", {}, {}},
    };
    const EncodedMultipart first = encodeMultipart(parts);
    const EncodedMultipart second = encodeMultipart(parts);

    const QRegularExpression typeRe(QStringLiteral("^multipart/form-data; boundary=(\\S+)$"));
    const auto match = typeRe.match(QString::fromLatin1(first.contentType));
    QVERIFY2(match.hasMatch(), first.contentType.constData());
    const QByteArray boundary = match.captured(1).toLatin1();
    QVERIFY(first.contentType != second.contentType); // generated per body

    // Quotes in the file name become %22 so they cannot close the quoted string. The second part
    // has no file name and no type, so both the filename attribute and the Content-Type line are
    // absent. The first part's data ends in its own CR LF, and the one before the delimiter is
    // added to it.
    const QByteArray expected =
        "--" + boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"logo %221%22.png\"\r\n"
        "Content-Type: image/png\r\n"
        "\r\n" +
        parts[0].data + "\r\n--" + boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"folder\"\r\n"
        "\r\n"
        "logos\r\n--" +
        boundary + "--\r\n";
    QCOMPARE(first.body, expected);
}

QTEST_GUILESS_MAIN(TestApiRequest)
#include "test_api_request.moc"
