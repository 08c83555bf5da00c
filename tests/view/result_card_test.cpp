// The result card after today's daily puzzle, through the real view and its keys.
#include <gtest/gtest.h>

#include "core/code.hpp"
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
    for (const char* label : {"Time: 0:24", "Daily streak: 1", "Best daily streak: 1",
                              "Solve times: 0:20 to 0:30: 1 solve, the latest",
                              "Next daily puzzle in 15:59:36"}) {
        const Node* n = node_named(label);
        ASSERT_TRUE(n) << label;
        EXPECT_EQ(n->role, NodeRole::Label) << label;
        EXPECT_EQ(n->parent, std::optional<std::size_t>(0)) << label;
    }
    // The first daily of all has nothing to be weighed against.
    EXPECT_FALSE(node_named("Your best time yet"));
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
    // Then only at midnight, when the board's day ends.
    ASSERT_TRUE(frame.wake_at);
    EXPECT_GT(*frame.wake_at - now, 3600);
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
            // The day, the time and the streak, and a link that opens the same puzzle.
            const std::optional<std::string> text = view->take_clipboard_text();
            ASSERT_TRUE(text);
            const std::string head =
                "Tallyrow \u00B7 15 January 2027 \u00B7 0:24 \u00B7 1 day in a row ";
            ASSERT_EQ(text->substr(0, head.size()), head);
            const std::optional<DecodedCode> code = decode_code(text->substr(head.size()));
            ASSERT_TRUE(code);
            EXPECT_TRUE(puzzles_match(code->puzzle, four_digits()));
        }
        if (c.after == Overlay::Statistics) {
            key(Key::Escape);  // back to the solved board, not to the card
            EXPECT_EQ(overlay(), Overlay::None);
        }
    }
}

// Earlier days are the yardstick: the verdict and the chart are the daily puzzles', today's bar
// marked, and today's time is not among the figures it is weighed against.
TEST_F(ResultCardTest, TodaysTimeIsWeighedAgainstTheDaysBefore) {
    GameState s = GameState::fresh(Rng(7), wall);
    s.start_puzzle(four_digits(), wall);
    const uint64_t today = day_number(wall);
    s.daily_of = today;
    for (uint64_t back = 1; back <= 3; ++back) {
        s.daily_record.push_back({today - 4 + back, DayState::SolvedOnDay,
                                  static_cast<float>(10 + 10 * back), 0, "1234"});
    }
    // An ordinary puzzle's quick solve is no daily time.
    Entry quick{four_digits(), four_digits().solution, 1, 1.0, 5.0f, std::nullopt};
    s.history.push_back(quick);
    start(std::move(s));
    solve_by_keys(30);
    ASSERT_EQ(overlay(), Overlay::ResultCard);
    for (const char* label : {"Right on your median", "Best daily time: 0:20",
                              "Median daily time: 0:30",
                              "Solve times: 0:20 to 0:30: 1 solve; 0:30 to 0:45: 3 solves, "
                              "the latest"}) {
        EXPECT_TRUE(node_named(label)) << label;
    }
}

TEST_F(ResultCardTest, AfterMidnightItNamesItsDayAndSaysTheNextPuzzleIsOut) {
    start_puzzle(true);
    solve_by_keys(24);
    ASSERT_EQ(overlay(), Overlay::ResultCard);
    Frame frame = settle();
    wall.advance(seconds_to_next_day(wall) + 3);
    now = *frame.wake_at;
    frame = draw();
    EXPECT_TRUE(node_named("Daily puzzle of 15 January"));
    EXPECT_TRUE(node_named("Today's daily puzzle is out"));
    EXPECT_FALSE(node_named("Next daily puzzle in 23:59:57"));
    // Nothing is left to count down: the next wake is the next midnight.
    EXPECT_TRUE(!frame.wake_at || *frame.wake_at - now > 3600);
    // One press on: the new day's puzzle.
    const Node* next = node_named("Next puzzle");
    ASSERT_TRUE(next);
    tap(centre_of(next->rect));
    EXPECT_EQ(view->state().daily_of, day_number(wall));
    EXPECT_EQ(view->state().phase, Phase::Playing);
}

}  // namespace
}  // namespace tallyrow::panel_test
