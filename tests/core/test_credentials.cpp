#include "core/credentials.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace zentrova;

namespace {

QJsonValue json(const char* text) {
    // Empty text stands for a request that gave no answer at all, so it becomes Undefined instead
    // of going through the parser.
    if (!*text)
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // A fixture's root may be a record or a list, and each has to be wrapped by its own type to
    // become a QJsonValue.
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// Rows as "name|login|password|yes" joined by "; ", so a table row states the whole expectation.
QString describe(const QList<HandoverRow>& rows) {
    // No rows give an empty string, which is how the table states that nothing was extracted.
    // Empty fields keep their separators, so a row with only a password reads "||4|no". Nothing is
    // escaped, so fixture values must avoid "|" and "; ".
    QStringList out;
    for (const HandoverRow& r : rows)
        out << QStringList{r.name, r.login, r.temporaryPassword, r.emailSent ? "yes" : "no"}.join(u'|');
    return out.join(QLatin1String("; "));
}

} // namespace

class TestCredentials : public QObject {
    Q_OBJECT
private slots:
    void extract_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fallbackName");
        QTest::addColumn<QString>("fallbackLogin");
        QTest::addColumn<QString>("rows");

        QTest::newRow("no answer") << ""
                                   << "Ada"
                                   << "A1"
                                   << "";
        // The root is a list here, so the password inside it yields no row.
        QTest::newRow("not a record") << R"([{"temporaryPassword":"x"}])"
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("nothing issued") << R"({"message":"Saved"})"
                                        << "Ada"
                                        << "A1"
                                        << "";
        // Ben's empty password and Chi's absent one both drop the entry, while the others keep
        // their order. Dayo has no registration number, so the staff id becomes the login.
        QTest::newRow("list skips entries without a password")
            << R"({"credentials":[
                  {"name":"Ada Obi","registrationNumber":"REG/1","temporaryPassword":"pw-1","emailSent":true},
                  {"name":"Ben Eze","registrationNumber":"REG/2","temporaryPassword":""},
                  {"name":"Chi Nwa","registrationNumber":"REG/3"},
                  {"name":"Dayo Ade","staffId":"ST-9","temporaryPassword":"pw-4","emailSent":false}]})"
            << ""
            << ""
            << "Ada Obi|REG/1|pw-1|yes; Dayo Ade|ST-9|pw-4|no";
        // Within a list the login is the registration number, then the staff id, then the email.
        // The fourth entry has neither name nor login and still gives a row, because the password
        // alone decides.
        QTest::newRow("list login order") << R"({"credentials":[
                  {"name":"A","registrationNumber":"R","staffId":"S","email":"e@x","temporaryPassword":"1"},
                  {"name":"B","staffId":"S","email":"e@x","temporaryPassword":"2"},
                  {"name":"C","email":"e@x","temporaryPassword":"3"},
                  {"temporaryPassword":"4"}]})"
                                          << ""
                                          << ""
                                          << "A|R|1|no; B|S|2|no; C|e@x|3|no; ||4|no";
        // The flag need not be a boolean: 1 and a non-empty text count as sent, while 0, an empty
        // text and null do not.
        QTest::newRow("list emailSent truthiness")
            << R"({"credentials":[{"name":"a","temporaryPassword":"1","emailSent":1},
                  {"name":"b","temporaryPassword":"2","emailSent":"sent"},
                  {"name":"c","temporaryPassword":"3","emailSent":0},
                  {"name":"d","temporaryPassword":"4","emailSent":""},
                  {"name":"e","temporaryPassword":"5","emailSent":null}]})"
            << ""
            << ""
            << "a||1|yes; b||2|yes; c||3|no; d||4|no; e||5|no";
        // A list, even an empty one, is the answer: a stray top-level password is not a person.
        QTest::newRow("empty list") << R"({"credentials":[],"temporaryPassword":"x"})"
                                    << "Ada"
                                    << "A1"
                                    << "";
        // For a single staff member the email comes before the staff id, the reverse of the order
        // used in a list. Both fallbacks stay unused because the answer names the person and a
        // login.
        QTest::newRow("staff with other name") << R"({"temporaryPassword":"Tmp#1","emailSent":true,
                  "staff":{"firstName":"Ngozi","otherName":"Ada","surname":"Okafor","email":"n@school.ng","staffId":"ST-1"}})"
                                               << "Fallback"
                                               << "fb"
                                               << "Ngozi Ada Okafor|n@school.ng|Tmp#1|yes";
        // "Chi" is taken over "Ada", and lastName fills in for the absent surname. With no email
        // the login drops to the staff id.
        QTest::newRow("middle name wins, last name stands in")
            << R"({"temporaryPassword":"p","staff":{"firstName":"Ngozi","middleName":"Chi","otherName":"Ada",
                  "lastName":"Okafor","staffId":"ST-1"}})"
            << ""
            << ""
            << "Ngozi Chi Okafor|ST-1|p|no";
        // A student signs in by registration number even when an email is present, unlike a staff
        // member.
        QTest::newRow("student by registration number") << R"({"temporaryPassword":"p","emailSent":false,
                  "student":{"firstName":"Tunde","surname":"Bello","registrationNumber":"ZS/2024/001","email":"t@x"}})"
                                                        << ""
                                                        << ""
                                                        << "Tunde Bello|ZS/2024/001|p|no";
        QTest::newRow("staff before student")
            << R"({"temporaryPassword":"p","staff":{"firstName":"S"},"student":{"firstName":"T"}})"
            << ""
            << ""
            << "S||p|no";
        QTest::newRow("person unknown: fallback") << R"({"temporaryPassword":"p","emailSent":"yes"})"
                                                  << "Ada Obi"
                                                  << "REG/7"
                                                  << "Ada Obi|REG/7|p|yes";
        // Names made only of spaces count as absent. The fallbacks apply field by field: the name
        // becomes "Ada", but the answer's own email is kept over "x".
        QTest::newRow("blank names: fallback name")
            << R"({"temporaryPassword":"p","staff":{"firstName":" ","surname":"","email":"a@b"}})"
            << "Ada"
            << "x"
            << "Ada|a@b|p|no";
        // A number is accepted as a login and written without decimals, so 1001 becomes "1001".
        QTest::newRow("numeric registration number")
            << R"({"temporaryPassword":"p","student":{"firstName":"T","registrationNumber":1001}})"
            << ""
            << ""
            << "T|1001|p|no";
        // Spaces are part of a password, so it must not be trimmed the way a blank name is
        // disregarded.
        QTest::newRow("password kept exactly") << R"({"temporaryPassword":" a b "})"
                                               << ""
                                               << ""
                                               << "|| a b |no";
        // A known person without a password gives no row, since there is nothing to hand over.
        QTest::newRow("empty password") << R"({"temporaryPassword":"","staff":{"firstName":"S"}})"
                                        << ""
                                        << ""
                                        << "";
    }

    void extract() {
        QFETCH(QString, answer);
        QFETCH(QString, fallbackName);
        QFETCH(QString, fallbackLogin);
        QFETCH(QString, rows);
        const QByteArray text = answer.toUtf8();
        const QJsonValue value = json(text.constData());
        QVERIFY2(answer.isEmpty() || !value.isUndefined(), "fixture is not JSON");
        QCOMPARE(describe(extractCredentials(value, {fallbackName, fallbackLogin})), rows);
    }

    void csv() {
        const QList<HandoverRow> rows{{"Ada \"Ace\" Obi", "REG/1", "p,w\"1", true},
                                      {"Ben, Jr.", "", "line\nbreak", false}};
        // Each field is quoted, even an empty one, and a quote inside is doubled: p,w"1 becomes
        // "p,w""1". Commas and line breaks can then stay in the text unchanged. The second heading
        // is whatever the caller passes in.
        const QString expected = "\"Name\",\"Reg. number\",\"Temporary password\",\"Emailed\"\n"
                                 "\"Ada \"\"Ace\"\" Obi\",\"REG/1\",\"p,w\"\"1\",\"yes\"\n"
                                 "\"Ben, Jr.\",\"\",\"line\nbreak\",\"no\"";
        const QString out = credentialsCsv(rows, QStringLiteral("Reg. number"));
        QCOMPARE(out, expected);
        // Encoded first because a byte order mark is looked for as its three UTF-8 bytes. Neither
        // the mark nor a closing line break belongs in the returned text.
        const QByteArray bytes = out.toUtf8();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.endsWith('\n'));
        // No rows still give the heading line, again without a line break after it.
        QCOMPARE(credentialsCsv({}, QStringLiteral("Sign in with")),
                 QStringLiteral("\"Name\",\"Sign in with\",\"Temporary password\",\"Emailed\""));
        QCOMPARE(credentialsCsvFileName(), QStringLiteral("zentrova-sign-in-details.csv"));
    }

    // Names that a spreadsheet would run as formulas are written so that it shows them as text: read back by
    // a CSV reader, the cell holds the name behind an apostrophe; the password stays exactly as issued.
    void csvFormulaGuard_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::newRow("equals") << "=HYPERLINK(\"http://x.test\",\"Ada\")"
                                << "'=HYPERLINK(\"http://x.test\",\"Ada\")";
        QTest::newRow("plus") << "+2+3"
                              << "'+2+3";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "'\r=1";
        QTest::newRow("plain name") << "Ada Obi"
                                    << "Ada Obi";
        QTest::newRow("sign inside") << "Ada-Obi = 1"
                                     << "Ada-Obi = 1";
    }

    void csvFormulaGuard() {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        const QString out = credentialsCsv({{name, name, "-pw=1", false}}, QStringLiteral("Reg. number"));
        QProcess p;
        p.start("/usr/bin/python3",
                {"-c", "import csv, io, json, sys\n"
                       "text = sys.stdin.buffer.read().decode('utf-8')\n"
                       "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))"});
        QVERIFY(p.waitForStarted());
        p.write(out.toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray read = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(read.size(), 2);
        const QJsonArray row = read[1].toArray();
        QCOMPARE(row[0].toString(), cell);
        QCOMPARE(row[1].toString(), cell);
        QCOMPARE(row[2].toString(), QString("-pw=1"));
    }

    void clipboardText() {
        // The emailed flag differs between the rows to show that it is left out: the clipboard
        // gets name, login and password parted by tabs, with no heading.
        const QList<HandoverRow> rows{{"Ada Obi", "REG/1", "pw1", true}, {"Ben", "ST-2", "pw2", false}};
        QCOMPARE(credentialsClipboardText(rows), QStringLiteral("Ada Obi\tREG/1\tpw1\nBen\tST-2\tpw2"));
        QCOMPARE(credentialsClipboardText({}), QString());
    }
};

// Runs without an application object, so the tested functions must not come to need one.
QTEST_APPLESS_MAIN(TestCredentials)
#include "test_credentials.moc"
