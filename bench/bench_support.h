#pragma once

// Helpers the benchmarks share; header-only, since each benchmark is a single source file.

#include "core/host_commands.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zentrova::bench {

// One "name value" line of the results.
inline void print(const char* name, double value) {
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

// This process's resident memory in kB; -1 when it cannot be read.
inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The middle value, or the mean of the two middle ones; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The credential items in memory: a benchmark must not touch the user's keyring.
class MemoryCommands : public HostCommands {
public:
    QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) override {
        const QString key = args.value(QLatin1String("key")).toString();
        if (command == QLatin1String("secure_set"))
            m_items.insert(key, args.value(QLatin1String("value")).toString());
        else if (command == QLatin1String("secure_delete"))
            m_items.remove(key);
        else if (command == QLatin1String("secure_get"))
            co_return CommandResult::success(m_items.contains(key) ? QJsonValue(m_items.value(key))
                                                                   : QJsonValue(QJsonValue::Null));
        co_return CommandResult::success();
    }

private:
    QHash<QString, QString> m_items;
};

// The substitute service's program: --service <path>, else ZENTROVA_SERVICE_BIN, else
// ../service/zentrova-service beside this program's folder (the build tree's layout); empty when none.
inline QString serviceProgram(const QStringList& args) {
    const int at = args.indexOf(QStringLiteral("--service"));
    if (at >= 0 && at + 1 < args.size())
        return args.at(at + 1);
    const QString env = qEnvironmentVariable("ZENTROVA_SERVICE_BIN");
    if (!env.isEmpty())
        return env;
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../service/zentrova-service"));
    return QFileInfo(beside).isExecutable() ? QFileInfo(beside).canonicalFilePath() : QString();
}

// The substitute service on a free loopback port with the demo school.
struct Service {
    QProcess process;
    QString rootUrl;
    QString email; // the director's
    QString password;

    QString baseUrl() const { return rootUrl + QStringLiteral("/api/v1"); }

    bool start(const QString& program, const QString& dataFile, const QStringList& extraArgs = {}) {
        process.setProgram(program);
        process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                         QStringLiteral("--data"), dataFile, QStringLiteral("--seed"),
                                         QStringLiteral("demo")} +
                             extraArgs);
        process.start();
        if (!process.waitForStarted(30000))
            return false;
        static const QRegularExpression director(QStringLiteral("^\\s+director\\s+(\\S+)\\s+(\\S+)"));
        QByteArray pending;
        while (email.isEmpty() && process.waitForReadyRead(60000)) {
            pending += process.readAllStandardOutput();
            for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
                const QString line = QString::fromLocal8Bit(pending.left(nl));
                if (line.startsWith(QLatin1String("ZENTROVA_SERVICE_PORT=")))
                    rootUrl = QStringLiteral("http://127.0.0.1:%1").arg(line.mid(22).toInt());
                else if (const auto m = director.match(line); m.hasMatch()) {
                    email = m.captured(1);
                    password = m.captured(2);
                }
            }
        }
        return !rootUrl.isEmpty() && !email.isEmpty();
    }
    ~Service() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

} // namespace zentrova::bench
