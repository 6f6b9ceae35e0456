#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace zentrova {

// Optional hooks a screen widget implements (next to QWidget) so that the workspace frame can reach it:
// the named actions of the tab bar's action strip, and the switch between tabs that share the screen.
class ScreenActions {
public:
    virtual ~ScreenActions() = default;

    // The action-strip actions the screen can run now (names below).
    virtual QStringList availableScreenActions() const { return {}; }
    virtual void runScreenAction(const QString& name) { Q_UNUSED(name); }

    // Another tab that shares this screen became active (e.g. `payments` after `schoolfees`).
    virtual void showTab(const QString& tabId, const QJsonObject& params) {
        Q_UNUSED(tabId);
        Q_UNUSED(params);
    }
};

namespace screen_action {
inline constexpr const char* kAddStudent = "add-student";
inline constexpr const char* kImportStudents = "import-students";
inline constexpr const char* kExportStudents = "export-students";
inline constexpr const char* kRecordPayment = "record-payment";
inline constexpr const char* kPrintTransactions = "print-transactions";
} // namespace screen_action

} // namespace zentrova
