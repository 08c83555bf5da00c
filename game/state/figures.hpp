// The statistics panel's figures and calendar, computed on demand from the counters and the
// history: nothing here is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/state.hpp"

namespace tallyrow {

// Best and median solve time of the timed solves of puzzles with `digits` digits.
struct DigitTimes {
    std::size_t digits = 0;
    std::size_t count = 0;
    double best = 0;
    double median = 0;
    friend bool operator==(const DigitTimes&, const DigitTimes&) = default;
};

// One bar of the solve-time chart: the solves that took from `from` up to (not including) `to`
// seconds; no `to` for the open-ended last range.
struct TimeRange {
    double from = 0;
    std::optional<double> to;
    uint32_t count = 0;
    bool latest = false;  // the latest timed solve falls in this range
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// A share in whole percent, rounded down so that 100 means all, and never below 1 for a share
// above nothing; none for an empty whole.
std::optional<uint32_t> whole_percent(std::size_t part, std::size_t whole);

// The daily puzzles as a game of their own. A day counts once however often its puzzle was
// played; solves of an earlier day's puzzle count as played but not as solved on the day.
struct DailyFigures {
    std::size_t played = 0;         // days whose daily puzzle was played, on the day or later
    std::size_t solved_on_day = 0;  // of those, the days solved on the day itself
    std::size_t timed = 0;          // days solved on the day whose time is known
    // Of each timed day's fastest solve on the day; none without a timed day.
    std::optional<double> best;
    std::optional<double> median;

    std::optional<uint32_t> solved_percent() const { return whole_percent(solved_on_day, played); }
    friend bool operator==(const DailyFigures&, const DailyFigures&) = default;
};

struct Figures {
    uint32_t solved_ever = 0;
    std::size_t finished = 0;  // entries in the history, solved or skipped
    std::size_t solved_in_history = 0;
    uint32_t streak = 0;
    uint32_t best_streak = 0;
    uint32_t daily_streak = 0;  // as the history panel shows it
    uint32_t best_daily_streak = 0;
    std::vector<DigitTimes> times;  // by digit count, ascending; only counts that occur
    // From the first to the last range that holds a solve, empty ranges between included; empty
    // when no solve has a time.
    std::vector<TimeRange> chart;
    // Solves in the history without a time (under 2 seconds, or from before times were kept):
    // counted as solves, missing from the chart.
    std::size_t untimed_solves = 0;
    // The newest solve has no time, so the range marked `latest` holds the latest timed solve,
    // an older one.
    bool latest_untimed = false;
    DailyFigures daily;

    // The solved share of the history in whole percent; none for an empty history.
    std::optional<uint32_t> solved_percent() const;
};

// The lower edges of the chart's ranges, in seconds; the last range has no upper edge.
inline constexpr double TIME_RANGE_EDGES[] = {0,   10,  20,  30,   45,   60,   90,  120,
                                              180, 300, 600, 1200, 1800, 3600, 7200};

Figures figures_of(const GameState& state, const Clock& clock);
// The daily figures of the record, leaving out one day (today's, to weigh today's time against
// the days before it).
DailyFigures daily_figures(std::span<const DailyDay> record, std::optional<uint64_t> leave_out);
// The chart of the times of the days solved on the day, the bar of `marked`'s time marked.
std::vector<TimeRange> daily_chart(std::span<const DailyDay> record, uint64_t marked);

// ---- Calendar ----

struct CalendarDay {
    uint64_t day = 0;      // day number
    unsigned date = 1;     // day of the month, 1 to 31
    unsigned weekday = 0;  // Monday 0 to Sunday 6
    DayState state = DayState::NotPlayed;
    std::optional<double> time;  // of the solve shown
    bool today = false;
    bool later = false;      // after today: cannot be opened
    bool in_streak = false;  // one of the days of the daily streak as shown
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// Months are counted from January 1970 (0).
struct CalendarMonth {
    uint32_t index = 0;
    int year = 1970;
    unsigned month = 1;  // 1 to 12
    std::vector<CalendarDay> days;
};

// The last month a calendar shows: far-future clocks stop at December 9999.
inline constexpr uint32_t LAST_CALENDAR_MONTH = (9999 - 1970) * 12 + 11;

uint32_t month_of_day(uint64_t day);
// The day of the month, 1 to 31.
unsigned date_of_day(uint64_t day);
// Monday 0 to Sunday 6.
unsigned weekday_of_day(uint64_t day);
// How far back the calendar goes: the month of the oldest history entry, by the day it was begun
// (when its start is known) or the day whose daily it is, whichever is earlier; and at least
// CALENDAR_MONTHS_BACK months before the current one, so that there are past days to play.
inline constexpr uint32_t CALENDAR_MONTHS_BACK = 12;
uint32_t oldest_month(const GameState& state, const Clock& clock);
// The days of the stored daily streak, shown or lapsed, read solved on the day even once their
// entries have left the history (trimmed at its limit, or cleared), then without a time.
CalendarMonth calendar_month(const GameState& state, uint32_t index, const Clock& clock);

}  // namespace tallyrow
