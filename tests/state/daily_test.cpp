/*
 * Exercises the daily-puzzle side of GameState against a ManualClock whose time the tests set or
 * advance by hand. Seconds become whole UTC day numbers. A once-per-day rollover compares that day
 * with the stored daily_day and swaps in daily_puzzle(day). play_today, the solve path and
 * skip_puzzle then update daily_of, the history and the streak counters. game_on stores today's
 * day in daily_day, so a rollover fires only once a test moves the clock or rewinds daily_day. The
 * later tests check the midnight countdown, when the result card is due and which dailies count as
 * this week's.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/state/state.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

// Day numbers floor whole 86400-second days, so 86399.999 is still day 0 and 86400 is day 1.
// Negative and NaN times fall back to day 0. 1e30 seconds is about 1.2e25 days, past what uint64_t
// holds, and saturates to its maximum. now_seconds clamps −5 to 0, yet before_epoch still reports
// that clock as before the epoch.
TEST(DayNumber, WholeUtcDaysAndFallbacks) {
    const std::vector<std::pair<double, uint64_t>> cases = {
        {-1.0, 0},
        {-1e12, 0},
        {std::nan(""), 0},
        {0.0, 0},
        {86399.999, 0},
        {86400.0, 1},
        {100 * DAY + 0.5, 100},
        {1e30, std::numeric_limits<uint64_t>::max()},
    };
    for (auto [seconds, day] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(day_number(ManualClock(seconds)), day);
    }
    EXPECT_EQ(now_seconds(ManualClock(-5.0)), 0.0);
    EXPECT_TRUE(before_epoch(ManualClock(-5.0)));
    EXPECT_FALSE(before_epoch(ManualClock(0.0)));
}

// A game on day `day`, on a generated (non-daily) puzzle, whose rollover last ran the day before.
GameState game_before(uint64_t day, const Clock& clock) {
    GameState s = game_on(p1234(), clock);
    // Keeping daily_day one behind the clock's day is what makes roll_over_day see a change; with
    // day 200 it stores 199.
    s.daily_day = day - 1;
    return s;
}

// An untouched board is swapped without filing anything. The streak of 5 survives, and both
// stacked overlays are closed. Once daily_day equals today, the second call on the same clock does
// nothing.
TEST(RollOver, NewDayWithUntouchedBoardSwitchesQuietly) {
    ManualClock clock(200 * DAY + 10);
    GameState s = game_before(200, clock);
    s.stats.streak = 5;
    s.open_overlay(Overlay::Menu);
    s.open_overlay(Overlay::History);
    EXPECT_TRUE(s.roll_over_day(clock));
    EXPECT_EQ(s.puzzle, daily_puzzle(200));
    EXPECT_EQ(s.daily_of, 200u);
    EXPECT_EQ(s.daily_day, 200u);
    EXPECT_TRUE(s.history.empty());
    EXPECT_EQ(s.stats.streak, 5u);
    EXPECT_NE(s.overlay, Overlay::Menu);
    EXPECT_NE(s.overlay, Overlay::History);
    EXPECT_FALSE(s.roll_over_day(clock));  // once a day
}

TEST(RollOver, NewDayWithTouchedBoardRecordsASkipAndKeepsTheStreak) {
    ManualClock clock(200 * DAY + 10);
    GameState s = game_before(200, clock);
    s.stats.streak = 5;
    // Two placed operators make the board count as touched, so the rollover files p1234 as a skip;
    // unlike skip_puzzle, it leaves the streak at 5.
    place(s, Op::Mul, 1, clock);
    place(s, Op::Mul, 3, clock);
    EXPECT_TRUE(s.roll_over_day(clock));
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_TRUE(s.history[0].is_skipped());
    EXPECT_EQ(s.history[0].puzzle, p1234());
    EXPECT_EQ(s.stats.streak, 5u);
    EXPECT_EQ(s.daily_of, 200u);
}

TEST(RollOver, AlreadySolvedTodayOnlyMovesTheDay) {
    ManualClock clock(200 * DAY + 10);
    GameState s = game_before(200, clock);
    Puzzle daily = daily_puzzle(200);
    // Reversed digits and no daily marker still count as today's daily being solved, so the
    // rollover only advances daily_day and keeps the current puzzle.
    std::reverse(daily.digits.begin(), daily.digits.end());  // solved as an ordinary puzzle
    s.history.push_back(solved_entry(daily, 1));
    const Puzzle current = s.puzzle;
    EXPECT_FALSE(s.roll_over_day(clock));
    EXPECT_EQ(s.daily_day, 200u);
    EXPECT_EQ(s.puzzle, current);
}

// At −100 s the day is 0 and equals the stored 0, and at day 5 the stored day is 5, so neither
// call changes the puzzle.
TEST(RollOver, NothingBeforeTheEpochOrOnTheSameDay) {
    ManualClock clock(-100.0);
    GameState s = game_on(p1234(), clock);
    s.daily_day = 0;
    EXPECT_FALSE(s.roll_over_day(clock));
    clock.set(5 * DAY);
    s.daily_day = 5;
    EXPECT_FALSE(s.roll_over_day(clock));
    EXPECT_EQ(s.puzzle, p1234());
}

TEST(RollOver, FirstStartOpensTodaysPuzzleThroughNextPuzzle) {
    ManualClock clock(300 * DAY + 5);
    // A fresh state with no stored day takes today's daily on its first rollover.
    GameState s = GameState::fresh(Rng(3), clock);
    EXPECT_TRUE(s.roll_over_day(clock));
    EXPECT_EQ(s.daily_of, 300u);
    // On a later day, moving on offers that day's puzzle instead of a generated one.
    clock.set(301 * DAY + 5);
    EXPECT_EQ(s.next_puzzle(clock), Outcome::PuzzleChanged);
    EXPECT_EQ(s.puzzle, daily_puzzle(301));
    EXPECT_EQ(s.daily_of, 301u);
}

TEST(RollOver, StoredDayInTheFutureCountsAsAChangedDay) {
    // A start with the clock far ahead left a day that has not come yet.
    ManualClock clock(200 * DAY + 10);
    GameState s = game_on(p1234(), clock);
    // A stored day ahead of the clock is treated as a change, not ignored; the rollover resets
    // daily_day back to 200.
    s.daily_day = 9000;
    EXPECT_TRUE(s.roll_over_day(clock));
    EXPECT_EQ(s.puzzle, daily_puzzle(200));
    EXPECT_EQ(s.daily_day, 200u);
    EXPECT_FALSE(s.roll_over_day(clock));
}

// Left open across midnight with a touched row, then skipped: the rollover inside the skip files
// nothing more.
TEST(RollOver, SkipAfterMidnightRecordsTheSkipOnce) {
    // The clock starts 60 s before day 200, and the board is touched on day 199. The skip then
    // happens 60 s after midnight, so its internal rollover and the skip itself would both file
    // p1234. Only one entry appears, and the streak drops from 4 to 0 because of the skip.
    ManualClock clock(200 * DAY - 60);
    GameState s = game_before(200, clock);
    s.daily_day = 199;
    place(s, Op::Mul, 1, clock);
    s.stats.streak = 4;
    clock.set(200 * DAY + 60);
    EXPECT_EQ(s.skip_puzzle(clock), Outcome::Skipped);
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_TRUE(s.history[0].is_skipped());
    EXPECT_EQ(s.history[0].puzzle, p1234());
    EXPECT_EQ(s.skipped_count(), 1u);
    EXPECT_EQ(s.stats.streak, 0u);
    EXPECT_EQ(s.puzzle, daily_puzzle(200));
    EXPECT_EQ(s.daily_of, 200u);
}

// Solves the puzzle on the board at once by putting its own solution into the row.
Outcome solve_now(GameState& s, const Clock& clock) {
    // The drop is what returns the Outcome the tests check: a drag from row position 0 with
    // default coordinates, dropped in place.
    s.assign_row(s.puzzle.solution);
    s.begin_drag_from_row(0, {}, {});
    return s.drop_drag(false, clock);
}

// Days 100 and 101 are consecutive, so the streak goes 1, 2. Day 103 leaves a gap, so it restarts
// at 1 while the best stays 2. Each solve also stamps last_daily and the entry's daily day.
TEST(DailyStreak, OverDays100To105) {
    ManualClock clock(0.0);
    GameState s = game_on(p1234(), clock);
    struct Step {
        uint64_t day;
        uint32_t streak, best;
    };
    for (Step step : {Step{100, 1, 1}, Step{101, 2, 2}, Step{103, 1, 2}}) {
        SCOPED_TRACE(step.day);
        clock.set(static_cast<double>(step.day) * DAY + 600);
        EXPECT_EQ(s.play_today(clock), Outcome::PuzzleChanged);
        ASSERT_EQ(solve_now(s, clock), Outcome::PuzzleSolved);
        EXPECT_EQ(s.stats.daily_streak, step.streak);
        EXPECT_EQ(s.stats.best_daily_streak, step.best);
        EXPECT_EQ(s.stats.last_daily, step.day);
        EXPECT_EQ(s.history.back().daily, step.day);
        EXPECT_EQ(s.shown_daily_streak(clock), step.streak);
    }
    // The shown streak survives one day without a solve (day 104 still shows 1), drops to 0 once a
    // whole day is missed (day 105), and before the epoch falls back to the stored 1.
    clock.set(104 * DAY + 1);
    EXPECT_EQ(s.shown_daily_streak(clock), 1u);
    clock.set(105 * DAY + 1);
    EXPECT_EQ(s.shown_daily_streak(clock), 0u);
    clock.set(-1.0);
    EXPECT_EQ(s.shown_daily_streak(clock), 1u);
    EXPECT_EQ(s.stats.solved, 3u);
}

TEST(DailyStreak, SolveAfterMidnightCountsOnlyAsASolve) {
    ManualClock clock(100 * DAY - 60);  // 23:59 of day 99
    GameState s = game_on(p1234(), clock);
    s.play_today(clock);
    ASSERT_EQ(s.daily_of, 99u);
    clock.set(100 * DAY + 60);
    // Opened on day 99 and solved on day 100, the puzzle counts toward solved but not the daily
    // streak or last_daily. The entry keeps day 99, and its time of 120 s spans the two minutes
    // across midnight.
    ASSERT_EQ(solve_now(s, clock), Outcome::PuzzleSolved);
    EXPECT_EQ(s.stats.solved, 1u);
    EXPECT_EQ(s.stats.daily_streak, 0u);
    EXPECT_EQ(s.stats.last_daily, 0u);
    EXPECT_EQ(s.history.back().daily, 99u);
    EXPECT_EQ(s.history.back().time, 120.0f);
}

TEST(DailyStreak, SecondSolveOnTheSameDayDoesNotCount) {
    ManualClock clock(100 * DAY + 60);
    GameState s = game_on(p1234(), clock);
    // last_daily already equals today, so a further solve that day leaves the daily streak at 4.
    s.stats.last_daily = 100;
    s.stats.daily_streak = 4;
    s.play_today(clock);
    solve_now(s, clock);
    EXPECT_EQ(s.stats.daily_streak, 4u);
}

TEST(PlayToday, AlreadySolvedShowsItSolvedAndChangesNoCounter) {
    ManualClock clock(100 * DAY + 60);
    GameState s = game_on(p1234(), clock);
    s.play_today(clock);
    clock.advance(30);
    solve_now(s, clock);
    const Stats stats = s.stats;
    const Row solved_row = s.row_tokens();
    s.next_puzzle(clock);
    s.open_overlay(Overlay::History);
    // Returning to a daily already solved today restores its solved row and its 30 s time. No
    // counter moves, daily_of stays 100, and the History overlay is closed.
    EXPECT_EQ(s.play_today(clock), Outcome::PuzzleChanged);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.row_tokens(), solved_row);
    EXPECT_EQ(s.taken, 30.0);
    EXPECT_EQ(s.stats, stats);
    EXPECT_EQ(s.daily_of, 100u);
    EXPECT_NE(s.overlay, Overlay::History);
}

TEST(PlayToday, BeforeTheEpochUsesDayZero) {
    // An hour before the epoch maps to day 0 for the puzzle, daily_of and daily_day alike.
    ManualClock clock(-3600.0);
    GameState s = game_on(p1234(), clock);
    s.play_today(clock);
    EXPECT_EQ(s.puzzle, daily_puzzle(0));
    EXPECT_EQ(s.daily_of, 0u);
    EXPECT_EQ(s.daily_day, 0u);
}

TEST(Skip, AfterThreeSolvesKeepsTheBest) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(solve_now(s, clock), Outcome::PuzzleSolved);
        s.next_puzzle(clock);
    }
    EXPECT_EQ(s.stats.streak, 3u);
    // Three solves build a streak of 3; the skip zeroes it, and best_streak keeps the 3.
    s.skip_puzzle(clock);
    EXPECT_EQ(s.stats.streak, 0u);
    EXPECT_EQ(s.stats.best_streak, 3u);
}

// ---- Midnight and the result card ----

TEST(Midnight, SecondsToTheNextDay) {
    // Exactly at midnight a full day remains; 1.5 s past day 100 leaves DAY − 1.5, and 720 s
    // before day 101 leaves 720. Negative, NaN and infinite clocks all yield a full DAY.
    const std::vector<std::pair<double, double>> cases = {
        {0.0, DAY},
        {-50.0, DAY},  // before the epoch: midnight of day 0
        {std::nan(""), DAY},
        {100 * DAY, DAY},
        {100 * DAY + 1.5, DAY - 1.5},
        {101 * DAY - 720, 720},
        {std::numeric_limits<double>::infinity(), DAY},
    };
    for (auto [now, left] : cases) {
        SCOPED_TRACE(now);
        EXPECT_EQ(seconds_to_next_day(ManualClock(now)), left);
    }
}

TEST(Midnight, TodaysPuzzleEndsInTheLastHourOnlyWhileOnTheBoardUnsolved) {
    constexpr double MIDNIGHT = 101 * DAY;
    struct Case {
        const char* name;
        double now;
        std::optional<uint32_t> minutes;
    };
    // The countdown appears only within the final 3600 s and rounds up. 690 s is 11.5 minutes and
    // shows 12, and half a second still shows 1, so it never reads 0 before midnight.
    const Case cases[] = {
        {"an hour and a second before", MIDNIGHT - 3601, std::nullopt},
        {"an hour before", MIDNIGHT - 3600, 60},
        {"12 minutes before", MIDNIGHT - 720, 12},
        {"11 minutes and a half before, rounded up", MIDNIGHT - 690, 12},
        {"half a second before", MIDNIGHT - 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens day 100's daily at 60 s past its start and then jumps to a moment still
        // within day 100.
        ManualClock clock(100 * DAY + 60);
        GameState s = game_on(p1234(), clock);
        s.play_today(clock);
        clock.set(c.now);
        EXPECT_TRUE(s.todays_daily_unsolved(clock));
        EXPECT_EQ(s.daily_ends_in_minutes(clock), c.minutes);
    }

    // Not while another puzzle is on the board, once solved, or after the day has ended.
    ManualClock clock(MIDNIGHT - 720);
    GameState s = game_on(p1234(), clock);
    // p1234 is not today's daily, and `past` claims day 99 on day 100, so neither gets a
    // countdown.
    EXPECT_FALSE(s.todays_daily_unsolved(clock));
    EXPECT_EQ(s.daily_ends_in_minutes(clock), std::nullopt);
    s.play_today(clock);
    GameState past = s;
    past.daily_of = 99;
    EXPECT_EQ(past.daily_ends_in_minutes(clock), std::nullopt);
    // One minute past midnight the day has changed, so the daily is no longer today's.
    clock.set(MIDNIGHT + 60);
    EXPECT_FALSE(s.todays_daily_unsolved(clock));
    EXPECT_EQ(s.daily_ends_in_minutes(clock), std::nullopt);
    clock.set(MIDNIGHT - 60);
    solve_now(s, clock);
    EXPECT_FALSE(s.todays_daily_unsolved(clock));
    EXPECT_EQ(s.daily_ends_in_minutes(clock), std::nullopt);
}

// The card is due only for the PuzzleSolved outcome of today's daily solved on its own day. Redraw
// never qualifies, and reopening the solved daily through play_today returns PuzzleChanged, which
// does not qualify either.
TEST(ResultCard, OpensOnlyForTheSolveOfTodaysDaily) {
    ManualClock clock(100 * DAY + 60);
    GameState s = game_on(p1234(), clock);
    s.play_today(clock);
    EXPECT_FALSE(s.result_card_due(Outcome::Redraw, clock));
    const Outcome solved = solve_now(s, clock);
    EXPECT_TRUE(s.result_card_due(solved, clock));
    EXPECT_FALSE(s.result_card_due(Outcome::Redraw, clock));
    // Shown solved again, it was not solved again.
    s.next_puzzle(clock);
    EXPECT_FALSE(s.result_card_due(s.play_today(clock), clock));

    // An ordinary puzzle, an earlier day's puzzle, and a daily solved after its day ended.
    GameState ordinary = game_on(p1234(), clock);
    // An ordinary puzzle, day 90's daily opened on day 100, and a daily opened on day 99 but
    // solved after midnight all report no card.
    EXPECT_FALSE(ordinary.result_card_due(solve_now(ordinary, clock), clock));
    GameState earlier = game_on(p1234(), clock);
    earlier.open_daily(90, clock);
    EXPECT_FALSE(earlier.result_card_due(solve_now(earlier, clock), clock));
    clock.set(100 * DAY - 60);
    GameState late = game_on(p1234(), clock);
    late.play_today(clock);
    clock.set(100 * DAY + 60);
    EXPECT_FALSE(late.result_card_due(solve_now(late, clock), clock));
}

TEST(ThisWeek, TodayAndTheSixDaysBefore) {
    ManualClock clock(110 * DAY);
    GameState s = game_on(p1234(), clock);
    // On day 110, indices 2, 3 and 4 hold days 104, 110 and 111. Day 103 is seven days back and
    // falls outside. Day 111 lies after today yet counts, as does uint64 max against day 0, so
    // later days always count as this week's.
    for (uint64_t d : {102u, 103u, 104u, 110u, 111u}) s.history.push_back(skipped_entry(p427(), d));
    s.history.push_back(skipped_entry(p427()));
    EXPECT_EQ(s.this_weeks_dailies(clock), (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_FALSE(is_this_weeks_daily(103, 110));
    EXPECT_TRUE(is_this_weeks_daily(104, 110));
    EXPECT_TRUE(is_this_weeks_daily(std::numeric_limits<uint64_t>::max(), 0));
}

}  // namespace
}  // namespace tallyrow::test
