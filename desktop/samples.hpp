#pragma once

#include <optional>
#include <string_view>

#include "game/state/clock.hpp"
#include "game/state/state.hpp"

namespace tallyrow {

// A fixed moment (2026-12-16 12:00 UTC) for pictures that must not change from run to run.
inline constexpr double SAMPLE_TIME = 1797422400.0;

// A game in a typical situation, for pictures and benchmarks: "board" (today's puzzle with an
// operator placed), "solved", "drag" (an operator from the row held over the take-out zone's
// side), "menu", "help", "settings", "history" or "stats". None for any other name.
std::optional<GameState> sample_state(std::string_view name, const Clock& clock);

}  // namespace tallyrow
