/*
 * Pins the Rng stream to fixed outputs. The seeding constructor XORs its seed with
 * 0x9E3779B97F4A7C15, and with_state stores its argument unchanged. The reference values show
 * Rng(0)'s draws are with_state(0)'s shifted on by one. below, shuffle and choose are then checked
 * to spend draws exactly as a plain remainder and a hand-replayed back-to-front Fisher–Yates do.
 */
#include "core/rng.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tallyrow {
namespace {

TEST(Rng, SplitMix64ReferenceValues) {
    struct Case {
        Rng rng;
        std::vector<uint64_t> outputs;
    };
    const std::vector<Case> cases = {
        {Rng::with_state(0), {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL}},
        {Rng(0), {0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL, 0xF88BB8A8724C81ECULL}},
    };
    // cases is const, so each Case is copied by value to get an Rng that next_u64 can advance.
    for (Case c : cases) {
        for (uint64_t want : c.outputs) EXPECT_EQ(c.rng.next_u64(), want);
    }
}

TEST(Rng, SeedAndDailyState) {
    EXPECT_EQ(Rng(0).state, 0x9E3779B97F4A7C15ULL);
    EXPECT_EQ(Rng(0x5EED).state, 0x5EEDULL ^ 0x9E3779B97F4A7C15ULL);
    EXPECT_EQ(Rng::with_state(0 ^ 0x9E3779B9A55B0C15ULL).state, 0x9E3779B9A55B0C15ULL);
}

TEST(Rng, BelowIsThePlainRemainder) {
    Rng rng(0);
    std::vector<uint64_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(rng.below(10));
    EXPECT_EQ(got, (std::vector<uint64_t>{0, 9, 4, 7, 0}));
    Rng copy(0);
    // Any value modulo 1 is 0, so below(1) gives 0 whatever is drawn.
    EXPECT_EQ(copy.below(1), 0u);
}

TEST(Rng, ShuffleDrawsFromTheBack) {
    std::vector<int> one{5};
    Rng rng(0);
    rng.shuffle(std::span(one));
    EXPECT_EQ(rng, Rng(0));  // fewer than two elements: no draw

    std::vector<int> items{0, 1, 2, 3, 4};
    Rng a(0);
    a.shuffle(std::span(items));
    // Fisher–Yates from the back with j = below(i + 1), replayed by hand.
    std::vector<int> want{0, 1, 2, 3, 4};
    Rng b(0);
    // i is unsigned, so the loop stops after i = 1 rather than wrapping; five items take four
    // draws, and b must end equal to a.
    for (std::size_t i = 4; i >= 1; --i) std::swap(want[i], want[b.next_u64() % (i + 1)]);
    EXPECT_EQ(items, want);
    EXPECT_EQ(a, b);
}

TEST(Rng, CopyingCopiesTheStream) {
    Rng a(42);
    a.next_u64();
    Rng b = a;
    EXPECT_EQ(a.next_u64(), b.next_u64());
    const std::vector<int> list{10, 20, 30};
    Rng c(7);
    Rng d(7);
    EXPECT_EQ(c.choose(std::span(list)), list[d.below(3)]);
}

}  // namespace
}  // namespace tallyrow
