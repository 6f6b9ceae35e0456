#pragma once

#include "shell/theme_tokens.h"

#include <QFont>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QVariant>

#include <optional>

class QApplication;
class QWidget;

namespace zentrova {

// Rules a component adds to the program's stylesheet, written with the @token@ names of theme.qss. Define
// one at namespace scope in the component's source file, so that every rule is in the one application
// stylesheet before the first widget is built: a stylesheet set on a widget makes Qt re-style its whole
// subtree and gives each descendant a style of its own, which made the workspace slow to build.
class StyleRules {
public:
    explicit StyleRules(QString rulesTemplate);
};

// The one place that turns the design tokens into the font, palette and stylesheet of the program, and
// renders the outline icons in a given colour. Follows the system's light or dark setting.
class Theme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { Light, Dark };

    static Theme* instance();

    // Loads the fonts, then applies the scheme the system uses now and again whenever it changes.
    static void apply(QApplication& app);
    // Applies one scheme and keeps it whatever the system does (tests, screenshots).
    static void applyScheme(QApplication& app, Scheme scheme);

    static const ThemeTokens& tokens();
    static const ThemeTokens& tokens(Scheme scheme);
    static Scheme scheme();
    static bool isDark() { return scheme() == Scheme::Dark; }

    // Dark when the platform palette's window colour is dark.
    static Scheme schemeOf(const QPalette& platformPalette);

    static QString styleSheet(const ThemeTokens& tokens, qreal fontScale = 1.0);
    static QPalette palette(const ThemeTokens& tokens);

    // Poppins at a role's size and weight; `tabular` gives digits of one width for tables and figures.
    static QFont font(TextRole role = TextRole::Body, bool tabular = false);
    // Pixel size of a role after the system's font scaling.
    static int pixelSize(TextRole role);
    static qreal fontScale();

    // An outline icon from :/icons/<name>.svg drawn in `colour` (disabled: faded); cached.
    static QIcon icon(const QString& name, const QColor& colour);
    static QIcon icon(const QString& name) { return icon(name, tokens().text); }
    // A picture from an SVG file (the logos) at `height` logical pixels, its width keeping the proportions.
    static QPixmap svgPixmap(const QString& path, int height, qreal devicePixelRatio);

    // Sets a style property such as class=primary and re-polishes the widget so the stylesheet follows.
    static void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);
    static void setStyleClass(QWidget* widget, const QString& styleClass) {
        setStyleProperty(widget, "class", styleClass);
    }
    // Re-applies the stylesheet to a widget and its children after a property they depend on changed.
    static void repolish(QWidget* widget);

    // Makes sure the compiled-in resources are registered (they live in a static library).
    static void ensureResources();

signals:
    // After every re-application: widgets that paint themselves or hold tinted icons refresh.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Theme(QObject* parent = nullptr);
    void applyNow(QApplication& app, Scheme scheme);
    friend class StyleRules;
    void rulesAdded();
    void followSystem();
    Scheme systemScheme();

    Scheme m_scheme = Scheme::Light;
    std::optional<Scheme> m_fixed;
    bool m_applying = false;
    bool m_recheckQueued = false;
    bool m_rulesQueued = false;
    bool m_installed = false;
};

} // namespace zentrova
