// A focused row looks unlike a row whose focus is elsewhere on the board.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "game/state/settings.hpp"
#include "game/store/host.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

// The outlined boxes drawn around the whole row.
int wells_around_row(const Frame& frame, const GameState& state, float row_y) {
    int found = 0;
    for (const Element& e : frame.elements) {
        const auto* box = std::get_if<BoxElement>(&e);
        // Only bordered boxes that straddle row_y and are more than twice as wide as they are tall
        // count, which leaves out the square outline of a single block.
        if (box && box->border_width > 0 && box->rect.y < row_y &&
            box->rect.y + box->rect.h > row_y && box->rect.w > 2.0f * box->rect.h &&
            !state.row.empty()) {
            ++found;
        }
    }
    return found;
}

TEST(RowFocusTest, TheFocusedRowIsDrawnInAnOutlinedWellAndOnlyThen) {
    ManualClock wall(1.8e9);
    FixedMeasure measure;
    GameState state = GameState::fresh(Rng(7), wall);
    GameView view(std::make_unique<MemoryHost>(), std::move(state), theme_by_name("autumn"), wall,
                  measure);
    const float W = 430, H = 860;
    const Frame unfocused = view.draw(W, H, 1.0);
    // Right makes the keyboard's focus visible on the row, and Shift+Tab then moves it to the
    // tray.
    view.key(KeyPress::of(Key::Right), 1.0);  // the keyboard's focus shows, on the row
    const Frame on_row = view.draw(W, H, 1.0);
    KeyPress back = KeyPress::of(Key::Tab);
    back.shift = true;
    view.key(back, 1.0);  // to the tray
    const Frame on_tray = view.draw(W, H, 1.0);
    // Confirms that focus rests on a real control in the tray frame, so that frame tests a focus
    // placed elsewhere.
    ASSERT_NE(view.nodes().at(view.focus().value()).role, NodeRole::Text);

    const Layout layout = compute_layout({}, target_cells_for(view.state().puzzle.target),
                                         view.state().puzzle.digits.size(), W, H);
    // The middle height of the row's blocks, which a well around the row must cross.
    const float middle = layout.row_y + layout.block / 2;
    // Exactly one well, and only while the row holds the focus; none before the focus shows and
    // none once it moves away.
    EXPECT_EQ(wells_around_row(on_row, view.state(), middle), 1);
    EXPECT_EQ(wells_around_row(on_tray, view.state(), middle), 0);
    EXPECT_EQ(wells_around_row(unfocused, view.state(), middle), 0);
}

}  // namespace
}  // namespace tallyrow
