#pragma once

#include "shell/widgets/banner.h"

#include <QDateTime>

namespace zentrova {

// "You're offline. Showing data saved at {local date-time}; changes sync when you're back online."
// (or "saved earlier" when the time is unknown).
QString offlineNoticeText(const QDateTime& cachedAt);

// The amber notice over a list answered from the offline cache; hidden unless shown.
class OfflineNotice : public Banner {
    Q_OBJECT
public:
    explicit OfflineNotice(QWidget* parent = nullptr);

    void setNotice(bool shown, const QDateTime& cachedAt = {});
};

} // namespace zentrova
