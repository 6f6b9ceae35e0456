#pragma once

#include <QString>

class QAccessibleInterface;

namespace zentrova::test {

// The first node under `root` (itself included) whose accessible name is `name`, walking the tree as a
// screen reader does; null when none is.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name);

} // namespace zentrova::test
