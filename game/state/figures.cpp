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

uint64_t day_of_seconds(double seconds) {
    if (!(seconds > 0)) return 0;
    const double days = std::floor(seconds / DAY_SECONDS);
    return days >= static_cast<double>(CALENDAR_END_DAY) ? CALENDAR_END_DAY
                                                         : static_cast<uint64_t>(days);
}

std::size_t range_of(double seconds) {
    std::size_t at = 0;
    for (std::size_t i = 1; i < std::size(TIME_RANGE_EDGES); ++i) {
        if (seconds >= TIME_RANGE_EDGES[i]) at = i;
    }
    return at;
}

double median_of(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

std::chrono::year_month_day date_of(uint64_t day) {
    const auto clamped = static_cast<int>(std::min(day, CALENDAR_END_DAY - 1));
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{clamped}}};
}

uint64_t day_of_date(int year, unsigned month, unsigned date) {
    const std::chrono::sys_days d = std::chrono::year_month_day{
        std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{date}};
    return static_cast<uint64_t>(d.time_since_epoch().count());
}

// When a solve ended: it began at `started` and took `time` (under 2 seconds when untimed).
uint64_t solve_day(const Entry& e) {
    return day_of_seconds(e.started + (e.time ? static_cast<double>(*e.time) : 0.0));
}

// A time the chart and the figures can use: present, a number, not negative.
std::optional<double> time_of(const Entry& e) {
    if (!e.time || !std::isfinite(*e.time) || *e.time < 0) return std::nullopt;
    return static_cast<double>(*e.time);
}

// The days of the stored daily streak: `daily_streak` days ending at `last_daily`, each of them
// solved on the day, whether or not its entry is still in the history. Empty when first > last.
struct DayRange {
    uint64_t first = 1;
    uint64_t last = 0;
    bool contains(uint64_t day) const { return first <= day && day <= last; }
    uint64_t size() const { return first > last ? 0 : last - first + 1; }
};

DayRange streak_days(const Stats& stats) {
    if (stats.daily_streak == 0) return {};
    // A streak longer than the days since the epoch can only come from a damaged file.
    const uint64_t length =
        stats.last_daily < stats.daily_streak ? stats.last_daily + 1 : stats.daily_streak;
    return {stats.last_daily - (length - 1), stats.last_daily};
}

DailyFigures daily_figures(const GameState& state) {
    std::set<uint64_t> played;
    std::map<uint64_t, std::optional<double>> on_day;  // the day's fastest solve on the day
    for (const Entry& e : state.history) {
        if (!e.daily) continue;
        played.insert(*e.daily);
        if (e.is_skipped() || solve_day(e) != *e.daily) continue;
        std::optional<double>& fastest = on_day[*e.daily];
        if (const std::optional<double> t = time_of(e)) {
            fastest = fastest ? std::min(*fastest, *t) : *t;
        }
    }
    const DayRange streak = streak_days(state.stats);
    DailyFigures f;
    f.played = static_cast<std::size_t>(streak.size());
    f.solved_on_day = f.played;
    for (const uint64_t day : played) {
        if (!streak.contains(day)) ++f.played;
    }
    std::vector<double> times;
    for (const auto& [day, fastest] : on_day) {
        if (!streak.contains(day)) ++f.solved_on_day;
        if (fastest) times.push_back(*fastest);
    }
    f.timed = times.size();
    if (!times.empty()) {
        f.best = *std::min_element(times.begin(), times.end());
        f.median = median_of(times);
    }
    return f;
}

}  // namespace

std::optional<uint32_t> whole_percent(std::size_t part, std::size_t whole) {
    if (whole == 0) return std::nullopt;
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

    std::map<std::size_t, std::vector<double>> by_digits;
    std::vector<uint32_t> counts(std::size(TIME_RANGE_EDGES), 0);
    std::optional<std::size_t> latest;
    for (const Entry& e : state.history) {
        if (e.is_skipped()) continue;
        ++f.solved_in_history;
        // A solve under 2 seconds has no time: it is counted above but not timed.
        const std::optional<double> time = time_of(e);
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
    if (latest) {
        std::size_t first = 0, last = counts.size() - 1;
        while (counts[first] == 0) ++first;
        while (counts[last] == 0) --last;
        for (std::size_t i = first; i <= last; ++i) {
            TimeRange r;
            r.from = TIME_RANGE_EDGES[i];
            if (i + 1 < std::size(TIME_RANGE_EDGES)) r.to = TIME_RANGE_EDGES[i + 1];
            r.count = counts[i];
            r.latest = i == *latest;
            f.chart.push_back(r);
        }
    }
    f.daily = daily_figures(state);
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

unsigned weekday_of_day(uint64_t day) {
    // 1 January 1970 was a Thursday.
    return static_cast<unsigned>((day + 3) % 7);
}

uint32_t oldest_month(const GameState& state, const Clock& clock) {
    uint64_t oldest = day_number(clock);
    for (const Entry& e : state.history) {
        // A start of 0 is no start at all (entries of the older format), not January 1970.
        if (e.started > 0) oldest = std::min(oldest, day_of_seconds(e.started));
        if (e.daily) oldest = std::min(oldest, *e.daily);
    }
    const uint32_t current = month_of_day(day_number(clock));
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
        d.in_streak = streak > 0 && d.day <= last_daily && last_daily - d.day < streak;
    }
    // Newest entries first, so that of two solves of a day the newer one is shown.
    for (std::size_t i = state.history.size(); i-- > 0;) {
        const Entry& e = state.history[i];
        if (!e.daily || *e.daily < first || *e.daily > last) continue;
        CalendarDay& d = m.days[*e.daily - first];
        DayState s = DayState::Skipped;
        if (!e.is_skipped()) {
            s = solve_day(e) == *e.daily ? DayState::SolvedOnDay : DayState::SolvedLater;
        }
        if (s > d.state) {
            d.state = s;
            d.time = e.time ? std::optional<double>(*e.time) : std::nullopt;
        }
    }
    // The daily streak vouches for its days, also those whose entries the history no longer
    // holds (trimmed at its limit, or cleared).
    const DayRange known = streak_days(state.stats);
    for (CalendarDay& d : m.days) {
        if (known.contains(d.day) && d.state != DayState::SolvedOnDay) {
            d.state = DayState::SolvedOnDay;
            d.time.reset();
        }
    }
    return m;
}

}  // namespace tallyrow
