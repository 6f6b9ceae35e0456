#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace zentrova {

// What a status colour means; the same meaning always gets the same pair.
enum class Tone { Good, Waiting, Bad, Neutral, Info };

// "good", "waiting", "bad", "neutral", "info": the value of the stylesheet's tone property.
QString toneName(Tone tone);

// Text colour on its background colour.
struct TonePair {
    QColor text;
    QColor background;
};

// Every colour the program paints with, for one scheme. Screens never hard-code a colour.
struct ThemeTokens {
    bool dark = false;
    QColor bg;           // window background behind cards
    QColor surface;      // cards, dialogs, header, sidebar
    QColor surfaceMuted; // table header rows, grey bands, hover
    QColor border;       // card and input borders, rules
    QColor text;         // body text
    QColor textMuted;    // secondary lines, labels, hints
    QColor accent;       // primary buttons, active tab, links, focus ring
    QColor accentSoft;   // active sidebar entry, selected row
    QColor onAccent;     // text on an accent fill
    QColor scrim;        // dims the window behind a dialog
    QColor shadow;       // dialog and menu shadows
    TonePair good;       // active, open, approved, resolved, successful, present, online
    TonePair waiting;    // pending, late, offline, queued
    TonePair bad;        // rejected, failed, cancelled, absent, out of stock, destructive, errors
    TonePair neutral;    // inactive, excused, disposed, waitlisted, general
    TonePair info;       // graduated, under review, results badges

    const TonePair& tone(Tone t) const;

    static const ThemeTokens& light();
    static const ThemeTokens& darkScheme();
};

// Spacing scale and fixed sizes, in logical pixels.
namespace metrics {
inline constexpr int space1 = 4;
inline constexpr int space2 = 8;
inline constexpr int space3 = 12;
inline constexpr int space4 = 16;
inline constexpr int space5 = 24;
inline constexpr int space6 = 32;
inline constexpr int pageMargin = 24;
inline constexpr int cardPadding = 20;
inline constexpr int cardGap = 16;
inline constexpr int radiusCard = 12;   // cards and dialogs
inline constexpr int radiusControl = 8; // inputs and buttons
inline constexpr int controlHeight = 36;
inline constexpr int rowHeight = 40;
inline constexpr int headerHeight = 56;
inline constexpr int footerHeight = 30;
inline constexpr int sidebarWidth = 240;
inline constexpr int sidebarCollapsedWidth = 72;
inline constexpr int iconSmall = 16;  // buttons and tables
inline constexpr int iconMedium = 20; // sidebar
inline constexpr int modalWidth = 512;
inline constexpr int modalWideWidth = 768;
inline constexpr qreal disabledOpacity = 0.45;
} // namespace metrics

// Type roles: size in logical pixels at 100 % font scaling, and weight.
enum class TextRole { PageTitle, CardTitle, Body, Label, Caption, Figure };

struct TypeSpec {
    int pixelSize;
    QFont::Weight weight;
};

TypeSpec typeSpec(TextRole role);

} // namespace zentrova
