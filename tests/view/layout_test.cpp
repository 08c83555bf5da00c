/*
 * Checks compute_layout, which takes insets, the target's cell count, the digit count and the
 * window size, and returns block and gap sizes, header buttons, the take-out zone and the heights
 * of tray, row and tail. The cases pin these to worked numbers in both orientations, with the row
 * on one line or two, in a zero-sized window and with insets, and then check target_cells_for on
 * its own.
 */
#include "game/view/layout.hpp"

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

TEST(Layout, WideWindowWithFourDigits) {
    // At 1000 by 700 the block is 87.5, which is 700 / 8, the gap is 0.14 of that, and 4 digits
    // give 7 slots.
    const Layout lay = compute_layout({}, target_cells_for(24), 4, 1000, 700);
    EXPECT_FLOAT_EQ(lay.block, 87.5f);
    EXPECT_FLOAT_EQ(lay.gap, 12.25f);
    EXPECT_FLOAT_EQ(lay.slot_count, 7);
    // Buttons are 56 wide and run leftward from 1000 − 1.4 × 56 = 921.6, each one 72.8, or 1.3 ×
    // 56, left of the one before.
    const float xs[] = {921.6f, 848.8f, 776.0f, 703.2f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lay.header_buttons[i].x, xs[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(lay.header_buttons[i].y, 22.4f);
        EXPECT_FLOAT_EQ(lay.header_buttons[i].w, 56);
        EXPECT_FLOAT_EQ(lay.header_buttons[i].h, 56);
    }
    EXPECT_TRUE(lay.landscape);
    // (3 + 7) × 1.14 × 87.5 = 997.5 is wider than 0.88 × 1000: the sign goes to a second line.
    EXPECT_FALSE(lay.fits);
    EXPECT_EQ(lay.take_out_zone, (Rect{1000 - 1000.0f / 6, 0, 1000.0f / 6, 700}));
    EXPECT_FLOAT_EQ(lay.text_unit, 35);
    // centre is where a 1.25-block band would start if it were centred in the 700 height; the tray
    // sits 1.35 blocks above it, the row 0.35 below it, and the tail one band further down.
    const float centre = (700 - 1.25f * 87.5f) * 0.5f;
    EXPECT_FLOAT_EQ(lay.tray_y, centre - 1.35f * 87.5f);
    EXPECT_FLOAT_EQ(lay.row_y, centre + 0.35f * 87.5f);
    EXPECT_FLOAT_EQ(lay.tail_y, lay.row_y + 1.25f * 87.5f);
}

TEST(Layout, WideEnoughWindowKeepsOneLine) {
    const Layout lay = compute_layout({}, 3, 4, 1400, 700);
    EXPECT_TRUE(lay.fits);
    EXPECT_FLOAT_EQ(lay.tail_y, lay.row_y);
    EXPECT_FLOAT_EQ(lay.row_y, 350 + 0.35f * lay.block);
}

TEST(Layout, TallWindowPutsTakeOutZoneAtBottom) {
    const Layout lay = compute_layout({}, 3, 4, 430, 860);
    EXPECT_FALSE(lay.landscape);
    EXPECT_EQ(lay.take_out_zone, (Rect{0, 860 - 860.0f / 6, 430, 860.0f / 6}));
}

TEST(Layout, ShortPuzzlesAreSizedForFourDigits) {
    // Two digits lay out exactly as four do; five give 9 slots, which is twice the digits less
    // one.
    EXPECT_EQ(compute_layout({}, 3, 2, 800, 600), compute_layout({}, 3, 4, 800, 600));
    EXPECT_FLOAT_EQ(compute_layout({}, 3, 5, 800, 600).slot_count, 9);
}

TEST(Layout, LongTargetMovesTailToSecondLine) {
    // 5 digits, target -1234 (six cells) in a narrow window.
    const Layout lay = compute_layout({}, target_cells_for(-1234), 5, 430, 860);
    ASSERT_FALSE(lay.fits);
    const float N = lay.block;
    EXPECT_FLOAT_EQ(lay.tail_y, lay.row_y + 1.25f * N);
    const float centre = (860 - 1.25f * N) * 0.5f;
    EXPECT_FLOAT_EQ(lay.row_y, centre + 0.35f * N);
}

TEST(Layout, TinyWindowStaysUsable) {
    // A 0 by 0 window still gets short_side 1, buttons 44 wide and a text_unit of at least 14.
    const Layout lay = compute_layout({}, 2, 4, 0, 0);
    EXPECT_FLOAT_EQ(lay.short_side, 1);
    EXPECT_FLOAT_EQ(lay.header_button(Header::Primary).w, 44);
    EXPECT_GE(lay.text_unit, 14);
}

TEST(Layout, InsetsShiftHeaderAndCentre) {
    const Layout lay =
        compute_layout({.top = 20, .right = 15, .bottom = 10, .left = 5}, 3, 4, 1000, 700);
    EXPECT_FLOAT_EQ(lay.bottom, 690);
    EXPECT_FLOAT_EQ(lay.header_y, 20 + 0.4f * 56);
    EXPECT_NEAR(lay.header_button(Header::Primary).x, 1000 - 15 - 1.4f * 56, 1e-3);
    EXPECT_FLOAT_EQ(lay.side_left, 5);
}

TEST(Layout, TargetCells) {
    // Each count is one more than the number's characters, minus sign included: 24 and −7 give 3,
    // and 0 gives 2.
    EXPECT_EQ(target_cells_for(24), 3u);
    EXPECT_EQ(target_cells_for(-7), 3u);
    EXPECT_EQ(target_cells_for(0), 2u);
}

}  // namespace
}  // namespace tallyrow
