/*
 * Computes every screen rectangle and length from the window size, the insets, the target's cell
 * count and the number of digits.
 */
#include "game/view/layout.hpp"

#include <algorithm>
#include <string>

namespace tallyrow {

// A target of -42 writes as "-42", giving 4 cells.
uint32_t target_cells_for(int64_t target) {
    return static_cast<uint32_t>(std::to_string(target).size()) + 1;
}

Layout compute_layout(const Insets& insets, uint32_t target_cells, uint64_t digit_count,
                      float width, float height) {
    const float t = insets.top, b = insets.bottom, l = insets.left, r = insets.right;
    const float W = width, H = height;
    Layout lay;
    lay.width = W;
    lay.height = H;
    lay.target_cells = target_cells;
    lay.side_left = l;
    lay.side_right = r;
    lay.bottom = H - b;

    const float usable_w = W - l - r;
    const float usable_h = std::max(H - b - t, 1.0f);
    lay.landscape = usable_w > usable_h;
    // This zone spans the whole window, ignoring the insets: the right sixth in landscape, the
    // bottom sixth in portrait.
    lay.take_out_zone = lay.landscape ? Rect{W - W / 6, 0, W / 6, H} : Rect{0, H - H / 6, W, H / 6};
    lay.short_side = std::max(std::min(usable_w, usable_h), 1.0f);

    // At least four digits give 2n − 1 slots, so 4 gives 7.
    const uint64_t n = std::max<uint64_t>(digit_count, 4);
    const float C = static_cast<float>(2 * n - 1);
    lay.slot_count = C;
    // Fitting 7 blocks and 6 gaps of 0.14 into 88% of an 800-wide area limits N to 704 / 7.84 ≈
    // 89.8.
    const float N = std::min(
        {0.88f * usable_w / (C + 0.14f * (C - 1)), lay.short_side / 6, usable_h * 0.125f, 110.0f});
    lay.block = N;
    lay.gap = 0.14f * N;

    const float needed = (static_cast<float>(target_cells) + C) * 1.14f * N;
    lay.fits = 0.88f * usable_w >= needed;
    // When the target and the slots do not fit on one line, the extra height moves the tail below
    // the row.
    const float extra = lay.fits ? 0.0f : 1.25f * N;

    const float S = std::clamp(lay.short_side / 10, 44.0f, 56.0f);
    lay.header_y = t + 0.4f * S;
    const float x0 = W - r - 1.4f * S;
    for (int i = 0; i < 4; ++i) {
        // Button i sits 1.3 S to the left of button i − 1, so index 0 is the rightmost.
        lay.header_buttons[static_cast<std::size_t>(i)] =
            Rect{x0 - 1.3f * S * static_cast<float>(i), lay.header_y, S, S};
    }

    const float centre = (usable_h - extra) * 0.5f + t;
    lay.tray_y = centre - 1.35f * N;
    lay.row_y = centre + 0.35f * N;
    lay.tail_y = lay.row_y + extra;
    lay.text_unit = std::max(lay.short_side / 20, 14.0f);
    return lay;
}

}  // namespace tallyrow
