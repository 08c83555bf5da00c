#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/op.hpp"
#include "core/ratio.hpp"

namespace tallyrow {

struct Puzzle;

// One block of a row: a digit or an operator.
struct Token {
    enum class Kind : uint8_t { Digit, Op };

    Kind kind = Kind::Digit;
    uint8_t value = 0;  // the digit, or the Op's code

    static constexpr Token digit(uint8_t d) { return Token{Kind::Digit, d}; }
    static constexpr Token op(Op o) { return Token{Kind::Op, static_cast<uint8_t>(o)}; }

    constexpr bool is_digit() const { return kind == Kind::Digit; }
    constexpr bool is_op() const { return kind == Kind::Op; }
    constexpr uint8_t as_digit() const { return value; }
    constexpr Op as_op() const { return static_cast<Op>(value); }

    friend constexpr bool operator==(const Token&, const Token&) = default;
};

using Row = std::vector<Token>;

struct ParsedRow {
    std::vector<int64_t> numbers;  // one more than operators
    std::vector<Op> operators;
};

// Joins neighbouring digits into numbers; empty for a malformed row or an overflowing number.
std::optional<ParsedRow> parse_row(std::span<const Token> row);

// The exact value of a row, × and ÷ before + and −, left to right within a strength.
std::optional<Ratio> evaluate(std::span<const Token> row);

// The row holds the puzzle's digits in any order and its value is exactly the target.
bool is_solved(const Puzzle& puzzle, std::span<const Token> row);

// The row every puzzle starts with: its digits in order, no operators.
Row row_from_digits(std::span<const uint8_t> digits);

}  // namespace tallyrow
