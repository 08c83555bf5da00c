// The daily record: one outcome a day, merged from any number of copies in any order, and the
// routes by which a day's puzzle is played all filing the same day.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "game/state/figures.hpp"
#include "game/state/record.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

constexpr uint64_t TODAY = 20808;  // 21 December 2026
constexpr double T0 = TODAY * DAY + 3600;

DailyDay skipped(uint64_t day, std::string digits = "1234") {
    return DailyDay{day, DayState::Skipped, {}, 0, std::move(digits)};
}
DailyDay solved(uint64_t day, DayState state, double at, std::optional<float> time) {
    return DailyDay{day, state, time, at, "1234"};
}

TEST(DailyRecord, EachDayKeepsItsBestOutcome) {
    const struct {
        const char* name;
        DailyDay a, b, kept;
    } cases[] = {
        {"a solve beats a skip", skipped(5), solved(5, DayState::SolvedLater, 9, 30.0f),
         solved(5, DayState::SolvedLater, 9, 30.0f)},
        {"on the day beats later", solved(5, DayState::SolvedLater, 1, 3.0f),
         solved(5, DayState::SolvedOnDay, 9, 90.0f), solved(5, DayState::SolvedOnDay, 9, 90.0f)},
        {"the earlier solve on the day", solved(5, DayState::SolvedOnDay, 20, 10.0f),
         solved(5, DayState::SolvedOnDay, 10, 40.0f), solved(5, DayState::SolvedOnDay, 10, 40.0f)},
        {"a known moment before an unknown one", solved(5, DayState::SolvedOnDay, 0, 10.0f),
         solved(5, DayState::SolvedOnDay, 10, 40.0f), solved(5, DayState::SolvedOnDay, 10, 40.0f)},
        {"same moment: the faster", solved(5, DayState::SolvedOnDay, 10, 41.0f),
         solved(5, DayState::SolvedOnDay, 10, 40.0f), solved(5, DayState::SolvedOnDay, 10, 40.0f)},
        {"skips told apart by their digits", skipped(5, "4321"), skipped(5, "1234"),
         skipped(5, "1234")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(better_day(c.a, c.b), c.kept);
        EXPECT_EQ(better_day(c.b, c.a), c.kept);
        DailyRecord r;
        note_day(r, c.a);
        note_day(r, c.b);
        EXPECT_EQ(r, DailyRecord{c.kept});
    }
}

TEST(DailyRecord, MergingIsOrderFreeIdempotentAndLosesNothing) {
    // Two machines' records over the same weeks, each with days the other lacks and days both
    // played differently.
    std::mt19937 random(7);
    const auto machine = [&](int seed) {
        DailyRecord r;
        random.seed(static_cast<unsigned>(seed));
        for (uint64_t day = 100; day < 160; ++day) {
            switch (random() % 4) {
                case 0:
                    break;
                case 1:
                    note_day(r, skipped(day));
                    break;
                case 2:
                    note_day(r, solved(day, DayState::SolvedLater, day * DAY + 90000,
                                       static_cast<float>(random() % 200)));
                    break;
                default:
                    note_day(r, solved(day, DayState::SolvedOnDay,
                                       day * DAY + static_cast<double>(random() % 80000),
                                       static_cast<float>(random() % 200)));
            }
        }
        return r;
    };
    const DailyRecord a = machine(1), b = machine(2), c = machine(3);
    const DailyRecord ab = merge_daily_record(a, b);
    EXPECT_EQ(ab, merge_daily_record(b, a));
    EXPECT_EQ(merge_daily_record(ab, ab), ab);
    EXPECT_EQ(merge_daily_record(a, a), a);
    EXPECT_EQ(merge_daily_record(merge_daily_record(a, b), c),
              merge_daily_record(a, merge_daily_record(c, b)));
    EXPECT_TRUE(std::is_sorted(ab.begin(), ab.end(),
                               [](const DailyDay& x, const DailyDay& y) { return x.day < y.day; }));
    EXPECT_TRUE(std::adjacent_find(ab.begin(), ab.end(), [](const DailyDay& x, const DailyDay& y) {
                    return x.day == y.day;
                }) == ab.end());
    // Every day either played is there, as good as the better of the two.
    for (const DailyRecord* side : {&a, &b}) {
        for (const DailyDay& d : *side) {
            const DailyDay* merged = find_day(ab, d.day);
            ASSERT_NE(merged, nullptr);
            EXPECT_GE(merged->state, d.state);
        }
    }
    // The streak follows from the merged days alone, so neither machine's solves count twice.
    Stats from_ab, from_ba;
    daily_stats_from_record(ab, from_ab);
    daily_stats_from_record(merge_daily_record(b, a), from_ba);
    EXPECT_EQ(from_ab, from_ba);
}

TEST(DailyRecord, FilledFromAnOlderHistoryAndItsStreak) {
    Entry on_day = solved_entry(daily_puzzle(100), 1, 100);
    on_day.started = 100 * DAY + 50;
    on_day.time = 20.0f;
    Entry later = solved_entry(daily_puzzle(101), 1, 101);
    later.started = 103 * DAY;
    Entry no_start = solved_entry(daily_puzzle(102), 1, 102);  // from before starts were kept
    const Entry skip = skipped_entry(daily_puzzle(104), 104);
    const Stats stats{0, 0, 0, 3, 3, 109};  // 107, 108 and 109 solved on their days
    const DailyRecord r = record_from_history(std::vector{on_day, later, no_start, skip}, stats);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].state, DayState::SolvedOnDay);
    EXPECT_EQ(r[0].time, 20.0f);
    EXPECT_EQ(r[0].solved_at, 100 * DAY + 70);
    EXPECT_EQ(r[1].state, DayState::SolvedLater);
    EXPECT_EQ(r[2].state, DayState::SolvedOnDay);
    EXPECT_EQ(r[3].state, DayState::Skipped);
    for (std::size_t i = 4; i < 7; ++i) EXPECT_EQ(r[i].state, DayState::SolvedOnDay);
    Stats derived;
    derived.best_daily_streak = 2;
    daily_stats_from_record(r, derived);
    EXPECT_EQ(derived.daily_streak, 3u);
    EXPECT_EQ(derived.last_daily, 109u);
    EXPECT_EQ(derived.best_daily_streak, 3u);
}

// ---- Routes into today's daily puzzle ----

// A game on an ordinary puzzle today, with a daily streak of five days up to yesterday.
GameState with_five_day_streak(const Clock& clock) {
    GameState s = game_on(p1234(), clock);
    s.daily_day = TODAY;
    s.stats = Stats{10, 2, 5, 5, 5, TODAY - 1};
    s.file_history_days();
    return s;
}

enum class Way { Offered, Link, LinkAfterDetour, Calendar, HistorySkip };

TEST(TodaysDaily, CountsAsTodaysHoweverItIsOpened) {
    for (const Way way :
         {Way::Offered, Way::Link, Way::LinkAfterDetour, Way::Calendar, Way::HistorySkip}) {
        SCOPED_TRACE(static_cast<int>(way));
        ManualClock clock(T0);
        GameState s = with_five_day_streak(clock);
        const Puzzle daily = daily_puzzle(TODAY);
        switch (way) {
            case Way::Offered:
                s.play_today(clock);
                break;
            case Way::Link:
                s.load_puzzle(daily, 95, clock);
                break;
            case Way::LinkAfterDetour:
                s.load_puzzle(p427(), std::nullopt, clock);
                s.load_puzzle(daily, std::nullopt, clock);
                break;
            case Way::Calendar:
                s.open_stats(clock);
                s.tap(control::CalendarDay{TODAY}, clock);
                break;
            case Way::HistorySkip:
                s.history.push_back(skipped_entry(daily));  // filed with no day
                s.open_entry(0, clock);
                break;
        }
        EXPECT_EQ(s.daily_of, TODAY);
        EXPECT_FALSE(s.detour);
        clock.set(T0 + 60);
        s.assign_row(daily.solution);
        s.record_solve(clock);
        EXPECT_TRUE(s.result_card_due(Outcome::PuzzleSolved, clock));
        EXPECT_EQ(s.stats.daily_streak, 6u);
        EXPECT_EQ(s.stats.last_daily, TODAY);
        const DailyDay* day = find_day(s.daily_record, TODAY);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->state, DayState::SolvedOnDay);
        EXPECT_EQ(day->time, 60.0f);
        EXPECT_EQ(s.history.back().daily, TODAY);
        EXPECT_EQ(s.skipped_count(), 0u);
        EXPECT_FALSE(s.today_offered(clock));
        // The next day the streak is there to continue.
        clock.set(T0 + DAY);
        EXPECT_EQ(s.shown_daily_streak(clock), 6u);
    }
}

TEST(TodaysDaily, ALookAwayAndBackResumesItsStartAndRow) {
    enum class Away { Link, PastDay, Settings };
    for (const Away away : {Away::Link, Away::PastDay, Away::Settings}) {
        for (const bool touched : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(away) << " touched " << touched);
            ManualClock clock(T0);
            GameState s = game_on(p1234(), clock);
            s.daily_day = TODAY;
            s.play_today(clock);
            if (touched) place(s, s.tray[0].token.as_op(), 1, clock);
            const Row row = s.row_tokens();
            clock.set(T0 + 100);
            switch (away) {
                case Away::Link:
                    s.load_puzzle(p427(), std::nullopt, clock);
                    break;
                case Away::PastDay:
                    s.open_daily(TODAY - 3, clock);
                    break;
                case Away::Settings:
                    s.open_settings();
                    s.settings.length = s.settings.length == 5 ? 4 : 5;
                    ASSERT_EQ(s.apply_settings(clock), Outcome::PuzzleChanged);
                    break;
            }
            // Solved there, the board offers the way back.
            s.assign_row(s.puzzle.solution);
            s.record_solve(clock);
            EXPECT_TRUE(s.today_offered(clock));
            clock.set(T0 + 160);
            ASSERT_EQ(s.tap(control::ResultCard{control::CardButton::Today}, clock),
                      Outcome::PuzzleChanged);
            EXPECT_EQ(s.row_tokens(), row);
            EXPECT_EQ(s.elapsed(clock), 160.0);
            EXPECT_EQ(s.daily_of, TODAY);
            // Filed as skipped while it waited (when worked on), it is one solve once solved.
            clock.set(T0 + 200);
            s.assign_row(s.puzzle.solution);
            s.record_solve(clock);
            EXPECT_EQ(s.skipped_count(), 0u);
            EXPECT_EQ(s.history.back().time, 200.0f);
            EXPECT_EQ(find_day(s.daily_record, TODAY)->state, DayState::SolvedOnDay);
        }
    }
}

// ---- The record outlives the history ----

TEST(DailyRecord, SurvivesTheHistoryLimit) {
    ManualClock clock(T0);
    GameState s = game_on(p1234(), clock);
    s.daily_day = TODAY;
    // A November daily, then a full history of endless solves.
    Entry november = solved_entry(daily_puzzle(TODAY - 30), 1, TODAY - 30);
    november.started = (TODAY - 30) * DAY + 100;
    november.time = 42.0f;
    s.history.push_back(november);
    for (std::size_t i = 1; i < HISTORY_LIMIT; ++i) s.history.push_back(solved_entry(p21(), 1));
    s.file_history_days();
    s.assign_row(s.puzzle.solution);
    s.record_solve(clock);  // pushes the November entry out
    ASSERT_EQ(s.history.size(), HISTORY_LIMIT);
    EXPECT_NE(s.history.front().daily, TODAY - 30);
    const Figures f = figures_of(s, clock);
    EXPECT_EQ(f.daily.played, 1u);
    EXPECT_EQ(f.daily.best, 42.0);
    const CalendarMonth m = calendar_month(s, month_of_day(TODAY - 30), clock);
    EXPECT_EQ(m.days[date_of_day(TODAY - 30) - 1].state, DayState::SolvedOnDay);
}

// ---- Midnight while the game is open ----

TEST(Midnight, TodaysPuzzleLeftOpenBecomesYesterdaysAndTodaysIsOnePressAway) {
    ManualClock clock(T0);
    GameState s = with_five_day_streak(clock);
    s.play_today(clock);
    place(s, s.tray[0].token.as_op(), 1, clock);
    const std::size_t filed = s.history.size();
    clock.set((TODAY + 1) * DAY + 5);
    // Nothing is filed by the clock alone; the board says its puzzle is of a past day.
    EXPECT_EQ(s.history.size(), filed);
    EXPECT_EQ(s.past_daily_day(clock), TODAY);
    EXPECT_FALSE(s.todays_daily_unsolved(clock));
    EXPECT_TRUE(s.today_offered(clock));
    EXPECT_EQ(s.tap(control::ResultCard{control::CardButton::Today}, clock),
              Outcome::PuzzleChanged);
    EXPECT_EQ(s.daily_of, TODAY + 1);
    // The one worked on is filed as a skip of its own day, and the streak has lapsed.
    EXPECT_EQ(find_day(s.daily_record, TODAY)->state, DayState::Skipped);
    EXPECT_EQ(s.shown_daily_streak(clock), 0u);
}

TEST(Midnight, ASolveAfterMidnightIsALaterSolveAndTheStreakWaits) {
    ManualClock clock(T0);
    GameState s = with_five_day_streak(clock);
    s.play_today(clock);
    clock.set((TODAY + 1) * DAY + 5);
    s.assign_row(s.puzzle.solution);
    s.record_solve(clock);
    EXPECT_EQ(find_day(s.daily_record, TODAY)->state, DayState::SolvedLater);
    EXPECT_FALSE(s.result_card_due(Outcome::PuzzleSolved, clock));
    EXPECT_EQ(s.stats.last_daily, TODAY - 1);
    // The new day's puzzle is on offer from the solved board.
    EXPECT_TRUE(s.today_offered(clock));
}

}  // namespace
}  // namespace tallyrow::test
