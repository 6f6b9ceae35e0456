#include "shell/theme.h"
#include "core/log.h"

#include "shell/kit/text_safety.h"
#include "shell/theme_icon_engine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

// The resources are compiled into a static library; registering them needs a call from outside any namespace.
static void registerZentrovaResources() {
    Q_INIT_RESOURCE(resources);
}

namespace zentrova {

namespace {

const QString kFamily = QStringLiteral("Poppins");
const QString kTabularFamily = QStringLiteral("Poppins Tabular");

// t is the share of a: 1 gives a, 0 gives b. With t = 0.25 a channel of 200 over one of 100 gives
// 50 + 75 = 125. Alpha is not blended; the result is opaque.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(float(a.redF() * t + b.redF() * (1 - t)),
                            float(a.greenF() * t + b.greenF() * (1 - t)),
                            float(a.blueF() * t + b.blueF() * (1 - t)));
}

// Translucent colours need the rgba form because #rrggbb would drop their alpha. Alpha is written
// as a fraction, so 128 becomes 0.502.
QString hex(const QColor& c) {
    return c.alpha() == 255 ? c.name(QColor::HexRgb)
                            : QStringLiteral("rgba(%1, %2, %3, %4)")
                                  .arg(c.red())
                                  .arg(c.green())
                                  .arg(c.blue())
                                  .arg(c.alphaF(), 0, 'f', 3);
}

void loadFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the work, so a font that fails to load is warned about once and not tried again.
    loaded = true;
    // The program's host registers the same files before the theme is applied; twice would cost start-up
    // time and a second copy of every font in memory.
    for (int id = 0; id < 32; ++id) {
        // Qt numbers application fonts from 0 and returns an empty list for an unknown id, so
        // probing unused ids is harmless. Finding the main family skips the whole list below, the
        // tabular files included.
        if (QFontDatabase::applicationFontFamilies(id).contains(kFamily))
            return;
    }
    const char* files[] = {"Poppins-Light",         "Poppins-Regular",        "Poppins-Medium",
                           "Poppins-SemiBold",      "Poppins-Bold",           "Poppins-ExtraBold",
                           "Poppins-Italic",        "Poppins-SemiBoldItalic", "PoppinsTabular-Regular",
                           "PoppinsTabular-Medium", "PoppinsTabular-SemiBold"};
    for (const char* f : files) {
        const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(f));
        if (QFontDatabase::addApplicationFont(path) < 0)
            qCWarning(lcTheme, "could not load font %s", qPrintable(path));
    }
}

// The stylesheet can only point at image files, so the few icons it uses are written out in the
// scheme's colours once per process.
QString tintedIconFile(const QString& name, const QColor& colour) {
    // Being static, the directory lasts until the process ends, which keeps the paths written into
    // the stylesheet valid. It is then removed with its files.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zentrova-theme-XXXXXX"));
    if (!dir.isValid())
        return {};
    const QString path =
        dir.filePath(name + u'-' + colour.name(QColor::HexRgb).mid(1) + QStringLiteral(".svg"));
    // The colour is part of the file name, as in chevron-down-667085.svg, so each tint has its own
    // file and switching back to an earlier scheme reuses it.
    if (QFile::exists(path))
        return path;
    QFile in(QStringLiteral(":/icons/%1.svg").arg(name));
    QFile out(path);
    // The order matters: if the icon is missing, the output is never opened, so no empty file is
    // left behind for the exists() check above to take as finished.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        qCWarning(lcTheme, "could not prepare the %s icon for the stylesheet", qPrintable(name));
        return {};
    }
    out.write(in.readAll().replace("currentColor", colour.name(QColor::HexRgb).toLatin1()));
    return path;
}

// A function-local static is built on first use. StyleRules objects in other source files may
// register during static initialisation, whose order across files is not fixed, so a plain global
// might not exist yet.
QStringList& registeredRules() {
    static QStringList rules;
    return rules;
}

QString loadTemplate() {
    QFile f(QStringLiteral(":/theme/theme.qss"));
    if (!f.open(QIODevice::ReadOnly)) {
        // An empty template is not fatal: the stylesheet then consists of the registered rules
        // alone.
        qCWarning(lcTheme, "stylesheet template missing");
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent) {}

// The first call should come once the application exists, because qApp becomes the parent at that
// moment. The StyleRules constructor checks for an application for this reason.
Theme* Theme::instance() {
    static Theme* theme = new Theme(qApp);
    return theme;
}

void Theme::ensureResources() {
    static bool done = false;
    if (!done) {
        done = true;
        registerZentrovaResources();
    }
}

const ThemeTokens& Theme::tokens(Scheme scheme) {
    return scheme == Scheme::Dark ? ThemeTokens::darkScheme() : ThemeTokens::light();
}

const ThemeTokens& Theme::tokens() {
    return tokens(scheme());
}

Theme::Scheme Theme::scheme() {
    return instance()->m_scheme;
}

Theme::Scheme Theme::schemeOf(const QPalette& platformPalette) {
    // Lightness runs from 0 to 255 and is split at the middle: a window colour of #1e1e1e has
    // lightness 30 and counts as dark.
    return platformPalette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Scheme::Dark
                                                                                       : Scheme::Light;
}

qreal Theme::fontScale() {
#ifdef Q_OS_MACOS
    return 1.0; // macOS reports 72 dpi and scales on its own
#else
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dpi is a scale of 1, so 120 dpi gives 1.25. The clamp raises 72 dpi to 1 and lowers 240
    // dpi from 2.5 to 2. Without a screen the scale is 1.
    return screen ? std::clamp(screen->logicalDotsPerInchY() / 96.0, 1.0, 2.0) : 1.0;
#endif
}

int Theme::pixelSize(TextRole role) {
    return qRound(typeSpec(role).pixelSize * fontScale());
}

QFont Theme::font(TextRole role, bool tabular) {
    // Both calls return at once after the first time, so a font can be asked for before apply()
    // has run.
    ensureResources();
    loadFonts();
    const TypeSpec spec = typeSpec(role);
    QFont f(tabular ? kTabularFamily : kFamily);
    f.setPixelSize(pixelSize(role));
    f.setWeight(spec.weight);
    f.setStyleHint(QFont::SansSerif);
    if (tabular)
        f.setKerning(false); // kerning pairs would undo the equal digit widths
    return f;
}

// The result depends on the arguments and the registered rules, not on the current scheme, so a
// sheet for either scheme can be built without applying it.
QString Theme::styleSheet(const ThemeTokens& t, qreal fontScale) {
    ensureResources();
    const auto px = [fontScale](TextRole r) {
        return QString::number(qRound(typeSpec(r).pixelSize * fontScale));
    };
    // Measuring needs the real font. applyNow loads the fonts before calling this; otherwise the
    // height of a substitute font would be used.
    QFont caption(kFamily);
    caption.setPixelSize(qRound(typeSpec(TextRole::Caption).pixelSize * fontScale));
    // The radius below is half of this height: a caption line of 18 pixels gives a chip of 22 and
    // a radius of 11.
    const int chipHeight = QFontMetrics(caption).height() + 4;

    // Hover and pressed move the accent in one direction, brighter on dark and darker on light,
    // with pressed going further.
    const QColor accentHover = t.dark ? t.accent.lighter(112) : t.accent.darker(112);
    const QColor accentPressed = t.dark ? t.accent.lighter(125) : t.accent.darker(125);
    // Fading is worked out here as an opaque colour over the surface. The label on a disabled
    // accent is instead mixed over this already faded accent, the colour it is named for.
    const QColor accentDisabled = mix(t.accent, t.surface, metrics::disabledOpacity);
    const QColor badDisabled = mix(t.bad.text, t.surface, metrics::disabledOpacity);

    // The keys must fit the placeholder pattern further down: lower-case letters, digits and
    // hyphens. fs-body-large adds its 2 pixels after scaling, so that step stays the same at every
    // font scale.
    QHash<QString, QString> values{
        {QStringLiteral("bg"), hex(t.bg)},
        {QStringLiteral("surface"), hex(t.surface)},
        {QStringLiteral("surface-muted"), hex(t.surfaceMuted)},
        {QStringLiteral("border"), hex(t.border)},
        {QStringLiteral("border-strong"), hex(mix(t.textMuted, t.border, 0.35))},
        {QStringLiteral("border-disabled"), hex(mix(t.border, t.surface, metrics::disabledOpacity))},
        {QStringLiteral("text"), hex(t.text)},
        {QStringLiteral("text-muted"), hex(t.textMuted)},
        {QStringLiteral("text-disabled"), hex(mix(t.text, t.surface, metrics::disabledOpacity))},
        {QStringLiteral("accent"), hex(t.accent)},
        {QStringLiteral("accent-hover"), hex(accentHover)},
        {QStringLiteral("accent-pressed"), hex(accentPressed)},
        {QStringLiteral("accent-soft"), hex(t.accentSoft)},
        {QStringLiteral("accent-disabled"), hex(accentDisabled)},
        {QStringLiteral("on-accent"), hex(t.onAccent)},
        {QStringLiteral("on-accent-disabled"),
         hex(mix(t.onAccent, accentDisabled, metrics::disabledOpacity))},
        {QStringLiteral("focus-on-accent"), hex(t.text)},
        {QStringLiteral("bad-hover"), hex(t.dark ? t.bad.text.lighter(112) : t.bad.text.darker(112))},
        {QStringLiteral("bad-disabled"), hex(badDisabled)},
        {QStringLiteral("scroll-handle"), hex(mix(t.textMuted, t.surface, 0.4))},
        {QStringLiteral("fs-page-title"), px(TextRole::PageTitle)},
        {QStringLiteral("fs-card-title"), px(TextRole::CardTitle)},
        {QStringLiteral("fs-body"), px(TextRole::Body)},
        {QStringLiteral("fs-body-large"),
         QString::number(qRound(typeSpec(TextRole::Body).pixelSize * fontScale) + 2)},
        {QStringLiteral("fs-label"), px(TextRole::Label)},
        {QStringLiteral("fs-caption"), px(TextRole::Caption)},
        {QStringLiteral("fs-figure"), px(TextRole::Figure)},
        {QStringLiteral("chip-radius"), QString::number(chipHeight / 2)},
        {QStringLiteral("icon-chevron-down"), tintedIconFile(QStringLiteral("chevron-down"), t.textMuted)},
        {QStringLiteral("icon-chevron-down-disabled"),
         tintedIconFile(QStringLiteral("chevron-down"),
                        mix(t.textMuted, t.surface, metrics::disabledOpacity))},
        {QStringLiteral("icon-chevron-up"), tintedIconFile(QStringLiteral("chevron-up"), t.textMuted)},
    };
    const std::pair<const char*, const TonePair*> tones[] = {{"good", &t.good},
                                                             {"waiting", &t.waiting},
                                                             {"bad", &t.bad},
                                                             {"neutral", &t.neutral},
                                                             {"info", &t.info}};
    for (const auto& [name, pair] : tones) {
        const QString n = QLatin1String(name);
        // Each tone yields three tokens, for example good, good-bg and good-border. The border is
        // one quarter text colour over three quarters background.
        values.insert(n, hex(pair->text));
        values.insert(n + QLatin1String("-bg"), hex(pair->background));
        values.insert(n + QLatin1String("-border"), hex(mix(pair->text, pair->background, 0.25)));
    }

    // Registered rules follow the template, so at equal specificity they override it, and a later
    // registration overrides an earlier one.
    const QString tpl = loadTemplate() + registeredRules().join(QString());
    static const QRegularExpression placeholder(QStringLiteral("@([a-z0-9-]+)@"));
    QString out;
    out.reserve(tpl.size() + tpl.size() / 4);
    // The end of the previous match. In "color: @text@;" the match covers 7 to 13: the seven
    // characters before it are copied, then the value, and the tail from 13 supplies the
    // semicolon. Inserted values are not searched for placeholders again.
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(tpl); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(tpl).mid(last, m.capturedStart() - last);
        const auto v = values.constFind(m.captured(1));
        if (v == values.constEnd()) {
            qCWarning(lcTheme, "unknown token %s in the stylesheet", qPrintable(m.captured(1)));
            // An unknown token stays in the output as written, so it can be found there as well as
            // in the log.
            out += m.captured(0);
        } else {
            out += *v;
        }
        last = m.capturedEnd();
    }
    out += QStringView(tpl).mid(last);
    return out;
}

QPalette Theme::palette(const ThemeTokens& t) {
    QPalette p;
    const QColor disabledText = mix(t.text, t.surface, metrics::disabledOpacity);
    // Writes every colour group, Disabled included. The Disabled overrides below must therefore
    // come after these calls or they would be overwritten.
    const auto set = [&p](QPalette::ColorRole role, const QColor& c) {
        p.setColor(QPalette::All, role, c);
    };
    set(QPalette::Window, t.bg);
    set(QPalette::WindowText, t.text);
    set(QPalette::Base, t.surface);
    set(QPalette::AlternateBase, t.surfaceMuted);
    set(QPalette::ToolTipBase, t.surface);
    set(QPalette::ToolTipText, t.text);
    set(QPalette::PlaceholderText, t.textMuted);
    set(QPalette::Text, t.text);
    set(QPalette::Button, t.surface);
    set(QPalette::ButtonText, t.text);
    set(QPalette::BrightText, t.bad.text);
    set(QPalette::Light, t.surface);
    set(QPalette::Midlight, t.surfaceMuted);
    set(QPalette::Mid, t.border);
    set(QPalette::Dark, t.textMuted);
    set(QPalette::Shadow, t.dark ? QColor(0, 0, 0) : QColor(0x101828));
    set(QPalette::Highlight, t.accent);
    set(QPalette::HighlightedText, t.onAccent);
    set(QPalette::Link, t.accent);
    set(QPalette::LinkVisited, t.accent);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(t.accent, t.surface, metrics::disabledOpacity));
    return p;
}

QIcon Theme::icon(const QString& name, const QColor& colour) {
    ensureResources();
    static QHash<QString, QIcon> cache;
    // The key holds alpha as well as the colour, as in chevron-down|ff667085, so a translucent
    // tint never shares an entry with the opaque one. A scheme change needs no clearing, since a
    // new colour makes a new key.
    const QString key = name + u'|' + QString::number(colour.rgba(), 16);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFile f(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // A failed lookup is not cached, so each request for a missing icon tries the file and
        // warns again.
        qCWarning(lcTheme, "no icon named %s", qPrintable(name));
        return {};
    }
    // QIcon takes ownership of the engine.
    QIcon icon(new ThemeIconEngine(f.readAll(), colour));
    cache.insert(key, icon);
    return icon;
}

QPixmap Theme::svgPixmap(const QString& path, int height, qreal devicePixelRatio) {
    ensureResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSizeF natural = renderer.defaultSize();
    // A 300 by 100 picture at height 32 becomes 96 wide. A picture with no natural height is drawn
    // into a square.
    const int width = natural.height() > 0 ? qRound(natural.width() * height / natural.height()) : height;
    // The pixmap is allocated in device pixels: 96 by 32 at ratio 2 is 192 by 64. The ratio must
    // be set before the painter starts, so that the drawing below can use logical sizes.
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    renderer.render(&p, QRectF(0, 0, width, height));
    return pixmap;
}

void Theme::setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    // An unchanged value returns early because re-polishing walks the whole subtree.
    if (!widget || widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

void Theme::repolish(QWidget* widget) {
    // A widget not polished yet takes the stylesheet as it is when it is first shown: nothing to redo.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Descendant selectors ("banner QLabel") depend on the parent's properties too.
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* w : all) {
        // Children not polished yet will pick up the new property when they are first shown, as
        // with the widget itself.
        if (!w->testAttribute(Qt::WA_WState_Polished))
            continue;
        // Qt does not re-evaluate property selectors when a property changes; unpolishing and
        // polishing again makes it match the rules afresh.
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}

StyleRules::StyleRules(QString rulesTemplate) {
    // The text is copied into the shared list and has no link to this object, so it stays
    // registered after the object is gone.
    registeredRules().append(std::move(rulesTemplate));
    // Most rules register before main(), when there is no application (and no theme) yet.
    if (QCoreApplication::instance())
        Theme::instance()->rulesAdded();
}

// Before installation nothing needs doing, because the first applyNow reads the complete list.
void Theme::rulesAdded() {
    // Rules that arrive after the stylesheet was applied (a library loaded late) join it on the next turn.
    if (!m_installed || m_rulesQueued)
        return;
    m_rulesQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before applying, so that rules registered by a handler of changed() can queue
        // another turn. The current scheme is reused and m_fixed is left alone.
        m_rulesQueued = false;
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            applyNow(*app, m_scheme);
    });
}

void Theme::apply(QApplication& app) {
    Theme* t = instance();
    // Drops a scheme pinned by applyScheme; while one is set, eventFilter and followSystem ignore
    // the platform.
    t->m_fixed.reset();
    t->applyNow(app, t->systemScheme());
}

void Theme::applyScheme(QApplication& app, Scheme scheme) {
    Theme* t = instance();
    t->m_fixed = scheme;
    t->applyNow(app, scheme);
}

void Theme::applyNow(QApplication& app, Scheme scheme) {
    ensureResources();
    loadFonts();
    if (!m_installed) {
        m_installed = true;
        // Fusion draws every control from the palette and the stylesheet alike on each platform.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        app.installEventFilter(this);
        kit::installTextSafety(app);
    }
    m_applying = true;
    m_scheme = scheme;
    const ThemeTokens& t = tokens(scheme);
    QApplication::setFont(font(TextRole::Body));
    QApplication::setPalette(palette(t));
    app.setStyleSheet(styleSheet(t, fontScale()));
    m_applying = false;
    emit changed();
}

// The application palette is ours once applied, so the platform's is read by resolving an empty one.
Theme::Scheme Theme::systemScheme() {
    // Before the first apply the application palette is still the platform's and can be read
    // directly. Afterwards this leaves the platform palette in place, so the caller must follow
    // with applyNow, as apply and followSystem both do.
    if (m_installed) {
        m_applying = true;
        QApplication::setPalette(QPalette());
        m_applying = false;
    }
    return schemeOf(QGuiApplication::palette());
}

void Theme::followSystem() {
    // Cleared even when the function returns early below; otherwise no later theme change could
    // queue a check.
    m_recheckQueued = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A scheme may have been pinned between the event and this turn.
    if (!app || m_fixed)
        return;
    const Scheme system = systemScheme();
    // Applied even when the scheme is the same as before, because systemScheme has just replaced
    // our palette.
    applyNow(*app, system);
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // The platform sends one theme change to every window; look once after they have all arrived.
    if (event->type() == QEvent::ThemeChange && !m_applying && !m_fixed && !m_recheckQueued) {
        // Later theme events find the flag set and are passed on without another timer. Nothing is
        // swallowed here: the event continues to its receiver.
        m_recheckQueued = true;
        QTimer::singleShot(0, this, &Theme::followSystem);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zentrova
