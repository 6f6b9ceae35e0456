/*
 * Gives each test function its own harness and fails it in cleanup, before the harness is dropped,
 * if the transport holds unmatched requests.
 */
#include "support/harness_test.h"

#include "support/log_lines.h"

#include <QStandardPaths>
#include <QTest>

namespace zentrova::test {

void HarnessTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    seeLogLinesAsPrinted();
}

void HarnessTest::init() {
    h = std::make_unique<CoreHarness>();
}

void HarnessTest::cleanup() {
    QVERIFY2(h->transport().unmatched().isEmpty(), qPrintable(h->transport().unmatched().join('\n')));
    h.reset();
}

} // namespace zentrova::test
