#include "game/state/figures.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>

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

}  // namespace

std::optional<uint32_t> Figures::solved_percent() const {
    if (finished == 0) return std::nullopt;
    return static_cast<uint32_t>(std::lround(100.0 * static_cast<double>(solved_in_history) /
                                             static_cast<double>(finished)));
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
        if (!e.time || !std::isfinite(*e.time) || *e.time < 0) continue;
        const double t = *e.time;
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
        oldest = std::min(oldest, day_of_seconds(e.started));
        if (e.daily) oldest = std::min(oldest, *e.daily);
    }
    return month_of_day(oldest);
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
    return m;
}

}  // namespace tallyrow
