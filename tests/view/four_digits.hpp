// The puzzle most view and window tests play: 4 2 7 1 = 35, solved by 42 − 7 × 1.
#pragma once

#include "core/puzzle.hpp"

namespace tallyrow {

inline Puzzle four_digits() {
    Puzzle p;
    p.digits = {4, 2, 7, 1};
    p.target = 35;
    p.solution = {Token::digit(4), Token::digit(2),    Token::op(Op::Sub),
                  Token::digit(7), Token::op(Op::Mul), Token::digit(1)};
    p.ops = default_ops();
    return p;
}

}  // namespace tallyrow
