#pragma once

#include "shell/theme.h"

#include <QWidget>

namespace zentrova {

// A style class or property for a widget under construction. Until the widget is first polished a plain
// property is enough; re-polishing it (and its children) for every property would be done again at its first
// show anyway, and costs start-up time when a screen builds many widgets.
inline void setFreshStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    if (widget->testAttribute(Qt::WA_WState_Polished))
        Theme::setStyleProperty(widget, name, value);
    else
        widget->setProperty(name, value);
}

inline void setFreshStyleClass(QWidget* widget, const QString& styleClass) {
    setFreshStyleProperty(widget, "class", styleClass);
}

// setVisible only when it changes something: showing a widget that is not hidden still polishes it.
inline void setShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

} // namespace zentrova
