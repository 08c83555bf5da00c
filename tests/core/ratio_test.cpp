/*
 * Table-driven checks of Ratio arithmetic and of the text the board shows for a ratio. apply is
 * expected to return its result in lowest terms with any sign on the numerator. It is expected to
 * return nothing on division by zero, and nothing when the exact result's numerator or denominator
 * does not fit in int64_t. display_value is compared string for string against the board's
 * wording.
 */
#include "core/ratio.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tallyrow {
namespace {

// kMin has no positive counterpart in int64_t, so any case that would negate it, or move its sign
// up out of a denominator, is expected to give nothing.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct ApplyCase {
    Ratio a;
    Op op;
    Ratio b;
    // nullopt marks a case apply must refuse, so the comparison passes only if apply also returns
    // an empty optional.
    std::optional<Ratio> want;
};

TEST(Apply, GivesLowestTermsOrNothing) {
    // Worked reductions: 3 / −6 gives −1/2 with the sign on top. kMin / 68 is −2^63/68, and
    // gcd(2^63, 68) = 4, giving −(2^61)/17. The last row reaches the same value: over 2·34 = 68,
    // −271275648142787523·34 − 13·2 is exactly −2^63.
    const ApplyCase cases[] = {
        ApplyCase{{7, 1}, Op::Div, {2, 1}, Ratio{7, 2}},
        ApplyCase{{6, 1}, Op::Div, {3, 1}, Ratio{2, 1}},
        ApplyCase{{4, 1}, Op::Div, {0, 1}, std::nullopt},
        ApplyCase{{0, 1}, Op::Div, {5, 1}, Ratio{0, 1}},
        ApplyCase{{1, 2}, Op::Add, {1, 2}, Ratio{1, 1}},
        ApplyCase{{1, 3}, Op::Sub, {1, 3}, Ratio{0, 1}},
        ApplyCase{{2, 3}, Op::Mul, {3, 2}, Ratio{1, 1}},
        ApplyCase{{3, 1}, Op::Div, {-6, 1}, Ratio{-1, 2}},
        ApplyCase{{-3, 1}, Op::Div, {-6, 1}, Ratio{1, 2}},
        // Overflow at the 64-bit limits.
        ApplyCase{{kMax, 1}, Op::Add, {1, 1}, std::nullopt},
        ApplyCase{{0, 1}, Op::Sub, {kMin, 1}, std::nullopt},
        ApplyCase{{kMin, 1}, Op::Sub, {1, 1}, std::nullopt},
        ApplyCase{{kMin, 1}, Op::Add, {0, 1}, Ratio{kMin, 1}},
        ApplyCase{{kMax, 1}, Op::Sub, {kMax, 1}, Ratio{0, 1}},
        ApplyCase{{kMax, 1}, Op::Mul, {2, 1}, std::nullopt},
        ApplyCase{{kMin, 1}, Op::Mul, {-1, 1}, std::nullopt},
        ApplyCase{{kMin, 1}, Op::Div, {-1, 1}, std::nullopt},  // +2^63 does not fit
        ApplyCase{{kMin, 1}, Op::Div, {1, 1}, Ratio{kMin, 1}},
        ApplyCase{{1, kMax}, Op::Add, {1, 2}, std::nullopt},  // the denominator overflows
        ApplyCase{{1, 1}, Op::Div, {kMin, 1}, std::nullopt},  // 1/-2^63 cannot move its sign up
        ApplyCase{{2, 1}, Op::Div, {kMin, 1}, Ratio{-1, int64_t{1} << 62}},
        ApplyCase{{kMin, 1}, Op::Div, {kMin, 1}, Ratio{1, 1}},
        ApplyCase{{0, 1}, Op::Div, {kMin, 1}, Ratio{0, 1}},
        // A numerator of -2^63 reduces by the true gcd, whose computation needs |-2^63|.
        ApplyCase{{kMin, 1}, Op::Div, {68, 1}, Ratio{-(int64_t{1} << 61), 17}},
        ApplyCase{{kMin, 1}, Op::Div, {int64_t{1} << 62, 1}, Ratio{-2, 1}},
        ApplyCase{{-271275648142787523, 2}, Op::Sub, {13, 34}, Ratio{-(int64_t{1} << 61), 17}}};
    // Comparing std::optional values matches an empty result only against nullopt, and otherwise
    // compares the Ratio values themselves.
    for (const ApplyCase& c : cases) {
        EXPECT_EQ(apply(c.op, c.a, c.b), c.want);
    }
}

struct DisplayCase {
    Ratio r;
    const char* want;
};

TEST(DisplayValue, ShowsBoardText) {
    // Exact values with at most two decimal places print plainly (7/2 is "3.5"); others get two
    // places and an ellipsis, so −5/3 shows "-1.67…". A positive value too small for two places
    // prints a bare "0", while a negative one keeps its sign as "-0.00…".
    const DisplayCase cases[] = {
        DisplayCase{{42, 1}, "42"}, DisplayCase{{-8, 1}, "-8"}, DisplayCase{{0, 1}, "0"},
        DisplayCase{{7, 2}, "3.5"}, DisplayCase{{1, 4}, "0.25"}, DisplayCase{{-3, 2}, "-1.5"},
        DisplayCase{{2, 3}, "0.67\u2026"}, DisplayCase{{1, 3}, "0.33\u2026"},
        DisplayCase{{-5, 3}, "-1.67\u2026"}, DisplayCase{{-7, 3}, "-2.33\u2026"},
        DisplayCase{{1, 8}, "0.12\u2026"}, DisplayCase{{kMin, 1}, "-9223372036854775808"},
        // Negative values that round to zero never show "-0".
        DisplayCase{{-1, 3024}, "-0.00\u2026"}, DisplayCase{{-1, 1000000000000}, "-0.00\u2026"},
        DisplayCase{{1, 1000000000000}, "0"}};
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(display_value(c.r), c.want);
    }
}

}  // namespace
}  // namespace tallyrow
