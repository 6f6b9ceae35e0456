/*
 * Holds the light and dark colour schemes and the type sizes, and maps a tone to its name or its
 * colour pair. Each scheme is a single constant object handed out by reference, and callers ask
 * that object for a tone's pair. The three switches have no default: one case breaks out to a
 * return below, which also serves as the fallback.
 */
#include "shell/theme_tokens.h"

namespace zentrova {

QString toneName(Tone tone) {
    switch (tone) {
    case Tone::Good:
        return QStringLiteral("good");
    case Tone::Waiting:
        return QStringLiteral("waiting");
    case Tone::Bad:
        return QStringLiteral("bad");
    case Tone::Info:
        return QStringLiteral("info");
    case Tone::Neutral:
        break;
    }
    // Also reached by a value outside the enum. With no default in the switch, a compiler can
    // still warn when a new tone is left out.
    return QStringLiteral("neutral");
}

// The reference points into this object, so it lives as long as the tokens do; for the two
// built-in schemes that is until the program ends.
const TonePair& ThemeTokens::tone(Tone t) const {
    switch (t) {
    case Tone::Good:
        return good;
    case Tone::Waiting:
        return waiting;
    case Tone::Bad:
        return bad;
    case Tone::Info:
        return info;
    case Tone::Neutral:
        break;
    }
    return neutral;
}

const ThemeTokens& ThemeTokens::light() {
    // Built on the first call and shared afterwards. The initialisers must keep the declaration
    // order of ThemeTokens. A single hex number gives an opaque colour; scrim and shadow pass a
    // fourth value, alpha, so 110 of 255 dims by about 43 %.
    static const ThemeTokens t{
        .dark = false,
        .bg = QColor(0xF6F7FB),
        .surface = QColor(0xFFFFFF),
        .surfaceMuted = QColor(0xF1F3F8),
        .border = QColor(0xE3E6EE),
        .text = QColor(0x1B2030),
        .textMuted = QColor(0x5E667A),
        .accent = QColor(0x4F46E5),
        .accentSoft = QColor(0xEEF0FF),
        .onAccent = QColor(0xFFFFFF),
        .scrim = QColor(16, 24, 40, 110),
        .shadow = QColor(16, 24, 40, 31),
        .good = {QColor(0x15803D), QColor(0xDCFCE7)},
        .waiting = {QColor(0xB45309), QColor(0xFEF3C7)},
        .bad = {QColor(0xB91C1C), QColor(0xFEE2E2)},
        .neutral = {QColor(0x4B5563), QColor(0xF3F4F6)},
        .info = {QColor(0x4338CA), QColor(0xE0E7FF)},
    };
    return t;
}

const ThemeTokens& ThemeTokens::darkScheme() {
    // The tone pairs turn round here, light text on a deep background, and the scrim is stronger:
    // 150 of 255, about 59 %.
    static const ThemeTokens t{
        .dark = true,
        .bg = QColor(0x0F1117),
        .surface = QColor(0x171A23),
        .surfaceMuted = QColor(0x1F2330),
        .border = QColor(0x2A2F3D),
        .text = QColor(0xE7E9F0),
        .textMuted = QColor(0x9AA3B7),
        .accent = QColor(0x818CF8),
        .accentSoft = QColor(0x262A4A),
        // White on the light indigo of the dark scheme reads at under 3 : 1; the window colour reads at 6.
        .onAccent = QColor(0x0F1117),
        .scrim = QColor(0, 0, 0, 150),
        .shadow = QColor(0, 0, 0, 90),
        .good = {QColor(0x4ADE80), QColor(0x12301E)},
        .waiting = {QColor(0xFBBF24), QColor(0x3A2A0C)},
        .bad = {QColor(0xF87171), QColor(0x3B1414)},
        .neutral = {QColor(0xCBD5E1), QColor(0x262B36)},
        .info = {QColor(0xA5B4FC), QColor(0x24274A)},
    };
    return t;
}

TypeSpec typeSpec(TextRole role) {
    switch (role) {
    case TextRole::PageTitle:
        return {20, QFont::DemiBold};
    case TextRole::CardTitle:
        return {15, QFont::DemiBold};
    case TextRole::Label:
        return {12, QFont::Medium};
    case TextRole::Caption:
        return {11, QFont::Medium};
    case TextRole::Figure:
        return {26, QFont::DemiBold};
    case TextRole::Body:
        break;
    }
    // Body text, and the fallback for a value outside the enum.
    return {13, QFont::Normal};
}

} // namespace zentrova
