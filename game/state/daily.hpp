#pragma once

#include <cstdint>

#include "game/state/clock.hpp"

namespace tallyrow {

// Counters and streaks; stored with the game.
struct Stats {
    uint32_t solved = 0;  // every solve, replays included
    uint32_t streak = 0;  // solves since the last puzzle left unsolved
    uint32_t best_streak = 0;
    uint32_t daily_streak = 0;  // consecutive days ending at last_daily
    uint32_t best_daily_streak = 0;
    uint64_t last_daily = 0;  // day whose daily puzzle was last solved on its day; 0 for none

    friend bool operator==(const Stats&, const Stats&) = default;
};

// A daily puzzle of `day` belongs to this week's when it is today's or one of the six before.
constexpr bool is_this_weeks_daily(uint64_t day, uint64_t today) {
    return day >= today || today - day < 7;
}

}  // namespace tallyrow
