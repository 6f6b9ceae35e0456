#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace zentrova::kit {

// The top of a person's profile: the round initials (`avatarName` is their style's object name), the name
// and one muted line under it, all plain text.
QHBoxLayout* profileHead(QWidget* body, const QString& avatarName, QLabel** avatar, QLabel** name,
                         QLabel** line);

} // namespace zentrova::kit
