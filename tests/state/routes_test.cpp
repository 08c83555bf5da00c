// Every way back to a puzzle the player left: today's calendar cell, an earlier day's cell, a
// skipped entry reopened from the history, and a link. What the player left behind on the way,
// and what they find on coming back, must leave honest records.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "game/state/figures.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

constexpr uint64_t TODAY = 20808;       // 21 December 2026
constexpr uint64_t PAST = TODAY - 15;   // 6 December
constexpr uint64_t OTHER = TODAY - 10;  // 11 December
constexpr uint32_t DEC_2026 = (2026 - 1970) * 12 + 11;
constexpr double T0 = TODAY * DAY + 3600;
const Stats STATS{10, 2, 5, 4, 4, TODAY - 1};

enum class Route { TodaysCell, PastDay, Retry, Link };
enum class Left { Untouched, Touched, Solved };

const char* name_of(Route r) {
    switch (r) {
        case Route::TodaysCell:
            return "today's cell";
        case Route::PastDay:
            return "a past day";
        case Route::Retry:
            return "retry";
        case Route::Link:
            return "a link";
    }
    return "";
}

const char* name_of(Left l) {
    switch (l) {
        case Left::Untouched:
            return "untouched";
        case Left::Touched:
            return "touched";
        case Left::Solved:
            return "solved";
    }
    return "";
}

// A puzzle of the journey and the day whose daily it is.
struct Stop {
    Puzzle puzzle;
    std::optional<uint64_t> day;
};

void calendar(GameState& s, uint64_t day, const Clock& clock) {
    s.open_stats(clock);
    ASSERT_EQ(s.tap(control::CalendarDay{day}, clock), Outcome::PuzzleChanged);
}

void open(GameState& s, const Stop& stop, const Clock& clock) {
    if (stop.day) {
        calendar(s, *stop.day, clock);
    } else {
        s.load_puzzle(stop.puzzle, std::nullopt, clock);
    }
}

void act(GameState& s, Left left, const Clock& clock) {
    if (left == Left::Touched) {
        ASSERT_FALSE(s.tray.empty());
        place(s, s.tray[0].token.as_op(), 1, clock);
        ASSERT_EQ(s.phase, Phase::Playing);
        ASSERT_FALSE(s.row_untouched());
    } else if (left == Left::Solved) {
        s.assign_row(s.puzzle.solution);
        s.record_solve(clock);
    }
}

std::optional<std::size_t> newest_skip_of(const GameState& s, const Puzzle& p) {
    for (std::size_t i = s.history.size(); i-- > 0;) {
        if (s.history[i].is_skipped() && puzzles_match(s.history[i].puzzle, p)) return i;
    }
    return std::nullopt;
}

std::size_t entries_of(const GameState& s, const Puzzle& p, bool solved) {
    return static_cast<std::size_t>(std::count_if(
        s.history.begin(), s.history.end(),
        [&](const Entry& e) { return puzzles_match(e.puzzle, p) && e.is_skipped() != solved; }));
}

// The calendar's reading of `day` after the journey: what was filed of the stops of that day.
DayState expected_state(uint64_t day, const Stop& x, Left x_left, const Stop& y, Left y_left) {
    const DayState solved = day == TODAY ? DayState::SolvedOnDay : DayState::SolvedLater;
    if (x.day == day && x_left == Left::Solved) return solved;
    if (y.day == day && y_left == Left::Solved) return solved;
    // A stop worked on and left stays filed as skipped until it is solved, also the one come
    // back to.
    if ((y.day == day && y_left == Left::Touched) || (x.day == day && x_left == Left::Touched)) {
        return DayState::Skipped;
    }
    return DayState::NotPlayed;
}

TEST(RoutesBack, EveryRouteResumesWhatWasFiledAndKeepsItFiledUntilSolved) {
    for (const Route route : {Route::TodaysCell, Route::PastDay, Route::Retry, Route::Link}) {
        for (const Left x_left : {Left::Untouched, Left::Touched, Left::Solved}) {
            // Only a skipped entry can be reopened from the history.
            if (route == Route::Retry && x_left != Left::Touched) continue;
            for (const Left y_left : {Left::Untouched, Left::Touched, Left::Solved}) {
                SCOPED_TRACE(std::string(name_of(route)) + ": left " + name_of(x_left) + ", then " +
                             name_of(y_left) + " on the way");
                const Stop x = route == Route::TodaysCell ? Stop{daily_puzzle(TODAY), TODAY}
                               : route == Route::Link     ? Stop{p427(), std::nullopt}
                                                          : Stop{daily_puzzle(PAST), PAST};
                const Stop y = route == Route::TodaysCell ? Stop{daily_puzzle(PAST), PAST}
                               : route == Route::Retry    ? Stop{daily_puzzle(OTHER), OTHER}
                                                          : Stop{daily_puzzle(TODAY), TODAY};

                ManualClock clock(T0 - 100);
                GameState s = game_on(p1234(), clock);
                s.stats = STATS;
                clock.set(T0);
                open(s, x, clock);
                clock.set(T0 + 10);
                act(s, x_left, clock);
                clock.set(T0 + 100);
                open(s, y, clock);
                clock.set(T0 + 110);
                act(s, y_left, clock);
                clock.set(T0 + 200);
                switch (route) {
                    case Route::TodaysCell:
                    case Route::PastDay:
                        calendar(s, *x.day, clock);
                        break;
                    case Route::Retry: {
                        const std::optional<std::size_t> at = newest_skip_of(s, x.puzzle);
                        ASSERT_TRUE(at);
                        s.open_history();
                        EXPECT_EQ(
                            s.tap(control::HistoryListItem{HistoryItem::entry_row(*at)}, clock),
                            Outcome::PuzzleChanged);
                        break;
                    }
                    case Route::Link:
                        s.load_puzzle(x.puzzle, std::nullopt, clock);
                        break;
                }

                // The board.
                EXPECT_TRUE(puzzles_match(s.puzzle, x.puzzle));
                EXPECT_EQ(s.daily_of, x.day);
                if (x_left == Left::Solved) {
                    EXPECT_EQ(s.phase, Phase::Solved);
                    EXPECT_EQ(s.taken, 10.0);
                } else {
                    EXPECT_EQ(s.phase, Phase::Playing);
                    // Today's daily puzzle resumes exactly, its start and its row; any other
                    // comes back as a retry, counted from now.
                    const bool today = route == Route::TodaysCell;
                    EXPECT_EQ(s.row_untouched(), !today || x_left == Left::Untouched);
                    EXPECT_EQ(s.started, today ? T0 : T0 + 200);
                }

                // The history: a skip of each puzzle worked on and left, the one come back to
                // included, until it is solved.
                const bool x_solved = x_left == Left::Solved, y_solved = y_left == Left::Solved;
                EXPECT_EQ(entries_of(s, x.puzzle, false), x_left == Left::Touched ? 1u : 0u);
                EXPECT_EQ(entries_of(s, x.puzzle, true), x_solved ? 1u : 0u);
                EXPECT_EQ(entries_of(s, y.puzzle, false), y_left == Left::Touched ? 1u : 0u);
                EXPECT_EQ(entries_of(s, y.puzzle, true), y_solved ? 1u : 0u);
                EXPECT_EQ(s.history.size(), (x_left != Left::Untouched ? 1u : 0u) +
                                                (y_left != Left::Untouched ? 1u : 0u));

                // Solved now, the come-back puzzle's skip gives way to one solve.
                if (x_left == Left::Touched) {
                    GameState after = s;
                    after.assign_row(after.puzzle.solution);
                    after.record_solve(clock);
                    EXPECT_EQ(entries_of(after, x.puzzle, false), 0u);
                    EXPECT_EQ(entries_of(after, x.puzzle, true), 1u);
                    EXPECT_EQ(after.history.back().time,
                              route == Route::TodaysCell ? std::optional<float>(200.0f)
                                                         : std::nullopt);
                }

                // The counters. Reopening from the history breaks the streak only for a board
                // worked on and left unsolved.
                EXPECT_EQ(s.stats.solved, STATS.solved + x_solved + y_solved);
                const bool broken = route == Route::Retry && y_left == Left::Touched;
                EXPECT_EQ(s.stats.streak, broken ? 0u : STATS.streak + x_solved + y_solved);
                EXPECT_EQ(s.stats.best_streak, STATS.best_streak);
                const bool daily_solve =
                    (x.day == TODAY && x_solved) || (y.day == TODAY && y_solved);
                EXPECT_EQ(s.stats.daily_streak, STATS.daily_streak + daily_solve);
                EXPECT_EQ(s.stats.last_daily, daily_solve ? TODAY : STATS.last_daily);

                // The calendar.
                const CalendarMonth m = calendar_month(s, DEC_2026, clock);
                for (const uint64_t day : {TODAY, PAST, OTHER}) {
                    EXPECT_EQ(m.days[day - m.days[0].day].state,
                              expected_state(day, x, x_left, y, y_left))
                        << "day " << day;
                }
            }
        }
    }
}

// The way the fault was met: today's daily worked on, a look at an earlier day, back to today's
// cell, and solved. One record of today's puzzle, timed from its first start, counted as the
// day's daily.
TEST(RoutesBack, ALookAtAPastDayKeepsTodaysClock) {
    ManualClock clock(T0);
    GameState s = game_on(p1234(), clock);
    s.stats = STATS;
    calendar(s, TODAY, clock);
    clock.set(T0 + 30);
    act(s, Left::Touched, clock);
    clock.set(T0 + 40);
    calendar(s, PAST, clock);
    clock.set(T0 + 90);
    calendar(s, TODAY, clock);
    EXPECT_EQ(s.elapsed(clock), 90.0);
    EXPECT_FALSE(s.row_untouched());
    clock.set(T0 + 120);
    act(s, Left::Solved, clock);
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_FALSE(s.history[0].is_skipped());
    EXPECT_EQ(s.history[0].time, 120.0f);
    EXPECT_EQ(s.stats.daily_streak, 5u);
    EXPECT_EQ(s.stats.streak, 3u);
}

TEST(RoutesBack, AnOlderFilingOfThePuzzleIsRetriedFromNowAndKept) {
    // Entries of the older format carry no start; the puzzle comes back counting from now, and
    // its entry stays until it is solved.
    ManualClock clock(T0);
    GameState s = game_on(p1234(), clock);
    s.history = {skipped_entry(p427()), skipped_entry(p21())};
    s.load_puzzle(p427(), std::nullopt, clock);
    EXPECT_EQ(s.started, T0);
    EXPECT_EQ(s.history, (std::vector<Entry>{skipped_entry(p427()), skipped_entry(p21())}));
    clock.set(T0 + 50);
    s.assign_row(s.puzzle.solution);
    s.record_solve(clock);
    ASSERT_EQ(s.history.size(), 2u);
    EXPECT_EQ(s.history[0], skipped_entry(p21()));
    EXPECT_EQ(s.history[1].time, 50.0f);
}

// ---- The date line ----

TEST(PastDailyDay, KeptThroughSolvingAndReopening) {
    ManualClock clock(T0);
    GameState s = game_on(p1234(), clock);
    EXPECT_EQ(s.past_daily_day(clock), std::nullopt);
    calendar(s, PAST, clock);
    EXPECT_EQ(s.past_daily_day(clock), PAST);
    act(s, Left::Solved, clock);
    EXPECT_EQ(s.past_daily_day(clock), PAST);  // just solved
    s.next_puzzle(clock);
    calendar(s, PAST, clock);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.past_daily_day(clock), PAST);  // reopened, shown solved

    // A skip of an earlier day's puzzle, solved since as an ordinary puzzle, reopened.
    GameState r = game_on(p1234(), clock);
    r.history = {skipped_entry(daily_puzzle(OTHER), OTHER), solved_entry(daily_puzzle(OTHER), 1)};
    r.open_entry(0, clock);
    EXPECT_EQ(r.phase, Phase::Solved);
    EXPECT_EQ(r.past_daily_day(clock), OTHER);

    // Today's puzzle, still on the board after midnight, is the puzzle of its own day.
    calendar(r, TODAY, clock);
    EXPECT_EQ(r.past_daily_day(clock), std::nullopt);
    clock.set((TODAY + 1) * DAY + 5);
    EXPECT_EQ(r.past_daily_day(clock), TODAY);
}

}  // namespace
}  // namespace tallyrow::test

// ---- The way back to today's puzzle ----

namespace tallyrow::test {
namespace {

enum class Detour { Generated, PastDay, Link, History, TodayItself };

TEST(TodayOffered, AfterADetourIsSolvedWhileTodaysPuzzleWaits) {
    const struct {
        Detour detour;
        bool today_solved_before;
        bool offered;
    } cases[] = {
        {Detour::Generated, false, false},   {Detour::PastDay, false, true},
        {Detour::Link, false, true},         {Detour::History, false, true},
        {Detour::TodayItself, false, false}, {Detour::PastDay, true, false},
        {Detour::Link, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.detour) << " " << c.today_solved_before);
        ManualClock clock(T0);
        GameState s = game_on(p1234(), clock);
        s.daily_day = TODAY;
        // Solved as an ordinary puzzle, it is today's all the same.
        if (c.today_solved_before) s.history.push_back(solved_entry(daily_puzzle(TODAY), 1));
        switch (c.detour) {
            case Detour::Generated:
                break;
            case Detour::PastDay:
                calendar(s, PAST, clock);
                break;
            case Detour::Link:
                s.load_puzzle(p427(), 30, clock);
                break;
            case Detour::History:
                s.history.push_back(skipped_entry(p21()));
                s.open_entry(s.history.size() - 1, clock);
                break;
            case Detour::TodayItself:
                calendar(s, TODAY, clock);
                break;
        }
        EXPECT_FALSE(s.today_offered(clock));  // not before the solve
        act(s, Left::Solved, clock);
        ASSERT_EQ(s.phase, Phase::Solved);
        EXPECT_EQ(s.today_offered(clock), c.offered);
        if (!c.offered) continue;
        // One press: today's daily puzzle, counted as today's when solved.
        EXPECT_EQ(s.tap(control::ResultCard{control::CardButton::Today}, clock),
                  Outcome::PuzzleChanged);
        EXPECT_EQ(s.daily_of, TODAY);
        EXPECT_TRUE(puzzles_match(s.puzzle, daily_puzzle(TODAY)));
        EXPECT_EQ(s.phase, Phase::Playing);
        EXPECT_FALSE(s.today_offered(clock));
    }
}

TEST(TodayOffered, TheButtonDoesNothingWhereItIsNotOffered) {
    ManualClock clock(T0);
    GameState s = game_on(p1234(), clock);
    act(s, Left::Solved, clock);
    const GameState before = s;
    EXPECT_EQ(s.tap(control::ResultCard{control::CardButton::Today}, clock), Outcome::Ignored);
    EXPECT_EQ(s, before);
}

}  // namespace
}  // namespace tallyrow::test
