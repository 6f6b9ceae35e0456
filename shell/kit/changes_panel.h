#pragma once

#include "core/queued_mutation.h"

#include <QObject>

class QWidget;

namespace zentrova {

// What shows the window's queued writes (the footer's offline-changes panel). A screen's pending strip
// asks it to show that screen's writes; the kit knows only this, not the window part that implements it.
class ChangesPanel {
public:
    virtual ~ChangesPanel() = default;
    // Opens the panel on these writes.
    virtual void showChanges(const ChangeFilter& filter) = 0;
};

// The window's changes panel, or nullptr when the window has none.
ChangesPanel* changesPanelOf(QWidget* window);

} // namespace zentrova

Q_DECLARE_INTERFACE(zentrova::ChangesPanel, "app.zentrova.ChangesPanel")
