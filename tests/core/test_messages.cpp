/*
 * Checks which text is shown for a failed request: the offline notice when no answer came, the
 * service's own message when the answer has one, and otherwise the caller's fallback.
 */
#include "core/messages.h"

#include <QJsonObject>
#include <QTest>

using namespace zentrova;

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void offlineAware_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("expected");
        const QString offline =
            QStringLiteral("You appear to be offline. This needs an internet connection.");
        QTest::newRow("no answer") << "ERR_NETWORK" << 0 << QJsonValue() << offline;
        // A different code gives the same text, since what counts is that no answer arrived.
        QTest::newRow("timed out") << "ECONNABORTED" << 0 << QJsonValue() << offline;
        QTest::newRow("service message")
            << "ERR_BAD_REQUEST" << 400 << QJsonValue(QJsonObject{{"message", "Class name already exists"}})
            << "Class name already exists";
        QTest::newRow("answer without message")
            << "ERR_BAD_RESPONSE" << 500 << QJsonValue(QJsonObject{{"error", "x"}})
            << "Could not save the class.";
        // The body may be plain text instead of a record, and that text must not be shown.
        QTest::newRow("body is text")
            << "ERR_BAD_RESPONSE" << 502 << QJsonValue("Bad gateway") << "Could not save the class.";
        // An empty message counts as none, so the user never gets a blank notice.
        QTest::newRow("empty message") << "ERR_BAD_REQUEST" << 422 << QJsonValue(QJsonObject{{"message", ""}})
                                       << "Could not save the class.";
    }

    void offlineAware() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, expected);
        // Stays empty for status 0, which is how an error without an answer is built.
        std::optional<ApiErrorResponse> response;
        if (status)
            response = ApiErrorResponse{status, {}, {}, body};
        const ApiError error(QStringLiteral("Request failed"), code, response);
        QCOMPARE(offlineAwareMessage(error, QStringLiteral("Could not save the class.")), expected);
    }
};

QTEST_APPLESS_MAIN(TestMessages)
#include "test_messages.moc"
