// The statistics panel's operations: opening it, moving its calendar, and playing a past day's
// daily puzzle from it.
#include <algorithm>

#include "game/state/figures.hpp"
#include "game/state/state.hpp"

namespace tallyrow {

Outcome GameState::open_stats(const Clock& clock) {
    open_overlay(Overlay::Statistics);
    history_scroll = 0.0f;
    calendar_month = month_of_day(day_number(clock));
    return Outcome::Redraw;
}

Outcome GameState::step_calendar(int step, const Clock& clock) {
    const int64_t oldest = oldest_month(*this, clock);
    const int64_t newest = month_of_day(day_number(clock));
    const int64_t wanted = std::clamp<int64_t>(int64_t{calendar_month} + step, oldest, newest);
    if (wanted == calendar_month) return Outcome::Ignored;
    calendar_month = static_cast<uint32_t>(wanted);
    return Outcome::Redraw;
}

Outcome GameState::open_daily(uint64_t day, const Clock& clock) {
    const uint64_t today = day_number(clock);
    if (day > today) return Outcome::Ignored;
    if (day == today) {
        return play_today(clock);
    }
    // As a shared link does: a touched board is filed as skipped with the streak kept, and a
    // puzzle solved before shows that solve.
    load_puzzle(daily_puzzle(day), std::nullopt, clock);
    // The day is marked even when its puzzle was solved as an ordinary one; record_daily_solve
    // only ever counts today's, so a solve here is never a daily solve.
    daily_of = day;
    close_overlays();
    return Outcome::PuzzleChanged;
}

}  // namespace tallyrow
