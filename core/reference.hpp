#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/eval.hpp"
#include "core/puzzle.hpp"

// The generator and the solver exactly as their steps read, one row and one attempt at a time.
// The library's own `generate` and `solve` must give the same results faster; tests and benchmarks
// compare against these. Not linked into the game.
namespace tallyrow::reference {

Puzzle generate(const Settings& settings, Rng& rng);

std::optional<Row> solve(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                         bool require_operator);

}  // namespace tallyrow::reference
