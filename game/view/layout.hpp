#pragma once

#include <array>
#include <cstdint>

#include "game/state/control.hpp"
#include "game/store/host.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// The whole screen geometry, recomputed from the window size on every draw and used for drawing
// and hit-testing alike, so the two can never disagree.
struct Layout {
    std::array<Rect, HEADER_BUTTONS> header_buttons{};  // by Header: Primary is the rightmost
    Rect take_out_zone;
    uint32_t target_cells = 0;  // characters of the target in decimal, plus one
    float width = 0;
    float height = 0;
    float block = 0;
    float gap = 0;
    float short_side = 1;
    float tray_y = 0;
    float row_y = 0;
    float text_unit = 14;
    float tail_y = 0;
    float slot_count = 7;
    float bottom = 0;
    float header_y = 0;
    float side_left = 0;  // side insets
    float side_right = 0;
    bool fits = true;
    bool landscape = false;

    Rect header_button(Header place) const {
        return header_buttons[static_cast<std::size_t>(place)];
    }
    float header_size() const { return header_button(Header::Primary).w; }

    friend bool operator==(const Layout&, const Layout&) = default;
};

// Characters of the target written in decimal (a minus sign counts) plus one cell for the sign.
uint32_t target_cells_for(int64_t target);

Layout compute_layout(const Insets& insets, uint32_t target_cells, uint64_t digit_count,
                      float width, float height);

}  // namespace tallyrow
