// Result generation and the comments of a result on the substitute service: totals, averages, shared
// positions by the school's ranking method, regeneration that keeps comments, and who may write what.
#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using zentrova::test::ServiceProcess;

namespace {

// A missing key, a non-string value or a non-object all come back as an empty string, so the
// lookups below simply fail to match instead of stopping the test.
QString str(const QJsonValue& value, const char* key) {
    return value.toObject().value(QLatin1String(key)).toString();
}

// The service's data file, opened beside the running service (its database is in WAL mode) to lay out
// scores and settings the way a school would have saved them.
class DataFile {
public:
    // Each instance opens its own connection under a fresh UUID, because Qt replaces an existing
    // connection when a name is used again. The local handle goes out of scope with the
    // constructor; the other methods fetch the connection again by name.
    explicit DataFile(const QString& path)
        : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // A lock held by the running service makes a statement wait up to five seconds instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ok_ = db.open();
    }
    // Qt wants no handle or query left on a connection when it is removed. That holds because
    // every method keeps its query local and none is stored in a member.
    ~DataFile() { QSqlDatabase::removeDatabase(name_); }

    bool ok() const { return ok_; }
    // Documents come back in seq order, which the tests rely on when they take "the first four
    // pupils" or "the first two subjects". A failed query gives an empty list, so callers check
    // what they found.
    QList<QJsonObject> all(const QString& collection) {
        QSqlQuery q(QSqlDatabase::database(name_));
        q.prepare(QStringLiteral("SELECT body FROM documents WHERE collection = ? ORDER BY seq"));
        q.addBindValue(collection);
        q.exec();
        QList<QJsonObject> out;
        while (q.next())
            out.append(QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object());
        return out;
    }
    // Borrows the school id from a class row, so that inserted documents belong to the same school
    // as the seeded ones. Empty when there are no classes.
    QString school() {
        QSqlQuery q(QSqlDatabase::database(name_));
        q.exec(QStringLiteral("SELECT school FROM documents WHERE collection = 'classes' LIMIT 1"));
        return q.next() ? q.value(0).toString() : QString();
    }
    // The new id goes both into the body as _id and into the id column, and the two have to agree.
    // The document is taken by value, so the caller's object stays as it was.
    bool insert(const QString& collection, QJsonObject doc) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        doc.insert(QStringLiteral("_id"), id);
        QSqlQuery q(QSqlDatabase::database(name_));
        q.prepare(QStringLiteral("INSERT INTO documents (collection, school, id, body) VALUES (?, ?, ?, ?)"));
        q.addBindValue(collection);
        q.addBindValue(school());
        q.addBindValue(id);
        q.addBindValue(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        return q.exec();
    }
    // The class starts with no saved scores but the ones a test lays out.
    bool removeScoresOf(const QStringList& sheets) {
        bool ok = true;
        for (const QString& sheet : sheets) {
            QSqlQuery q(QSqlDatabase::database(name_));
            q.prepare(QStringLiteral("DELETE FROM documents WHERE collection = 'assessments' AND "
                                     "json_extract(body, '$.subjectClassId') = ?"));
            q.addBindValue(sheet);
            // exec() stands before ok so that the remaining sheets are still cleared after one
            // failure; the other way round, && would skip the deletion.
            ok = q.exec() && ok;
        }
        return ok;
    }
    // Rewrites the first settings document with only rankingMethod changed, so the school's other
    // settings survive.
    bool setRanking(const QString& method) {
        QJsonObject settings = all(QStringLiteral("schoolSettings")).value(0);
        settings.insert(QStringLiteral("rankingMethod"), method);
        QSqlQuery q(QSqlDatabase::database(name_));
        q.prepare(
            QStringLiteral("UPDATE documents SET body = ? WHERE collection = 'schoolSettings' AND id = ?"));
        q.addBindValue(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
        q.addBindValue(str(settings, "_id"));
        // An UPDATE that matches no row still counts as a success in SQL, hence the check that
        // exactly one row changed.
        return q.exec() && q.numRowsAffected() == 1;
    }

private:
    QString name_;
    bool ok_ = false;
};

// thirdCA is a JSON value and not a double because an assessment that was not held is null, which
// must stay distinct from a score of 0.
struct Score {
    double firstCA, secondCA;
    QJsonValue thirdCA;
    double exam;
};

} // namespace

class TestServiceResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(service_.start({"--seed", "demo"}));
        director_ = service_.login(service_.account("director"));
        teacher_ = service_.login(service_.account("teacher"));
        QVERIFY(!director_.isEmpty() && !teacher_.isEmpty());
        DataFile data(service_.dataFile());
        QVERIFY(data.ok());

        // JSS 1 Gold: four pupils, two subjects; the first two tie on total and on average.
        for (const QJsonObject& arm : data.all("classes")) {
            if (str(arm, "code") == "JSS 1" && str(arm, "subclass") == "Gold")
                classId_ = str(arm, "_id");
        }
        QVERIFY(!classId_.isEmpty());
        QStringList sheets;
        for (const QJsonObject& assignment : data.all("subjectClasses")) {
            if (str(assignment, "classId") == classId_) {
                sheets.append(str(assignment, "_id"));
                session_ = str(assignment, "sessionId");
                term_ = str(assignment, "termId");
            }
        }
        QVERIFY(sheets.size() >= 2);
        for (const QJsonObject& student : data.all("students")) {
            if (str(student, "classId") == classId_ && str(student, "status") != "inactive")
                ++enrolled_;
            if (str(student, "classId") == classId_ && str(student, "status") == "active" &&
                pupils_.size() < 4)
                pupils_.append(str(student, "_id"));
        }
        QVERIFY(enrolled_ > 4); // more pupils than results: the class size is the enrolment
        QCOMPARE(pupils_.size(), 4);
        for (const QJsonObject& result : data.all("results")) {
            if (str(result, "studentId") == pupils_.first() && str(result, "termId") == term_)
                firstComment_ = str(result, "teacherFeedback");
        }
        QVERIFY(!firstComment_.isEmpty());
        QVERIFY(data.removeScoresOf(sheets));

        const QList<QList<std::optional<Score>>> scores{
            {Score{10, 10, QJsonValue::Null, 60}, Score{10, 10, QJsonValue::Null, 40}}, // 80 + 60 = 140, 70
            {Score{10, 10, QJsonValue::Null, 50}, Score{10, 10, 10, 40}},               // 70 + 70 = 140, 70
            {Score{15, 15, QJsonValue::Null, 60}, std::nullopt},                        // 90, average 90
            {Score{10, 10, QJsonValue::Null, 30}, Score{5, 5, QJsonValue::Null, 30}},   // 50 + 40 = 90, 45
        };
        for (qsizetype p = 0; p < pupils_.size(); ++p) {
            for (qsizetype s = 0; s < 2; ++s) {
                const std::optional<Score>& score = scores.at(p).at(s);
                if (!score)
                    continue;
                QVERIFY(data.insert("assessments", {{"subjectClassId", sheets.at(s)},
                                                    {"studentId", pupils_.at(p)},
                                                    {"firstCA", score->firstCA},
                                                    {"secondCA", score->secondCA},
                                                    {"thirdCA", score->thirdCA},
                                                    {"exam", score->exam}}));
            }
        }
    }

    void generatesPositionsByRanking_data() {
        QTest::addColumn<QString>("ranking");
        QTest::addColumn<QList<int>>("positions"); // of the four pupils, in seeding order
        QTest::newRow("by position: totals, ties shared") << "position" << QList<int>{1, 1, 3, 3};
        QTest::newRow("by average") << "average" << QList<int>{2, 2, 1, 4};
    }
    void generatesPositionsByRanking() {
        QFETCH(QString, ranking);
        QFETCH(QList<int>, positions);
        {
            DataFile data(service_.dataFile());
            QVERIFY(data.setRanking(ranking));
        }
        const auto generated = service_.call(
            "POST", "/result/generate-result",
            QJsonObject{{"session", session_}, {"term", term_}, {"classId", classId_}}, director_);
        QCOMPARE(generated.status, 200);
        QCOMPARE(generated.data().toArray().size(), 4);

        const QJsonArray groups =
            service_
                .call("GET", "/result/results?limit=200&classId=" + classId_ + "&term=" + term_, {},
                      director_)
                .data()
                .toArray();
        QHash<QString, QJsonObject> byStudent;
        for (const QJsonValue& group : groups) {
            for (const QJsonValue& cls : group["classes"].toArray()) {
                for (const QJsonValue& r : cls["results"].toArray())
                    byStudent.insert(r["studentInfo"]["studentId"].toString(), r.toObject());
            }
        }
        // Pupils without any saved score have no result left from an earlier generation.
        QCOMPARE(byStudent.size(), 4);
        const QList<double> totals{140, 140, 90, 90};
        const QList<double> averages{70, 70, 90, 45};
        for (qsizetype p = 0; p < pupils_.size(); ++p) {
            const QJsonObject r = byStudent.value(pupils_.at(p));
            const QJsonObject academic = r["academicInfo"].toObject();
            QCOMPARE(academic["position"].toInt(), positions.at(p));
            QCOMPARE(academic["totalMarks"].toDouble(), totals.at(p));
            QCOMPARE(academic["average"].toDouble(), averages.at(p));
            QCOMPARE(academic["rankingMethod"].toString(), ranking);
            QCOMPARE(r["classInfo"]["totalStudents"].toInt(), enrolled_);
            QVERIFY(!r["resultId"].toString().isEmpty());
        }
        // The earlier record of the first pupil keeps its comment; the third assessment is carried.
        QCOMPARE(byStudent.value(pupils_.at(0))["teacherFeedback"].toString(), firstComment_);
        const QJsonArray second = byStudent.value(pupils_.at(1))["subjects"].toArray();
        QCOMPARE(second.at(1)["thirdCA"].toDouble(), 10.0);
        QCOMPARE(second.at(1)["total"].toDouble(), 70.0);
        QVERIFY(second.at(0)["thirdCA"].isNull());
        QCOMPARE(second.at(0)["grade"].toString(), QString("A"));
        QCOMPARE(byStudent.value(pupils_.at(2))["subjects"].toArray().size(), 1);
    }

    void generationRefusals_data() {
        QTest::addColumn<bool>("asTeacher");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // The same body gets 404 from the director below, so the 403 here depends on the role
        // alone.
        QTest::newRow("a teacher") << true << QJsonObject{{"session", "s"}, {"term", "t"}, {"classId", "c"}}
                                   << 403;
        QTest::newRow("no class") << false << QJsonObject{{"session", "s"}, {"term", "t"}} << 400;
        QTest::newRow("unknown class")
            << false << QJsonObject{{"session", "s"}, {"term", "t"}, {"classId", "c"}} << 404;
    }
    void generationRefusals() {
        QFETCH(bool, asTeacher);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const auto reply =
            service_.call("POST", "/result/generate-result", body, asTeacher ? teacher_ : director_);
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.message().isEmpty());
    }

    // The rows build on each other: the last two columns hold what is stored after the request,
    // and a refused request must leave the previous row's values. A row run alone would not find
    // the comments it expects.
    void primaryDetails_data() {
        QTest::addColumn<bool>("asTeacher");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("teacherFeedback"); // stored afterwards
        QTest::addColumn<QString>("headTeacherComment");
        // Sits exactly on the length limit: 500 characters are stored, 501 are refused.
        const QString long500 = QString(500, u'a');
        QTest::newRow("both, trimmed")
            << false << QJsonObject{{"teacherFeedback", " Good. "}, {"headTeacherComment", "Fine.\n"}} << 200
            << "Good."
            << "Fine.";
        // Sends one field only, so the head's comment from the row before has to stay.
        QTest::newRow("teacher's own")
            << true << QJsonObject{{"teacherFeedback", "Teacher says."}} << 200 << "Teacher says."
            << "Fine.";
        QTest::newRow("teacher writes the head's")
            << true << QJsonObject{{"headTeacherComment", "Nope"}} << 403 << "Teacher says."
            << "Fine.";
        QTest::newRow("500 characters")
            << false << QJsonObject{{"teacherFeedback", long500}} << 200 << long500 << "Fine.";
        QTest::newRow("501 characters")
            << false << QJsonObject{{"teacherFeedback", long500 + "b"}} << 400 << long500 << "Fine.";
        QTest::newRow("not text") << false << QJsonObject{{"teacherFeedback", 5}} << 400 << long500
                                  << "Fine.";
        QTest::newRow("nothing") << false << QJsonObject{} << 400 << long500 << "Fine.";
    }
    void primaryDetails() {
        QFETCH(bool, asTeacher);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, teacherFeedback);
        QFETCH(QString, headTeacherComment);
        // Chosen once and kept for all rows, since each one checks comments left by the row before
        // on the same result.
        if (resultId_.isEmpty()) {
            const QJsonArray groups =
                service_.call("GET", "/result/results?limit=200", {}, director_).data().toArray();
            resultId_ = groups.first()["classes"][0]["results"][0]["resultId"].toString();
        }
        const auto reply = service_.call("PATCH", "/result/" + resultId_ + "/primary-details", body,
                                         asTeacher ? teacher_ : director_);
        QCOMPARE(reply.status, status);
        // Read back through the list, so the check covers what was stored and not just the reply.
        // If the result isn't found, this stays empty and the comparisons fail, as every row
        // expects both comments to be filled.
        QJsonObject stored;
        for (const QJsonValue& group :
             service_.call("GET", "/result/results?limit=200", {}, director_).data().toArray()) {
            for (const QJsonValue& cls : group["classes"].toArray()) {
                for (const QJsonValue& r : cls["results"].toArray()) {
                    if (r["resultId"] == resultId_)
                        stored = r.toObject();
                }
            }
        }
        QCOMPARE(stored["teacherFeedback"].toString(), teacherFeedback);
        QCOMPARE(stored["headTeacherComment"].toString(), headTeacherComment);
    }

    void primaryDetailsUnknownResult() {
        // Role and body are ones accepted elsewhere, which leaves the unknown id as the reason for
        // the 404.
        const auto reply = service_.call("PATCH", "/result/no-such-result/primary-details",
                                         QJsonObject{{"teacherFeedback", "x"}}, director_);
        QCOMPARE(reply.status, 404);
    }

private:
    ServiceProcess service_;
    QString director_, teacher_;
    QString classId_, session_, term_, firstComment_, resultId_;
    QStringList pupils_;
    int enrolled_ = 0;
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServiceResults)
#include "test_service_results.moc"
