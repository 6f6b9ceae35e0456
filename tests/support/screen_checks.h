#pragma once

class QObject;

namespace zentrova::test {

class ScriptedTransport;

// Waits until `held` answers are held back, deletes `screen`, then lets the answers through: the late
// answers must reach nothing of the deleted screen (the sanitizers and the event loop catch it if they do).
// Fails the running test otherwise.
void closeWhileHeld(ScriptedTransport& transport, QObject* screen, int held);

} // namespace zentrova::test
