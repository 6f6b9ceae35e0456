#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrova::service {

// Used when neither --demo-password nor ZENTROVA_DEMO_PASSWORD is given. Documented in the README; the
// service listens on loopback only.
inline constexpr const char* kDefaultDemoPassword = "zentrova-demo-2025";

struct ServiceOptions {
    int port = 0;
    QString dataFile;
    QString seed;             // empty or "demo"
    QHash<QString, int> fill; // extra records per kind (seed_fill.h)
    qint64 accessTtl = 900;
    qint64 refreshTtl = 30LL * 24 * 3600;
    bool testHooks = false;
    QString staticDir;
    QString demoPassword;
    bool verbose = false;
};

// Reads the command line (without the program name). The demo password falls back to the environment
// variable ZENTROVA_DEMO_PASSWORD, then to the default.
std::optional<ServiceOptions> parseOptions(const QStringList& arguments, QString* error);
QString usage();

} // namespace zentrova::service
