#pragma once

#include "shell/workspace/screen_actions.h"

#include <QWidget>

namespace zentrova {

class EmptyState;

// Stands in for a screen that is not built yet, and says so plainly. It offers no actions, so the tab
// bar's action strip never pretends to do work here.
class ScreenPlaceholder : public QWidget, public ScreenActions {
    Q_OBJECT
public:
    ScreenPlaceholder(const QString& title, const QString& icon, QWidget* parent = nullptr);

    void setScreenTitle(const QString& title, const QString& icon);
    QString screenTitle() const;
    EmptyState* emptyState() const { return m_empty; }

    static QString comingText();

private:
    EmptyState* m_empty;
};

} // namespace zentrova
