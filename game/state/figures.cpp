/*
 * Works out the statistics panel's figures and calendar months from a GameState's counters,
 * history and daily record, and stores none of them. Times pass through time_of, which drops
 * missing, non-finite and negative values. range_of bins them into TIME_RANGE_EDGES counts,
 * chart_of trims those counts into bars, and median_of supplies the medians. Calendar work turns
 * day numbers into dates with std::chrono, clamped so that no day reaches January 10000.
 * calendar_month binary-searches daily_record, so the record must be sorted by day.
 */
#include "game/state/figures.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

namespace tallyrow {

namespace {

constexpr double DAY_SECONDS = 86400.0;
// The first day of January 10000: no calendar reaches it.
constexpr uint64_t CALENDAR_END_DAY = 2932897;

// Zero, negative or NaN seconds give day 0; the negated comparison is what catches NaN. A reading
// beyond the calendar gives CALENDAR_END_DAY. For example, 90000 seconds floors to day 1.
uint64_t day_of_seconds(double seconds) {
    if (!(seconds > 0)) return 0;
    const double days = std::floor(seconds / DAY_SECONDS);
    return days >= static_cast<double>(CALENDAR_END_DAY) ? CALENDAR_END_DAY
                                                         : static_cast<uint64_t>(days);
}

// Scans the ascending edges for the highest one not above `seconds`. So 50 seconds gives 4 (the 45
// edge), anything under 10 gives 0, and 7200 or more gives the last index.
std::size_t range_of(double seconds) {
    std::size_t at = 0;
    for (std::size_t i = 1; i < std::size(TIME_RANGE_EDGES); ++i) {
        if (seconds >= TIME_RANGE_EDGES[i]) at = i;
    }
    return at;
}

// Selection, not a sort: a record of years holds thousands of times, and the figures are worked
// out again for every frame of the panel.
double median_of(std::vector<double>& times) {
    // Needs a non-empty vector, which every caller ensures, and reorders it. For an even count,
    // the lower middle is the largest element that nth_element left before `middle`. For {3, 1, 4,
    // 2}, 3 lands at index 2 and the largest before it is 2, so the median is 2.5.
    const std::size_t n = times.size();
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(times.begin(), middle, times.end());
    if (n % 2 == 1) return *middle;
    return (*std::max_element(times.begin(), middle) + *middle) / 2;
}

std::chrono::year_month_day date_of(uint64_t day) {
    // Clamping to the last day of December 9999 keeps the int conversion within range.
    const auto clamped = static_cast<int>(std::min(day, CALENDAR_END_DAY - 1));
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{clamped}}};
}

uint64_t day_of_date(int year, unsigned month, unsigned date) {
    const std::chrono::sys_days d = std::chrono::year_month_day{
        std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{date}};
    return static_cast<uint64_t>(d.time_since_epoch().count());
}

// A time the chart and the figures can use: present, a number, not negative.
std::optional<double> time_of(const std::optional<float>& time) {
    if (!time || !std::isfinite(*time) || *time < 0) return std::nullopt;
    return static_cast<double>(*time);
}

std::optional<double> time_of(const Entry& e) {
    return time_of(e.time);
}

// The chart's bars from the first to the last range that holds a solve.
std::vector<TimeRange> chart_of(const std::vector<uint32_t>& counts, std::size_t latest) {
    std::vector<TimeRange> chart;
    // Leading zero counts move `first` up and trailing ones move `last` down. With all counts
    // zero, `first` reaches the size and the loop adds nothing. A `latest` of counts.size() marks
    // no bar.
    std::size_t first = 0, last = counts.size() - 1;
    while (first < counts.size() && counts[first] == 0) ++first;
    while (last > first && counts[last] == 0) --last;
    for (std::size_t i = first; i <= last && i < counts.size(); ++i) {
        TimeRange r;
        r.from = TIME_RANGE_EDGES[i];
        if (i + 1 < std::size(TIME_RANGE_EDGES)) r.to = TIME_RANGE_EDGES[i + 1];
        r.count = counts[i];
        r.latest = i == latest;
        chart.push_back(r);
    }
    return chart;
}

}  // namespace

DailyFigures daily_figures(std::span<const DailyDay> record, std::optional<uint64_t> leave_out) {
    DailyFigures f;
    std::vector<double> times;
    for (const DailyDay& d : record) {
        // An empty `leave_out` equals no day, so every day counts.
        if (d.day == leave_out) continue;
        ++f.played;
        if (d.state != DayState::SolvedOnDay) continue;
        ++f.solved_on_day;
        if (const std::optional<double> t = time_of(d.time)) times.push_back(*t);
    }
    f.timed = times.size();
    // `best` and `median` stay empty when no day solved on the day has a usable time.
    if (!times.empty()) {
        f.best = *std::min_element(times.begin(), times.end());
        f.median = median_of(times);
    }
    return f;
}

std::vector<TimeRange> daily_chart(std::span<const DailyDay> record, uint64_t marked) {
    std::vector<uint32_t> counts(std::size(TIME_RANGE_EDGES), 0);
    std::optional<std::size_t> latest;
    for (const DailyDay& d : record) {
        if (d.state != DayState::SolvedOnDay) continue;
        const std::optional<double> t = time_of(d.time);
        if (!t) continue;
        ++counts[range_of(*t)];
        // A bar is marked only when the marked day was solved on the day with a usable time.
        if (d.day == marked) latest = range_of(*t);
    }
    if (std::all_of(counts.begin(), counts.end(), [](uint32_t c) { return c == 0; })) return {};
    return chart_of(counts, latest.value_or(counts.size()));
}

std::optional<uint32_t> whole_percent(std::size_t part, std::size_t whole) {
    if (whole == 0) return std::nullopt;
    // A part above the whole reads as the whole. For example, 1 of 300 rounds down to 0 and is
    // raised to 1, while 299 of 300 gives 99, so only the whole gives 100.
    part = std::min(part, whole);
    if (part == 0) return 0;
    // In 64 bits: a count of the history times 100 is far from overflowing.
    const auto percent = static_cast<uint32_t>(uint64_t{part} * 100 / uint64_t{whole});
    return std::max<uint32_t>(percent, 1);
}

std::optional<uint32_t> Figures::solved_percent() const {
    return whole_percent(solved_in_history, finished);
}

Figures figures_of(const GameState& state, const Clock& clock) {
    Figures f;
    f.solved_ever = state.stats.solved;
    f.streak = state.stats.streak;
    f.best_streak = state.stats.best_streak;
    f.daily_streak = state.shown_daily_streak(clock);
    f.best_daily_streak = state.stats.best_daily_streak;
    f.finished = state.history.size();

    // An ordered map, so `times` comes out ascending by digit count.
    std::map<std::size_t, std::vector<double>> by_digits;
    std::vector<uint32_t> counts(std::size(TIME_RANGE_EDGES), 0);
    std::optional<std::size_t> latest;
    for (const Entry& e : state.history) {
        if (e.is_skipped()) continue;
        ++f.solved_in_history;
        // A solve under 2 seconds has no time: it is counted above but not timed.
        const std::optional<double> time = time_of(e);
        // Overwritten at each solve in history order, so it ends up telling whether the newest
        // solve is untimed, while `latest` keeps the range of the newest timed one.
        f.latest_untimed = !time;
        if (!time) {
            ++f.untimed_solves;
            continue;
        }
        const double t = *time;
        by_digits[e.puzzle.digits.size()].push_back(t);
        latest = range_of(t);
        ++counts[*latest];
    }
    for (auto& [digits, times] : by_digits) {
        const double best = *std::min_element(times.begin(), times.end());
        f.times.push_back(DigitTimes{digits, times.size(), best, median_of(times)});
    }
    if (latest) f.chart = chart_of(counts, *latest);
    f.daily = daily_figures(state.daily_record, std::nullopt);
    return f;
}

// ---- Calendar ----

uint32_t month_of_day(uint64_t day) {
    const std::chrono::year_month_day d = date_of(day);
    return static_cast<uint32_t>((static_cast<int>(d.year()) - 1970) * 12 +
                                 static_cast<int>(static_cast<unsigned>(d.month())) - 1);
}

unsigned date_of_day(uint64_t day) {
    return static_cast<unsigned>(date_of(day).day());
}

// Day 0, a Thursday, gives (0 + 3) % 7 = 3, which matches Monday being 0.
unsigned weekday_of_day(uint64_t day) {
    // 1 January 1970 was a Thursday.
    return static_cast<unsigned>((day + 3) % 7);
}

uint32_t oldest_month(const GameState& state, const Clock& clock) {
    uint64_t oldest = day_number(clock);
    // The front is taken as the oldest recorded day, which holds while the record is sorted by
    // day.
    if (!state.daily_record.empty()) oldest = std::min(oldest, state.daily_record.front().day);
    for (const Entry& e : state.history) {
        // A start of 0 is no start at all (entries of the older format), not January 1970.
        if (e.started > 0) oldest = std::min(oldest, day_of_seconds(e.started));
        if (e.daily) oldest = std::min(oldest, *e.daily);
    }
    const uint32_t current = month_of_day(day_number(clock));
    // The reach is CALENDAR_MONTHS_BACK months before the current month, but not below month 0; in
    // month 600 it is 588. The earlier of the reach and the oldest day's month is returned.
    const uint32_t reach = current > CALENDAR_MONTHS_BACK ? current - CALENDAR_MONTHS_BACK : 0;
    return std::min(reach, month_of_day(oldest));
}

CalendarMonth calendar_month(const GameState& state, uint32_t index, const Clock& clock) {
    CalendarMonth m;
    m.index = std::min(index, LAST_CALENDAR_MONTH);
    m.year = 1970 + static_cast<int>(m.index / 12);
    m.month = m.index % 12 + 1;
    const uint64_t first = day_of_date(m.year, m.month, 1);
    const unsigned length =
        static_cast<unsigned>(static_cast<unsigned>(std::chrono::year_month_day_last{
            std::chrono::year{m.year}, std::chrono::month_day_last{std::chrono::month{
                                           m.month}}}.day()));
    const uint64_t last = first + length - 1;

    const uint64_t today = day_number(clock);
    // A lapsed streak shows as 0, so it marks no days.
    const uint32_t streak = state.shown_daily_streak(clock);
    const uint64_t last_daily = state.stats.last_daily;

    m.days.resize(length);
    for (unsigned i = 0; i < length; ++i) {
        CalendarDay& d = m.days[i];
        d.day = first + i;
        d.date = i + 1;
        d.weekday = weekday_of_day(d.day);
        d.today = d.day == today;
        d.later = d.day > today;
        // Marks the `streak` days ending at last_daily: with last_daily 100 and a streak of 3,
        // days 98, 99 and 100 are marked. Testing `d.day <= last_daily` first keeps the
        // subtraction from wrapping.
        d.in_streak = streak > 0 && d.day <= last_daily && last_daily - d.day < streak;
    }
    // Starts at the first recorded day of the month. Stopping at `last` keeps every index inside
    // `days`.
    const auto from = std::lower_bound(
        state.daily_record.begin(), state.daily_record.end(), first,
        [](const DailyDay& d, uint64_t day) { return d.day < day; });
    for (auto it = from; it != state.daily_record.end() && it->day <= last; ++it) {
        CalendarDay& d = m.days[it->day - first];
        d.state = it->state;
        if (it->solved()) d.time = time_of(it->time);
    }
    return m;
}

}  // namespace tallyrow
