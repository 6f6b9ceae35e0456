// The App Updates page: a view over the program's update service.
#include "admin/settings_pages.h"

#include "core/updater_store.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/status_chip.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::settings_pages {

namespace {

using Status = UpdaterStore::Status;

QString badgeText(Status status) {
    switch (status) {
    case Status::Available:
        return QStringLiteral("Update Available");
    case Status::Downloading:
        return QStringLiteral("Downloading...");
    case Status::Downloaded:
        return QStringLiteral("Ready to Relaunch");
    case Status::Checking:
        return QStringLiteral("Checking...");
    default:
        return QStringLiteral("Up to Date");
    }
}

QLabel* line(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

Page updates(UpdaterStore* updater, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QStringLiteral("Application Updates"), page);
    card->addWidget(new StatusChip(QStringLiteral("Auto-Update Enabled"), Tone::Good, card), 0);
    card->addWidget(new QLabel(
        QStringLiteral(
            "New releases are checked for at start-up, verified against the release key and installed "
            "when you choose."),
        card));
    auto* check = new QPushButton(QStringLiteral("Check for Updates Now"), card);
    check->setObjectName(QStringLiteral("updatesCheck"));
    card->body()->addWidget(check, 0, Qt::AlignLeft);
    card->addWidget(new QLabel(
        QStringLiteral("Zentrova Desktop Client  v") + QCoreApplication::applicationVersion(), card));
    QLabel* checked = line(card, "updatesLastChecked");
    card->addWidget(checked);
    auto* badge = new StatusChip({}, Tone::Info, card);
    badge->setObjectName(QStringLiteral("updatesBadge"));
    card->addWidget(badge);
    QLabel* detail = line(card, "updatesDetail");
    card->addWidget(detail);
    auto* progress = new QProgressBar(card);
    progress->setRange(0, 100);
    card->addWidget(progress);
    QLabel* notes = line(card, "updatesNotes");
    card->addWidget(notes);
    auto* act = new QPushButton(card);
    act->setObjectName(QStringLiteral("updatesAct"));
    card->body()->addWidget(act, 0, Qt::AlignLeft);
    column->addWidget(card);
    auto* info = new Card(QStringLiteral("About updates"), page);
    info->addWidget(new QLabel(QStringLiteral("Release channel: stable releases only."), info));
    info->addWidget(new QLabel(QStringLiteral("Supported platforms: Linux, Windows and macOS."), info));
    info->addWidget(new QLabel(
        QStringLiteral(
            "Update mechanism: each release is signed when it is built, and the program installs a "
            "package only after its signature checks out."),
        info));
    column->addWidget(info);
    column->addStretch(1);
    if (updater) {
        QObject::connect(check, &QPushButton::clicked, page, [updater] { updater->checkForUpdates(false); });
        QObject::connect(act, &QPushButton::clicked, page, [updater] {
            if (updater->state().status == Status::Error)
                updater->checkForUpdates(false);
            else
                updater->startUpdate();
        });
    }

    return {page, [=](const SettingsModel::State&) {
                const UpdaterStore::State s = updater ? updater->state() : UpdaterStore::State{};
                check->setEnabled(updater && s.status != Status::Checking && s.status != Status::Downloading);
                check->setText(s.status == Status::Checking ? QStringLiteral("Checking for Updates...")
                                                            : QStringLiteral("Check for Updates Now"));
                checked->setText(
                    s.lastCheckedAt
                        ? QStringLiteral("Last checked: ") +
                              QLocale::c().toString(s.lastCheckedAt->toLocalTime().time(),
                                                    QStringLiteral("HH:mm"))
                        : QStringLiteral("Update service active — checks automatically at app startup"));
                badge->setText(badgeText(s.status));
                badge->setTone(s.status == Status::Available || s.status == Status::Downloaded ? Tone::Waiting
                                                                                               : Tone::Info);
                QString text;
                QString action;
                switch (s.status) {
                case Status::Available:
                    text = s.updateInfo
                               ? QStringLiteral("Version %1 is ready to download").arg(s.updateInfo->version)
                               : QString();
                    action = QStringLiteral("Download & Install Now");
                    break;
                case Status::Downloading:
                    text = QStringLiteral("Downloading update package... %1%").arg(s.downloadProgress);
                    break;
                case Status::Downloaded:
                    text = QStringLiteral("Update downloaded successfully! Click relaunch to apply.");
                    action = QStringLiteral("Relaunch & Apply");
                    break;
                case Status::NotAvailable:
                    text = QStringLiteral(
                        "You are running the newest release of Zentrova Desktop. No updates needed.");
                    break;
                case Status::Error:
                    text = s.errorMessage.value_or(QString());
                    action = text.isEmpty() ? QString() : QStringLiteral("Retry");
                    break;
                default:
                    break;
                }
                detail->setText(text);
                detail->setVisible(!text.isEmpty());
                progress->setVisible(s.status == Status::Downloading);
                progress->setValue(s.downloadProgress);
                const QString body =
                    s.status == Status::Available && s.updateInfo ? s.updateInfo->body : QString();
                notes->setText(body);
                notes->setVisible(!body.isEmpty());
                act->setText(
                    QString(action).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no shortcut letter
                act->setVisible(!action.isEmpty());
            }};
}

} // namespace zentrova::settings_pages
