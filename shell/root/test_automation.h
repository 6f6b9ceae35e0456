#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zentrova {

class AppRoot;

// Drives the real program through its own widgets for end-to-end tests. Active only when the environment
// variable ZENTROVA_TEST_AUTOMATION names a script file:
//   { "report": "<file>", "steps": [ { "waitView": "sign-in" }, { "fill": "<objectName>", "text": "..." },
//     { "click": "<objectName>" }, { "key": "Return", "on": "<objectName>" }, { "openTab": "<tab id>" },
//     { "waitFile": "<file>" }, { "waitText": "<objectName>", "contains": "..." }, { "close": true } ] }
// After every step, and when the shown screen changes, it writes the report: the view, the open tab ids,
// the active tab, the class of the tab's screen, how many steps are done, the failure if any, the texts
// that waitText steps found ("texts"), and the same snapshot after each finished step. Typed texts never
// reach a log or the report.
class TestAutomation : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kVariable = "ZENTROVA_TEST_AUTOMATION";
    static constexpr int kDefaultWaitMs = 30000;

    // Null unless the variable is set; a script that cannot be read is reported on stderr and ignored.
    static TestAutomation* installFromEnvironment(AppRoot& root);

    TestAutomation(AppRoot& root, QJsonArray steps, QString reportPath);

private:
    QCoro::Task<> run();
    // Empty when the step worked, else why not.
    QCoro::Task<QString> runStep(QJsonObject step);
    QWidget* find(const QString& objectName) const;
    QJsonObject snapshot() const;
    void writeReport();

    QPointer<AppRoot> m_root;
    QJsonArray m_steps;
    QString m_reportPath;
    int m_done = 0;
    QString m_failure;
    QJsonArray m_history;    // one snapshot per finished step
    QJsonObject m_seenTexts; // objectName -> the text a waitText step found
};

} // namespace zentrova
