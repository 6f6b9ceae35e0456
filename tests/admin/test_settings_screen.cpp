// The Settings screen offscreen: each tab the director has, painted from the demo school, saved as PNG.
#include "admin/settings_model.h"
#include "admin/settings_screen.h"
#include "core/app_services.h"
#include "core/update_installer.h"
#include "core/updater_store.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/modal.h"
#include "support/golden.h"
#include "support/service_client.h"
#include "support/service_process.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace zentrova;
using namespace zentrova::test;
using settings::Tab;

namespace {

// Offers one release; the download waits until the test ends.
class OfferingInstaller : public UpdateInstaller {
public:
    QCoro::Task<std::optional<UpdateHandle>> check() override {
        UpdateHandle h;
        h.version = QStringLiteral("1.2.0");
        h.currentVersion = QStringLiteral("1.1.0");
        h.body = QStringLiteral("Faster report sheets.");
        co_return h;
    }
    QCoro::Task<> downloadAndInstall(UpdateHandle, UpdateEventHandler onEvent) override {
        onEvent({UpdateEvent::Kind::Started, qint64(100), 0});
        onEvent({UpdateEvent::Kind::Progress, std::nullopt, 40});
        co_return;
    }
    void relaunch() override {}
};

QString output(const QString& name) {
    return QStringLiteral(ZENTROVA_TEST_OUTPUT) + QStringLiteral("/") + name;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
    }
    void everyTabOfTheDirector();
    void teacherSeesTwoTabs();
    void updatesTabFollowsTheUpdater();
};

void TestSettingsScreen::everyTabOfTheDirector() {
    ServiceProcess service;
    const auto client = startSignedIn(service);
    QVERIFY(client);
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new SettingsScreen(client->services(), nullptr, &window);
    screen->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SettingsModel* model = screen->model();
    QTRY_VERIFY(!model->state().profile.firstName.isEmpty() && !model->state().portals.isEmpty() &&
                !model->state().school.schoolName.isEmpty());

    // Pages are built when first shown.
    QVERIFY(screen->page(Tab::Profile));
    QVERIFY(!screen->page(Tab::Updates));
    auto* name = screen->findChild<QLabel*>("settingsProfileName");
    QCOMPARE(name->text(), model->state().profile.name());
    QCOMPARE(screen->findChild<QLineEdit*>("profileEmail")->text(), model->state().profile.email);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("settings-profile.png"));

    // The password checks flash under the tab bar.
    screen->findChild<QLineEdit*>("passwordCurrent")->setText("x");
    screen->findChild<QLineEdit*>("passwordNew")->setText("abcde");
    QTest::mouseClick(screen->findChild<QPushButton*>("passwordUpdate"), Qt::LeftButton);
    auto* flash = screen->findChild<Banner*>("settingsFlash");
    QTRY_VERIFY(flash->isVisible());
    QCOMPARE(flash->text(), QStringLiteral("New password must be at least 6 characters"));
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("settings-profile-flash.png"));

    const QStringList ids{"school-info", "exam-settings", "school-settings", "bank-details", "updates"};
    for (const QString& id : ids) {
        auto* button = screen->findChild<QPushButton*>("settingsTab-" + id);
        QVERIFY2(button, qPrintable(id));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        QVERIFY(screen->findChild<QWidget*>("settingsPage-" + id)->isVisible());
        ZENTROVA_VERIFY_GOLDEN(window, output("settings-" + id + ".png"));
    }

    // School info: the stored state's areas, and another state empties the LGA.
    auto* state = screen->findChild<QComboBox*>("schoolState");
    auto* lga = screen->findChild<QComboBox*>("schoolLga");
    QCOMPARE(state->count(), 38); // the prompt and the 37 states
    state->setCurrentIndex(state->findData("Kano"));
    emit state->activated(state->currentIndex());
    QCOMPARE(model->state().school.state, QStringLiteral("Kano"));
    QCOMPARE(lga->count(), 45);
    QCOMPARE(lga->currentText(), QStringLiteral("Select LGA"));

    // The portal dialog, opened to edit.
    model->openEditPortal(model->state().portals.first().id);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("settings-portal-dialog.png"));
    model->closePortalDialog();
    model->openBankDialog(true);
    settle();
    ZENTROVA_VERIFY_GOLDEN(window, output("settings-bank-dialog.png"));
}

void TestSettingsScreen::teacherSeesTwoTabs() {
    ServiceProcess service;
    const auto client = startSignedIn(service, QStringLiteral("teacher"));
    QVERIFY(client);
    SettingsScreen screen(client->services(), nullptr);
    QVERIFY(screen.findChild<QPushButton*>("settingsTab-profile"));
    QVERIFY(screen.findChild<QPushButton*>("settingsTab-updates"));
    QVERIFY(!screen.findChild<QPushButton*>("settingsTab-school-info"));
    QVERIFY(!screen.findChild<QPushButton*>("settingsTab-exam-settings"));
}

void TestSettingsScreen::updatesTabFollowsTheUpdater() {
    ServiceProcess service;
    const auto client = startSignedIn(service, QStringLiteral("teacher"));
    QVERIFY(client);
    OfferingInstaller installer;
    UpdaterStore updater(&installer, [] { return true; });
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new SettingsScreen(client->services(), &updater, &window);
    screen->resize(window.size());
    window.show();
    auto* tab = screen->findChild<QPushButton*>("settingsTab-updates");
    QTest::mouseClick(tab, Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QPushButton*>("updatesCheck"), Qt::LeftButton);
    QTRY_COMPARE(updater.state().status, UpdaterStore::Status::Available);
    QVERIFY(tab->text().contains(QChar(0x25CF)));
    QCOMPARE(screen->findChild<QLabel*>("updatesDetail")->text(),
             QStringLiteral("Version 1.2.0 is ready to download"));
    QCOMPARE(screen->findChild<QLabel*>("updatesNotes")->text(), QStringLiteral("Faster report sheets."));
    auto* act = screen->findChild<QPushButton*>("updatesAct");
    QVERIFY(act->isVisible());
    QCOMPARE(act->text(), QStringLiteral("Download && Install Now")); // shown as "Download & Install Now"
    // The dot pulses while the release waits.
    const bool before = tab->property("attention").toBool();
    QTRY_VERIFY(tab->property("attention").toBool() != before);
    ZENTROVA_VERIFY_GOLDEN(window, output("settings-updates-available.png"));
}

QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
