#include "options.h"

#include "seed_fill.h"

#include <QFileInfo>

namespace zentrova::service {

QString usage() {
    return QStringLiteral(
        "usage: zentrova-service --port <n|0> --data <sqlite file> [--seed demo] [--fill <kind>=<n>,...]\n"
        "                        [--access-ttl <seconds>]\n"
        "                        [--refresh-ttl <seconds>] [--test-hooks] [--static <dir>]\n"
        "                        [--demo-password <password>] [--verbose]\n");
}

std::optional<ServiceOptions> parseOptions(const QStringList& arguments, QString* error) {
    ServiceOptions options;
    options.demoPassword = qEnvironmentVariable("ZENTROVA_DEMO_PASSWORD");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        auto value = [&](QString* out) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            *out = arguments.at(++i);
            return true;
        };
        auto seconds = [&](qint64* out) {
            QString text;
            if (!value(&text))
                return false;
            bool ok = false;
            *out = text.toLongLong(&ok);
            if (!ok || *out <= 0) {
                *error = QStringLiteral("%1 needs a number of seconds above 0").arg(name);
                return false;
            }
            return true;
        };
        QString text;
        if (name == QLatin1String("--port")) {
            if (!value(&text))
                return std::nullopt;
            bool ok = false;
            options.port = text.toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535) {
                *error = QStringLiteral("--port needs a port number (0 picks a free one)");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--data")) {
            if (!value(&options.dataFile))
                return std::nullopt;
        } else if (name == QLatin1String("--seed")) {
            if (!value(&options.seed))
                return std::nullopt;
            if (options.seed != QLatin1String("demo")) {
                *error = QStringLiteral("--seed knows only \"demo\"");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--fill")) {
            if (!value(&text))
                return std::nullopt;
            std::optional<QHash<QString, int>> counts = parseFill(text, error);
            if (!counts)
                return std::nullopt;
            options.fill = *counts;
        } else if (name == QLatin1String("--access-ttl")) {
            if (!seconds(&options.accessTtl))
                return std::nullopt;
        } else if (name == QLatin1String("--refresh-ttl")) {
            if (!seconds(&options.refreshTtl))
                return std::nullopt;
        } else if (name == QLatin1String("--test-hooks")) {
            options.testHooks = true;
        } else if (name == QLatin1String("--static")) {
            if (!value(&options.staticDir))
                return std::nullopt;
            if (!QFileInfo(options.staticDir).isDir()) {
                *error = QStringLiteral("--static needs an existing folder");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--demo-password")) {
            if (!value(&options.demoPassword))
                return std::nullopt;
        } else if (name == QLatin1String("--verbose")) {
            options.verbose = true;
        } else {
            *error = QStringLiteral("unknown option %1").arg(name);
            return std::nullopt;
        }
    }
    if (options.dataFile.isEmpty()) {
        *error = QStringLiteral("--data is required");
        return std::nullopt;
    }
    if (options.demoPassword.isEmpty())
        options.demoPassword = QString::fromLatin1(kDefaultDemoPassword);
    return options;
}

} // namespace zentrova::service
