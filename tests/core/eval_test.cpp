/*
 * Checks exact row evaluation and the helpers built on it. evaluate gives a reduced Ratio for a
 * row of digit and operator tokens: × and ÷ come before + and −, and steps run left to right. It
 * gives nullopt for a malformed row, for division by zero, or when int64 overflows. parse_row
 * joins adjacent digits into numbers. is_solved needs the puzzle's exact digits and a whole value
 * equal to the target. row_from_digits keeps the order of the digits.
 */
#include "core/eval.hpp"

#include <gtest/gtest.h>

#include "core/puzzle.hpp"
#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::row;

// A row written as text for the row helper, with its expected value, or nullopt when the row must
// be refused.
struct EvalCase {
    const char* row;
    std::optional<Ratio> want;
};

TEST(Evaluate, ValueOfRow) {
    // Values are compared in reduced form: 1/3*3 is 1/1, and 7/2 stays 7/2. A leading zero reads
    // through, so 04 is 4. INT64_MIN is reached as 0 − INT64_MAX − 1, and one further step is
    // refused.
    const EvalCase cases[] = {
        EvalCase{"", std::nullopt}, EvalCase{"+", std::nullopt}, EvalCase{"+-", std::nullopt},
        EvalCase{"+1", std::nullopt}, EvalCase{"1+", std::nullopt}, EvalCase{"1+*2", std::nullopt},
        EvalCase{"7", Ratio{7, 1}}, EvalCase{"123", Ratio{123, 1}}, EvalCase{"04", Ratio{4, 1}},
        EvalCase{"2+3*4", Ratio{14, 1}}, EvalCase{"2*3+4", Ratio{10, 1}},
        EvalCase{"8-2-3", Ratio{3, 1}}, EvalCase{"8/4/2", Ratio{1, 1}},
        EvalCase{"1/3*3", Ratio{1, 1}}, EvalCase{"9/0", std::nullopt},
        EvalCase{"1-9", Ratio{-8, 1}}, EvalCase{"6-8", Ratio{-2, 1}}, EvalCase{"7/2", Ratio{7, 2}},
        EvalCase{"42-7", Ratio{35, 1}}, EvalCase{"1-2*3+4/8", Ratio{-9, 2}},
        EvalCase{"9/0+1", std::nullopt}, EvalCase{"1+9/0", std::nullopt},
        EvalCase{"999999999999999999", Ratio{999999999999999999, 1}},
        EvalCase{"9999999999999999999", std::nullopt},  // nineteen 9s overflow
        EvalCase{"9999999999999999999+", std::nullopt},
        EvalCase{"9223372036854775807", Ratio{INT64_MAX, 1}},
        EvalCase{"9223372036854775807+1", std::nullopt},
        EvalCase{"0-9223372036854775807-1", Ratio{INT64_MIN, 1}},
        EvalCase{"0-9223372036854775807-1-1", std::nullopt},
        // The fold reaches -2^63/68 and must reduce by the true gcd 4.
        EvalCase{"0-271275648142787523/2-13/34", Ratio{-(int64_t{1} << 61), 17}}};
    for (const EvalCase& c : cases) {
        EXPECT_EQ(evaluate(row(c.row)), c.want) << c.row;
    }
}

TEST(ParseRow, JoinsDigitsIntoNumbers) {
    // The leading zero in 05 gives 5. Twenty digits overflow int64, so that row is refused.
    auto parsed = parse_row(row("42-7*05"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->numbers, (std::vector<int64_t>{42, 7, 5}));
    EXPECT_EQ(parsed->operators, (std::vector<Op>{Op::Sub, Op::Mul}));
    EXPECT_FALSE(parse_row(row("1++2")));
    EXPECT_FALSE(parse_row(row("99999999999999999999")));
}

TEST(IsSolved, NeedsTheSameDigitsAndTheExactTarget) {
    Puzzle p{{4, 2, 7, 1}, row("42-7*1"), 35, default_ops()};
    EXPECT_TRUE(is_solved(p, row("42-7*1")));
    EXPECT_TRUE(is_solved(p, row("1*42-7")));     // any order of the digits
    EXPECT_FALSE(is_solved(p, row("42-7")));      // a digit missing
    EXPECT_FALSE(is_solved(p, row("42-7*1*1")));  // a digit doubled
    EXPECT_FALSE(is_solved(p, row("42-7*1+0")));  // an extra digit
    // Every digit is used, but 427 − 1 is 426, not 35.
    EXPECT_FALSE(is_solved(p, row("427-1")));
    Puzzle q{{3, 5, 2}, row("35/2"), 17, default_ops()};
    // 35/2 is 17.5, so neither 17 nor 18 matches: the value must be whole and equal to the target.
    EXPECT_FALSE(is_solved(q, row("35/2")));
    q.target = 18;
    EXPECT_FALSE(is_solved(q, row("35/2")));
}

TEST(RowFromDigits, KeepsTheOrder) {
    std::vector<uint8_t> digits{4, 2, 7, 1};
    EXPECT_EQ(row_from_digits(digits), row("4271"));
    // An empty digit list gives an empty row.
    EXPECT_TRUE(row_from_digits({}).empty());
}

}  // namespace
}  // namespace tallyrow
