// The board around today's daily puzzle: the hour before it ends, and the way back to it after a
// detour, through the real view with an injected clock.
#include <gtest/gtest.h>

#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

constexpr double DAY_SECONDS = 86400;

class DailyBoardTest : public PanelTest {
  protected:
    uint64_t today() const { return day_number(wall); }
    // `seconds_left` before midnight UTC of the day the clock is on.
    void at_seconds_before_midnight(double seconds_left) {
        wall.set((static_cast<double>(today()) + 1) * DAY_SECONDS - seconds_left);
    }
    // The puzzle on the board as the daily puzzle of `day`, with a solve behind the player so
    // that the idle hint waits its longer time.
    void start_daily_of(uint64_t day) {
        GameState s = GameState::fresh(Rng(7), wall);
        s.start_puzzle(four_digits(), wall);
        s.daily_of = day;
        s.daily_day = today();
        s.stats.solved = 1;
        start(std::move(s));
    }
    const Node* information_line() {
        for (const Node& n : view->nodes()) {
            if (n.id == "line") return &n;
        }
        return nullptr;
    }
};

TEST_F(DailyBoardTest, TheLastHourCountsDownOnceAMinuteAndNotBefore) {
    at_seconds_before_midnight(3600 + 20);
    start_daily_of(today());
    Frame frame = draw();
    EXPECT_FALSE(find_text(frame, "Today's puzzle ends in 60 min"));
    // Only the idle hint's wake, 18 seconds on: nothing for the minutes yet.
    ASSERT_TRUE(frame.wake_at);
    EXPECT_GT(*frame.wake_at - now, 17.0);
    ASSERT_TRUE(information_line());
    EXPECT_EQ(information_line()->name, "Daily puzzle");

    // 12 minutes and 5 seconds left: "13 min" until the next minute change, 5 seconds on.
    at_seconds_before_midnight(12 * 60 + 5);
    frame = draw();
    EXPECT_TRUE(find_text(frame, "Today's puzzle ends in 13 min"));
    ASSERT_TRUE(frame.wake_at);
    EXPECT_NEAR(*frame.wake_at - now, 5.0, 0.05);
    ASSERT_TRUE(information_line());
    EXPECT_EQ(information_line()->name, "Today's puzzle ends in 13 min");

    wall.advance(5.02);
    now = *frame.wake_at;
    frame = draw();
    EXPECT_TRUE(find_text(frame, "Today's puzzle ends in 12 min"));
    ASSERT_TRUE(frame.wake_at);
    // The idle hint's wake, 13 s on: the next minute is 60 s away.
    EXPECT_GT(*frame.wake_at - now, 10.0);

    // The singular, and nothing once solved.
    at_seconds_before_midnight(30);
    EXPECT_TRUE(find_text(draw(), "Today's puzzle ends in 1 min"));
    solve_by_keys();
    key(KeyPress::of(Key::Escape));  // the result card
    frame = draw();
    EXPECT_FALSE(find_text(frame, "Today's puzzle ends in 1 min"));
    // Nothing wakes it after midnight, when the day it shows ends (the card's last countdown
    // wake may still be pending).
    ASSERT_TRUE(frame.wake_at);
    EXPECT_LE(*frame.wake_at - now, seconds_to_next_day(wall) + 0.06);
}

TEST_F(DailyBoardTest, AnEarlierDaysPuzzleHasNoCountdown) {
    at_seconds_before_midnight(600);
    start_daily_of(today() - 2);
    const Frame frame = draw();
    for (const Element& e : frame.elements) {
        if (const auto* t = std::get_if<TextElement>(&e)) {
            EXPECT_EQ(t->text.find("ends in"), std::string::npos) << t->text;
        }
    }
}

TEST_F(DailyBoardTest, ASolvedDetourOffersTodaysPuzzleByKeyAndByPointer) {
    for (const bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "key" : "pointer");
        start_daily_of(today() - 3);
        EXPECT_FALSE(node_named("Today's puzzle"));
        solve_by_keys();
        EXPECT_EQ(view->state().overlay, Overlay::None);  // no card for an earlier day
        // The solved board still says which day's puzzle it was.
        ASSERT_TRUE(information_line());
        EXPECT_EQ(information_line()->name.rfind("Daily puzzle of ", 0), 0u)
            << information_line()->name;
        const Node* back = node_named("Today's puzzle");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->role, NodeRole::Button);
        EXPECT_EQ(back->key_binding, "D");
        if (by_key) {
            key(U'd');
        } else {
            tap(centre_of(back->rect));
        }
        const GameState& s = view->state();
        EXPECT_EQ(s.daily_of, today());
        EXPECT_TRUE(puzzles_match(s.puzzle, daily_puzzle(today())));
        EXPECT_EQ(s.phase, Phase::Playing);
        EXPECT_FALSE(node_named("Today's puzzle"));
    }
}

TEST_F(DailyBoardTest, AnOrdinarySolveOffersNothingAndTheKeyIsIgnored) {
    start();
    GameState s = view->state();
    s.start_puzzle(four_digits(), wall);
    start(std::move(s));
    solve_by_keys();
    EXPECT_FALSE(node_named("Today's puzzle"));
    const Puzzle solved = view->state().puzzle;
    key(U'd');
    EXPECT_EQ(view->state().puzzle, solved);
    EXPECT_EQ(view->state().phase, Phase::Solved);
}

}  // namespace
}  // namespace tallyrow::panel_test
