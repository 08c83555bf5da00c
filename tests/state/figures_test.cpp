/*
 * Checks the statistics that figures_of derives from a GameState: the solved share, times grouped
 * by digit count, a bucketed time chart and the daily figures. It also covers whole_percent's
 * rounding, calendar_month and oldest_month, and the archive, where tapping a calendar day opens
 * that day's daily. The helpers build entries that differ only in what a case needs: digit count,
 * time, start and daily day. After replacing history or stats, tests call file_history_days before
 * reading daily figures or the calendar, since those read the per-day results it files.
 */
#include <gtest/gtest.h>

#include "game/state/figures.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

// 1 December 2026, a Tuesday.
constexpr uint64_t DEC_1 = 20788;
// Months count from 0 at the first month of 1970, so (2026 − 1970) * 12 + 11 = 56 * 12 + 11 = 683.
constexpr uint32_t DEC_2026 = (2026 - 1970) * 12 + 11;

Puzzle puzzle_with(std::size_t digits, uint8_t first) {
    Puzzle p = p1234();
    // Only the digit count and first digit vary; the p1234 solution and target stay. Times are
    // grouped by digit count, so this is enough to sort entries into groups.
    p.digits.assign(digits, 1);
    p.digits[0] = first;
    return p;
}

Entry timed(std::size_t digits, std::optional<float> time, double started = 0) {
    // Every timed entry has first digit 1, so two of the same length hold equal puzzles.
    Entry e = solved_entry(puzzle_with(digits, 1), 1);
    e.time = time;
    e.started = started;
    return e;
}

Entry daily_entry(uint64_t day, bool solved, double started, std::optional<float> time = {}) {
    // A solved daily gets streak 1 and the day as its daily marker; a skipped one gets the marker
    // only.
    Entry e =
        solved ? solved_entry(daily_puzzle(day), 1, day) : skipped_entry(daily_puzzle(day), day);
    e.started = started;
    e.time = time;
    return e;
}

TEST(Figures, FromHistoriesOfEveryShape) {
    struct Case {
        const char* name;
        std::vector<Entry> history;
        std::optional<uint32_t> percent;
        std::vector<DigitTimes> times;
        std::vector<TimeRange> chart;
        std::size_t untimed = 0;
        bool latest_untimed = false;
    };
    const Case cases[] = {
        {"empty", {}, std::nullopt, {}, {}},
        {"only skips", {skipped_entry(p1234()), skipped_entry(p427())}, 0, {}, {}},
        {"only untimed solves: counted, not timed, no chart",
         {timed(4, std::nullopt), skipped_entry(p1234()), timed(4, std::nullopt)},
         66,
         {},
         {},
         2,
         true},
        {"the latest timed solve is marked, and that a later one has no time",
         {timed(4, 12.0f), timed(5, 200.0f), timed(4, 75.0f), skipped_entry(p1234()),
          timed(4, 30.5f), timed(4, std::nullopt)},
         83,
         {{4, 3, 12.0, 30.5}, {5, 1, 200.0, 200.0}},
         {{10, 20, 1, false},
          {20, 30, 0, false},
          {30, 45, 1, true},
          {45, 60, 0, false},
          {60, 90, 1, false},
          {90, 120, 0, false},
          {120, 180, 0, false},
          {180, 300, 1, false}},
         1,
         true},
        {"even count: the mean of the middle two; beyond two hours the range is open",
         {timed(3, 10.0f), timed(3, 40.0f), timed(3, 20.0f), timed(3, 9000.0f)},
         100,
         {{3, 4, 10.0, 30.0}},
         {{10, 20, 1, false},
          {20, 30, 1, false},
          {30, 45, 1, false},
          {45, 60, 0, false},
          {60, 90, 0, false},
          {90, 120, 0, false},
          {120, 180, 0, false},
          {180, 300, 0, false},
          {300, 600, 0, false},
          {600, 1200, 0, false},
          {1200, 1800, 0, false},
          {1800, 3600, 0, false},
          {3600, 7200, 0, false},
          {7200, std::nullopt, 1, true}}},
    };
    ManualClock clock(DEC_1 * DAY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = game_on(p1234(), clock);
        s.history = c.history;
        const Figures f = figures_of(s, clock);
        EXPECT_EQ(f.finished, c.history.size());
        EXPECT_EQ(f.solved_percent(), c.percent);
        EXPECT_EQ(f.times, c.times);
        EXPECT_EQ(f.chart, c.chart);
        EXPECT_EQ(f.untimed_solves, c.untimed);
        EXPECT_EQ(f.latest_untimed, c.latest_untimed);
    }
}

TEST(Figures, SharesRoundDownAndNeverHideASolve) {
    struct Case {
        std::size_t part, whole;
        std::optional<uint32_t> percent;
    };
    // Shares round down, except that a nonzero part never shows as 0: 1 or 4 of 1000 give 1, and
    // 999 of 1000 gives 99. 0 of 0 has no share at all.
    const Case cases[] = {
        {0, 0, std::nullopt}, {0, 7, 0},         {1, 1000, 1}, {4, 1000, 1}, {995, 1000, 99},
        {999, 1000, 99},      {1000, 1000, 100}, {2, 3, 66},   {1, 2, 50},   {5, 5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.whole));
        EXPECT_EQ(whole_percent(c.part, c.whole), c.percent);
    }
    // The figures use it for the history and the dailies alike.
    ManualClock clock(DEC_1 * DAY);
    GameState s = game_on(p1234(), clock);
    // 995 solves and 5 skips give 99%, and with no dailies in the history the daily share is
    // empty.
    s.history.assign(995, timed(4, 20.0f));
    s.history.resize(1000, skipped_entry(p427()));
    EXPECT_EQ(figures_of(s, clock).solved_percent(), 99u);
    EXPECT_EQ(figures_of(s, clock).daily.solved_percent(), std::nullopt);
}

TEST(Figures, Dailies) {
    const uint64_t today = DEC_1 + 20;
    // Solved on the day unless told otherwise; times of the day's first solve.
    const auto on_day = [](uint64_t day, std::optional<float> time, double into = 100) {
        // `into` is the start's offset into the day, 100 s by default; DAY + 5 starts the next
        // day, so that solve is not on its day.
        return daily_entry(day, true, static_cast<double>(day) * DAY + into, time);
    };
    struct Case {
        const char* name;
        std::vector<Entry> history;
        Stats stats;
        DailyFigures daily;
    };
    // DailyFigures here reads as days played, days solved on the day, timed solves, best time and
    // median. In the second case, six days are played. The first solve of DEC_1 + 1 (20 s) counts,
    // its later solve does not, the skip and the next-day solve do not, and the untimed solve
    // counts but is not timed. That gives 4 solved and 3 timed with best 20 and median 40. The
    // streak case adds today − 4 to today − 2 from the streak to give 6 played and 5 on the day. A
    // 4-billion streak ending on day 9 is bounded by days 0 to 9, giving 10 days.
    const Case cases[] = {
        {"none", {timed(4, 12.0f)}, {}, {}},
        {"each day once; later solves and skips played, not solved on the day",
         {on_day(DEC_1, 40.0f), on_day(DEC_1 + 1, 20.0f), on_day(DEC_1 + 1, 25.0f),
          daily_entry(DEC_1 + 2, false, (DEC_1 + 2) * DAY), on_day(DEC_1 + 3, 30.0f, DAY + 5),
          on_day(DEC_1 + 4, std::nullopt), on_day(DEC_1 + 5, 90.0f)},
         {},
         {6, 4, 3, 20.0, 40.0}},
        {"the daily streak vouches for days gone from the history",
         {on_day(today - 1, 30.0f), on_day(today, 50.0f), on_day(DEC_1, 10.0f, DAY)},
         {0, 0, 0, 5, 5, today},
         {6, 5, 2, 30.0, 40.0}},
        {"a damaged streak longer than time itself",
         {},
         {0, 0, 0, 4000000000u, 4000000000u, 9},
         {10, 10, 0, std::nullopt, std::nullopt}},
    };
    ManualClock clock(today * DAY + 3600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = game_on(p1234(), clock);
        s.history = c.history;
        s.stats = c.stats;
        // Must follow the assignments of history and stats, since it files per-day results from
        // both.
        s.file_history_days();
        EXPECT_EQ(figures_of(s, clock).daily, c.daily);
    }
}

TEST(Figures, CountersComeFromStatsAndTheDailyStreakAsShown) {
    ManualClock clock((DEC_1 + 5) * DAY + 60);
    GameState s = game_on(p1234(), clock);
    // The daily streak of 3 last grew on DEC_1 + 3, and the clock is at DEC_1 + 5. A full day was
    // missed, so the shown daily streak is 0 while its best of 7 stays.
    s.stats = Stats{120, 4, 9, 3, 7, DEC_1 + 3};  // the daily streak lapsed yesterday
    const Figures f = figures_of(s, clock);
    EXPECT_EQ(f.solved_ever, 120u);
    EXPECT_EQ(f.streak, 4u);
    EXPECT_EQ(f.best_streak, 9u);
    EXPECT_EQ(f.daily_streak, 0u);
    EXPECT_EQ(f.best_daily_streak, 7u);
}

TEST(Figures, AFullHistory) {
    ManualClock clock(DEC_1 * DAY);
    GameState s = game_on(p1234(), clock);
    // Every fourth entry is a skip, giving 250 skips and 750 solves over 1000 entries. Digit
    // counts cycle through 3, 4 and 5, and times run from 5 to 704 s. The chart therefore begins
    // at the bucket from 0 and ends at the one from 600.
    for (std::size_t i = 0; i < HISTORY_LIMIT; ++i) {
        if (i % 4 == 3) {
            s.history.push_back(skipped_entry(p1234()));
        } else {
            s.history.push_back(timed(3 + i % 3, static_cast<float>(5 + i % 700)));
        }
    }
    const Figures f = figures_of(s, clock);
    EXPECT_EQ(f.finished, 1000u);
    EXPECT_EQ(f.solved_in_history, 750u);
    EXPECT_EQ(f.solved_percent(), 75u);
    ASSERT_EQ(f.times.size(), 3u);
    uint32_t charted = 0;
    for (const TimeRange& r : f.chart) charted += r.count;
    EXPECT_EQ(charted, 750u);
    EXPECT_EQ(f.chart.front().from, 0.0);
    EXPECT_EQ(f.chart.back().from, 600.0);
    // The last entry is a skip; the latest solve took 5 + 998 % 700 = 303 seconds.
    EXPECT_TRUE(f.chart[9].latest);
    EXPECT_EQ(std::count_if(f.chart.begin(), f.chart.end(), [](auto& r) { return r.latest; }), 1);
}

// ---- Calendar ----

TEST(Calendar, MonthsAcrossYearEndsStartOnTheRightWeekday) {
    struct Case {
        uint64_t day;
        int year;
        unsigned month, length, first_weekday;
    };
    // Weekdays count from Monday as 0, as the Thursday = 3 and Tuesday = 1 cases show. Each case
    // checks the month's length and that its day numbers run without gaps.
    const Case cases[] = {
        {0, 1970, 1, 31, 3},            // a Thursday
        {DEC_1 + 30, 2026, 12, 31, 1},  // 31 December 2026; the 1st is a Tuesday
        {DEC_1 + 31, 2027, 1, 31, 4},   // 1 January 2027, a Friday
        {21215 + 28, 2028, 2, 29, 1},   // 29 February 2028
    };
    ManualClock clock(DEC_1 * DAY);
    GameState s = game_on(p1234(), clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const CalendarMonth m = calendar_month(s, month_of_day(c.day), clock);
        EXPECT_EQ(m.year, c.year);
        EXPECT_EQ(m.month, c.month);
        ASSERT_EQ(m.days.size(), c.length);
        EXPECT_EQ(m.days[0].weekday, c.first_weekday);
        EXPECT_EQ(m.days.back().day - m.days[0].day + 1, c.length);
    }
}

TEST(Calendar, DayStatesTodayAndTheStreakBand) {
    const uint64_t today = DEC_1 + 20;
    ManualClock clock(today * DAY + 3600);
    GameState s = game_on(p1234(), clock);
    // A solve started 86390 s into its day and taking 20 s ends at 86410, past midnight, so it
    // reads SolvedLater. A solve started four days after its day reads SolvedLater too. On DEC_1 +
    // 6 a skip and a later same-day solve give SolvedOnDay with no time, since that solve was
    // untimed.
    s.history = {
        daily_entry(DEC_1 + 2, true, (DEC_1 + 2) * DAY + 100, 24.0f),         // on the day
        daily_entry(DEC_1 + 3, true, (DEC_1 + 3) * DAY + 86390, 20.0f),       // over midnight
        daily_entry(DEC_1 + 4, false, (DEC_1 + 4) * DAY + 10),                // skipped
        daily_entry(DEC_1 + 5, true, (DEC_1 + 9) * DAY, 40.0f),               // from the archive
        daily_entry(DEC_1 + 6, false, (DEC_1 + 6) * DAY),                     // skipped, then
        daily_entry(DEC_1 + 6, true, (DEC_1 + 6) * DAY + 600, std::nullopt),  // solved that day
        daily_entry(DEC_1 + 18, true, (DEC_1 + 18) * DAY + 5, 30.0f),
        daily_entry(DEC_1 + 19, true, (DEC_1 + 19) * DAY + 5, 30.0f),
        daily_entry(today, true, today * DAY + 5, 30.0f),
    };
    s.stats.daily_streak = 3;
    s.stats.last_daily = today;
    s.file_history_days();
    const CalendarMonth m = calendar_month(s, DEC_2026, clock);
    ASSERT_EQ(m.days.size(), 31u);
    const auto at = [&](unsigned date) { return m.days[date - 1]; };
    EXPECT_EQ(at(3).state, DayState::SolvedOnDay);
    EXPECT_EQ(at(3).time, 24.0);
    EXPECT_EQ(at(4).state, DayState::SolvedLater);
    EXPECT_EQ(at(5).state, DayState::Skipped);
    EXPECT_EQ(at(6).state, DayState::SolvedLater);
    EXPECT_EQ(at(7).state, DayState::SolvedOnDay);
    EXPECT_EQ(at(7).time, std::nullopt);
    EXPECT_EQ(at(8).state, DayState::NotPlayed);
    // Today is date 21 (DEC_1 + 20), and only dates after it are marked later. The streak of 3
    // ending today marks dates 19 to 21.
    EXPECT_TRUE(at(21).today);
    EXPECT_FALSE(at(20).today);
    EXPECT_TRUE(at(22).later);
    EXPECT_FALSE(at(21).later);
    for (unsigned date = 1; date <= 31; ++date) {
        EXPECT_EQ(at(date).in_streak, date >= 19 && date <= 21) << date;
    }
}

TEST(Calendar, OldestMonthAYearBackOrTheOldestEntry) {
    const uint32_t jan_2027 = DEC_2026 + 1;
    struct Case {
        const char* name;
        double now;
        std::vector<Entry> history;
        uint32_t oldest;
    };
    // The default is twelve months back from the current month. Entries with no start, which leave
    // it at 0, do not pull the month back. A daily reaches back by its own day, not by when it was
    // played, which gives DEC_2026 − 19 rather than the month of its December start. Near the
    // start of 1970, a year back clamps to month 0.
    const Case cases[] = {
        {"no history: a year back", (DEC_1 + 40) * DAY, {}, jan_2027 - 12},
        {"newer entries: a year back",
         (DEC_1 + 40) * DAY,
         {timed(4, 12.0f, DEC_1 * DAY)},
         jan_2027 - 12},
        {"entries without a start are no entries of 1970",
         (DEC_1 + 40) * DAY,
         {timed(4, 12.0f), skipped_entry(p427())},
         jan_2027 - 12},
        {"begun long ago",
         (DEC_1 + 40) * DAY,
         {timed(4, 12.0f, (DEC_1 - 500) * DAY)},
         DEC_2026 - 17},
        // Played in December, the daily puzzle of a day in May 2025.
        {"an old day's daily",
         (DEC_1 + 40) * DAY,
         {daily_entry(DEC_1 - 575, true, (DEC_1 + 5) * DAY, 30.0f)},
         DEC_2026 - 19},
        {"the first months of 1970", 100 * DAY, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(c.now);
        GameState s = game_on(p1234(), clock);
        s.history = c.history;
        EXPECT_EQ(oldest_month(s, clock), c.oldest);
    }
}

TEST(Calendar, DaysOfTheDailyStreakGoneFromTheHistoryReadSolvedOnTheDay) {
    const uint64_t today = DEC_1 + 20;
    ManualClock clock(today * DAY + 3600);
    GameState s = game_on(p1234(), clock);
    // A ten-day streak of which the history (cleared, or trimmed at its limit) keeps two days;
    // an earlier skip of one of its days stays outweighed.
    s.history = {daily_entry(today - 5, false, (today - 5) * DAY),
                 daily_entry(today - 1, true, (today - 1) * DAY + 10, 25.0f),
                 daily_entry(today, true, today * DAY + 10, 30.0f)};
    // A ten-day streak ending today covers today − 9 through today, although the history holds
    // only two of those days plus a skip of today − 5. The streak outweighs that skip, and times
    // appear only where entries exist (30 for today and 25 for today − 1).
    s.stats.daily_streak = 10;
    s.stats.last_daily = today;
    s.file_history_days();
    CalendarMonth m = calendar_month(s, DEC_2026, clock);
    for (const CalendarDay& d : m.days) {
        SCOPED_TRACE(d.date);
        const bool streak = d.day + 10 > today && d.day <= today;
        EXPECT_EQ(d.state, streak ? DayState::SolvedOnDay : DayState::NotPlayed);
        EXPECT_EQ(d.in_streak, streak);
        const std::optional<double> time = d.day == today       ? std::optional(30.0)
                                           : d.day == today - 1 ? std::optional(25.0)
                                                                : std::nullopt;
        EXPECT_EQ(d.time, time);
    }
    // Lapsed, the streak is no longer shown, but its days were still solved on the day.
    clock.set((today + 3) * DAY);
    m = calendar_month(s, DEC_2026, clock);
    EXPECT_EQ(m.days[date_of_day(today - 9) - 1].state, DayState::SolvedOnDay);
    EXPECT_FALSE(m.days[date_of_day(today - 9) - 1].in_streak);
}

// ---- The archive ----

GameState archive_game(const Clock& clock) {
    GameState s = game_on(p1234(), clock);
    // Stats here: 10 solved, streak 2, best 5, and a daily streak of 4 whose last day is
    // yesterday, so it is still live. Menu is opened under Statistics so that closing both can be
    // checked.
    s.stats = Stats{10, 2, 5, 4, 4, day_number(clock) - 1};
    s.open_overlay(Overlay::Menu);
    s.open_overlay(Overlay::Statistics);
    return s;
}

void solve(GameState& s, const Clock& clock) {
    // Unlike solve_now, this calls record_solve directly instead of going through a drag and drop.
    s.assign_row(s.puzzle.solution);
    s.record_solve(clock);
}

TEST(Archive, APastDayOpensItsDailyAndSolvesItNeverAsADaily) {
    const uint64_t today = DEC_1 + 20;
    ManualClock clock(today * DAY + 3600);
    GameState s = archive_game(clock);
    const uint64_t day = DEC_1 + 2;
    // The untouched p1234 board is dropped without a history entry. Both overlays close, and the
    // puzzle is compared with puzzles_match rather than equality.
    EXPECT_EQ(s.tap(control::CalendarDay{day}, clock), Outcome::PuzzleChanged);
    EXPECT_TRUE(puzzles_match(s.puzzle, daily_puzzle(day)));
    EXPECT_EQ(s.daily_of, day);
    EXPECT_NE(s.overlay, Overlay::Statistics);
    EXPECT_NE(s.overlay, Overlay::Menu);
    EXPECT_TRUE(s.history.empty());  // the untouched board was not filed

    // A past day's daily counts as an ordinary solve: solved 11, streak 3. The daily streak stays
    // 4 with last_daily at yesterday. The entry still carries its day, so the calendar shows date
    // 3 as SolvedLater.
    solve(s, clock);
    EXPECT_EQ(s.stats.solved, 11u);
    EXPECT_EQ(s.stats.streak, 3u);
    EXPECT_EQ(s.stats.daily_streak, 4u);
    EXPECT_EQ(s.stats.last_daily, today - 1);
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_EQ(s.history[0].daily, day);
    EXPECT_EQ(calendar_month(s, DEC_2026, clock).days[2].state, DayState::SolvedLater);

    // Opened again, the day shows its solve.
    s.start_puzzle(p1234(), clock);
    // Reopening the day finds its solve and shows it Solved; the untouched p1234 board adds no
    // entry, so the history stays at one.
    s.open_daily(day, clock);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.daily_of, day);
    EXPECT_EQ(s.history.size(), 1u);
}

TEST(Archive, TodayIsPlayTodayAndLaterDaysDoNothing) {
    const uint64_t today = DEC_1 + 20;
    ManualClock clock(today * DAY + 3600);
    GameState s = archive_game(clock);
    GameState expected = s;
    expected.play_today(clock);
    // Tapping today must leave exactly the state play_today would, so the whole GameState is
    // compared. A tap on a day after today changes nothing and is Ignored.
    EXPECT_EQ(s.tap(control::CalendarDay{today}, clock), Outcome::PuzzleChanged);
    EXPECT_EQ(s, expected);

    const GameState before = s = archive_game(clock);
    EXPECT_EQ(s.tap(control::CalendarDay{today + 1}, clock), Outcome::Ignored);
    EXPECT_EQ(s, before);
}

TEST(Archive, ATouchedBoardIsFiledAsALinkFilesIt) {
    ManualClock clock((DEC_1 + 20) * DAY + 3600);
    GameState s = archive_game(clock);
    place(s, Op::Add, 1, clock);
    GameState linked = s;
    // A touched board is filed as a skip, exactly as loading the same daily through load_puzzle
    // with no day does. That filing keeps the streak at 2, where skip_puzzle would reset it.
    s.open_daily(DEC_1, clock);
    linked.load_puzzle(daily_puzzle(DEC_1), std::nullopt, clock);
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_EQ(s.history, linked.history);
    EXPECT_TRUE(s.history[0].is_skipped());
    EXPECT_EQ(s.stats, linked.stats);
    EXPECT_EQ(s.stats.streak, 2u);
}

TEST(Archive, TheCalendarMovesBetweenTheOldestEntryAndThisMonth) {
    ManualClock clock((DEC_1 + 40) * DAY);  // January 2027
    GameState s = archive_game(clock);
    // The only entry is a daily 427 days before DEC_1, which puts the oldest month at DEC_2026 −
    // 15.
    s.history = {daily_entry(DEC_1 - 427, false, (DEC_1 - 427) * DAY)};  // 30 September 2025
    s.close_overlay();
    s.tap(control::MenuItem{control::MenuChoice::Statistics}, clock);
    EXPECT_EQ(s.overlay, Overlay::Statistics);
    // Opening Statistics from the menu starts the calendar at the current month. A step forward
    // from there is Ignored, and a step of −100 clamps to the oldest month, past which −1 is
    // Ignored. The header button returns to the Menu underneath.
    EXPECT_EQ(s.calendar_month, DEC_2026 + 1);
    EXPECT_EQ(s.tap(control::CalendarStep{1}, clock), Outcome::Ignored);
    EXPECT_EQ(s.tap(control::CalendarStep{-1}, clock), Outcome::Redraw);
    EXPECT_EQ(s.tap(control::CalendarStep{-100}, clock), Outcome::Redraw);
    EXPECT_EQ(s.calendar_month, DEC_2026 - 15);
    EXPECT_EQ(s.tap(control::CalendarStep{-1}, clock), Outcome::Ignored);
    EXPECT_EQ(s.tap(control::HeaderButton{Header::Primary}, clock), Outcome::Redraw);
    EXPECT_NE(s.overlay, Overlay::Statistics);
    EXPECT_EQ(s.overlay, Overlay::Menu);  // back to the menu it came from
}

}  // namespace
}  // namespace tallyrow::test
