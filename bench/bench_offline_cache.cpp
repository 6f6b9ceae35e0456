// Start-up cost of the offline cache and the settings store: prints "name value" lines.
#include "core/local_settings.h"
#include "core/offline_cache.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

using namespace zentrova;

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

void print(const char* name, double value) {
    std::printf("%s %.3f\n", name, value);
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
            cache.putCached(QStringLiteral("/student:{\"page\":%1}").arg(n), body(n),
                            QStringLiteral("/student"));
        print("offline_cache_put_10k_caller_ms", timer.nsecsElapsed() / 1e6);
        QCoro::waitFor(cache.flush());
        print("offline_cache_put_10k_written_ms", timer.nsecsElapsed() / 1e6);
    }

    LocalSettings settings(settingsPath);
    QElapsedTimer timer;
    timer.start();
    OfflineCache cache(cachePath, settings);
    QCoro::waitFor(cache.loadCache());
    print("offline_cache_load_10k_ms", timer.nsecsElapsed() / 1e6);
    if (cache.size() != kEntries)
        return 1;

    timer.restart();
    const bool found = cache.getCached(QStringLiteral("/student:{\"page\":4321}")).has_value();
    print("offline_cache_first_lookup_us", timer.nsecsElapsed() / 1e3);
    timer.restart();
    const bool approximate = cache.findApproximate(QStringLiteral("/student?page=99999")).has_value();
    print("offline_cache_find_approximate_10k_us", timer.nsecsElapsed() / 1e3);

    timer.restart();
    constexpr int kWrites = 200;
    for (int i = 0; i < kWrites; ++i)
        settings.set(QStringLiteral("zentrova-mutation-queue"), QStringLiteral("[{\"n\":%1}]").arg(i));
    print("local_settings_durable_set_us", timer.nsecsElapsed() / 1e3 / kWrites);
    return found && approximate ? 0 : 1;
}
