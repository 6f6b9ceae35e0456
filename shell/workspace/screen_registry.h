#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <type_traits>

class QWidget;

namespace zentrova {

class WorkspaceStore;

// What a screen factory is given when its tab becomes active.
struct ScreenContext {
    WorkspaceStore* workspace = nullptr;
    QString tabId;
    QJsonObject params; // the tab's params, empty when it has none
    QWidget* parent = nullptr;
    // Call when the screen's available action-strip actions change (e.g. once its data has loaded).
    std::function<void()> actionsChanged;
};

// Tab id -> screen factory. Ids that share a screen (schoolfees/payments; section/session/term;
// results/assessment) share one registration, so registering any of them registers the screen for all.
// The score sheet registers under nav::kScoreSheetScreen.
class ScreenRegistry {
public:
    using Factory = std::function<QWidget*(const ScreenContext&)>;

    void add(const QString& tabId, Factory factory);
    bool contains(const QString& screenKey) const { return m_factories.contains(screenKey); }
    // A new screen for the key, or nullptr when none is registered.
    QWidget* create(const QString& screenKey, const ScreenContext& context) const;

private:
    QHash<QString, Factory> m_factories; // by screen key
};

// The one way an area registers a screen: `registry.add(key, screenFactory<Screen>(services))`. The screen is
// built from the tab's whole context when it takes one (Screen(services, context)), else from its tab id
// (Screen(services, tabId, parent)), else from its parent alone (Screen(services, parent)).
template <typename Screen, typename Services> ScreenRegistry::Factory screenFactory(Services& services) {
    Services* s = &services;
    return [s](const ScreenContext& context) -> QWidget* {
        if constexpr (std::is_constructible_v<Screen, Services&, const ScreenContext&>)
            return new Screen(*s, context);
        else if constexpr (std::is_constructible_v<Screen, Services&, const QString&, QWidget*>)
            return new Screen(*s, context.tabId, context.parent);
        else
            return new Screen(*s, context.parent);
    };
}

} // namespace zentrova
