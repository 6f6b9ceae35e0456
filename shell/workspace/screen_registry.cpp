#include "shell/workspace/screen_registry.h"
#include "core/log.h"

#include "core/navigation.h"

#include <QtDebug>

namespace zentrova {

void ScreenRegistry::add(const QString& tabId, Factory factory) {
    const QString key = tabId == QLatin1String(nav::kScoreSheetScreen) ? tabId : nav::screenKeyForTab(tabId);
    // Unknown ids fall back to the dashboard's key: refuse them rather than replace the dashboard.
    if (key == QLatin1String(nav::kDashboard) && tabId != QLatin1String(nav::kDashboard)) {
        qCWarning(lcWorkspace).noquote() << "No screen is shown for the tab id" << tabId;
        return;
    }
    m_factories.insert(key, std::move(factory));
}

QWidget* ScreenRegistry::create(const QString& screenKey, const ScreenContext& context) const {
    const auto it = m_factories.constFind(screenKey);
    return it == m_factories.cend() || !*it ? nullptr : (*it)(context);
}

} // namespace zentrova
