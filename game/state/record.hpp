// The daily record: what became of each day's daily puzzle, one small record a day. It outlives
// the history's last 1000 entries, so the calendar, the daily figures and the daily streak stay
// whole for years, and it merges with the copy another machine keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/state/daily.hpp"
#include "game/state/history.hpp"

namespace tallyrow {

// What became of one day's daily puzzle, worst to best.
enum class DayState : uint8_t {
    NotPlayed,    // no record of it
    Skipped,      // only left unsolved
    SolvedLater,  // solved, but not on its own UTC day
    SolvedOnDay,  // solved on its own UTC day
};

struct DailyDay {
    uint64_t day = 0;
    DayState state = DayState::Skipped;
    std::optional<float> time;  // seconds the solve took, when it was timed
    double solved_at = 0;       // when it was solved, epoch seconds; 0 when unknown or unsolved
    std::string digits;         // the puzzle's digits as shown ("4577"); empty when unknown

    bool solved() const { return state >= DayState::SolvedLater; }
    friend bool operator==(const DailyDay&, const DailyDay&) = default;
};

// One record a day, oldest first.
using DailyRecord = std::vector<DailyDay>;

// Which of two outcomes of the same day the record keeps: a solve on the day over a later solve
// over a skip; of two solves the earlier, then the faster. A total order, so that merging gives
// the same record whatever order the copies come in.
const DailyDay& better_day(const DailyDay& a, const DailyDay& b);
// Files one day's outcome; the record keeps the better of it and what it held.
void note_day(DailyRecord& record, DailyDay day);
// Both records' days, each day's better outcome. Order-free and idempotent.
DailyRecord merge_daily_record(std::span<const DailyDay> a, std::span<const DailyDay> b);
// The record of `day`, or none.
const DailyDay* find_day(std::span<const DailyDay> record, uint64_t day);

// The days an older history and its counters vouch for: each daily entry, and the days of the
// stored daily streak, which were solved on the day even where their entries are gone. An entry
// without a start time (kept before start times were) counts as solved on its day.
DailyRecord record_from_history(std::span<const Entry> history, const Stats& stats);

// The day a history entry files, for an entry of a daily puzzle.
std::optional<DailyDay> day_of_entry(const Entry& entry);

// The daily streak as the record gives it: the run of days solved on the day that ends at the
// newest such day. The stats' best daily streak never goes down.
void daily_stats_from_record(std::span<const DailyDay> record, Stats& stats);

// Digits as the record keeps them: "4577".
std::string digits_text(std::span<const uint8_t> digits);

// When a history entry's solve ended: the day it began plus the time it took; none without a
// known start.
std::optional<uint64_t> solve_day_of(const Entry& entry);

}  // namespace tallyrow
