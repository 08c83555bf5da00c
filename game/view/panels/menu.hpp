#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// Where the menu overlay's buttons stand.
struct MenuGeometry {
    Rect main;                  // the big play button
    std::array<Rect, 4> items;  // "How to play", "Settings", "History", "Statistics"
    float caption_width = 0;    // width of each item's caption box, centred under its button
};

MenuGeometry menu_geometry(const Layout& layout);

// "Next puzzle", "Today's puzzle", "Play" or "Continue": what the main button leads to.
std::string_view menu_caption(const GameState& state, const Clock& wall);

void draw_menu(std::vector<Element>& out, const GameState& state, const Layout& layout,
               const Theme& theme, const Clock& wall, const TextMeasure& measure);

// The menu control under `p`: the main button, one of the items, or nothing.
Control menu_control_at(Point p, const Layout& layout);

}  // namespace tallyrow
