#include <algorithm>
#include <cmath>

#include "game/state/state.hpp"

namespace tallyrow {

bool GameState::roll_over_day(const Clock& clock) {
    if (before_epoch(clock)) return false;
    const uint64_t today = day_number(clock);
    // A stored day later than today (a clock that was once far ahead) is a changed day too, or
    // the daily puzzle would not be offered again until that day came.
    if (daily_day == today) return false;
    // A day's paused puzzle waits only for its own day.
    if (paused_daily && paused_daily->day != today) paused_daily.reset();
    Puzzle daily = daily_puzzle(today);
    daily_day = today;
    const bool solved_already = std::any_of(history.begin(), history.end(), [&](const Entry& e) {
        return !e.is_skipped() && puzzles_match(e.puzzle, daily);
    });
    const DailyDay* filed = find_day(daily_record, today);
    if (solved_already || (filed && filed->solved())) return false;
    load_puzzle(daily, std::nullopt, clock);
    daily_of = today;
    detour = false;
    close_overlays();
    return true;
}

Outcome GameState::play_today(const Clock& clock) {
    const uint64_t today = day_number(clock);
    daily_day = today;
    load_puzzle(daily_puzzle(today), std::nullopt, clock);
    daily_of = today;
    detour = false;
    close_overlays();
    return Outcome::PuzzleChanged;
}

void GameState::record_daily_solve(std::optional<float> time, const Clock& clock) {
    if (!daily_of) return;
    const bool on_day = !before_epoch(clock) && *daily_of == day_number(clock);
    const DayState state = on_day ? DayState::SolvedOnDay : DayState::SolvedLater;
    note_day(daily_record,
             DailyDay{*daily_of, state, time, now_seconds(clock), digits_text(puzzle.digits)});
    // The counters vouch for their streak's days even where the record has not kept them.
    for (const DailyDay& day : record_from_history({}, stats)) note_day(daily_record, day);
    daily_stats_from_record(daily_record, stats);
}

void GameState::file_history_days() {
    daily_record = merge_daily_record(daily_record, record_from_history(history, stats));
    daily_stats_from_record(daily_record, stats);
}

uint32_t GameState::shown_daily_streak(const Clock& clock) const {
    if (before_epoch(clock)) return stats.daily_streak;
    const uint64_t today = day_number(clock);
    // today ≤ last_daily + 1, written so that it cannot overflow
    return today == 0 || today - 1 <= stats.last_daily ? stats.daily_streak : 0;
}

bool GameState::todays_daily_unsolved(const Clock& clock) const {
    return phase == Phase::Playing && daily_of == day_number(clock);
}

std::optional<uint32_t> GameState::daily_ends_in_minutes(const Clock& clock) const {
    if (!todays_daily_unsolved(clock)) return std::nullopt;
    const double left = seconds_to_next_day(clock);
    if (left > 3600.0) return std::nullopt;
    return static_cast<uint32_t>(std::ceil(left / 60.0));
}

std::optional<uint64_t> GameState::past_daily_day(const Clock& clock) const {
    if (!daily_of || *daily_of == day_number(clock)) return std::nullopt;
    return daily_of;
}

bool GameState::result_card_due(Outcome outcome, const Clock& clock) const {
    return outcome == Outcome::PuzzleSolved && phase == Phase::Solved &&
           daily_of == day_number(clock);
}

bool GameState::result_card_available(const Clock& clock) const {
    return phase == Phase::Solved && daily_of == day_number(clock);
}

Outcome GameState::open_result_card(const Clock& clock) {
    if (!result_card_available(clock)) return Outcome::Ignored;
    close_overlays();
    open_overlay(Overlay::ResultCard);
    return Outcome::Redraw;
}

bool GameState::todays_daily_solved(const Clock& clock) const {
    const uint64_t today = day_number(clock);
    if (phase == Phase::Solved && daily_of == today) return true;
    if (const DailyDay* day = find_day(daily_record, today); day && day->solved()) return true;
    const auto solved = [](const Entry& e) { return !e.is_skipped(); };
    if (std::any_of(history.begin(), history.end(),
                    [&](const Entry& e) { return solved(e) && e.daily == today; })) {
        return true;
    }
    // Also solved as an ordinary puzzle: the same digits and target, as the day rollover sees it.
    const Puzzle daily = daily_puzzle(today);
    return std::any_of(history.begin(), history.end(),
                       [&](const Entry& e) { return solved(e) && puzzles_match(e.puzzle, daily); });
}

bool GameState::today_offered(const Clock& clock) const {
    if (before_epoch(clock) || daily_of == day_number(clock)) return false;
    if (phase == Phase::Playing) {
        // Today's daily puzzle of a day that has ended while it stood on the board: its day is
        // over, and the new one is a press away.
        if (!daily_of || *daily_of != daily_day || *daily_of >= day_number(clock)) return false;
    } else if (!detour && !daily_of) {
        // A past day is a detour even after a restart forgot how the board came to it.
        return false;
    }
    return !todays_daily_solved(clock);
}

std::vector<std::size_t> GameState::this_weeks_dailies(const Clock& clock) const {
    const uint64_t today = day_number(clock);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].daily && is_this_weeks_daily(*history[i].daily, today)) out.push_back(i);
    }
    return out;
}

}  // namespace tallyrow
