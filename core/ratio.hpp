#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/op.hpp"

namespace tallyrow {

// An exact fraction in lowest terms with a positive denominator.
struct Ratio {
    int64_t num = 0;
    int64_t den = 1;

    friend bool operator==(const Ratio&, const Ratio&) = default;
};

// a op b; empty on division by zero or on 64-bit overflow anywhere in the computation.
std::optional<Ratio> apply(Op op, Ratio a, Ratio b);

// The text in which the board shows a row's value: "42", "3.5", "0.33…".
std::string display_value(Ratio r);

}  // namespace tallyrow
