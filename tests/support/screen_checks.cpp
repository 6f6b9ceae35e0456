/*
 * Tests a screen's deletion while its transport answers are pending; the last processEvents() runs
 * work posted by the late answers before the check ends.
 */
#include "support/screen_checks.h"

#include "support/scripted_transport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace zentrova::test {

void closeWhileHeld(ScriptedTransport& transport, QObject* screen, int held) {
    QPointer<QObject> guard(screen);
    QTRY_COMPARE(transport.heldCount(), held);
    delete screen;
    transport.releaseAll();
    QTRY_COMPARE(transport.heldCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!guard);
}

} // namespace zentrova::test
