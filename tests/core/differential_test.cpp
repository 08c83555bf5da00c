// The fast generator and solver against the literal ones, puzzle for puzzle and row for row.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/puzzle.hpp"
#include "core/reference.hpp"
#include "core/solve.hpp"
#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::digit_text;
using testing::text;

// Settings the panel can produce: 2 to 5 digits with max_ops = digits − 1, min_ops 1, per-operator
// caps from unlimited down to 0 (never all effectively 0), any non-empty digit set, the spare-1
// switch, and the target bounds' fixed choices with min ≤ max.
constexpr std::array<std::optional<int64_t>, 9> kMinChoices = {std::nullopt, -999, -99, -9, 0, 1,
                                                               10,           100,  1000};
constexpr std::array<std::optional<int64_t>, 6> kMaxChoices = {0, 9, 99, 999, 9999, std::nullopt};

Settings panel_settings(Rng& pick, std::optional<int64_t> target_min,
                        std::optional<int64_t> target_max) {
    Settings s;
    s.length = 2 + pick.below(4);
    s.max_ops = s.length - 1;
    const uint64_t gaps = s.length - 1;
    do {
        for (auto& limit : s.limits) {
            uint64_t v = pick.below(gaps + 3);  // absent more often than any one count
            limit = v > gaps ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(v));
        }
    } while (std::all_of(s.limits.begin(), s.limits.end(), [](auto l) { return l && *l == 0; }));
    s.numbers.clear();
    while (s.numbers.empty()) {
        for (uint8_t d = 1; d <= 9; ++d) {
            if (pick.below(3) != 0) s.numbers.push_back(d);
        }
    }
    if (pick.below(4) == 0) s.numbers = {static_cast<uint8_t>(1 + pick.below(9))};
    s.no_trivial = pick.below(2) == 0;
    s.target_min = target_min;
    s.target_max = target_max;
    return s;
}

void expect_same_run(const Settings& s, uint64_t seed, int count) {
    Rng fast(seed);
    Rng literal(seed);
    for (int i = 0; i < count; ++i) {
        Puzzle a = generate(s, fast);
        Puzzle b = reference::generate(s, literal);
        ASSERT_EQ(a, b) << "length " << s.length << " no_trivial " << s.no_trivial << " seed "
                        << seed << " puzzle " << i << ": " << digit_text(a.digits) << "="
                        << a.target << " vs " << digit_text(b.digits) << "=" << b.target;
        ASSERT_EQ(fast, literal);
    }
}

TEST(Differential, GenerateOverPanelSettingsAndEveryTargetBound) {
    Rng pick(20261216);
    for (auto lo : kMinChoices) {
        for (auto hi : kMaxChoices) {
            if (lo && hi && *lo > *hi) continue;
            for (int i = 0; i < 4; ++i) {
                Settings s = panel_settings(pick, lo, hi);
                expect_same_run(s, pick.next_u64(), 3);
            }
        }
    }
}

TEST(Differential, GenerateWorstCases) {
    // Five digits with spare ones refused and a range no candidate reaches: 4 999 failed attempts.
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.no_trivial = true;
    s.target_max = 9;
    s.numbers = {1};
    expect_same_run(s, 7, 2);  // all ones: nearly every candidate has a spare 1
    s.numbers = {1, 2};
    s.target_min = 1000;
    s.target_max = 9999;
    expect_same_run(s, 8, 2);
    s.limits = {std::nullopt, 0, 0, 0};
    s.numbers = {1, 9};
    s.target_min = -999;
    s.target_max = -99;
    expect_same_run(s, 9, 1);  // only ×: nothing is negative
}

TEST(Differential, GenerateDefaultAndDailyRuns) {
    expect_same_run(Settings{}, 1, 500);
    for (uint64_t day = 19000; day < 21000; ++day) {
        Rng rng = Rng::with_state(day ^ 0x9E3779B9A55B0C15ULL);
        ASSERT_EQ(daily_puzzle(day), reference::generate(Settings{}, rng)) << day;
    }
}

// Every multiset of `size` digits from 1 to 9, ascending.
void for_each_multiset(std::size_t size, auto&& visit) {
    std::vector<uint8_t> digits(size, 1);
    while (true) {
        visit(digits);
        std::size_t i = size;
        while (i > 0 && digits[i - 1] == 9) --i;
        if (i == 0) return;
        uint8_t v = digits[i - 1] + 1;
        for (std::size_t j = i - 1; j < size; ++j) digits[j] = v;
    }
}

TEST(Differential, SolveOverEveryDigitMultiset) {
    // Pools: the full one, one block of each kind, only + and −, only ÷, and none.
    const std::vector<std::vector<Op>> pools = {
        default_ops(),
        {Op::Mul, Op::Div, Op::Add, Op::Sub},
        {Op::Add, Op::Add, Op::Sub},
        {Op::Div, Op::Div},
        {},
    };
    Rng pick(99);
    int hits = 0;
    int checks = 0;
    std::size_t multiset_index = 0;
    for (std::size_t size = 2; size <= 5; ++size) {
        for_each_multiset(size, [&](const std::vector<uint8_t>& digits) {
            // A target that some row reaches (from a random row of these digits), and one drawn
            // from a range where most targets are missed. Smaller multisets get more tries; a miss
            // costs the literal search every row, so five digits get one in eight.
            const int tries = size <= 3 ? 6 : size == 4 ? 3 : 1;
            const bool with_miss = size < 5 || multiset_index % 8 == 0;
            ++multiset_index;
            for (int t = 0; t < tries; ++t) {
                const auto& pool = pools[pick.below(pools.size())];
                const bool require = pick.below(4) != 0;
                Row row;
                for (std::size_t i = 0; i < digits.size(); ++i) {
                    if (i > 0 && pick.below(2) == 0)
                        row.push_back(Token::op(OPERATOR_ORDER[pick.below(4)]));
                    row.push_back(Token::digit(digits[i]));
                }
                auto value = evaluate(row);
                std::vector<int64_t> targets;
                const int64_t random_target = static_cast<int64_t>(pick.below(2000)) - 500;
                if (with_miss) targets.push_back(random_target);
                if (value && value->den == 1) targets.push_back(value->num);
                for (int64_t target : targets) {
                    auto want = reference::solve(digits, target, pool, require);
                    auto got = solve(digits, target, pool, require);
                    ASSERT_EQ(got.has_value(), want.has_value())
                        << digit_text(digits) << "=" << target << " require " << require;
                    if (want) {
                        ASSERT_EQ(text(*got), text(*want)) << digit_text(digits) << "=" << target;
                        ++hits;
                    }
                    ASSERT_EQ(has_solution(digits, target, pool, require), want.has_value());
                    ++checks;
                }
            }
        });
    }
    EXPECT_GT(hits, checks / 10);
    EXPECT_LT(hits, checks);
}

TEST(Differential, SolveAtTheOverflowLimits) {
    // Long numbers and large digit values, where wrapped arithmetic says nothing and overflow
    // decides. Digit lists with few arrangements keep the literal search short.
    const std::vector<uint8_t> nines(19, 9);
    std::vector<uint8_t> eight_nines(18, 9);
    eight_nines.push_back(8);
    struct Case {
        std::vector<uint8_t> digits;
        int64_t target;
        std::vector<Op> pool;
    };
    const Case cases[] = {
        {nines, 0, {}},
        {eight_nines, 8999999999999999999, {}},  // the first arrangement fits in 64 bits
        {eight_nines, INT64_MAX, {}},
        {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 99999999999, {Op::Mul, Op::Mul}},
        {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 9999999999 * 9, {Op::Mul, Op::Mul}},
        {{200, 255, 0}, 0, default_ops()},
        {{250, 250}, 2752, default_ops()},
        {{0, 0, 5}, 5, default_ops()},
        {{0, 0, 5}, 0, {Op::Div, Op::Div}},
    };
    for (const Case& c : cases) {
        for (bool require : {false, true}) {
            auto want = reference::solve(c.digits, c.target, c.pool, require);
            EXPECT_EQ(solve(c.digits, c.target, c.pool, require), want) << c.target;
            EXPECT_EQ(has_solution(c.digits, c.target, c.pool, require), want.has_value());
        }
    }
}

}  // namespace
}  // namespace tallyrow
