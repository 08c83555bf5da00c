#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/eval.hpp"
#include "core/op.hpp"

namespace tallyrow {

// The first row, arrangements in ascending order and fillings in ascending order, that uses
// every digit once, no more operators of a kind than the pool holds, and has the value target.
// `digits` must not be empty.
std::optional<Row> solve(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                         bool require_operator);

// Whether `solve` would find a row; faster, because any row will do.
bool has_solution(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                  bool require_operator);

}  // namespace tallyrow
