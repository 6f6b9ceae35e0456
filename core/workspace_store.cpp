#include "core/workspace_store.h"

#include "core/local_settings.h"
#include "core/navigation.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

namespace zentrova {

namespace {

const QString kDashboard = QString::fromLatin1(nav::kDashboard);

} // namespace

WorkspaceStore::WorkspaceStore(LocalSettings& settings, ProfileProvider profile, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_profile(std::move(profile)) {
    // The current m_state serves as the base, so fields missing from the record keep their
    // defaults. Restored tabs are not checked against the profile here.
    if (const std::optional<QJsonObject> stored = m_settings.readRecord(QString::fromLatin1(kStorageKey)))
        m_state = fromJson(*stored, m_state);
}

// Asks the provider on each call, so openTab judges access by the current profile; without a
// provider the profile is empty.
QJsonObject WorkspaceStore::profile() const {
    return m_profile ? m_profile() : QJsonObject();
}

// The pointer leads into m_state.openTabs and must not be kept across a change to that list. An
// unknown id gives nullptr.
const WorkspaceStore::Tab* WorkspaceStore::tab(const QString& id) const {
    for (const Tab& t : m_state.openTabs) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

void WorkspaceStore::openTab(const QString& id) {
    openTab(id, OpenTabOptions());
}

void WorkspaceStore::openTab(const QString& id, const OpenTabOptions& options) {
    if (id.isEmpty() || !nav::isTabOpenTo(profile(), id))
        return;
    if (tab(id)) {
        // An open tab keeps the title and params it was first opened with, unless asked to replace them.
        if (options.replace) {
            const Tab* open = tab(id);
            if (m_unsaved.contains(id) && open->params != options.params) {
                // The tab's screen shows its unsaved work until the user agrees to discard it.
                setActiveTab(id);
                askThen(id, [this, id, options] { replaceNow(id, options); });
                return;
            }
        }
        replaceNow(id, options);
        return;
    }
    Tab t;
    t.id = id;
    t.title = options.title.isEmpty() ? nav::defaultTabTitle(id) : options.title;
    t.params = options.params;
    t.closable = id != kDashboard;
    m_state.openTabs.append(t);
    m_state.activeTabId = id;
    commit(true);
}

void WorkspaceStore::replaceNow(const QString& id, const OpenTabOptions& options) {
    if (!tab(id))
        return;
    {
        bool changed = m_state.activeTabId != id;
        m_state.activeTabId = id;
        if (options.replace) {
            if (tab(id)->params != options.params)
                clearUnsavedWork(id);
            for (Tab& t : m_state.openTabs) {
                if (t.id != id)
                    continue;
                const QString title = options.title.isEmpty() ? nav::defaultTabTitle(id) : options.title;
                changed = changed || t.title != title || t.params != options.params;
                t.title = title;
                t.params = options.params;
            }
        }
        if (changed)
            commit(true);
    }
}

void WorkspaceStore::openTabAndRun(const QString& id, const QString& action) {
    openTab(id);
    // openTab gives no result, so the active id shows whether it worked. When the tab was refused,
    // the action is not sent unless that tab was already active.
    if (m_state.activeTabId == id)
        emit screenActionRequested(id, action);
}

void WorkspaceStore::closeTab(const QString& id) {
    if (id == kDashboard || m_state.openTabs.size() <= 1 || !tab(id))
        return;
    if (m_unsaved.contains(id)) {
        askThen(id, [this, id] { closeNow(id); });
        return;
    }
    closeNow(id);
}

QCoro::Task<> WorkspaceStore::askThen(QString tabId, std::function<void()> then) {
    if (m_asking.contains(tabId))
        co_return;
    QPointer<WorkspaceStore> self(this);
    bool discard = true;
    if (m_confirm) {
        m_asking.insert(tabId);
        const QString question = m_unsaved.value(tabId).question;
        discard = co_await m_confirm(question);
        if (!self)
            co_return;
        m_asking.remove(tabId);
    }
    if (!discard)
        co_return;
    clearUnsavedWork(tabId);
    then();
}

QCoro::Task<bool> WorkspaceStore::confirmDiscardAll() {
    QPointer<WorkspaceStore> self(this);
    QStringList ids;
    for (const Tab& t : m_state.openTabs) {
        if (m_unsaved.contains(t.id))
            ids.append(t.id);
    }
    for (const QString& id : m_unsaved.keys()) {
        if (!ids.contains(id))
            ids.append(id);
    }
    for (const QString& id : std::as_const(ids)) {
        if (!m_confirm || !m_unsaved.contains(id))
            continue;
        if (tab(id))
            setActiveTab(id);
        const QString question = m_unsaved.value(id).question;
        const bool discard = co_await m_confirm(question);
        if (!self)
            co_return false;
        if (!discard)
            co_return false;
    }
    co_return true;
}

void WorkspaceStore::setUnsavedWork(const QString& tabId, QString question, std::any draft) {
    m_unsavedOwner = owner();
    m_unsaved.insert(tabId, UnsavedWork{std::move(question), std::move(draft)});
    emit unsavedWorkChanged(tabId);
}

void WorkspaceStore::clearUnsavedWork(const QString& tabId) {
    if (m_unsaved.remove(tabId))
        emit unsavedWorkChanged(tabId);
}

const WorkspaceStore::UnsavedWork* WorkspaceStore::unsavedWork(const QString& tabId) const {
    const auto it = m_unsaved.constFind(tabId);
    return it == m_unsaved.constEnd() ? nullptr : &it.value();
}

QString WorkspaceStore::owner() const {
    return profile().value(QLatin1String("_id")).toString();
}

void WorkspaceStore::closeNow(const QString& id) {
    if (id == kDashboard || m_state.openTabs.size() <= 1)
        return;
    clearUnsavedWork(id);
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_state.openTabs.size(); ++i) {
        if (m_state.openTabs[i].id == id)
            index = i;
    }
    if (index < 0)
        return;
    m_state.openTabs.removeAt(index);
    if (m_state.activeTabId == id)
        m_state.activeTabId = m_state.openTabs[std::max<qsizetype>(0, index - 1)].id;
    commit(true);
}

void WorkspaceStore::setActiveTab(const QString& id) {
    // Only an open tab can be active; anything else would leave the tab bar with nothing highlighted.
    if (m_state.activeTabId == id || !tab(id))
        return;
    m_state.activeTabId = id;
    commit(true);
}

void WorkspaceStore::toggleSidebar() {
    setSidebarExpanded(!m_state.isSidebarExpanded);
}

void WorkspaceStore::setSidebarExpanded(bool expanded) {
    if (m_state.isSidebarExpanded == expanded)
        return;
    m_state.isSidebarExpanded = expanded;
    commit(true);
}

void WorkspaceStore::toggleCommandPalette() {
    setCommandPaletteOpen(!m_state.isCommandPaletteOpen);
}

void WorkspaceStore::setCommandPaletteOpen(bool open) {
    if (m_state.isCommandPaletteOpen == open)
        return;
    m_state.isCommandPaletteOpen = open;
    commit(false);
}

void WorkspaceStore::refreshAccess() {
    // Work typed under one session is never shown to the next user.
    if (!m_unsaved.isEmpty() && owner() != m_unsavedOwner) {
        const QStringList held = m_unsaved.keys();
        for (const QString& id : held)
            clearUnsavedWork(id);
    }
    emit changed();
}

WorkspaceStore::Tab WorkspaceStore::dashboardTab() {
    return Tab{kDashboard, nav::defaultTabTitle(kDashboard), std::nullopt, false};
}

QJsonObject WorkspaceStore::toJson(const State& state) {
    QJsonArray tabs;
    for (const Tab& t : state.openTabs) {
        QJsonObject o{{QStringLiteral("id"), t.id},
                      {QStringLiteral("title"), t.title},
                      {QStringLiteral("closable"), t.closable}};
        // Left out when absent, so that fromJson restores "no params" and not an empty object.
        if (t.params)
            o.insert(QStringLiteral("params"), *t.params);
        tabs.append(o);
    }
    return QJsonObject{{QStringLiteral("activeTabId"), state.activeTabId},
                       {QStringLiteral("openTabs"), tabs},
                       {QStringLiteral("isSidebarExpanded"), state.isSidebarExpanded}};
}

// Works on its own copy of `base` and overwrites only fields whose stored value has the expected
// type, so a damaged record falls back field by field.
WorkspaceStore::State WorkspaceStore::fromJson(const QJsonObject& stored, State base) {
    const QJsonValue tabs = stored.value(QLatin1String("openTabs"));
    if (tabs.isArray()) {
        QList<Tab> restored;
        QSet<QString> seen;
        for (const QJsonValue& v : tabs.toArray()) {
            const QJsonObject o = v.toObject();
            const QString id = o.value(QLatin1String("id")).toString();
            // Ids must be unique because tab() and closeTab look tabs up by id. Of two entries
            // with the same id, the first is kept.
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            Tab t;
            t.id = id;
            t.title = o.value(QLatin1String("title")).toString();
            if (t.title.isEmpty())
                t.title = nav::defaultTabTitle(id);
            const QJsonValue params = o.value(QLatin1String("params"));
            if (params.isObject())
                t.params = params.toObject();
            // Derived from the id again; the stored `closable` value is not read.
            t.closable = id != kDashboard;
            restored.append(t);
        }
        // The dashboard tab is always open.
        if (!seen.contains(kDashboard))
            restored.prepend(dashboardTab());
        base.openTabs = restored;
    }
    const QJsonValue active = stored.value(QLatin1String("activeTabId"));
    if (active.isString())
        base.activeTabId = active.toString();
    // Runs after the tabs are settled, since the stored active id may belong to an entry that was
    // skipped or is missing; the dashboard then becomes active.
    bool activeIsOpen = false;
    for (const Tab& t : base.openTabs)
        activeIsOpen = activeIsOpen || t.id == base.activeTabId;
    if (!activeIsOpen)
        base.activeTabId = kDashboard;
    const QJsonValue expanded = stored.value(QLatin1String("isSidebarExpanded"));
    if (expanded.isBool())
        base.isSidebarExpanded = expanded.toBool();
    return base;
}

// Call it after m_state is complete: the record is written first, and listeners then read the same
// state.
void WorkspaceStore::commit(bool persist) {
    // The settings store reports its own write failures; the tabs in memory stay as they are.
    if (persist)
        m_settings.writeRecord(QString::fromLatin1(kStorageKey), toJson(m_state));
    emit changed();
}

} // namespace zentrova
