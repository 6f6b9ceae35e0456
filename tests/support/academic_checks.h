#pragma once

#include "core/queued_mutation.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace zentrova::test {

// Lets posted layout requests and the dialogs' queued relayouts run before a picture is taken.
void settle();
// A file of that name in the academic tests' output folder, which is made when missing.
QString academicOutput(const QString& fileName);
// Lets the queued layout passes run (dialogs size themselves on a later turn of the loop), then saves a
// PNG of the window there; ".png" is added to a name without it.
void snap(QWidget& window, const QString& name);
// The same in the output folder `folder` (made when missing), compared with its golden.
void snapIn(QWidget& window, const QString& folder, const QString& name);
// Saved only, never compared: a picture that shows days counted from today.
void saveIn(QWidget& window, const QString& folder, const QString& name);

// One write the offline queue should hold.
struct QueuedWrite {
    const char* operation;
    QByteArray method;
    QString path;
    QJsonValue payload;
    std::optional<QString> entityId;
};
// The queue holds exactly these writes in this order, all of `feature` and without a display snapshot.
// Fails the running test otherwise; check QTest::currentTestFailed() to stop there.
void compareQueued(const QList<QueuedMutation>& queued, const QString& feature,
                   const QList<QueuedWrite>& expected);

} // namespace zentrova::test
