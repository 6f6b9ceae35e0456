#include "support/academic_checks.h"
#include "support/golden.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace zentrova::test {

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QString academicOutput(const QString& fileName) {
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/academic");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

void snap(QWidget& window, const QString& name) {
    snapIn(window, QStringLiteral("academic"), name);
}

namespace {

QString settledOutput(const QString& folder, const QString& name) {
    // Layout requests post further layout requests; drain them level by level before grabbing.
    for (int level = 0; level < 10; ++level) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QString dir = QStringLiteral(ZENTROVA_TEST_OUTPUT "/") + folder;
    QDir().mkpath(dir);
    return dir + u'/' + (name.endsWith(QLatin1String(".png")) ? name : name + ".png");
}

} // namespace

void saveIn(QWidget& window, const QString& folder, const QString& name) {
    QVERIFY(window.grab().save(settledOutput(folder, name)));
}

void snapIn(QWidget& window, const QString& folder, const QString& name) {
    ZENTROVA_VERIFY_GOLDEN(window, settledOutput(folder, name));
}

void compareQueued(const QList<QueuedMutation>& queued, const QString& feature,
                   const QList<QueuedWrite>& expected) {
    // A different size returns here, so queued[i] stays in range in the loop.
    QCOMPARE(queued.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QueuedMutation& m = queued[i];
        QCOMPARE(m.feature, feature);
        QCOMPARE(m.operation, QString(expected[i].operation));
        QCOMPARE(m.method, expected[i].method);
        QCOMPARE(m.path, expected[i].path);
        QCOMPARE(m.payload, expected[i].payload);
        QCOMPARE(m.entityId, expected[i].entityId);
        QVERIFY(m.displaySnapshot.isUndefined());
    }
}

} // namespace zentrova::test
