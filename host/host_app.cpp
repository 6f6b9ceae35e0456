#include "host/host_app.h"
#include "core/log.h"

#include "build_config.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QResource>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#ifdef ZENTROVA_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace zentrova {

void applyApplicationIdentity() {
    QCoreApplication::setApplicationName(QString::fromUtf8(build::productName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(build::version));
    // com.zentrova.desktop: the organisation's domain reversed, then the product.
    QCoreApplication::setOrganizationDomain(QStringLiteral("zentrova.com"));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(build::productName));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(build::bundleId));
}

bool loadApplicationFonts() {
    const QDir dir(QStringLiteral(":/fonts"));
    bool loaded = false;
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        // Read in place from the program's resources where they are stored uncompressed: registering a
        // file by name keeps a heap copy of every face.
        const QResource resource(dir.filePath(name));
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            loaded |= QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                          reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))) >= 0;
        else
            loaded |= QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0;
    }
    if (loaded) {
        QFont font = QGuiApplication::font();
        font.setFamilies({QStringLiteral("Poppins")});
        QGuiApplication::setFont(font);
    }
    return loaded;
}

QWidget* createSplashPlaceholder(QWidget* parent) {
    auto* splash = new QWidget(parent);
    splash->setObjectName(QStringLiteral("splashPlaceholder"));
    auto* layout = new QVBoxLayout(splash);
    layout->addStretch();
    const QString markPath = QStringLiteral(":/logos/logo-mark.svg");
    if (QFile::exists(markPath)) {
        auto* logo = new QLabel(splash);
        logo->setPixmap(QIcon(markPath).pixmap(QSize(64, 64)));
        logo->setAlignment(Qt::AlignCenter);
        logo->setAccessibleName(QStringLiteral("Zentrova"));
        layout->addWidget(logo);
    }
    auto* text = new QLabel(QStringLiteral("Unlocking Secure Session..."), splash);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    return splash;
}

HostApp::HostApp(AppConfig config)
    : m_config(std::move(config)) {
    m_window.setContent(createSplashPlaceholder());
}

namespace {

// Runs `then` once, from the event loop, after the first widget paint (or after a short while when nothing
// is painted, as for a window that starts hidden).
constexpr int kSplashWaitMs = 50;

class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> then)
        : m_then(std::move(then)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_scheduled) {
            m_scheduled = true;
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    static constexpr int kLatestMs = 200;
    void fire() {
        if (!m_then)
            return;
        qApp->removeEventFilter(this);
        std::exchange(m_then, {})();
    }
    std::function<void()> m_then;
    bool m_scheduled = false;
};

// Shows the window with its splash and lets it paint once, waiting at most a moment for the window system.
void paintSplashNow(MainWindow& window, const QColor& background) {
    if (QWidget* splash = window.content(); splash && background.isValid()) {
        QPalette p = splash->palette();
        p.setColor(QPalette::Window, background);
        splash->setPalette(p);
        splash->setAutoFillBackground(true);
    }
    bool painted = false;
    struct Watch : QObject {
        bool* painted;
        explicit Watch(bool* p)
            : painted(p) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                *painted = true;
            return false;
        }
    } watch(&painted);
    qApp->installEventFilter(&watch);
    window.present();
    QElapsedTimer waited;
    waited.start();
    while (!painted && waited.elapsed() < kSplashWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    qApp->removeEventFilter(&watch);
}

} // namespace

// A message box when there is a display to show it on; the console text is written as well.
static void showFatalError(const QString& text) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        !QGuiApplication::primaryScreen())
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zentrova could not start"), text, QMessageBox::Ok);
    box.exec();
}

int runHostApplication(int argc, char** argv, HostHooks hooks) {
    log::installFormat();
    std::optional<QApplication> app;
    QString fatal;
    try {
#ifdef ZENTROVA_HAS_FONTCONFIG
        // Reading the system's font configuration takes milliseconds; it goes on while the host and the
        // services are built, and is ready when the first font is registered.
        std::jthread fontConfig([] { FcInit(); });
#endif
        applyApplicationIdentity();
        app.emplace(argc, argv);
        if (hooks.afterApplication)
            hooks.afterApplication(*app);
        AppConfigResult resolved = resolveAppConfig();
        if (!resolved.config)
            throw StartupError(resolved.error.toStdString());

        // Nothing is shown or styled before the theme: widgets built meanwhile are styled once, when shown.
        HostApp host(std::move(*resolved.config));
        // Something on screen at once: the splash is painted before services, fonts and theme are built.
        paintSplashNow(host.window(), hooks.splashBackground ? hooks.splashBackground() : QColor());
        if (hooks.afterHost)
            hooks.afterHost(host);
#ifdef ZENTROVA_HAS_FONTCONFIG
        fontConfig.join();
#endif
        loadApplicationFonts();
        if (hooks.beforeWindow)
            hooks.beforeWindow(*app);
        // The interface is built right after the styled splash's first paint, while the credential store and
        // the offline cache answer on their own threads.
        FirstPaint afterSplash([&host, &hooks] {
            if (hooks.content)
                host.window().setContent(hooks.content(host));
        });
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error while running Zentrova desktop application: %s\n", e.what());
        std::fflush(stderr);
        fatal = QString::fromLocal8Bit(e.what());
    }
    // Whatever went wrong, and the host built so far is gone: someone who started the program from a menu
    // sees no console, so it is said in a window too.
    if (app)
        showFatalError(fatal);
    return 101;
}

} // namespace zentrova
