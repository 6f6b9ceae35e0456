#pragma once

namespace zentrova::test {

// From now on the test sees and prints each message as the program prints it, "[category] message", so
// QTest::ignoreMessage and captured lines compare the whole line. Call it in initTestCase: QTest installs
// its own handler when the run starts.
void seeLogLinesAsPrinted();

} // namespace zentrova::test
