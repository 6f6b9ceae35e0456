#pragma once

#include "support/core_harness.h"

#include <QObject>

#include <memory>

namespace zentrova::test {

// The base of a test class whose test functions each get a fresh harness `h`; a test function that sent a
// request no answer was scripted for fails.
class HarnessTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    std::unique_ptr<CoreHarness> h;
};

} // namespace zentrova::test
