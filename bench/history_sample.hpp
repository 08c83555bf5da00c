// A game with a long, varied history: runs of solves, skips, daily puzzles, short and long times.
#pragma once

#include <cstddef>
#include <vector>

#include "core/puzzle.hpp"
#include "core/rng.hpp"
#include "game/state/clock.hpp"
#include "game/state/state.hpp"

namespace tallyrow {

inline GameState game_with_history(std::size_t entries, const Clock& wall) {
    GameState state = GameState::fresh(Rng(2024), wall);
    const uint64_t today = day_number(wall);
    // A few dozen distinct puzzles of four and five digits, reused round the history.
    std::vector<Puzzle> puzzles;
    Rng rng(99);
    Settings five;
    five.length = 5;
    five.max_ops = 4;
    for (int i = 0; i < 48; ++i) puzzles.push_back(generate(i % 3 == 2 ? five : Settings{}, rng));

    uint32_t streak = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        Entry e;
        e.puzzle = puzzles[i % puzzles.size()];
        e.started = now_seconds(wall) - static_cast<double>(entries - i) * 600;
        const std::size_t from_end = entries - i;
        if (i % 7 == 3) {
            streak = 0;
        } else {
            e.solved = e.puzzle.solution;
            e.streak = ++streak;
            if (i % 5 != 0) e.time = static_cast<float>(5 + (i * 37) % 400) + 0.4f;
        }
        if (from_end % 4 == 1 && from_end / 4 < 10) e.daily = today - from_end / 4;
        state.history.push_back(std::move(e));
    }
    state.stats.solved = static_cast<uint32_t>(entries);
    state.stats.streak = streak;
    state.stats.best_streak = 9;
    state.stats.daily_streak = 3;
    state.stats.best_daily_streak = 5;
    state.stats.last_daily = today - 1;
    return state;
}

// Ten years of daily puzzles, one day in eight skipped and one in five solved a day late, the
// last 40 days a streak: the record a player of every day keeps.
inline DailyRecord decade_of_dailies(uint64_t today) {
    DailyRecord record;
    for (uint64_t back = 3650; back >= 1; --back) {
        const uint64_t day = today - back;
        DailyDay d{day, DayState::SolvedOnDay, static_cast<float>(20 + (day * 37) % 300),
                   static_cast<double>(day) * 86400 + 3600, "4577"};
        if (back > 40 && day % 8 == 0) d = DailyDay{day, DayState::Skipped, {}, 0, "4577"};
        if (back > 40 && day % 5 == 0) d.state = DayState::SolvedLater;
        record.push_back(d);
    }
    return record;
}

}  // namespace tallyrow
