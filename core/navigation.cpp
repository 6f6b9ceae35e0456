/*
 * Holds the fixed tables behind the sidebar, the command palette and the tab titles, and decides
 * from a user's JSON profile what to show. The tables are built on first use and shared
 * afterwards. Sidebar, palette and tab checks all come down to one role comparison between an
 * entry and the profile. A requested tab is first replaced by the dashboard if it is not open to
 * the user, and a separate mapping turns a tab id into the screen that draws it.
 */
#include "core/navigation.h"

#include <QJsonArray>

#include <utility>

namespace zentrova {

namespace roles {

// Role names must be lower case, because userRoles() lowers the profile's values and the
// comparison is case-sensitive. A name added here also reaches administration(), all() and the
// sidebar entries built from them.
QStringList leadership() {
    return {QStringLiteral("director"), QStringLiteral("principal"), QStringLiteral("head-master"),
            QStringLiteral("head-mistress")};
}

QStringList administration() {
    return leadership() << QStringLiteral("admin-officer");
}

// Shares admin-officer with administration(), so joining the two lists would repeat it. all()
// names the officers one by one and has no duplicates.
QStringList officers() {
    return {QStringLiteral("exam-officer"), QStringLiteral("finance-officer"),
            QStringLiteral("admin-officer")};
}

QStringList academicSupport() {
    return {QStringLiteral("teacher"), QStringLiteral("non-academic"), QStringLiteral("librarian"),
            QStringLiteral("counselor")};
}

// Thirteen names: four leaders, three officers, four support roles and two more. Librarian,
// counselor, proprietor and chairman are in no sidebar entry's list, so on their own they show
// just the entries without roles.
QStringList all() {
    return leadership() << QStringLiteral("admin-officer") << QStringLiteral("exam-officer")
                        << QStringLiteral("finance-officer") << academicSupport()
                        << QStringLiteral("proprietor") << QStringLiteral("chairman");
}

} // namespace roles

namespace nav {

namespace {

// List order is sidebar order, and each id is also the tab id. An entry without roles is shown to
// everyone. The lead list differs from admin by leaving out admin-officer, which is why that role
// gets Inventory but not School Fees, Payments or Expenses.
QList<NavEntry> buildNavigation() {
    const QStringList admin = roles::administration();
    const QStringList lead = roles::leadership();
    const QString exam = QStringLiteral("exam-officer");
    const QString finance = QStringLiteral("finance-officer");
    const QString teacher = QStringLiteral("teacher");
    const auto e = [](const char* id, const char* label, const char* icon, QStringList r = {}) {
        return NavEntry{QString::fromLatin1(id), QString::fromUtf8(label), QString::fromLatin1(icon),
                        std::move(r)};
    };
    return {
        e("dashboard", "Dashboard", "layout-dashboard"),
        e("branches", "Branches", "building-2", {QStringLiteral("director")}),
        e("section", "Sections", "layers", admin),
        e("students", "Students", "graduation-cap", admin + QStringList{exam, teacher}),
        e("attendance", "Attendance", "clipboard-check", admin + QStringList{teacher}),
        e("staffs", "Staff Directory", "users", admin),
        e("classes", "Classes", "school", admin),
        e("subjects", "Subjects", "book-open", admin),
        e("admission", "Admissions", "file-text", admin + QStringList{exam}),
        e("session", "Sessions", "calendar", admin),
        e("term", "Terms", "calendar", admin),
        e("calendar", "School Calendar", "calendar-days", admin),
        e("schoolfees", "School Fees", "credit-card", lead + QStringList{finance}),
        e("payments", "Payments", "receipt", lead + QStringList{finance}),
        e("timetable", "Timetable", "clock", admin + QStringList{teacher}),
        e("results", "Results & Exams", "award", admin + QStringList{exam, teacher}),
        e("expenses", "Expenses", "wallet", lead + QStringList{finance}),
        e("inventory", "Inventory", "package", admin + QStringList{finance}),
        e("notifications", "Notifications", "bell"),
        e("complain", "Complaints Desk", "alert-circle",
          admin + QStringList{exam, teacher, QStringLiteral("non-academic")}),
        e("activity_log", "Activity Log", "history", admin),
        e("settings", "Settings", "settings"),
    };
}

// The palette title and the tab title are separate texts: "Staff Management" opens a tab called
// "Staff Directory". Only the entry's title is searched.
QList<PaletteEntry> buildPalette() {
    const auto go = [](const char* id, const char* title, const char* icon, const char* tab,
                       const char* tabTitle) {
        return PaletteEntry{QString::fromLatin1(id),      QString::fromUtf8(title),
                            QStringLiteral("Navigation"), QString::fromLatin1(icon),
                            PaletteEntry::Kind::OpenTab,  QString::fromLatin1(tab),
                            QString::fromUtf8(tabTitle)};
    };
    // Carries no tab id or tab title, since it starts an action instead of opening a tab.
    PaletteEntry sync{QStringLiteral("act-sync"),
                      QStringLiteral("Sync All School Data Now"),
                      QStringLiteral("Action"),
                      QStringLiteral("refresh-cw"),
                      PaletteEntry::Kind::Sync,
                      {},
                      {}};
    // Opens the same tab as the students entry; only the category is changed, so it is listed as
    // an action.
    PaletteEntry enrol =
        go("act-add-student", "Quick Enroll New Student", "user-plus", "students", "Students Directory");
    enrol.category = QStringLiteral("Action");
    return {
        go("nav-dashboard", "School Dashboard", "layout-dashboard", "dashboard", "School Dashboard"),
        go("nav-students", "Students Directory", "graduation-cap", "students", "Students Directory"),
        go("nav-staff", "Staff Management", "users", "staffs", "Staff Directory"),
        go("nav-classes", "Classes & Streams", "school", "classes", "Classes"),
        go("nav-subjects", "Curriculum Subjects", "book-open", "subjects", "Subjects"),
        go("nav-fees", "School Fees Management", "credit-card", "schoolfees", "School Fees"),
        go("nav-payments", "Payment Transactions", "receipt", "payments", "Payments"),
        go("nav-timetable", "Class Timetables", "clock", "timetable", "Timetable"),
        go("nav-results", "Examination Results & Assessments", "award", "results", "Results & Exams"),
        go("nav-expenses", "School Expenses Tracking", "wallet", "expenses", "Expenses"),
        go("nav-notifications", "Campus Notifications & Circulars", "bell", "notifications", "Notifications"),
        go("nav-settings", "School Profile & Settings", "settings", "settings", "Settings"),
        sync,
        enrol,
    };
}

// Titles by tab id, kept apart from the sidebar labels: "results" is "Exams & Results" here and
// "Results & Exams" there. It has "assessment", which the sidebar lacks, but not "section" or
// "notifications", whose titles come from captionFromId().
const QList<std::pair<QString, QString>>& registry() {
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> t;
        const std::pair<const char*, const char*> rows[] = {
            {"dashboard", "School Dashboard"},    {"students", "Students Directory"},
            {"staffs", "Staff Management"},       {"classes", "Classes & Streams"},
            {"subjects", "Subject Curriculum"},   {"schoolfees", "School Fees Billing"},
            {"payments", "Payment Transactions"}, {"timetable", "Class Timetables"},
            {"results", "Exams & Results"},       {"assessment", "Continuous Assessment"},
            {"expenses", "School Expenses"},      {"admission", "Applications & Admissions"},
            {"branches", "Branch Campuses"},      {"session", "Academic Sessions"},
            {"term", "Academic Terms"},           {"complain", "Complaints Desk"},
            {"activity_log", "Activity Logs"},    {"settings", "School Settings"},
            {"attendance", "Attendance"},         {"inventory", "Inventory"},
            {"calendar", "School Calendar"},
        };
        for (const auto& [id, title] : rows)
            t.append({QString::fromLatin1(id), QString::fromUtf8(title)});
        return t;
    }();
    return table;
}

} // namespace

const QList<NavEntry>& navigationEntries() {
    // Initialised once, on the first call, and never modified, which keeps pointers into the list
    // valid.
    static const QList<NavEntry> entries = buildNavigation();
    return entries;
}

// The pointer refers to an element of the shared table, so the caller must not delete it. An
// unknown id gives nullptr.
const NavEntry* navigationEntry(const QString& id) {
    for (const NavEntry& e : navigationEntries()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

const QList<PaletteEntry>& paletteEntries() {
    static const QList<PaletteEntry> entries = buildPalette();
    return entries;
}

QStringList registryTabIds() {
    QStringList ids;
    for (const auto& row : registry())
        ids.append(row.first);
    return ids;
}

std::optional<QString> registryTitle(const QString& id) {
    for (const auto& [rowId, title] : registry()) {
        if (rowId == id)
            return title;
    }
    return std::nullopt;
}

// Replaces only the first hyphen and capitalises the first letter of each space-separated word.
// "exam-officer" becomes "Exam Officer", "a-b-c" becomes "A B-c", and "activity_log" becomes
// "Activity_log" because an underscore does not split words.
QString captionFromId(const QString& id) {
    QString caption = id;
    const qsizetype hyphen = caption.indexOf(u'-');
    if (hyphen >= 0)
        caption[hyphen] = u' ';
    bool wordStart = true;
    for (QChar& c : caption) {
        if (c == u' ') {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return caption;
}

// For example, "term" is found in the registry and gives "Academic Terms", while "section" is not
// and gives "Section".
QString defaultTabTitle(const QString& id) {
    return registryTitle(id).value_or(captionFromId(id));
}

// Puts the staff type and the permissions into one list, so a permission that spells a role name
// counts as that role. A staffType of "Teacher" with permissions "Exam-Officer" and 5 gives
// "teacher" and "exam-officer"; values that are not strings are dropped.
QStringList userRoles(const QJsonObject& profile) {
    QStringList list;
    const QJsonValue staffType = profile.value(QLatin1String("staffType"));
    if (staffType.isString())
        list.append(staffType.toString().toLower());
    for (const QJsonValue& p : profile.value(QLatin1String("permissions")).toArray()) {
        if (p.isString())
            list.append(p.toString().toLower());
    }
    return list;
}

// Only a JSON true counts. A missing key, the text "true" or the number 1 all give false.
bool isUniversalDirector(const QJsonObject& profile) {
    return profile.value(QLatin1String("isUniversalDirector")).toBool(false);
}

// One matching role is enough. Entries without roles and universal directors are settled before
// the profile's roles are read.
bool isEntryVisible(const NavEntry& entry, const QJsonObject& profile) {
    if (entry.roles.isEmpty() || isUniversalDirector(profile))
        return true;
    const QStringList mine = userRoles(profile);
    for (const QString& role : entry.roles) {
        if (mine.contains(role))
            return true;
    }
    return false;
}

QList<NavEntry> sidebarEntries(const QJsonObject& profile) {
    QList<NavEntry> shown;
    for (const NavEntry& e : navigationEntries()) {
        if (isEntryVisible(e, profile))
            shown.append(e);
    }
    return shown;
}

// The dashboard is tested first, so it stays open whatever its entry says; contentTabFor() depends
// on that for its fallback. An id without a sidebar entry, such as "assessment", counts as open.
bool isTabOpenTo(const QJsonObject& profile, const QString& id) {
    if (id == QLatin1String(kDashboard))
        return true;
    const NavEntry* entry = navigationEntry(id);
    return !entry || isEntryVisible(*entry, profile);
}

QString contentTabFor(const QJsonObject& profile, const QString& id) {
    return isTabOpenTo(profile, id) ? id : QString::fromLatin1(kDashboard);
}

// Matches any part of the title regardless of case, in table order. An empty query matches every
// title, so it lists all entries open to the user.
QList<PaletteEntry> paletteMatches(const QJsonObject& profile, const QString& query) {
    const QString needle = query.toLower();
    QList<PaletteEntry> out;
    for (const PaletteEntry& e : paletteEntries()) {
        // The sync action belongs to no tab, so it is offered to every profile.
        const bool open = e.kind == PaletteEntry::Kind::Sync || isTabOpenTo(profile, e.tabId);
        if (open && e.title.toLower().contains(needle))
            out.append(e);
    }
    return out;
}

// Tabs that share a screen must be handled before the general lookup: payments, assessment,
// section and term are in screenTabIds() too and would otherwise be returned as their own keys.
QString screenKeyForTab(const QString& tabId, const QJsonObject& params) {
    if (tabId == QLatin1String("payments"))
        return QStringLiteral("schoolfees");
    if (tabId == QLatin1String("results") || tabId == QLatin1String("assessment")) {
        const QJsonValue subjectClass = params.value(QLatin1String("subjectClassId"));
        // Undefined, null and the empty string mean that no subject class was given. Anything else
        // selects the score sheet, including the number 0.
        const bool hasSubjectClass = !subjectClass.isUndefined() && !subjectClass.isNull() &&
                                     !(subjectClass.isString() && subjectClass.toString().isEmpty());
        return hasSubjectClass ? QString::fromLatin1(kScoreSheetScreen) : QStringLiteral("results");
    }
    if (tabId == QLatin1String("section") || tabId == QLatin1String("term"))
        return QStringLiteral("session");
    if (screenTabIds().contains(tabId))
        return tabId;
    return QString::fromLatin1(kDashboard);
}

// The sidebar's 22 ids plus "assessment". A tab id that is neither listed here nor mapped in
// screenKeyForTab() shows the dashboard, so a new tab has to be added here.
QStringList screenTabIds() {
    static const QStringList ids{
        QStringLiteral("dashboard"),     QStringLiteral("students"), QStringLiteral("schoolfees"),
        QStringLiteral("payments"),      QStringLiteral("results"),  QStringLiteral("assessment"),
        QStringLiteral("staffs"),        QStringLiteral("classes"),  QStringLiteral("subjects"),
        QStringLiteral("timetable"),     QStringLiteral("expenses"), QStringLiteral("branches"),
        QStringLiteral("section"),       QStringLiteral("session"),  QStringLiteral("term"),
        QStringLiteral("admission"),     QStringLiteral("complain"), QStringLiteral("activity_log"),
        QStringLiteral("notifications"), QStringLiteral("settings"), QStringLiteral("attendance"),
        QStringLiteral("inventory"),     QStringLiteral("calendar"),
    };
    return ids;
}

} // namespace nav
} // namespace zentrova
