#include "host/update_installer_impl.h"

#include "core/release_manifest.h"
#include "core/semver.h"
#include "host/package_install.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace zentrova {

namespace {

// check() holds the whole manifest in memory, so its size has to be bounded.
constexpr qsizetype kMaxManifestBytes = 1024 * 1024;
// The most that one onChunk call receives, and so the largest step of a progress event.
constexpr qint64 kReadChunk = 256 * 1024;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Rounds down to whole units, with 1 KB as the least: 1048576 bytes give "1 MB", 1536 give "1 KB"
// and 10 also give "1 KB".
QString sizeText(qint64 bytes) {
    if (bytes >= (1LL << 20))
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes >> 10));
}

// User name, password and query are cut from the address, so credentials carried there do not end
// up in an error text.
UpdateError insecureUrl(const QString& what, const QUrl& url) {
    return UpdateError(
        QStringLiteral("Refusing to download the %1 from %2: only https:// addresses are allowed.")
            .arg(what, url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}

// The coroutine can be resumed by a signal of the reply, which is a child of the manager. Deleting
// the manager at once would destroy the reply while it is still emitting.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

struct FetchHooks {
    QString what; // "release feed", "update package": named in the error texts
    qint64 maxBytes = 0;
    int timeoutMs = 0;
    std::function<void(std::optional<qint64> contentLength)> onStarted;
    std::function<std::optional<QString>(QByteArrayView chunk)> onChunk; // an error text stops the transfer
};

// One GET that streams its body to the hooks and throws UpdateError on any failure. Redirects are followed
// only to addresses that are themselves allowed.
QCoro::Task<> fetch(QUrl url, FetchHooks hooks) {
    // Covers the first address only; the redirected handler below applies the same test to later
    // ones.
    if (!HostUpdateInstaller::isAllowedUpdateUrl(url))
        throw insecureUrl(hooks.what, url);

    std::unique_ptr<QNetworkAccessManager, DeleteLater> nam(new QNetworkAccessManager);
    // A proxy would look for the loopback address on its own machine, so local feeds are reached
    // directly.
    if (isLoopbackHost(url.host()))
        nam->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setRawHeader("Accept-Encoding", "identity"); // the bytes as signed, and a true Content-Length
    // With this policy Qt holds each redirect until redirectAllowed() is emitted, which gives the
    // handler below its chance to refuse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(hooks.timeoutMs);
    QNetworkReply* reply = nam->get(request);

    bool started = false;
    qint64 received = 0;
    std::optional<QString> failure;
    QObject context; // ends the connections below with this frame
    // Keeps the first reason and queues the abort. It does not leave the calling lambda, so
    // callers return by themselves, and data arriving before the abort runs is thrown away by
    // drain().
    const auto stop = [&](const QString& why) {
        if (failure)
            return;
        failure = why;
        // Not from inside the reply's own signal, and not once it has finished by itself.
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (reply->isRunning())
                    reply->abort();
            },
            Qt::QueuedConnection);
    };
    // Runs from metaDataChanged and again from drain(), whichever comes first; the started flag
    // keeps onStarted to one call. A redirect leaves the flag unset so that the response after it
    // is judged afresh.
    const auto ensureStarted = [&] {
        if (started || failure)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // a redirect is being followed
        if (status < 200 || status >= 300) {
            stop(QStringLiteral("The %1 could not be downloaded (HTTP %2).").arg(hooks.what).arg(status));
            return;
        }
        started = true;
        std::optional<qint64> length;
        const QVariant header = reply->header(QNetworkRequest::ContentLengthHeader);
        if (header.isValid())
            length = header.toLongLong();
        // Refuses an oversized body before reading it. Without a Content-Length the length stays
        // empty, and the running count in drain() enforces the limit alone.
        if (length && *length > hooks.maxBytes) {
            stop(QStringLiteral("The %1 is larger than the allowed %2.")
                     .arg(hooks.what, sizeText(hooks.maxBytes)));
            return;
        }
        if (hooks.onStarted)
            hooks.onStarted(length);
    };
    const auto drain = [&] {
        ensureStarted();
        if (!started || failure) {
            // Reading and dropping these bytes keeps them from being handed to onChunk later as
            // part of the real body.
            reply->readAll(); // a redirect's body, or data after a refusal
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadChunk);
            // Tested before the chunk is passed on, so onChunk never sees a byte past the limit.
            // With a limit of 1048576 and 786432 received, a chunk of 262144 just fits; one byte
            // more stops the transfer.
            if (received + chunk.size() > hooks.maxBytes) {
                stop(QStringLiteral("The %1 is larger than the allowed %2.")
                         .arg(hooks.what, sizeText(hooks.maxBytes)));
                return;
            }
            if (auto error = hooks.onChunk(chunk)) {
                stop(*error);
                return;
            }
            received += chunk.size();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, ensureStarted);
    QObject::connect(reply, &QNetworkReply::readyRead, &context, drain);
    QObject::connect(reply, &QNetworkReply::redirected, &context, [&](const QUrl& to) {
        // The target may be relative, so it is made absolute before the test. A step from https to
        // plain http is refused unless it leads to this computer.
        const QUrl next = reply->url().resolved(to);
        if (HostUpdateInstaller::isAllowedUpdateUrl(next))
            emit reply->redirectAllowed();
        else
            stop(insecureUrl(hooks.what, next).message());
    });

    co_await reply;

    // Picks up what is still buffered when the reply finishes, and makes sure the status was
    // judged even for an empty body. It can set failure itself, so failure is tested afterwards.
    if (!failure && reply->error() == QNetworkReply::NoError)
        drain();
    // Comes before the switch because an abort queued by stop() also ends as
    // OperationCanceledError and would otherwise be reported as a time-out.
    if (failure)
        throw UpdateError(*failure);
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError: // only the transfer time-out aborts without a failure set
        throw UpdateError(QStringLiteral("The %1 download timed out.").arg(hooks.what));
    default:
        if (const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            status >= 400)
            throw UpdateError(
                QStringLiteral("The %1 could not be downloaded (HTTP %2).").arg(hooks.what).arg(status));
        throw UpdateError(
            QStringLiteral("Could not download the %1: %2").arg(hooks.what, reply->errorString()));
    }
}

// Carries a worker's result back as a plain value; a default-constructed one means success, which
// is why the workers end with an empty pair of braces.
struct Outcome {
    bool ok = true;
    QString error;
};

// Runs on a worker thread: checks the exact bytes on disk against the signature and what it must be for.
Outcome verifyPackage(QString path, MinisignPublicKey key, MinisignSignature signature, QString version,
                      QString target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Could not read the downloaded update: %1").arg(file.errorString())};
    MinisignVerifier verifier(std::move(key), std::move(signature));
    QByteArray head;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return {false,
                    QStringLiteral("Could not read the downloaded update: %1").arg(file.errorString())};
        if (head.size() < 2)
            head.append(chunk.left(2 - head.size()));
        verifier.addData(chunk);
    }
    const MinisignResult result = verifier.finish();
    if (!result.ok)
        return {false, result.error};
    QString error;
    const auto stamp = ReleaseStamp::parse(result.trustedComment, &error);
    if (!stamp)
        return {false, error};
    if (stamp->version != version)
        return {false, QStringLiteral("The update signature is for version %1, not the offered version %2.")
                           .arg(stamp->version, version)};
    if (stamp->target != target)
        return {false, QStringLiteral("The update signature is for %1, not for this computer (%2).")
                           .arg(stamp->target, target)};
#if defined(Q_OS_MACOS)
    // Zentrova.app packed with tar and gzip.
    if (!head.startsWith("\x1f\x8b"))
        return {false, QStringLiteral("This update is not an application bundle archive.")};
#elif defined(Q_OS_WIN)
    if (!head.startsWith("MZ"))
        return {false, QStringLiteral("This update is not a Windows installer.")};
#else
    if (head.startsWith("\x1f\x8b"))
        return {false,
                QStringLiteral("This update is a compressed bundle, which this version cannot install.")};
#endif
    return {};
}

} // namespace

HostUpdateInstaller::HostUpdateInstaller(QUrl feedUrl, QString installPath, QByteArray publicKey,
                                         QString currentVersion, UpdateInstallerOptions options,
                                         QObject* parent)
    : QObject(parent)
    , m_feedUrl(std::move(feedUrl))
    , m_installPath(std::move(installPath))
    , m_currentVersion(std::move(currentVersion))
    , m_options(std::move(options))
    , m_process(m_installPath, QCoreApplication::arguments().mid(1)) {
    if (m_options.target.isEmpty())
        m_options.target = currentTarget();
    QString error;
    // A bad key does not throw here: the reason is kept for downloadAndInstall(), and check()
    // still works without a key.
    m_key = MinisignPublicKey::parse(publicKey, &error);
    if (!m_key)
        m_keyError = error;
}

QString HostUpdateInstaller::currentTarget() {
#if defined(Q_OS_MACOS)
    const QString os = QStringLiteral("darwin");
#elif defined(Q_OS_WIN)
    const QString os = QStringLiteral("windows");
#else
    const QString os = QStringLiteral("linux");
#endif
    // This is the architecture the program was built for, not that of the machine, so an x86_64
    // build running under emulation keeps asking for x86_64 packages. Qt's "arm64" is renamed,
    // giving for example "linux-aarch64".
    QString arch = QSysInfo::buildCpuArchitecture();
    if (arch == QLatin1String("arm64"))
        arch = QStringLiteral("aarch64");
    return os + u'-' + arch;
}

bool HostUpdateInstaller::isAllowedUpdateUrl(const QUrl& url) {
    // Turns away relative addresses and those without a host before the scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QCoro::Task<std::optional<UpdateHandle>> HostUpdateInstaller::check() {
    // The object may be destroyed while the download is awaited. What is needed afterwards is
    // copied into the coroutine frame first.
    QPointer<HostUpdateInstaller> self(this);
    const QString currentVersion = m_currentVersion;
    const QString target = m_options.target;

    QByteArray body;
    FetchHooks hooks;
    hooks.what = QStringLiteral("release feed");
    hooks.maxBytes = kMaxManifestBytes;
    hooks.timeoutMs = m_options.transferTimeoutMs;
    // Capturing body by reference works because this frame stays suspended, with body alive, until
    // fetch() is done.
    hooks.onChunk = [&body](QByteArrayView chunk) -> std::optional<QString> {
        body.append(chunk);
        return std::nullopt;
    };
    co_await fetch(m_feedUrl, std::move(hooks));
    if (!self)
        throw UpdateError(QStringLiteral("The update check was cancelled."));

    QString error;
    const auto manifest = ReleaseManifest::parse(body, &error);
    if (!manifest)
        throw UpdateError(error);
    if (!isNewerVersion(manifest->version, currentVersion))
        co_return std::nullopt; // equal or older: never a downgrade
    // A newer release without a package for this target is an error, unlike the empty result for
    // "no update".
    const auto package = manifest->package(target, &error);
    if (!package)
        throw UpdateError(error);
    const QUrl packageUrl(package->url);
    if (!isAllowedUpdateUrl(packageUrl))
        throw insecureUrl(QStringLiteral("update package"), packageUrl);

    UpdateHandle handle;
    handle.version = manifest->version;
    handle.currentVersion = currentVersion;
    handle.date = manifest->pubDate;
    handle.body = manifest->notes;
    handle.rawJson = manifest->raw;
    handle.target = target;
    handle.packageUrl = package->url;
    handle.signature = package->signature;
    co_return handle;
}

QCoro::Task<> HostUpdateInstaller::downloadAndInstall(UpdateHandle handle, UpdateEventHandler onEvent) {
    QPointer<HostUpdateInstaller> self(this);
    const auto emitEvent = [&onEvent](UpdateEvent event) {
        if (onEvent)
            onEvent(event);
    };
    if (!m_options.packageManagerNote.isEmpty())
        throw UpdateError(m_options.packageManagerNote);
    if (!m_key)
        throw UpdateError(QStringLiteral("The built-in update key is unusable: %1").arg(m_keyError));
    if (!isNewerVersion(handle.version, m_currentVersion))
        throw UpdateError(QStringLiteral("Version %1 is not newer than the installed version %2.")
                              .arg(handle.version, m_currentVersion));
    if (handle.target != m_options.target)
        throw UpdateError(QStringLiteral("This update is for %1, not for this computer (%2).")
                              .arg(handle.target, m_options.target));
    const QUrl url(handle.packageUrl);
    if (!isAllowedUpdateUrl(url))
        throw insecureUrl(QStringLiteral("update package"), url);

    QString error;
    const auto signature = MinisignSignature::parse(handle.signature.toUtf8(), &error);
    if (!signature)
        throw UpdateError(error);
    if (signature->keyId() != m_key->keyId()) // no point downloading what can never verify
        throw UpdateError(QStringLiteral("The update was signed with another key (key id %1, expected %2).")
                              .arg(signature->keyIdText(), m_key->keyIdText()));
    const auto installPath = resolveInstalledProgram(m_installPath, &error);
    if (!installPath)
        throw UpdateError(error);
    std::shared_ptr<StagedPackage> staged = StagedPackage::create(*installPath, &error);
    if (!staged)
        throw UpdateError(error);
    const MinisignPublicKey key = *m_key;
    const QString target = m_options.target;

    FetchHooks hooks;
    hooks.what = QStringLiteral("update package");
    hooks.maxBytes = m_options.maxPackageBytes;
    hooks.timeoutMs = m_options.transferTimeoutMs;
    hooks.onStarted = [&emitEvent](std::optional<qint64> length) {
        emitEvent({UpdateEvent::Kind::Started, length, 0});
    };
    hooks.onChunk = [&emitEvent, staged](QByteArrayView chunk) -> std::optional<QString> {
        if (staged->file().write(chunk.data(), chunk.size()) != chunk.size())
            return QStringLiteral("Could not save the update: %1").arg(staged->file().errorString());
        emitEvent({UpdateEvent::Kind::Progress, std::nullopt, chunk.size()});
        return std::nullopt;
    };
    co_await fetch(url, std::move(hooks));
    if (!self)
        throw UpdateError(QStringLiteral("The update was cancelled."));
    if (!staged->file().flush())
        throw UpdateError(QStringLiteral("Could not save the update: %1").arg(staged->file().errorString()));
    staged->file().close();

    // Nothing of the package is made executable, moved or opened as a program before this passes.
    // Futures are named: GCC 12 destroys temporaries inside a co_await expression twice.
    QFuture<Outcome> verifying =
        QtConcurrent::run(verifyPackage, staged->path(), key, *signature, handle.version, target);
    const Outcome verified = co_await verifying;
    if (!self)
        throw UpdateError(QStringLiteral("The update was cancelled."));
    if (!verified.ok)
        throw UpdateError(verified.error);
    emitEvent({UpdateEvent::Kind::Finished, std::nullopt, 0});

    // The staged file stays owned by this frame, which waits for the worker.
    StagedPackage* const package = staged.get();
    const QString destination = *installPath;
    QFuture<Outcome> installing = QtConcurrent::run([package, destination]() -> Outcome {
        if (auto failure = package->installOver(destination))
            return {false, *failure};
        return {};
    });
    const Outcome installed = co_await installing;
    if (!installed.ok)
        throw UpdateError(installed.error);
}

void HostUpdateInstaller::relaunch() {
    if (m_options.relaunch) {
        m_options.relaunch();
        return;
    }
#ifdef Q_OS_WIN
    // The installer starts the new program once this one has ended.
    m_process.exit(0);
    return;
#endif
    if (!m_process.relaunch())
        throw UpdateError(QStringLiteral("The update is installed, but Zentrova could not be restarted. "
                                         "Please start it again."));
}

} // namespace zentrova
