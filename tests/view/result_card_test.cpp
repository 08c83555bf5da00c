// The result card after today's daily puzzle, through the real view and its keys.
#include <gtest/gtest.h>

#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

class ResultCardTest : public PanelTest {
  protected:
    // The puzzle on the board, marked as today's daily puzzle or not.
    void start_puzzle(bool todays_daily) {
        GameState s = GameState::fresh(Rng(7), wall);
        s.start_puzzle(four_digits(), wall);
        if (todays_daily) s.daily_of = day_number(wall);
        start(std::move(s));
    }
    Overlay overlay() const { return view->state().overlay; }
    // Frames until the blocks have glided to their places; the wall clock stands still.
    Frame settle() {
        for (int i = 0; i < 60; ++i) {
            now += 0.05;
            draw();
        }
        return draw();
    }
};

TEST_F(ResultCardTest, ADailySolveOpensItEscapeClosesItAndTheKeyOrTheButtonOpensItAgain) {
    start_puzzle(true);
    solve_by_keys(24);
    ASSERT_EQ(overlay(), Overlay::ResultCard);

    const Node* dialog = node_named("Today's puzzle solved");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->role, NodeRole::Dialog);
    for (const char* label : {"Time: 0:24", "Your best time yet", "Daily streak: 1",
                              "Best daily streak: 1", "4 digits: best 0:24, median 0:24",
                              "Solve times: 0:20 to 0:30: 1 solve, the latest",
                              "Next daily puzzle in 15:59:36"}) {
        const Node* n = node_named(label);
        ASSERT_TRUE(n) << label;
        EXPECT_EQ(n->role, NodeRole::Label) << label;
        EXPECT_EQ(n->parent, std::optional<std::size_t>(0)) << label;
    }
    // The board under it is out of reach; the focus starts on "Next puzzle".
    EXPECT_FALSE(node_named("Menu"));
    ASSERT_TRUE(view->focus());
    EXPECT_EQ(view->nodes()[*view->focus()].name, "Next puzzle");

    // The countdown wakes the game once a second while the card shows, and only then.
    wall.advance(0.25);
    Frame frame = settle();
    ASSERT_TRUE(frame.wake_at);
    EXPECT_GT(*frame.wake_at, now);
    EXPECT_LE(*frame.wake_at - now, 0.77);  // just after the next whole second is left
    EXPECT_FALSE(frame.wants_animation_frame);

    key(Key::Escape);
    EXPECT_EQ(overlay(), Overlay::None);
    EXPECT_EQ(view->state().phase, Phase::Solved);
    frame = settle();
    EXPECT_FALSE(frame.wake_at);
    EXPECT_FALSE(frame.wants_animation_frame);

    key(U'r');
    EXPECT_EQ(overlay(), Overlay::ResultCard);
    tap(centre_of(Rect{}));  // outside the card: nothing
    EXPECT_EQ(overlay(), Overlay::ResultCard);
    const Node* close = node_named("Close");
    ASSERT_TRUE(close);
    tap(centre_of(close->rect));
    EXPECT_EQ(overlay(), Overlay::None);

    const Node* again = node_named("Today's result");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->role, NodeRole::Button);
    tap(centre_of(again->rect));
    EXPECT_EQ(overlay(), Overlay::ResultCard);
}

TEST_F(ResultCardTest, AnOrdinarySolveOpensNoCardAndTheKeyDoesNothing) {
    start_puzzle(false);
    solve_by_keys(24);
    EXPECT_EQ(overlay(), Overlay::None);
    key(U'r');
    EXPECT_EQ(overlay(), Overlay::None);
    EXPECT_FALSE(node_named("Today's result"));
    const Frame frame = settle();
    EXPECT_FALSE(frame.wake_at);
    EXPECT_FALSE(frame.wants_animation_frame);
}

TEST_F(ResultCardTest, ItsButtonsShareMoveOnAndShowTheStatistics) {
    const struct {
        const char* button;
        Overlay after;
    } cases[] = {{"Share", Overlay::ResultCard},
                 {"Next puzzle", Overlay::None},
                 {"Statistics", Overlay::Statistics}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        start_puzzle(true);
        solve_by_keys(24);
        const Node* button = node_named(c.button);
        ASSERT_TRUE(button);
        tap(centre_of(button->rect));
        EXPECT_EQ(overlay(), c.after);
        const bool moved_on = view->state().phase == Phase::Playing;
        EXPECT_EQ(moved_on, std::string_view(c.button) == "Next puzzle");
        if (std::string_view(c.button) == "Share") {
            const std::optional<std::string> text = view->take_clipboard_text();
            ASSERT_TRUE(text);
            EXPECT_NE(text->find("0:24"), std::string::npos);
        }
        if (c.after == Overlay::Statistics) {
            key(Key::Escape);  // back to the solved board, not to the card
            EXPECT_EQ(overlay(), Overlay::None);
        }
    }
}

}  // namespace
}  // namespace tallyrow::panel_test
