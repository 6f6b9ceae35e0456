#include "core/updater_store.h"
#include "core/log.h"

#include <QDate>
#include <QLocale>
#include <QNetworkInformation>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

const QString kNoConnection =
    QStringLiteral("No internet connection. Please check your network connectivity.");
const QString kCheckFallback = QStringLiteral("Could not connect to update servers.");
const QString kNoHandle = QStringLiteral("No update package handle available.");
const QString kInstallFallback = QStringLiteral("Failed to install update package.");

QString defaultBody(const QString& version) {
    return QStringLiteral(
               "Zentrova Desktop v%1 is now available with new features and stability improvements.")
        .arg(version);
}

} // namespace

// An empty networkAvailable is replaced by systemReportsNetwork, so m_networkAvailable can be
// called without a test.
UpdaterStore::UpdaterStore(UpdateInstaller* installer, NetworkCheck networkAvailable, QObject* parent)
    : QObject(parent)
    , m_installer(installer)
    , m_networkAvailable(networkAvailable ? std::move(networkAvailable)
                                          : NetworkCheck(&UpdaterStore::systemReportsNetwork)) {}

QString UpdaterStore::statusName(Status status) {
    switch (status) {
    case Status::Idle:
        return QStringLiteral("idle");
    case Status::Checking:
        return QStringLiteral("checking");
    case Status::Available:
        return QStringLiteral("available");
    case Status::NotAvailable:
        return QStringLiteral("not-available");
    case Status::Downloading:
        return QStringLiteral("downloading");
    case Status::Downloaded:
        return QStringLiteral("downloaded");
    case Status::Error:
        return QStringLiteral("error");
    }
    return {};
}

bool UpdaterStore::systemReportsNetwork() {
    // A hint only: with no backend (or no answer yet) the network counts as present and the check decides.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void UpdaterStore::setModalOpen(bool open) {
    if (m_state.isModalOpen == open)
        return;
    m_state.isModalOpen = open;
    emit changed();
}

// The status stays as it is until a check that is not silent reports the reason. An empty reason
// leaves updates on, because checkForUpdates tests for a non-empty text.
void UpdaterStore::disable(QString reason) {
    m_disabledReason = std::move(reason);
    emit changed();
}

void UpdaterStore::deferInstallTo(QString note) {
    m_installDeferredNote = std::move(note);
    emit changed();
}

QCoro::Task<bool> UpdaterStore::checkForUpdates(bool silent) {
    if (!m_disabledReason.isEmpty()) {
        // A silent check that is refused here, or for lack of a network below, leaves the state
        // untouched and sends no signal.
        if (!silent) {
            m_state.status = Status::Error;
            m_state.errorMessage = m_disabledReason;
            m_state.isModalOpen = true;
            emit changed();
        }
        co_return false;
    }
    if (!m_networkAvailable()) {
        if (!silent) {
            m_state.status = Status::Error;
            m_state.errorMessage = kNoConnection;
            emit changed();
        }
        co_return false;
    }

    m_state.status = Status::Checking;
    m_state.errorMessage.reset();
    emit changed();

    // Taken before the wait; after it, no member may be used until `self` has been tested.
    QPointer<UpdaterStore> self(this);
    std::optional<UpdateHandle> handle;
    bool failed = false;
    QString failure;
    try {
        handle = co_await m_installer->check();
    } catch (const UpdateError& e) {
        failed = true;
        failure = e.message();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        // No text can be read from an exception of an unknown type, so `failure` stays empty and
        // the fallback message is shown.
        failed = true;
    }
    if (!self)
        co_return false;

    if (failed) {
        qCWarning(lcUpdater).noquote() << "Check error:" << failure;
        m_state.status = Status::Error;
        m_state.errorMessage = failure.isEmpty() ? kCheckFallback : failure;
        m_state.lastCheckedAt = QDateTime::currentDateTime();
        // A check the person asked for says why it was refused.
        if (!silent)
            m_state.isModalOpen = true;
        emit changed();
        co_return false;
    }

    if (handle) {
        m_state.status = Status::Available;
        // Gaps in the feed are filled for display: empty notes become a standard sentence, and an
        // empty date becomes today's date in the locale's short format.
        m_state.updateInfo = UpdateInfo{
            handle->version,
            handle->body.isEmpty() ? defaultBody(handle->version) : handle->body,
            handle->date.isEmpty() ? QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)
                                   : handle->date,
        };
        // Moved only after updateInfo has been built, since that reads the version, body and date
        // from the same handle.
        m_state.updateRef = std::move(handle);
        m_state.lastCheckedAt = QDateTime::currentDateTime();
        m_state.errorMessage.reset();
        m_state.isModalOpen = !silent;
        emit changed();
        co_return true;
    }

    // Dropping the handle along with the info means startUpdate cannot install a release offered
    // by an earlier check.
    m_state.status = Status::NotAvailable;
    m_state.updateInfo.reset();
    m_state.updateRef.reset();
    m_state.errorMessage.reset();
    m_state.lastCheckedAt = QDateTime::currentDateTime();
    emit changed();
    co_return false;
}

QCoro::Task<> UpdaterStore::startUpdate() {
    if (!m_installDeferredNote.isEmpty()) {
        m_state.status = Status::Error;
        m_state.errorMessage = m_installDeferredNote;
        m_state.isModalOpen = true;
        emit changed();
        co_return;
    }
    if (!m_state.updateRef) {
        m_state.status = Status::Error;
        m_state.errorMessage = kNoHandle;
        emit changed();
        co_return;
    }

    m_state.status = Status::Downloading;
    m_state.downloadProgress = 0;
    m_state.downloadedBytes = 0;
    m_state.totalBytes = 0;
    m_state.errorMessage.reset();
    m_state.isModalOpen = true;
    emit changed();

    QPointer<UpdaterStore> self(this);
    UpdateEventHandler onEvent = [self](const UpdateEvent& event) {
        if (self)
            self->onInstallEvent(event);
    };
    QString failure;
    try {
        co_await m_installer->downloadAndInstall(*m_state.updateRef, std::move(onEvent));
        if (!self)
            co_return;
        m_state.status = Status::Downloaded;
        m_state.downloadProgress = 100;
        emit changed();
        m_installer->relaunch();
        co_return;
    } catch (const UpdateError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (!self)
        co_return;
    qCCritical(lcUpdater).noquote() << "Installation failed:" << failure;
    m_state.status = Status::Error;
    m_state.errorMessage = failure.isEmpty() ? kInstallFallback : failure;
    emit changed();
}

void UpdaterStore::onInstallEvent(const UpdateEvent& event) {
    switch (event.kind) {
    case UpdateEvent::Kind::Started:
        // A missing size is stored as 0, which the Progress case takes as unknown.
        m_state.totalBytes = event.contentLength.value_or(0);
        m_state.status = Status::Downloading;
        break;
    case UpdateEvent::Kind::Progress:
        // chunkLength is an increment, not a running total. With 3000 bytes announced, 2000
        // received give 66.67, rounded to 67. The cap holds the value at 100 if more arrives than
        // was announced, and without a size it stays 0 until Finished.
        m_state.downloadedBytes += event.chunkLength;
        m_state.downloadProgress =
            m_state.totalBytes > 0
                ? int(std::min<qint64>(100, std::llround(100.0 * double(m_state.downloadedBytes) /
                                                         double(m_state.totalBytes))))
                : 0;
        break;
    case UpdateEvent::Kind::Finished:
        // Sent once the package is verified but before it is installed, so Downloaded is already
        // shown while the installation runs.
        m_state.status = Status::Downloaded;
        m_state.downloadProgress = 100;
        break;
    }
    emit changed();
}

} // namespace zentrova
