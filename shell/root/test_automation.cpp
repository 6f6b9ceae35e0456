/*
 * Runs a scripted list of steps against the live window and keeps a JSON report of where the
 * program stands. run() takes the steps in order and stops at the first one for which runStep()
 * returns a non-empty reason. Waiting is done by polling with co_await, so the interface keeps
 * working between looks. The window may vanish during any such sleep, so `self` and m_root are
 * checked again before the members are used. Reports are also written when the screen or the
 * workspace store changes.
 */
#include "shell/root/test_automation.h"

#include "core/app_services.h"
#include "core/workspace_store.h"
#include "shell/root/app_root.h"
#include "shell/workspace/tab_content.h"
#include "shell/workspace/workspace.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cstdio>

namespace zentrova {

namespace {

constexpr std::chrono::milliseconds kPoll{50};

} // namespace

TestAutomation* TestAutomation::installFromEnvironment(AppRoot& root) {
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    QJsonParseError error{};
    // A file that cannot be opened, invalid JSON and a document whose root is not an object all
    // end in the same message below.
    const QJsonDocument doc =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!doc.isObject()) {
        std::fprintf(stderr, "[testAutomation] The script %s could not be read.\n", qPrintable(path));
        return nullptr;
    }
    const QJsonObject script = doc.object();
    // A missing "steps" gives an empty list and a missing "report" an empty path, which turns
    // report writing off. The new object is a child of the root and is deleted with it.
    return new TestAutomation(root, script.value(QLatin1String("steps")).toArray(),
                              script.value(QLatin1String("report")).toString());
}

TestAutomation::TestAutomation(AppRoot& root, QJsonArray steps, QString reportPath)
    : QObject(&root)
    , m_root(&root)
    , m_steps(std::move(steps))
    , m_reportPath(std::move(reportPath)) {
    connect(&root, &AppRoot::screenChanged, this, &TestAutomation::writeReport);
    connect(&root.services().workspace(), &WorkspaceStore::changed, this, &TestAutomation::writeReport);
    // Start once the event loop runs, so the window is shown first.
    QTimer::singleShot(0, this, [this] { run(); });
}

QCoro::Task<> TestAutomation::run() {
    QPointer<TestAutomation> self(this);
    writeReport();
    for (const QJsonValue& value : std::as_const(m_steps)) {
        // An entry that is not an object becomes an empty one and ends as "unknown step".
        const QString failure = co_await runStep(value.toObject());
        if (!self)
            co_return;
        if (!failure.isEmpty()) {
            // m_done counts finished steps, so a failure after two of them is reported as step 3.
            // The steps after it are not run.
            m_failure = QStringLiteral("step %1: %2").arg(m_done + 1).arg(failure);
            std::fprintf(stderr, "[testAutomation] %s\n", qPrintable(m_failure));
            writeReport();
            co_return;
        }
        ++m_done;
        m_history.append(snapshot());
        writeReport();
    }
}

QCoro::Task<QString> TestAutomation::runStep(QJsonObject step) {
    QPointer<TestAutomation> self(this);
    const int waitMs = step.value(QLatin1String("timeoutMs")).toInt(kDefaultWaitMs);

    if (step.contains(QLatin1String("waitView"))) {
        const QString wanted = step.value(QLatin1String("waitView")).toString();
        // The condition is tested before the time limit, so a timeout of 0 still gets one look.
        // With 100 it looks at 0, 50 and 100 and sleeps twice. The count adds up the poll
        // intervals, not measured time, so the real wait can be longer.
        for (int waited = 0;; waited += int(kPoll.count())) {
            if (!self || !m_root)
                co_return QStringLiteral("the window went away");
            if (AppRootModel::viewName(m_root->model().state().view) == wanted)
                co_return QString();
            if (waited >= waitMs)
                co_return QStringLiteral("the %1 screen did not appear").arg(wanted);
            co_await QCoro::sleepFor(kPoll);
        }
    }
    if (step.contains(QLatin1String("waitFile"))) {
        const QString file = step.value(QLatin1String("waitFile")).toString();
        for (int waited = 0; !QFile::exists(file); waited += int(kPoll.count())) {
            if (waited >= waitMs)
                co_return QStringLiteral("the file to go on was not made");
            co_await QCoro::sleepFor(kPoll);
            if (!self)
                co_return QStringLiteral("the window went away");
        }
        co_return QString();
    }
    if (!m_root)
        co_return QStringLiteral("the window went away");

    // The remaining steps act on a widget, which may take a moment to be built and enabled.
    const QString target =
        step.contains(QLatin1String("fill"))       ? step.value(QLatin1String("fill")).toString()
        : step.contains(QLatin1String("click"))    ? step.value(QLatin1String("click")).toString()
        : step.contains(QLatin1String("waitText")) ? step.value(QLatin1String("waitText")).toString()
                                                   : step.value(QLatin1String("on")).toString();
    QWidget* widget = nullptr;
    // Steps such as openTab and close name no widget and skip this wait. A key step names its
    // widget in "on".
    if (!target.isEmpty()) {
        for (int waited = 0;; waited += int(kPoll.count())) {
            // `self` has to be tested first, because m_root is a member of the object it guards.
            if (!self || !m_root)
                co_return QStringLiteral("the window went away");
            widget = find(target);
            if (widget && widget->isVisible() && widget->isEnabled())
                break;
            if (waited >= waitMs)
                co_return QStringLiteral("no usable widget %1").arg(target);
            co_await QCoro::sleepFor(kPoll);
        }
    }

    if (step.contains(QLatin1String("waitText"))) {
        // What a person reads on a button or label, the report records it.
        const QString wanted = step.value(QLatin1String("contains")).toString();
        // Captures the variable by reference, so it reads whichever widget the latest find()
        // returned. A null pointer or another kind of widget reads as empty text.
        const auto shown = [&widget] {
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                return button->text();
            if (auto* label = qobject_cast<QLabel*>(widget))
                return label->text();
            return QString();
        };
        for (int waited = 0; !shown().contains(wanted); waited += int(kPoll.count())) {
            if (waited >= waitMs)
                co_return QStringLiteral("%1 reads \"%2\"").arg(target, shown());
            co_await QCoro::sleepFor(kPoll);
            if (!self || !m_root)
                co_return QStringLiteral("the window went away");
            // Looked up again, since the earlier widget may have been deleted during the sleep.
            widget = find(target);
        }
        m_seenTexts.insert(target, shown());
        co_return QString();
    }
    if (step.contains(QLatin1String("fill"))) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (!field)
            co_return QStringLiteral("%1 is not a text field").arg(target);
        field->setFocus(Qt::OtherFocusReason);
        // setText() emits textChanged but not textEdited, so code listening only for the latter
        // does not react to a fill step.
        field->setText(step.value(QLatin1String("text")).toString());
        co_return QString();
    }
    if (step.contains(QLatin1String("click"))) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button)
            co_return QStringLiteral("%1 is not a button").arg(target);
        // The click handlers run inside this call and may replace the screen, so the widget is not
        // used afterwards.
        button->click();
        co_return QString();
    }
    if (step.contains(QLatin1String("key"))) {
        const QKeySequence sequence(step.value(QLatin1String("key")).toString());
        if (sequence.isEmpty() || !widget)
            co_return QStringLiteral("a key step needs a key and a widget");
        // Only the first combination counts: "Ctrl+K, Ctrl+C" sends just Ctrl+K. The events carry
        // no text, so this suits keys like Return; a letter would not be typed into a line edit.
        const QKeyCombination combo = sequence[0];
        widget->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers());
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
        co_return QString();
    }
    if (step.contains(QLatin1String("openTab"))) {
        m_root->services().workspace().openTab(step.value(QLatin1String("openTab")).toString());
        co_return QString();
    }
    if (step.contains(QLatin1String("close"))) {
        // Closes the top-level window, which need not be the AppRoot widget itself.
        m_root->window()->close();
        co_return QString();
    }
    co_return QStringLiteral("unknown step");
}

QWidget* TestAutomation::find(const QString& objectName) const {
    QWidget* window = m_root ? m_root->window() : nullptr;
    if (!window)
        return nullptr;
    // A replaced screen is hidden but stays in the tree until its deferred deletion, so two
    // widgets can share a name for a while; the visible one is preferred. The fallback may return
    // a hidden widget, which runStep() goes on polling until it is visible and enabled.
    for (QWidget* w : window->findChildren<QWidget*>(objectName)) {
        if (w->isVisible())
            return w;
    }
    return window->findChild<QWidget*>(objectName);
}

QJsonObject TestAutomation::snapshot() const {
    if (!m_root)
        return {};
    const WorkspaceStore::State& ws = m_root->services().workspace().state();
    QJsonArray tabs;
    for (const WorkspaceStore::Tab& tab : ws.openTabs)
        tabs.append(tab.id);
    QString shown;
    // Outside the workspace view there is no Workspace, and shownScreen stays empty.
    if (Workspace* workspace = m_root->workspace()) {
        if (QWidget* screen = workspace->tabContent()->currentScreen())
            shown = QString::fromLatin1(screen->metaObject()->className());
    }
    return {
        {QStringLiteral("view"), AppRootModel::viewName(m_root->model().state().view)},
        {QStringLiteral("tabs"), tabs},
        {QStringLiteral("activeTab"), ws.activeTabId},
        {QStringLiteral("shownScreen"), shown},
    };
}

void TestAutomation::writeReport() {
    if (m_reportPath.isEmpty() || !m_root)
        return;
    QJsonObject report = snapshot();
    report.insert(QStringLiteral("stepsDone"), m_done);
    report.insert(QStringLiteral("texts"), m_seenTexts);
    report.insert(QStringLiteral("steps"), m_steps.size());
    // The key is present in each report and is null as long as no step has failed.
    report.insert(QStringLiteral("failure"), m_failure.isEmpty() ? QJsonValue() : QJsonValue(m_failure));
    report.insert(QStringLiteral("history"), m_history);
    // The new content replaces the old report only at commit(), so a test polling the file does
    // not read a half-written one.
    QSaveFile file(m_reportPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(report).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

} // namespace zentrova
