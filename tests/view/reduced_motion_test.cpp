// With motion reduced nothing glides, waves or fades: pictures change at their moments, and the
// screen sleeps in between.
#include <gtest/gtest.h>

#include "game/view/board.hpp"
#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

class ReducedMotionTest : public PanelTest {
  protected:
    void start_still() {
        start();
        view->set_reduced_motion(true);
    }
    // Draws at `times` after `from` and checks that no frame asks for the next one at once and
    // that every wake-up lies ahead.
    void expect_no_frames(double from, std::initializer_list<double> times) {
        for (const double t : times) {
            now = from + t;
            const Frame frame = draw();
            EXPECT_FALSE(frame.wants_animation_frame) << "at " << t << " s";
            if (frame.wake_at) {
                EXPECT_GT(*frame.wake_at, now) << "at " << t << " s";
            }
        }
    }
};

TEST_F(ReducedMotionTest, BlocksJumpToTheirPlaces) {
    start_still();
    now += 0.016;
    draw();
    view->key(KeyPress::of(Key::Right), now);  // the caret into the first gap
    ASSERT_EQ(view->key(KeyPress::typed(U'+'), now), KeyResult::Handled);
    ASSERT_EQ(view->state().row[1].token, Token::op(Op::Add));
    now += 0.016;
    const Frame frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame);
    for (const PlacedSlot& placed : block_targets(view->state(), layout())) {
        EXPECT_EQ(view->drawn_position(placed.slot.id), placed.at) << placed.slot.id;
    }
}

TEST_F(ReducedMotionTest, IdleHintRaisesItsBlocksWithoutWaves) {
    start_still();
    const double pressed = now;
    Frame frame = draw();
    const double threshold = hint_threshold(view->state());
    ASSERT_TRUE(frame.wake_at);
    EXPECT_NEAR(*frame.wake_at, pressed + threshold, 1e-9);
    // From the threshold on the hinted blocks stand raised, with nothing more to wake for.
    expect_no_frames(pressed, {threshold, threshold + 0.3, threshold + 0.9, threshold + 30});
    EXPECT_FALSE(draw().wake_at);
    const auto lifts = hint_lifts(view->state(), threshold + 0.3, true);
    ASSERT_EQ(lifts.size(), view->state().tray.size());
    for (const auto& [id, lift] : lifts) EXPECT_EQ(lift, 1.0f) << id;
}

TEST_F(ReducedMotionTest, HelpPictureChangesWithoutMoving) {
    start_still();
    open_from_menu(0);
    ASSERT_EQ(view->state().overlay, Overlay::Help);
    const double opened = now;
    expect_no_frames(opened, {0.0, 0.2, 0.4, 0.6, 0.9, 1.2, 1.31, 1.5, 2.9, 3.0, 3.45, 3.8});
}

TEST_F(ReducedMotionTest, SettingsExampleIsReplacedWithoutFading) {
    start_still();
    open_from_menu(1);
    ASSERT_TRUE(view->state().settings_snapshot);
    const double opened = now;
    const Rng first = view->state().rng;
    expect_no_frames(opened, {0.0, 0.1, 1.0, 1.8, 1.99});
    EXPECT_EQ(view->state().rng, first);
    expect_no_frames(opened, {2.0, 2.05, 3.9});
    EXPECT_NE(view->state().rng, first) << "a new example after two seconds";
}

}  // namespace
}  // namespace tallyrow::panel_test
