#pragma once

#include "shell/widgets/banner.h"

namespace zentrova {

// A red box with a warning icon and the message; takes no space while the message is empty.
class ErrorBanner : public Banner {
    Q_OBJECT
public:
    explicit ErrorBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const { return text(); }
};

} // namespace zentrova
