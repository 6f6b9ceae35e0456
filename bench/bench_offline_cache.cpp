// Start-up cost of the offline cache and the settings store: prints "name value" lines.
//   offline_cache_load_10k_ms                 construction to loadCache finished, 10,000 entries of ~2 KB
//   offline_cache_load_10k_rss_mb             resident memory that load added
//   offline_cache_first_lookup_us             first getCached after load (body read from the file)
//   offline_cache_repeat_lookup_us            the same key again
//   offline_cache_lookups_1k_rss_mb           resident memory added by load plus 1,000 different lookups
//   offline_cache_load_10k_after_upgrade_ms   first load of a file from a release without the lookup index
//   offline_cache.find_approximate_20k.us     findApproximate among 20,000 entries of 50 endpoints, each
//                                             lookup after a write (mean; bodies in memory)
//   offline_cache.find_approximate_20k_first.us   the first lookup after the 20,000 writes
//   offline_cache.find_approximate_20k.ratio_vs_get_cached   against getCached of the same entries
#include "bench/bench_support.h"
#include "core/local_settings.h"
#include "core/offline_cache.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace zentrova;

using bench::print;

namespace {

constexpr int kEntries = 10000;

// About 2 KB of JSON, shaped like a page of a list answer.
QJsonValue body(int n) {
    QJsonArray students;
    for (int i = 0; i < 8; ++i) {
        students.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("st-%1-%2").arg(n).arg(i)},
                        {QStringLiteral("firstName"), QStringLiteral("Adaeze")},
                        {QStringLiteral("surname"), QStringLiteral("Okonkwo-Bello")},
                        {QStringLiteral("className"), QStringLiteral("JSS 2 Gold")},
                        {QStringLiteral("admissionNumber"), QStringLiteral("ZS/2024/%1").arg(n * 10 + i)},
                        {QStringLiteral("active"), true}});
    }
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("students"), students}}},
                       {QStringLiteral("total"), 8}};
}

QString keyOf(int n) {
    return QStringLiteral("/student:{\"page\":%1}").arg(n);
}

// Resident memory, after giving freed heap back so that earlier phases do not hide or inflate it.
double residentMb() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Turns the file back into what a release without the lookup index wrote.
bool downgradeToFirstSchema(const QString& path) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("DROP INDEX IF EXISTS entries_lookup")) &&
                 query.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString settingsPath = QDir(dir.path()).filePath(QStringLiteral("zentrova-settings.sqlite"));
    const QString cachePath = QDir(dir.path()).filePath(QStringLiteral("zentrova-offline.sqlite"));
    {
        LocalSettings settings(settingsPath);
        OfflineCache cache(cachePath, settings);
        QCoro::waitFor(cache.loadCache());
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kEntries; ++n)
            cache.putCached(keyOf(n), body(n), QStringLiteral("/student"));
        print("offline_cache_put_10k_caller_ms", timer.nsecsElapsed() / 1e6);
        QCoro::waitFor(cache.flush());
        print("offline_cache_put_10k_written_ms", timer.nsecsElapsed() / 1e6);
    }

    LocalSettings settings(settingsPath);
    bool ok = true;
    {
        const double rssBefore = residentMb();
        QElapsedTimer timer;
        timer.start();
        OfflineCache cache(cachePath, settings);
        QCoro::waitFor(cache.loadCache());
        print("offline_cache_load_10k_ms", timer.nsecsElapsed() / 1e6);
        print("offline_cache_load_10k_rss_mb", residentMb() - rssBefore);
        ok = ok && cache.size() == kEntries;

        timer.restart();
        ok = ok && cache.getCached(keyOf(4321)).has_value();
        print("offline_cache_first_lookup_us", timer.nsecsElapsed() / 1e3);
        timer.restart();
        ok = ok && cache.getCached(keyOf(4321)).has_value();
        print("offline_cache_repeat_lookup_us", timer.nsecsElapsed() / 1e3);
        timer.restart();
        ok = ok && cache.findApproximate(QStringLiteral("/student?page=99999")).has_value();
        print("offline_cache_find_approximate_10k_us", timer.nsecsElapsed() / 1e3);
        for (int n = 0; n < 1000; ++n)
            ok = ok && cache.getCached(keyOf(n * 7)).has_value();
        print("offline_cache_lookups_1k_rss_mb", residentMb() - rssBefore);
    }

    {
        ok = ok && downgradeToFirstSchema(cachePath);
        QElapsedTimer timer;
        timer.start();
        OfflineCache cache(cachePath, settings);
        QCoro::waitFor(cache.loadCache());
        print("offline_cache_load_10k_after_upgrade_ms", timer.nsecsElapsed() / 1e6);
        ok = ok && cache.size() == kEntries;
    }

    {
        // Memory only, so that the figure is the lookup and not the body read.
        constexpr int kMany = 20000;
        constexpr int kEndpoints = 50;
        constexpr int kLookups = 2000;
        OfflineCache cache(QString(), settings);
        QCoro::waitFor(cache.loadCache());
        const auto endpoint = [](int n) {
            return QStringLiteral("/endpoint-%1").arg(n % kEndpoints);
        };
        const QJsonValue small = QJsonObject{{QStringLiteral("n"), 1}};
        for (int n = 0; n < kMany; ++n)
            cache.putCached(endpoint(n) + QStringLiteral(":{\"page\":%1}").arg(n), small, endpoint(n));
        QElapsedTimer timer;
        timer.start();
        ok = ok && cache.findApproximate(endpoint(7) + QStringLiteral("?page=1")).has_value();
        print("offline_cache.find_approximate_20k_first.us", timer.nsecsElapsed() / 1e3);
        qint64 findNs = 0;
        qint64 getNs = 0;
        for (int i = 0; i < kLookups; ++i) {
            const int n = (i * 7919) % kMany;
            cache.putCached(endpoint(n) + QStringLiteral(":{\"page\":%1}").arg(n), small, endpoint(n));
            const QString path = endpoint(i) + QStringLiteral("?page=1");
            const QString key = endpoint(i * 3) + QStringLiteral(":{\"page\":%1}").arg((i * 3) % kMany);
            timer.restart();
            ok = ok && cache.findApproximate(path).has_value();
            findNs += timer.nsecsElapsed();
            timer.restart();
            ok = ok && cache.getCached(key).has_value();
            getNs += timer.nsecsElapsed();
        }
        print("offline_cache.find_approximate_20k.us", findNs / 1e3 / kLookups);
        print("offline_cache.find_approximate_20k.ratio_vs_get_cached", double(findNs) / double(getNs));
    }

    QElapsedTimer timer;
    timer.start();
    constexpr int kWrites = 200;
    for (int i = 0; i < kWrites; ++i)
        settings.set(QStringLiteral("zentrova-mutation-queue"), QStringLiteral("[{\"n\":%1}]").arg(i));
    print("local_settings_durable_set_us", timer.nsecsElapsed() / 1e3 / kWrites);
    return ok ? 0 : 1;
}
