#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova {

// Staff role groups; every comparison is made on lower-cased role names.
namespace roles {
QStringList leadership();      // director, principal, head-master, head-mistress
QStringList administration();  // leadership and admin-officer
QStringList officers();        // exam-officer, finance-officer, admin-officer (also held as permissions)
QStringList academicSupport(); // teacher, non-academic, librarian, counselor
QStringList all();             // every known staff type
} // namespace roles

// One entry of the sidebar. An empty role list means every signed-in user.
struct NavEntry {
    QString id;
    QString label; // also the title given to the tab it opens
    QString icon;  // :/icons/<icon>.svg
    QStringList roles;
};

// One entry of the command palette.
struct PaletteEntry {
    enum class Kind { OpenTab, Sync };
    QString id;
    QString title;    // shown title, matched by the filter
    QString category; // "Navigation" or "Action"
    QString icon;
    Kind kind = Kind::OpenTab;
    QString tabId;    // the tab it opens (OpenTab)
    QString tabTitle; // the title given to that tab
};

namespace nav {

inline constexpr const char* kDashboard = "dashboard";
// The score sheet is a screen of its own that shares the results tabs (a tab carrying subjectClassId).
inline constexpr const char* kScoreSheetScreen = "score-sheet";

// The sidebar's entries in their order.
const QList<NavEntry>& navigationEntries();
const NavEntry* navigationEntry(const QString& id);
// The command palette's entries in their order.
const QList<PaletteEntry>& paletteEntries();

// Ids with a default caption, in registry order.
QStringList registryTabIds();
std::optional<QString> registryTitle(const QString& id);
// The first hyphen becomes a space, then the first letter of every word is capitalised.
QString captionFromId(const QString& id);
// Registry title, else the id-derived caption.
QString defaultTabTitle(const QString& id);

// Lower-cased staffType, then the lower-cased permissions.
QStringList userRoles(const QJsonObject& profile);
bool isUniversalDirector(const QJsonObject& profile);
bool isEntryVisible(const NavEntry& entry, const QJsonObject& profile);
QList<NavEntry> sidebarEntries(const QJsonObject& profile);

// A tab id with a sidebar entry is open exactly when the sidebar shows it; every other id is open to all.
bool isTabOpenTo(const QJsonObject& profile, const QString& id);
// The tab whose screen is shown for `id`: the id itself when it is open to the user, else the dashboard.
QString contentTabFor(const QJsonObject& profile, const QString& id);

// Entries whose tab is open to the user and whose title contains the query (both lower-cased).
QList<PaletteEntry> paletteMatches(const QJsonObject& profile, const QString& query);

// The screen a tab shows. Ids sharing a screen share a key; ids of no screen show the dashboard.
QString screenKeyForTab(const QString& tabId, const QJsonObject& params = {});
// Every tab id that has a screen of its own or a share of one.
QStringList screenTabIds();

} // namespace nav
} // namespace zentrova
