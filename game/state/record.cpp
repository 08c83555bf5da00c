/*
 * Keeps the daily record as a vector sorted by day with one outcome per day. note_day files an
 * outcome by binary search, better_day decides which of two outcomes of a day stays, and
 * merge_daily_record zips two such vectors into one. record_from_history rebuilds a record from
 * history entries and the stored streak counters through day_of_entry and solve_day_of.
 * daily_stats_from_record turns a record back into those counters. find_day, note_day and the
 * streak count all rely on the sorted, one-a-day order that the other functions keep.
 */
#include "game/state/record.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace tallyrow {

namespace {

// Day numbers are floor(epoch seconds / 86400).
constexpr double DAY_SECONDS = 86400.0;
// Sort key for anything unknown, so it loses every comparison of earlier or faster.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// Earlier is better; an unknown moment comes after every known one.
double moment_key(double solved_at) {
    // Zero, negative, NaN and infinite moments all map to NEVER.
    return solved_at > 0 && std::isfinite(solved_at) ? solved_at : NEVER;
}

double time_key(const std::optional<float>& time) {
    return time && std::isfinite(*time) ? static_cast<double>(*time) : NEVER;
}

bool by_day(const DailyDay& a, const DailyDay& b) {
    return a.day < b.day;
}

}  // namespace

std::string digits_text(std::span<const uint8_t> digits) {
    std::string text;
    text.reserve(digits.size());
    // Digits above 9 print as '9', so each digit gives exactly one character.
    for (uint8_t d : digits) text += static_cast<char>('0' + std::min<uint8_t>(d, 9));
    return text;
}

// The smaller key wins and a tie keeps a; negating the state puts the best state first. Example: a
// solve on the day (key −3) beats a later solve (−2) whatever their moments, and of two solves on
// the day at 100 and 200 seconds the one at 100 stays.
const DailyDay& better_day(const DailyDay& a, const DailyDay& b) {
    const auto key = [](const DailyDay& d) {
        // A skip's moment and time say nothing: only the state and the digits tell skips apart.
        const bool solved = d.solved();
        return std::tuple<int, double, double, const std::string&>(
            -static_cast<int>(d.state), solved ? moment_key(d.solved_at) : NEVER,
            solved ? time_key(d.time) : NEVER, d.digits);
    };
    return key(b) < key(a) ? b : a;
}

void note_day(DailyRecord& record, DailyDay day) {
    // The binary search needs the record sorted by day with one record a day, and inserting at the
    // lower bound keeps it so. An equal outcome leaves the stored one in place, since better_day
    // returns its first argument on a tie.
    auto at = std::lower_bound(record.begin(), record.end(), day, by_day);
    if (at != record.end() && at->day == day.day) {
        if (&better_day(*at, day) == &day) *at = std::move(day);
        return;
    }
    record.insert(at, std::move(day));
}

DailyRecord merge_daily_record(std::span<const DailyDay> a, std::span<const DailyDay> b) {
    DailyRecord out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Takes the head with the smaller day; when both heads hold the same day, the better
        // outcome goes in and both advance.
        if (j == b.size() || (i < a.size() && a[i].day < b[j].day)) {
            out.push_back(a[i++]);
        } else if (i == a.size() || b[j].day < a[i].day) {
            out.push_back(b[j++]);
        } else {
            out.push_back(better_day(a[i++], b[j++]));
        }
        // A record that was not in order (a damaged file) is folded into order here.
        if (out.size() > 1 && out.back().day <= out[out.size() - 2].day) {
            // The out-of-order day is taken off and filed by note_day, which also folds a repeated
            // day into its better outcome.
            DailyDay last = std::move(out.back());
            out.pop_back();
            note_day(out, std::move(last));
        }
    }
    return out;
}

const DailyDay* find_day(std::span<const DailyDay> record, uint64_t day) {
    const auto at =
        std::lower_bound(record.begin(), record.end(), day,
                         [](const DailyDay& d, uint64_t wanted) { return d.day < wanted; });
    return at != record.end() && at->day == day ? &*at : nullptr;
}

std::optional<uint64_t> solve_day_of(const Entry& e) {
    // Zero, negative and NaN start times give no day.
    if (!(e.started > 0)) return std::nullopt;
    const double time = e.time && std::isfinite(*e.time) && *e.time > 0 ? *e.time : 0.0;
    // Example: started 86399 and time 5 give floor(86404 / 86400) = day 1, so a solve begun just
    // before midnight UTC ends on the next day.
    const double days = std::floor((e.started + time) / DAY_SECONDS);
    // Also rejects infinite or NaN sums before the cast.
    if (!(days < 1e15)) return std::nullopt;
    return static_cast<uint64_t>(days);
}

std::optional<DailyDay> day_of_entry(const Entry& e) {
    if (!e.daily) return std::nullopt;
    DailyDay d;
    d.day = *e.daily;
    d.digits = digits_text(e.puzzle.digits);
    // A skip keeps the default Skipped state, no time and solved_at 0.
    if (!e.is_skipped()) {
        const std::optional<uint64_t> ended = solve_day_of(e);
        d.state = !ended || *ended == d.day ? DayState::SolvedOnDay : DayState::SolvedLater;
        d.time = e.time;
        if (e.started > 0) {
            d.solved_at = e.started + (e.time && std::isfinite(*e.time) ? *e.time : 0.0f);
        }
    }
    return d;
}

DailyRecord record_from_history(std::span<const Entry> history, const Stats& stats) {
    DailyRecord record;
    for (const Entry& e : history) {
        if (std::optional<DailyDay> d = day_of_entry(e)) note_day(record, std::move(*d));
    }
    // A streak longer than the days since the epoch can only come from a damaged file.
    const uint64_t length = std::min<uint64_t>(stats.daily_streak, stats.last_daily + 1);
    // The cap also keeps last_daily − k from wrapping below zero: last_daily 3 with a streak of 10
    // files days 3, 2, 1 and 0. These days carry no moment, time or digits, so a solve on the day
    // with a known moment or time outranks them, while a later solve or a skip gives way to them.
    for (uint64_t k = 0; k < length; ++k) {
        note_day(record, DailyDay{stats.last_daily - k, DayState::SolvedOnDay, {}, 0, {}});
    }
    return record;
}

void daily_stats_from_record(std::span<const DailyDay> record, Stats& stats) {
    uint32_t run = 0, longest = 0;
    std::optional<uint64_t> previous;
    uint64_t last = 0;
    for (const DailyDay& d : record) {
        if (d.state != DayState::SolvedOnDay) continue;
        // Only solves on the day count, and a run grows only when the day follows the previous
        // such day. Example: days 5, 6 and 8 give runs 1, 2, 1, so the streak is 1, last_daily 8
        // and the longest run 2.
        run = previous && *previous + 1 == d.day ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = d.day;
        last = d.day;
    }
    // A record without a solve on the day sets both the streak and last_daily to 0.
    stats.daily_streak = run;
    stats.last_daily = last;
    stats.best_daily_streak = std::max(stats.best_daily_streak, longest);
}

}  // namespace tallyrow
