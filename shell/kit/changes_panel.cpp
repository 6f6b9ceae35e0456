#include "shell/kit/changes_panel.h"

#include <QWidget>

namespace zentrova {

ChangesPanel* changesPanelOf(QWidget* window) {
    if (!window)
        return nullptr;
    for (QObject* child : window->findChildren<QObject*>()) {
        if (auto* panel = qobject_cast<ChangesPanel*>(child))
            return panel;
    }
    return nullptr;
}

} // namespace zentrova
