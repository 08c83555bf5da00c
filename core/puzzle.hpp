#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/eval.hpp"
#include "core/op.hpp"
#include "core/rng.hpp"

namespace tallyrow {

struct Puzzle {
    std::vector<uint8_t> digits;  // in the order shown
    Row solution;                 // one row that solves it
    int64_t target = 0;
    std::vector<Op> ops;  // the operator pool, grouped by kind in OPERATOR_ORDER

    friend bool operator==(const Puzzle&, const Puzzle&) = default;
};

// Generation parameters. A default-constructed Settings holds the defaults.
struct Settings {
    uint64_t length = 4;
    uint64_t min_ops = 1;
    uint64_t max_ops = 3;
    std::array<std::optional<uint8_t>, 4> limits{};  // caps in OPERATOR_ORDER; empty = as many as gaps
    std::vector<uint8_t> numbers{1, 2, 3, 4, 5, 6, 7, 8, 9};
    bool no_trivial = false;
    std::optional<int64_t> target_min;
    std::optional<int64_t> target_max;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Attempts after which the spare-1 test and the target range are no longer applied.
inline constexpr uint32_t MAX_ATTEMPTS = 5000;

// Attempts after which settings count as unable to give a whole-number candidate at all (only ÷
// in every gap with digits that never divide evenly, say); `generate` then makes a puzzle with
// the default settings from the generator where it stands, so it never runs for ever.
inline constexpr uint32_t GIVE_UP_ATTEMPTS = 2 * MAX_ATTEMPTS;

// Four of each operator in OPERATOR_ORDER: × × × × ÷ ÷ ÷ ÷ + + + + − − − −.
std::vector<Op> default_ops();

// Always returns a solvable puzzle; advances rng past every draw.
Puzzle generate(const Settings& settings, Rng& rng);

// The daily puzzle of day `day` (days since 1970-01-01 UTC); the same everywhere.
Puzzle daily_puzzle(uint64_t day);

}  // namespace tallyrow
