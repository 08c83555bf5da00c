/*
 * Pins the puzzle generator to fixed expectations. For each named settings variant and seed,
 * generate must give the listed digits, solution, target and pool, and leave the Rng in a listed
 * state. Broader tests run many seeds per variant and check the following: the solution solves the
 * puzzle, uses the digits as a permutation, and stays within the pool; the pool is in operator
 * order; and each variant keeps its own promise. Further tests cover determinism, refusal of a
 * spare 1 under no_trivial, the fallback when no whole candidate exists, store settings beyond the
 * panel's range, daily puzzles and the default pool.
 */
#include "core/puzzle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/solve.hpp"
#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::digit_text;
using testing::row;
using testing::text;

// Finds each operator's sign by writing the row 1 op 1 and taking its middle character. This way
// the pool text uses the same signs as the row text.
std::string pool_text(const std::vector<Op>& ops) {
    std::string s;
    for (Op op : ops) s += text(Row{Token::digit(1), Token::op(op), Token::digit(1)})[1];
    return s;
}

// The tests loop from kDefault to kNeverWhole and print the numeric value in traces, so new names
// must go before kNeverWhole to be covered.
enum SettingsName {
    kDefault,
    kAllCapsZero,
    kNoMulDiv,
    kThreeDigitsPlusCap9,
    kNoValidNumbers,
    kOnlySevens,
    kMinAboveMax,
    kNoOperators,
    kUnreachableTarget,
    kFiveNoTrivial,
    kNoTrivialRange,
    kTwoDivOnly,
    kOneDigit,
    kZeroLength,
    kNeverWhole,
};

Settings settings_for(SettingsName name) {
    Settings s;
    // An empty cap leaves that operator unlimited. Caps run in the order ×, ÷, +, −, as the
    // kNoMulDiv pool +++--- shows.
    constexpr std::optional<uint8_t> any;
    switch (name) {
        case kDefault:
            break;
        // The table gives exactly the kDefault puzzles and states for this variant, so caps that
        // are all zero act as no caps.
        case kAllCapsZero:
            s.limits = {0, 0, 0, 0};
            break;
        case kNoMulDiv:
            s.limits = {0, 0, any, any};
            break;
        case kThreeDigitsPlusCap9:
            s.length = 3;
            s.limits = {any, any, 9, any};
            break;
        // None of 0, 10 or 12 lies in 1 to 9, and the table shows the kDefault results. The checks
        // below only accept digits from 1 to 9.
        case kNoValidNumbers:
            s.numbers = {0, 10, 12};
            break;
        case kOnlySevens:
            s.numbers = {7};
            break;
        case kMinAboveMax:
            // With min above max, the test below expects exactly one operator in every solution.
            s.min_ops = 3;
            s.max_ops = 1;
            break;
        case kNoOperators:
            // With no operators, the solution is the digits joined into one number, in some order;
            // for example, digits 7157 give 5177.
            s.min_ops = 0;
            s.max_ops = 0;
            break;
        case kUnreachableTarget:
            // No candidate reaches 10^9. The table shows targets such as 21, −26 and 2144 coming
            // back instead.
            s.target_min = 1000000000;
            s.target_max = 1000000000;
            break;
        case kFiveNoTrivial:
            s.length = 5;
            s.max_ops = 4;
            s.no_trivial = true;
            break;
        case kNoTrivialRange:
            s.no_trivial = true;
            s.target_min = 10;
            s.target_max = 99;
            break;
        case kTwoDivOnly:
            // With one gap, only ÷, and digits 2 or 3, the table's puzzles are 2/2 and 3/3, both
            // with target 1.
            s.length = 2;
            s.max_ops = 1;
            s.limits = {0, any, 0, 0};
            s.numbers = {2, 3};
            break;
        case kOneDigit:
            // Lengths 1 and 0 both produce a one-digit puzzle with an empty pool, whose target is
            // that digit. The table gives identical rows for both.
            s.length = 1;
            break;
        case kZeroLength:
            s.length = 0;
            break;
        case kNeverWhole:
            // Only ÷, in every gap, between sevens: no candidate is ever a whole number.
            s.length = 3;
            s.min_ops = 2;
            s.limits = {0, any, 0, 0};
            s.numbers = {7};
            break;
    }
    return s;
}

// Digits and solution are stored as row text, and the pool as its sign string. state_after pins
// exactly how many draws generation used.
struct GenerateCase {
    SettingsName settings;
    uint64_t seed;
    const char* digits;
    const char* solution;
    int64_t target;
    const char* pool;
    uint64_t state_after;
};

// Computed by an independent implementation of the generator.
const GenerateCase kGenerateCases[] = {
    {kDefault, 0x0ULL, "4783", "4*8*7-3", 221, "***///+++---", 0xAFD9D6906CDB1637ULL},
    {kDefault, 0x1ULL, "5555", "555-5", 550, "***///+++---", 0x4E115049EC25924BULL},
    {kDefault, 0xDEADBEEFULL, "9589", "99+85", 184, "***///+++---", 0x850D3FF47E73FF14ULL},
    {kAllCapsZero, 0x0ULL, "4783", "4*8*7-3", 221, "***///+++---", 0xAFD9D6906CDB1637ULL},
    {kAllCapsZero, 0x1ULL, "5555", "555-5", 550, "***///+++---", 0x4E115049EC25924BULL},
    {kAllCapsZero, 0xDEADBEEFULL, "9589", "99+85", 184, "***///+++---", 0x850D3FF47E73FF14ULL},
    {kNoMulDiv, 0x0ULL, "1285", "1-258", -257, "+++---", 0xE3779B97F4A7C150ULL},
    {kNoMulDiv, 0x1ULL, "7751", "5-71+7", -59, "+++---", 0xE3779B97F4A7C14FULL},
    {kNoMulDiv, 0xDEADBEEFULL, "8586", "586-8", 578, "+++---", 0xE3779B9817450835ULL},
    {kThreeDigitsPlusCap9, 0x0ULL, "232", "3-2/2", 2, "**//++--", 0xBE1E08C47287358FULL},
    {kThreeDigitsPlusCap9, 0x1ULL, "715", "17-5", 12, "**//++--", 0xCC623AF8783354E6ULL},
    {kThreeDigitsPlusCap9, 0xDEADBEEFULL, "624", "6+42", 48, "**//++--", 0xBE1E08C495247C74ULL},
    {kNoValidNumbers, 0x0ULL, "4783", "4*8*7-3", 221, "***///+++---", 0xAFD9D6906CDB1637ULL},
    {kNoValidNumbers, 0x1ULL, "5555", "555-5", 550, "***///+++---", 0x4E115049EC25924BULL},
    {kNoValidNumbers, 0xDEADBEEFULL, "9589", "99+85", 184, "***///+++---", 0x850D3FF47E73FF14ULL},
    {kOnlySevens, 0x0ULL, "7777", "7*7*7-7", 336, "***///+++---", 0xAFD9D6906CDB1637ULL},
    {kOnlySevens, 0x1ULL, "7777", "777-7", 770, "***///+++---", 0x4E115049EC25924BULL},
    {kOnlySevens, 0xDEADBEEFULL, "7777", "777/7", 111, "***///+++---", 0xE3779B9817450835ULL},
    {kMinAboveMax, 0x0ULL, "3784", "4*783", 3132, "***///+++---", 0x4E115049EC25924CULL},
    {kMinAboveMax, 0x1ULL, "5555", "555-5", 550, "***///+++---", 0x4E115049EC25924BULL},
    {kMinAboveMax, 0xDEADBEEFULL, "5994", "459-9", 450, "***///+++---", 0x2344B9ADFDBE7B29ULL},
    {kNoOperators, 0x0ULL, "8215", "8215", 8215, "***///+++---", 0x454021DE755D453BULL},
    {kNoOperators, 0x1ULL, "7157", "5177", 5177, "***///+++---", 0x454021DE755D453AULL},
    {kNoOperators, 0xDEADBEEFULL, "5688", "6858", 6858, "***///+++---", 0x454021DE97FA8C20ULL},
    {kUnreachableTarget, 0x0ULL, "6287", "8*6-27", 21, "***///+++---", 0x7F7E95FDD2F72069ULL},
    {kUnreachableTarget, 0x1ULL, "3912", "3*1-29", -26, "***///+++---", 0x84F199C661DAF2AFULL},
    {kUnreachableTarget, 0xDEADBEEFULL, "2868", "8*268", 2144, "***///+++---",
     0xD517C336179D235EULL},
    {kFiveNoTrivial, 0x0ULL, "42518", "48*52-1", 2495, "****////++++----", 0x98C475F0F066A9CEULL},
    {kFiveNoTrivial, 0x1ULL, "76744", "7+7+64*4", 270, "****////++++----", 0x7C3C1188E50E6B1DULL},
    {kFiveNoTrivial, 0xDEADBEEFULL, "68875", "65-8*78", -559, "****////++++----",
     0x98C475F11303F0B3ULL},
    {kNoTrivialRange, 0x0ULL, "6345", "4+65-3", 66, "***///+++---", 0x1A738B426458E733ULL},
    {kNoTrivialRange, 0x1ULL, "9735", "57-39", 18, "***///+++---", 0x9D6BF211193047E4ULL},
    {kNoTrivialRange, 0xDEADBEEFULL, "4163", "3+14+6", 23, "***///+++---", 0xE0973ACA0A2B7C88ULL},
    {kTwoDivOnly, 0x0ULL, "22", "2/2", 1, "/", 0xC6EF372FE94F82A0ULL},
    {kTwoDivOnly, 0x1ULL, "33", "3/3", 1, "/", 0x538454127B096492ULL},
    {kTwoDivOnly, 0xDEADBEEFULL, "33", "3/3", 1, "/", 0x538454129DA6AB78ULL},
    {kOneDigit, 0x0ULL, "1", "1", 1, "", 0xDAA66D2C7DDF743FULL},
    {kOneDigit, 0x1ULL, "7", "7", 7, "", 0xDAA66D2C7DDF743EULL},
    {kOneDigit, 0xDEADBEEFULL, "8", "8", 8, "", 0xDAA66D2CA07CBB24ULL},
    {kZeroLength, 0x0ULL, "1", "1", 1, "", 0xDAA66D2C7DDF743FULL},
    {kZeroLength, 0x1ULL, "7", "7", 7, "", 0xDAA66D2C7DDF743EULL},
    {kZeroLength, 0xDEADBEEFULL, "8", "8", 8, "", 0xDAA66D2CA07CBB24ULL},
    {kNeverWhole, 0x0ULL, "2519", "92-51", 41, "***///+++---", 0x9B8E8B7A611F63D0ULL},
    {kNeverWhole, 0x1ULL, "7461", "1+7*4-6", 23, "***///+++---", 0xFD5711C0E1D4E7BAULL},
    {kNeverWhole, 0xDEADBEEFULL, "6877", "678*7", 4746, "***///+++---", 0x9B8E8B7A83BCAAB5ULL},
};

// Comparing rng.state proves the same sequence of draws was consumed, not just that the same
// puzzle was reached.
TEST(Generate, MatchesIndependentlyComputedPuzzles) {
    for (const GenerateCase& c : kGenerateCases) {
        SCOPED_TRACE(::testing::Message() << "settings " << c.settings << " seed " << c.seed);
        Rng rng(c.seed);
        Puzzle p = generate(settings_for(c.settings), rng);
        EXPECT_EQ(digit_text(p.digits), c.digits);
        EXPECT_EQ(text(p.solution), c.solution);
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(pool_text(p.ops), c.pool);
        EXPECT_EQ(rng.state, c.state_after);
    }
}

TEST(Generate, EveryPuzzleIsSoundAndRespectsItsSettings) {
    for (int name = kDefault; name <= kNeverWhole; ++name) {
        const Settings s = settings_for(static_cast<SettingsName>(name));
        Rng rng(0xC0FFEE + name);
        // 40 puzzles per variant are checked, first for soundness and then for what their variant
        // promises.
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(::testing::Message() << "settings " << name << " puzzle " << i);
            Puzzle p = generate(s, rng);
            EXPECT_TRUE(is_solved(p, p.solution));
            std::vector<uint8_t> in_solution;
            std::map<Op, std::size_t> used;
            for (const Token& t : p.solution) {
                if (t.is_digit())
                    in_solution.push_back(t.as_digit());
                else
                    ++used[t.as_op()];
            }
            // The solution must use exactly the puzzle's digits, each one as often as it appears.
            EXPECT_TRUE(std::is_permutation(p.digits.begin(), p.digits.end(), in_solution.begin(),
                                            in_solution.end()));
            // No kind may be used in the solution more often than the pool holds it.
            for (auto [op, n] : used)
                EXPECT_LE(n, std::size_t(std::count(p.ops.begin(), p.ops.end(), op)));
            // The pool must be sorted by order_index; the tables show ×, then ÷, then +, then −.
            EXPECT_TRUE(std::is_sorted(p.ops.begin(), p.ops.end(),
                                       [](Op a, Op b) { return order_index(a) < order_index(b); }));
            std::size_t ops_used = 0;
            for (auto [op, n] : used) ops_used += n;
            switch (name) {
                case kNoMulDiv:
                    EXPECT_EQ(pool_text(p.ops), "+++---");
                    EXPECT_EQ(used.count(Op::Mul) + used.count(Op::Div), 0u);
                    break;
                case kOnlySevens:
                    EXPECT_EQ(digit_text(p.digits), "7777");
                    break;
                case kNoValidNumbers:
                    for (uint8_t d : p.digits) EXPECT_TRUE(d >= 1 && d <= 9);
                    break;
                case kMinAboveMax:
                    EXPECT_EQ(ops_used, 1u);
                    break;
                case kNoOperators:
                    // Without operators, the solution row is just its own digits in sequence.
                    EXPECT_EQ(p.solution, row_from_digits(in_solution));
                    break;
                case kOneDigit:
                case kZeroLength:
                    EXPECT_EQ(p.digits.size(), 1u);
                    EXPECT_TRUE(p.ops.empty());
                    EXPECT_EQ(p.target, p.digits[0]);
                    break;
                default:
                    break;
            }
        }
    }
}

// The same settings and seed must give equal puzzles and leave both generators in the same state.
TEST(Generate, EqualSettingsAndStatesGiveEqualPuzzles) {
    for (int name = kDefault; name <= kNeverWhole; ++name) {
        const Settings s = settings_for(static_cast<SettingsName>(name));
        Rng a(99);
        Rng b(99);
        EXPECT_EQ(generate(s, a), generate(s, b));
        EXPECT_EQ(a, b);
    }
}

// For each no_trivial puzzle that holds a 1, removing that 1 and one × or one ÷ from the pool must
// leave the target unreachable, so the 1 never works as a spare ×1 or ÷1.
TEST(Generate, SpareOnesAreRefusedBeforeTheLastAttempts) {
    Settings s = settings_for(kFiveNoTrivial);
    s.length = 4;
    s.max_ops = 3;
    Rng rng(5);
    int with_one = 0;
    for (int i = 0; i < 60; ++i) {
        Puzzle p = generate(s, rng);
        auto one = std::find(p.digits.begin(), p.digits.end(), 1);
        if (one == p.digits.end()) continue;
        ++with_one;
        std::vector<uint8_t> reduced = p.digits;
        reduced.erase(reduced.begin() + (one - p.digits.begin()));
        for (Op op : {Op::Mul, Op::Div}) {
            std::vector<Op> pool = p.ops;
            pool.erase(std::find(pool.begin(), pool.end(), op));
            EXPECT_FALSE(solve(reduced, p.target, pool, false))
                << digit_text(p.digits) << "=" << p.target;
        }
    }
    // At least one of the 60 puzzles must hold a 1, otherwise the check above proved nothing.
    EXPECT_GT(with_one, 0);
}

TEST(Generate, UnreachableRangeEndsWithAWholeCandidate) {
    Rng rng(0);
    // The generator gives up on 10^9 but still returns a solvable puzzle, with a different target.
    Puzzle p = generate(settings_for(kUnreachableTarget), rng);
    EXPECT_NE(p.target, 1000000000);
    EXPECT_TRUE(is_solved(p, p.solution));
}

TEST(Generate, SettingsWithoutWholeCandidatesFallBackToADefaultPuzzle) {
    // The literal loop would never end here. After GIVE_UP_ATTEMPTS it continues with the default
    // settings from the generator where it stands: replaying those attempts by hand gives the
    // same state from which a default puzzle must follow.
    const Settings never = settings_for(kNeverWhole);
    for (uint64_t seed : {0ULL, 1ULL, 77ULL}) {
        Rng rng(seed);
        Puzzle p = generate(never, rng);
        EXPECT_TRUE(is_solved(p, p.solution));
        EXPECT_EQ(pool_text(p.ops), "***///+++---");

        Rng replay(seed);
        // Each failed attempt makes a fixed sequence of draws, ending with a shuffle of three
        // groups. Repeating it GIVE_UP_ATTEMPTS times must reach the generator's state at the
        // fallback.
        for (uint32_t attempt = 0; attempt < GIVE_UP_ATTEMPTS; ++attempt) {
            for (int d = 0; d < 3; ++d) replay.below(1);  // three digits from {7}
            replay.below(1);                              // two operators, always
            replay.below(1);                              // ÷, the only kind
            replay.below(1);
            std::vector<int> groups{0, 1, 2};
            replay.shuffle(std::span(groups));  // three groups for two operators: no join
        }
        // A default generate from the replayed state must match both the puzzle and the final
        // state.
        Puzzle want = generate(Settings{}, replay);
        EXPECT_EQ(p, want);
        EXPECT_EQ(rng, replay);
    }
}

TEST(Generate, SettingsFromTheStoreAreAcceptedAsTheyAre) {
    Settings s;
    // Seven digits, max_ops 100 and a × cap of 200 go beyond the panel's values but are used. Caps
    // above the 6 gaps give 6 blocks, so the pool is six ×, six ÷, no + and one −.
    s.length = 7;
    s.max_ops = 100;
    s.limits = {200, std::nullopt, 0, 1};
    Rng rng(3);
    for (int i = 0; i < 20; ++i) {
        Puzzle p = generate(s, rng);
        EXPECT_EQ(p.digits.size(), 7u);
        EXPECT_EQ(pool_text(p.ops), "******//////-");
        EXPECT_TRUE(is_solved(p, p.solution));
    }
}

struct DailyCase {
    uint64_t day;
    const char* digits;
    const char* solution;
    int64_t target;
};

// Days run from 0 to the largest uint64. Each daily puzzle has the default pool and comes out the
// same when asked for twice.
TEST(DailyPuzzle, MatchesIndependentlyComputedDays) {
    const DailyCase cases[] = {
        {0ULL, "1269", "9+261", 270},        {1ULL, "4471", "44+17", 61},
        {2ULL, "9111", "1*191", 191},        {365ULL, "4126", "4*6-1*2", 22},
        {19000ULL, "9414", "91*4/4", 91},    {20438ULL, "7452", "2*4+7*5", 43},
        {20439ULL, "2563", "6+3-52", -43},   {29220ULL, "2821", "2+182", 184},
        {100000ULL, "3892", "3+2-9-8", -12}, {18446744073709551615ULL, "6452", "6*5+42", 72},
    };
    for (const DailyCase& c : cases) {
        Puzzle p = daily_puzzle(c.day);
        EXPECT_EQ(digit_text(p.digits), c.digits) << c.day;
        EXPECT_EQ(text(p.solution), c.solution) << c.day;
        EXPECT_EQ(p.target, c.target) << c.day;
        EXPECT_EQ(pool_text(p.ops), "***///+++---");
        EXPECT_EQ(daily_puzzle(c.day), p);
    }
}

TEST(DefaultOps, FourOfEachInOperatorOrder) {
    // Generated four-digit puzzles show three of each kind, while default_ops itself holds four of
    // each.
    EXPECT_EQ(pool_text(default_ops()), "****////++++----");
}

}  // namespace
}  // namespace tallyrow
