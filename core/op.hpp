#pragma once

#include <array>
#include <cstdint>

namespace tallyrow {

// The numbering is stored in saved games; strength follows from it (2 and up bind tighter).
enum class Op : uint8_t { Add = 0, Sub = 1, Mul = 2, Div = 3 };

// The one order in which operators are listed by kind: pools, caps, puzzle text, tray, settings.
inline constexpr std::array<Op, 4> OPERATOR_ORDER = {Op::Mul, Op::Div, Op::Add, Op::Sub};

constexpr bool is_high(Op op) { return static_cast<uint8_t>(op) >= 2; }

// Index of `op` within OPERATOR_ORDER (× 0, ÷ 1, + 2, − 3).
constexpr std::size_t order_index(Op op) {
    switch (op) {
        case Op::Mul: return 0;
        case Op::Div: return 1;
        case Op::Add: return 2;
        case Op::Sub: return 3;
    }
    return 0;
}

}  // namespace tallyrow
