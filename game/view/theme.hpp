#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "game/state/control.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// One of the fixed palettes. Every colour on the screen comes from the active theme by role.
struct Theme {
    std::string_view name;
    Color window;            // background; the equals symbol on the sign
    Color light;             // operator symbols, digit faces, the tint of block faces
    Color digit_block;       // digit block bodies; header and menu button faces
    Color operator_block;    // operator block bodies; the take-out zone
    Color ink;               // the unsolved sign; titles, captions, labels
    Color solved;            // the sign and the target once solved
    Color digit_text;        // the digit on a digit block's face
    Color button_icon;       // icons on header and menu buttons
    float text_opacity = 1;  // least opacity of secondary texts
    Color accent;            // the menu's play button

    // The opacity a label asked to be drawn at `opacity` is actually drawn at.
    float label_opacity(float opacity) const { return std::max(opacity, text_opacity); }
};

// autumn, dark, white: in this order.
extern const std::array<Theme, 3> THEMES;

// "autumn", "dark" and "white" select their palette (exact, case-sensitive); anything else
// "autumn".
const Theme& theme_by_name(std::string_view name);

// The stored name of a chosen palette; none for the desktop's.
std::optional<std::string_view> theme_choice_name(ThemeChoice choice);
// The choice a palette's name stands for: the desktop's for a name that is no palette.
ThemeChoice theme_choice_of(std::string_view name);
// The palette shown for a choice: the desktop's is dark or autumn as the desktop prefers.
const Theme& theme_for(ThemeChoice choice, bool desktop_dark);

// Channel-wise mix of two RGB colours: from + (to − from) × t, rounded; the alpha of `from`.
Color mix(Color from, Color to, float t);

// Every RGB channel multiplied by `factor` (below 1 darkens), rounded.
Color scale(Color color, float factor);

}  // namespace tallyrow
