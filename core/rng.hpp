#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace tallyrow {

// SplitMix64. The exact sequence of draws decides which puzzle a seed gives, so the ways of
// drawing (plain remainder, Fisher–Yates from the back) are part of the behaviour.
struct Rng {
    uint64_t state = 0;

    Rng() = default;
    // Seeds the stream: state = seed XOR 0x9E3779B97F4A7C15.
    explicit Rng(uint64_t seed);
    // A generator whose state is set directly (the daily puzzle's stream).
    static Rng with_state(uint64_t state);

    uint64_t next_u64();
    // next_u64() mod n; n ≥ 1. The small bias is kept on purpose.
    uint64_t below(uint64_t n) { return next_u64() % n; }

    template <class T>
    const T& choose(std::span<const T> items) {
        return items[below(items.size())];
    }

    template <class T>
    void shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i-- > 1;) {
            std::size_t j = below(i + 1);
            std::swap(items[i], items[j]);
        }
    }

    friend bool operator==(const Rng&, const Rng&) = default;
};

}  // namespace tallyrow
