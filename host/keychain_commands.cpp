#include "host/keychain_commands.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QStringDecoder>
#include <QThread>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace zentrova {

using namespace std::chrono;

namespace {

// A name absent from the object arrives as Undefined and gets its own wording. A numeric value for
// secure_set reads: invalid args `value` for command `secure_set`: expected text, found a number.
QString argumentError(const QString& command, const QString& name, const QJsonValue& v) {
    QString found;
    switch (v.type()) {
    case QJsonValue::Undefined:
        return QStringLiteral("invalid args `%1` for command `%2`: missing required text argument `%1`")
            .arg(name, command);
    case QJsonValue::Null:
        found = QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        found = QStringLiteral("a boolean");
        break;
    case QJsonValue::Double:
        found = QStringLiteral("a number");
        break;
    case QJsonValue::Array:
        found = QStringLiteral("a list");
        break;
    case QJsonValue::Object:
        found = QStringLiteral("an object");
        break;
    // Both callers come here after isString has failed, so this case just completes the switch.
    case QJsonValue::String:
        break;
    }
    return QStringLiteral("invalid args `%1` for command `%2`: expected text, found %3")
        .arg(name, command, found);
}

QString codeName(QKeychain::Error e) {
    switch (e) {
    case QKeychain::NoError:
        return QStringLiteral("no error");
    case QKeychain::EntryNotFound:
        return QStringLiteral("no such item");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("the item could not be deleted");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("access denied by the user");
    case QKeychain::AccessDenied:
        return QStringLiteral("access denied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("no credential store is available (%1)").arg(KeychainCommands::storeName());
    case QKeychain::NotImplemented:
        return QStringLiteral("not implemented on this platform");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("unknown error");
}

// The store's own detail wins, and the code's name stands in when it is empty: NoBackendAvailable
// without detail gives "Couldn't access platform secure storage: no credential store is
// available".
QString storeErrorText(QKeychain::Error e, const QString& detail) {
    const QString d = detail.isEmpty() ? codeName(e) : detail;
    switch (e) {
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("Couldn't access platform secure storage: ") + d;
    default:
        return QStringLiteral("Platform secure storage failure: ") + d;
    }
}

} // namespace

// What a job left behind, carried from the store's thread.
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    // Filled for reads alone, as raw bytes; runJob decodes them on the caller's side.
    QByteArray data;
};

namespace {

// The one thread that talks to the store, until the application object goes.
QThread* storeThread() {
    static QThread* thread = [] {
        auto* t = new QThread;
        t->setObjectName(QStringLiteral("keychain"));
        return t;
    }();
    if (!thread->isRunning()) {
        thread->start();
        // The routine must be a plain function, so the lambda captures nothing and reaches the
        // thread through the static. It is registered once per start of the thread, not once per
        // call.
        qAddPostRoutine([] {
            // A job stuck on a store that never answers is abandoned with the thread's event loop.
            thread->quit();
            thread->wait();
        });
    }
    return thread;
}

} // namespace

KeychainCommands::KeychainCommands(QObject* parent, milliseconds timeout)
    : QObject(parent)
    , m_timeout(timeout)
    , m_storeSide(new QObject) {
    // The object has no parent, as one with a parent cannot change threads; the destructor
    // therefore has to release it.
    m_storeSide->moveToThread(storeThread());
}

// The deletion is posted to the store's thread, where the object lives; a direct delete from here
// could collide with a call being delivered there.
KeychainCommands::~KeychainCommands() {
    if (m_storeSide)
        m_storeSide->deleteLater();
}

QString KeychainCommands::serviceName() {
    return QString::fromUtf8(build::bundleId);
}

// Names the whole time-out, not the part left, so a command that ran out of time in the queue and
// one that did so at the store read alike.
QString KeychainCommands::timeoutText() const {
    return QStringLiteral(
               "Couldn't access platform secure storage: the credential store did not answer within %1 ms")
        .arg(m_timeout.count());
}

QCoro::Task<CommandResult> KeychainCommands::invoke(QString command, QJsonObject args) {
    Op op;
    if (command == QLatin1String("secure_set"))
        op = Op::Set;
    else if (command == QLatin1String("secure_get"))
        op = Op::Get;
    else if (command == QLatin1String("secure_delete"))
        op = Op::Delete;
    else
        co_return CommandResult::failure(QStringLiteral("command %1 not found").arg(command));

    // Arguments are checked before the store is touched.
    const QJsonValue key = args.value(QLatin1String("key"));
    if (!key.isString())
        co_return CommandResult::failure(argumentError(command, QStringLiteral("key"), key));
    QString value;
    if (op == Op::Set) {
        const QJsonValue v = args.value(QLatin1String("value"));
        if (!v.isString())
            co_return CommandResult::failure(argumentError(command, QStringLiteral("value"), v));
        value = v.toString();
    }
    // Just the key must be non-empty: an empty value for secure_set goes on to the store.
    if (key.toString().isEmpty())
        co_return CommandResult::failure(
            QStringLiteral("Platform secure storage failure: the account name (key) must not be empty"));

    co_return co_await run(op, key.toString(), std::move(value));
}

// With read 1, read 2, write 3 and read 4 queued, 1 and 2 may start together, 3 waits until both
// are gone, and 4 waits for 3 although it is a read.
bool KeychainCommands::mayStart(quint64 id) const {
    // A read may join the reads running before it; a write waits for every command before it.
    bool read = false;
    for (const Ticket& t : m_queue) {
        if (t.id == id)
            read = t.read;
    }
    for (const Ticket& t : m_queue) {
        if (t.id == id)
            return true;
        if (!read || !t.read)
            return false;
    }
    return true;
}

// The time-out counts from arrival, so commands queued behind a stuck one fail together instead of in turn.
QCoro::Task<CommandResult> KeychainCommands::run(Op op, QString key, QString value) {
    const QDeadlineTimer deadline(m_timeout);
    const quint64 id = m_nextTicket++;
    m_queue.append({id, op == Op::Get});
    QPointer<KeychainCommands> self(this);
    // The ticket goes before the signal, since the commands woken by it test the queue again and
    // must not find this one.
    const auto forget = [this, id] {
        m_queue.removeIf([id](const Ticket& t) { return t.id == id; });
        emit turnPassed();
    };

    // A loop, as turnPassed says that some command has finished, not that this one is next: when
    // write 1 ends, writes 2 and 3 both look, and 3 goes back to waiting.
    while (!mayStart(id)) {
        const auto passed = co_await qCoro(this, &KeychainCommands::turnPassed,
                                           milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        // The object may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!self)
            co_return CommandResult::failure(
                QStringLiteral("Platform secure storage failure: shutting down"));
        // The turn can come just as the time runs out; the queue is asked once more, and the
        // command goes on if it may.
        if (!passed && !mayStart(id)) {
            forget();
            co_return CommandResult::failure(timeoutText());
        }
    }

    const auto remaining = milliseconds(std::max<qint64>(1, deadline.remainingTime()));
    CommandResult result = co_await runJob(op, std::move(key), std::move(value), remaining);
    // Success, failure and time-out all give up the turn here; otherwise the commands behind would
    // wait until their own deadlines.
    if (self)
        forget();
    co_return result;
}

QCoro::Task<CommandResult> KeychainCommands::runJob(Op op, QString key, QString value, milliseconds timeout) {
    const QString timedOut = timeoutText(); // this object may be gone by the time the store answers
    // Shared between this coroutine and the job's handler, as the store may answer after the
    // caller has stopped waiting.
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    promise->start();
    QFutureWatcher<JobOutcome> watcher;
    watcher.setFuture(promise->future());
    // Runs on the store's thread, where m_storeSide lives, so the job is created and started
    // there. The captures are copies and leave out this, which may be gone by then.
    QMetaObject::invokeMethod(m_storeSide, [op, key, value, promise, service = serviceName()] {
        QKeychain::Job* job = nullptr;
        switch (op) {
        case Op::Set: {
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(value);
            job = write;
            break;
        }
        case Op::Get:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Op::Delete:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        job->setAutoDelete(true); // also when the caller has stopped waiting for it
        // Without a store the job fails instead of keeping the secret in plain-text settings.
        job->setInsecureFallback(false);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise, job, op] {
            JobOutcome outcome{job->error(), job->errorString(), {}};
            if (op == Op::Get)
                outcome.data = static_cast<QKeychain::ReadPasswordJob*>(job)->binaryData();
            // The result goes in before finish: the waiting side reads it as soon as the future is
            // finished, and a later one would be dropped.
            promise->addResult(std::move(outcome));
            promise->finish();
        });
        job->start();
    });

    const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, timeout);
    // A promise destroyed without an answer also finishes its future, but with no result, and
    // result() must not be called on that. It is reported like a time-out.
    if (!finished || watcher.future().resultCount() == 0)
        co_return CommandResult::failure(timedOut);
    const JobOutcome outcome = watcher.future().result();

    const QKeychain::Error error = outcome.error;
    // A missing item is no failure for these two: a read succeeds without a text, and a delete has
    // nothing left to do.
    if (error == QKeychain::EntryNotFound && op != Op::Set)
        co_return CommandResult::success();
    if (error != QKeychain::NoError)
        co_return CommandResult::failure(storeErrorText(error, outcome.errorString));
    if (op != Op::Get)
        co_return CommandResult::success();

    const QByteArray& secret = outcome.data;
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type must be spelled out: decode returns a proxy, and the bytes are decoded when it
    // becomes a QString. With auto, hasError would be asked too early.
    const QString text = utf8.decode(secret);
    if (utf8.hasError())
        co_return CommandResult::failure(
            QStringLiteral("Platform secure storage failure: the stored secret is not valid UTF-8"));
    co_return CommandResult::success(text);
}

QString KeychainCommands::storeName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("Keychain");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Credential Manager");
#else
    return QStringLiteral("Secret Service");
#endif
}

} // namespace zentrova
