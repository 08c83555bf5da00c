/*
 * Holds the three fixed palettes and maps between a stored name, the player's choice and the
 * palette drawn, plus two channel-wise colour operations. A name picks its palette by exact match,
 * and autumn when nothing matches. A choice becomes a name, except the desktop's, which theme_for
 * turns into dark or autumn by the desktop's scheme. mix and scale work on the packed 0xRRGGBB
 * value one byte at a time and keep the input's alpha.
 */
#include "game/view/theme.hpp"

#include <cmath>

namespace tallyrow {

namespace {

constexpr Color rgb(uint32_t value) {
    return Color{value, 1.0f};
}

uint32_t channel(uint32_t value, int shift) {
    return (value >> shift) & 0xFF;
}

// Clamped before rounding, so an out-of-range t or factor cannot spill into the next channel once
// shifted back: 300.0 gives 255.
uint32_t to_channel(float value) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

const std::array<Theme, 3> THEMES{{
    {"autumn", rgb(0xe7e9dc), rgb(0xe7e9dc), rgb(0xbdad94), rgb(0x843c3d), rgb(0x38292c),
     rgb(0x0f5620), rgb(0x74645b), rgb(0x38292c), 0.7f, rgb(0x843c3d)},
    {"dark", rgb(0x423d43), rgb(0xe2ebf2), rgb(0xb8b3af), rgb(0x8f5f5c), rgb(0xc2a480),
     rgb(0x7fbf8a), rgb(0x6c676a), rgb(0x423d43), 1.0f, rgb(0xbfa4a2)},
    {"white", rgb(0xffffff), rgb(0xffffff), rgb(0x4078b9), rgb(0xd73333), rgb(0x000000),
     rgb(0x0f5620), rgb(0x4078b9), rgb(0xffffff), 0.6f, rgb(0xd73333)},
}};

const Theme& theme_by_name(std::string_view name) {
    for (const Theme& theme : THEMES) {
        if (theme.name == name) return theme;
    }
    // THEMES[0] is autumn.
    return THEMES[0];
}

std::optional<std::string_view> theme_choice_name(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::Autumn:
            return "autumn";
        case ThemeChoice::White:
            return "white";
        case ThemeChoice::Dark:
            return "dark";
        case ThemeChoice::Desktop:
            break;
    }
    return std::nullopt;
}

ThemeChoice theme_choice_of(std::string_view name) {
    // Desktop is left out, so only the three palette names map to a choice.
    for (const ThemeChoice choice : {ThemeChoice::Autumn, ThemeChoice::White, ThemeChoice::Dark}) {
        if (theme_choice_name(choice) == name) return choice;
    }
    return ThemeChoice::Desktop;
}

const Theme& theme_for(ThemeChoice choice, bool desktop_dark) {
    const std::optional<std::string_view> name = theme_choice_name(choice);
    // Only the desktop's choice has no name and falls back here.
    return theme_by_name(name.value_or(desktop_dark ? "dark" : "autumn"));
}

Color mix(Color from, Color to, float t) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const float a = static_cast<float>(channel(from.rgb, shift));
        const float b = static_cast<float>(channel(to.rgb, shift));
        // From 0x00 to 0xFF at t 0.5 gives 127.5, rounded to 128 (0x80).
        out |= to_channel(a + (b - a) * t) << shift;
    }
    return Color{out, from.alpha};
}

Color scale(Color color, float factor) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // 0x804020 at factor 0.5 gives 0x402010.
        out |= to_channel(static_cast<float>(channel(color.rgb, shift)) * factor) << shift;
    }
    return Color{out, color.alpha};
}

}  // namespace tallyrow
