/*
 * Checks how GameState shows and reopens its history: history_items builds the list newest first
 * under a filter, with a today header, run headers and run ends, and todays_entry finds today's
 * daily. open_entry reopens an entry, share_entry prepares a share, clear_history keeps only this
 * week's dailies, and skipped_count counts the skips. with_history builds a history from a list of
 * streak values, with 0 for a skip, over puzzles from numbered that differ only by target, and
 * every item refers to an entry by its index.
 */
#include <gtest/gtest.h>

#include "game/state/state.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

using HI = HistoryItem;

// A distinct, non-daily puzzle per number.
Puzzle numbered(int64_t n) {
    // Puzzles differ by target alone (1000 + n), with no solution or operators, so equality can
    // tell them apart.
    return make_puzzle({1, 2}, {}, 1000 + n, {});
}

// History oldest first from a list of streaks; 0 means a skipped entry.
GameState with_history(const std::vector<uint32_t>& streaks, const Clock& clock) {
    GameState s = game_on(p1234(), clock);
    int64_t n = 0;
    for (uint32_t streak : streaks) {
        s.history.push_back(streak == 0 ? skipped_entry(numbered(n))
                                        : solved_entry(numbered(n), streak));
        ++n;
    }
    return s;
}

struct ItemsCase {
    const char* name;
    std::vector<uint32_t> streaks;
    uint8_t filter;
    std::vector<HI> items;
};

TEST(HistoryItems, RunHeadersAndEndsUnderEachFilter) {
    const HI today = HI::today_header(0);
    const HI play = HI::play_today();
    // Under FILTER_ALL the list opens with a today header carrying the shown daily streak (0 here)
    // and a play-today item. For {1, 2, 3, 0, 1, 2} the newest entries, 5 and 4, form a run headed
    // by its top streak 2 and closed by run_end, since its streak-1 start is present. Entry 3 is a
    // skip and shows as a plain row. Hiding that skip under FILTER_SOLVED does not join the runs,
    // because the streak restarted. A run whose start was trimmed ({2, 3}) gets no end, and a lone
    // streak-1 solve is a plain row.
    const std::vector<ItemsCase> cases = {
        {"empty, all", {}, FILTER_ALL, {today, play, HI::empty()}},
        {"empty, solved", {}, FILTER_SOLVED, {HI::empty()}},
        {"empty, skipped", {}, FILTER_SKIPPED, {HI::empty()}},
        {"runs, all",
         {1, 2, 3, 0, 1, 2},
         FILTER_ALL,
         {today, play, HI::run_header(2), HI::entry_row(5), HI::entry_row(4), HI::run_end(),
          HI::entry_row(3), HI::run_header(3), HI::entry_row(2), HI::entry_row(1), HI::entry_row(0),
          HI::run_end()}},
        {"runs, solved: the skip no longer splits",
         {1, 2, 3, 0, 1, 2},
         FILTER_SOLVED,
         {HI::run_header(2), HI::entry_row(5), HI::entry_row(4), HI::run_end(), HI::run_header(3),
          HI::entry_row(2), HI::entry_row(1), HI::entry_row(0), HI::run_end()}},
        {"runs, skipped: no headers", {1, 2, 3, 0, 1, 2}, FILTER_SKIPPED, {HI::entry_row(3)}},
        {"only skips, solved filter", {0, 0}, FILTER_SOLVED, {HI::empty()}},
        {"single solve is a plain row", {1}, FILTER_SOLVED, {HI::entry_row(0)}},
        {"run whose start was trimmed has no end",
         {2, 3},
         FILTER_SOLVED,
         {HI::run_header(3), HI::entry_row(1), HI::entry_row(0)}},
        {"skip inside a run closes it without an end",
         {1, 2, 0},
         FILTER_ALL,
         {today, play, HI::entry_row(2), HI::run_header(2), HI::entry_row(1), HI::entry_row(0),
          HI::run_end()}},
    };
    ManualClock clock(50 * DAY);
    for (const ItemsCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = with_history(c.streaks, clock);
        EXPECT_EQ(s.history_items(c.filter, clock), c.items);
    }
}

TEST(HistoryItems, TodaysDailySolvedShowsAtTheTopOnly) {
    // Day 50 with last_daily 49 keeps the daily streak of 3 shown in the today header.
    ManualClock clock(50 * DAY + 100);
    GameState s = with_history({1, 2}, clock);
    s.stats.daily_streak = 3;
    s.stats.last_daily = 49;
    s.history.insert(s.history.begin() + 1, solved_entry(daily_puzzle(50), 2, 50));
    s.history[2].streak = 3;
    // Oldest first: numbered(0) streak 1, today's daily streak 2, numbered(1) streak 3.
    EXPECT_EQ(s.todays_entry(clock), 1u);
    // Under FILTER_ALL today's daily, entry 1, moves up under the today header, and entries 2 and
    // 0 keep their run and its end. Under FILTER_SOLVED there is no today header, and entry 1 sits
    // in the run in its own place.
    EXPECT_EQ(s.history_items(FILTER_ALL, clock),
              (std::vector<HI>{HI::today_header(3), HI::entry_row(1), HI::run_header(3),
                               HI::entry_row(2), HI::entry_row(0), HI::run_end()}));
    EXPECT_EQ(s.history_items(FILTER_SOLVED, clock),
              (std::vector<HI>{HI::run_header(3), HI::entry_row(2), HI::entry_row(1),
                               HI::entry_row(0), HI::run_end()}));
}

TEST(HistoryItems, TodaysPuzzleOnTheBoardIsCarriedOn) {
    ManualClock clock(50 * DAY + 100);
    GameState s = with_history({}, clock);
    s.play_today(clock);
    // With today's daily unsolved on the board, carry_on_today takes the place of play_today.
    EXPECT_EQ(s.history_items(FILTER_ALL, clock),
              (std::vector<HI>{HI::today_header(0), HI::carry_on_today(), HI::empty()}));
}

TEST(TodaysEntry, ByDayOrBySolvedMatch) {
    ManualClock clock(50 * DAY + 100);
    GameState s = with_history({1}, clock);
    // A skip marked with day 50 counts as today's even though its puzzle is not the daily. An
    // unmarked skip of the daily does not count, while an unmarked solve of it does, and that
    // later index, 3, wins.
    EXPECT_FALSE(s.todays_entry(clock));
    s.history.push_back(skipped_entry(numbered(7), 50));  // skipped, marked as today's
    EXPECT_EQ(s.todays_entry(clock), 1u);
    s.history.push_back(skipped_entry(daily_puzzle(50)));  // skipped, unmarked: not today's
    EXPECT_EQ(s.todays_entry(clock), 1u);
    s.history.push_back(solved_entry(daily_puzzle(50), 1));  // solved as an ordinary puzzle
    EXPECT_EQ(s.todays_entry(clock), 3u);
}

TEST(OpenEntry, ReopensASkippedPuzzleAsARetryCountedFromNow) {
    ManualClock clock(50 * DAY);
    GameState s = with_history({1, 0, 1}, clock);
    // The touched p1234 board will be filed as a skip when another entry opens, which resets the
    // streak from 1 to 0.
    place(s, Op::Add, 1, clock);  // worked on, the board is filed
    s.history[1].started = 1234.5;
    s.history[1].daily = 44;
    s.stats.streak = 1;
    s.open_overlay(Overlay::Menu);
    s.open_overlay(Overlay::History);
    const Puzzle reopened = s.history[1].puzzle;
    // The reopened entry's start becomes retry_of and its day becomes daily_of (44). Both overlays
    // close.
    EXPECT_EQ(s.open_entry(1, clock), Outcome::PuzzleChanged);
    // The entry stays where it was until the puzzle is solved; the board was filed.
    ASSERT_EQ(s.history.size(), 4u);
    EXPECT_EQ(s.history[1].puzzle, reopened);
    EXPECT_TRUE(s.history[3].is_skipped());
    EXPECT_EQ(s.history[3].puzzle, p1234());
    EXPECT_EQ(s.stats.streak, 0u);
    EXPECT_EQ(s.puzzle, reopened);
    EXPECT_EQ(s.phase, Phase::Playing);
    EXPECT_EQ(s.retry_of, 1234.5);
    EXPECT_EQ(s.daily_of, 44u);
    EXPECT_NE(s.overlay, Overlay::History);
    EXPECT_NE(s.overlay, Overlay::Menu);
    // Its time counts from the retry, not from the days it sat in the history.
    EXPECT_EQ(s.elapsed(clock), 0.0);
    // Solved 75 s after reopening, the solve is appended and the skip at index 1 is removed, so
    // the history stays at 4 entries and index 1 now holds numbered(2).
    clock.advance(75);
    s.assign_row(reopened.solution);
    s.record_solve(clock);
    EXPECT_EQ(s.history.back().time, 75.0f);
    EXPECT_EQ(s.history.size(), 4u);
    EXPECT_EQ(s.history[1].puzzle, numbered(2));  // the skip gave way to the solve
}

TEST(OpenEntry, ZeroStartTimeCountsFromNow) {
    ManualClock clock(50 * DAY);
    GameState s = with_history({0}, clock);
    // The skip has no start, so the retry's start is the clock's current time, 50 * DAY.
    s.open_entry(0, clock);
    EXPECT_EQ(s.started, 50 * DAY);
}

TEST(OpenEntry, PuzzleSolvedLaterShowsThatSolve) {
    ManualClock clock(50 * DAY);
    GameState s = with_history({0}, clock);
    place(s, Op::Add, 1, clock);
    // This later solve shares numbered(0)'s target with digits 2 and 1, and open_entry treats it
    // as a solve of that puzzle. The board shows its row and its 8 s. Afterwards, two entries
    // remain: the solve first, then the touched p1234 board filed as a skip.
    Entry later = solved_entry(make_puzzle({2, 1}, {D(2), O(Op::Sub), D(1)}, 1000, {}), 1);
    later.puzzle.target = numbered(0).target;
    later.solved = Row{D(2), D(1)};
    later.time = 8.0f;
    s.history.push_back(later);
    s.open_entry(0, clock);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.row_tokens(), (Row{D(2), D(1)}));
    EXPECT_EQ(s.taken, 8.0);
    ASSERT_EQ(s.history.size(), 2u);  // the solve stays, the board's puzzle was recorded
    EXPECT_FALSE(s.history[0].is_skipped());
    EXPECT_TRUE(s.history[1].is_skipped());
}

TEST(OpenEntry, ASolvedPuzzleOnTheBoardIsNotFiledAgain) {
    ManualClock clock(50 * DAY);
    GameState s = game_on(p427(), clock);
    s.history.push_back(skipped_entry(numbered(0)));
    // Placing minus at position 2 makes 42 − 7 = 35, which solves p427 and raises the streak to 1.
    ASSERT_EQ(place(s, Op::Sub, 2, clock), Outcome::PuzzleSolved);
    ASSERT_EQ(s.stats.streak, 1u);
    EXPECT_EQ(s.open_entry(0, clock), Outcome::PuzzleChanged);
    // The solve is not filed again as a skip, and the streak it earned stands.
    ASSERT_EQ(s.history.size(), 2u);
    EXPECT_TRUE(s.history[0].is_skipped());
    EXPECT_FALSE(s.history[1].is_skipped());
    EXPECT_EQ(s.history[1].puzzle, p427());
    EXPECT_EQ(s.stats.streak, 1u);
    EXPECT_EQ(s.puzzle, numbered(0));
    EXPECT_EQ(s.phase, Phase::Playing);
}

TEST(ShareEntry, TimeOnlyWhenRecorded) {
    ManualClock clock(50 * DAY);
    GameState s = with_history({1, 1}, clock);
    s.history[1].time = 75.5f;
    EXPECT_EQ(s.share_entry(0), Outcome::ShareRequested);
    // An untimed entry is shared without a time and with 0. The entry timed 75.5 s is shared as
    // 76.
    EXPECT_EQ(s.pending_share, (PendingShare{numbered(0), false, 0}));
    s.share_entry(1);
    EXPECT_EQ(s.pending_share, (PendingShare{numbered(1), true, 76}));
}

TEST(Clear, KeepsThisWeeksDailiesOnly) {
    ManualClock clock(110 * DAY + 5);
    GameState s = game_on(p1234(), clock);
    s.stats = Stats{9, 4, 6, 2, 3, 109};
    // On day 110 the days 104, 110 and 108 fall within today and the six days before and are kept.
    // Day 103 is seven days back, day 90 is older, and entries with no day all go. Stats are
    // untouched and the scroll resets to 0.
    const std::vector<std::optional<uint64_t>> days = {{}, 103, 104, 110, 90, {}, 108};
    for (const auto& d : days) s.history.push_back(solved_entry(numbered(d.value_or(0)), 1, d));
    s.history_scroll = 120.0f;
    EXPECT_TRUE(s.has_clearable(clock));
    EXPECT_EQ(s.clear_history(clock), Outcome::HistoryCleared);
    ASSERT_EQ(s.history.size(), 3u);
    EXPECT_EQ(s.history[0].daily, 104u);
    EXPECT_EQ(s.history[1].daily, 110u);
    EXPECT_EQ(s.history[2].daily, 108u);
    EXPECT_EQ(s.history_scroll, 0.0f);
    EXPECT_EQ(s.stats, (Stats{9, 4, 6, 2, 3, 109}));
    EXPECT_FALSE(s.has_clearable(clock));
}

TEST(Clear, BeforeTheEpochEveryDailyIsThisWeeks) {
    ManualClock clock(-50.0);
    GameState s = game_on(p1234(), clock);
    // Before the epoch today is day 0, so days 3 and 1000 both lie ahead and count as this week's.
    // Only an undated entry makes the history clearable, and clearing leaves the two dailies.
    s.history.push_back(skipped_entry(p427(), 3));
    s.history.push_back(skipped_entry(p427(), 1000));
    EXPECT_FALSE(s.has_clearable(clock));
    s.history.push_back(skipped_entry(p427()));
    EXPECT_TRUE(s.has_clearable(clock));
    s.clear_history(clock);
    EXPECT_EQ(s.history.size(), 2u);
}

TEST(SkippedCount, CountsEntriesWithoutASolve) {
    ManualClock clock(0.0);
    // Streak 0 marks a skip, so {0, 1, 0, 2} holds two skips.
    EXPECT_EQ(with_history({0, 1, 0, 2}, clock).skipped_count(), 2u);
}

}  // namespace
}  // namespace tallyrow::test
