/*
 * Lets the message alone decide visibility: the banner starts hidden, and an empty message hides
 * it again.
 */
#include "shell/widgets/error_banner.h"

namespace zentrova {

ErrorBanner::ErrorBanner(QWidget* parent)
    : Banner(Tone::Bad, QStringLiteral("triangle-alert"), {}, parent) {
    setVisible(false);
}

void ErrorBanner::setMessage(const QString& message) {
    setText(message);
    setVisible(!message.isEmpty());
}

} // namespace zentrova
