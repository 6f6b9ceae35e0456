#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zentrova::places {

struct State {
    QString name;
    QStringList areas; // local government areas, in picker order
};

// Nigeria's states and the Federal Capital Territory, in picker order.
const QList<State>& states();
QStringList stateNames();
// The state of this name, matched without regard to letter case; null when none is.
const State* findState(const QString& name);
// The areas of that state; empty for an unknown state.
QStringList areasOf(const QString& stateName);

} // namespace zentrova::places
