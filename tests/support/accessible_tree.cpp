#include "support/accessible_tree.h"

#include <QAccessible>

namespace zentrova::test {

namespace {

// Deep enough for a screen inside the window; the bound only stops a tree that loops.
constexpr int kMaxDepth = 32;

QAccessibleInterface* walk(QAccessibleInterface* node, const QString& name, int depth) {
    if (!node || depth > kMaxDepth)
        return nullptr;
    if (node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = walk(node->child(i), name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name) {
    return walk(root, name, 0);
}

} // namespace zentrova::test
