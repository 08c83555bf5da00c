/*
 * Implements the SplitMix64 draws: each draw advances the state by a fixed increment, then mixes a
 * copy of it with xor-shifts and multiplies.
 */
#include "core/rng.hpp"

namespace tallyrow {

Rng::Rng(uint64_t seed) : state(seed ^ 0x9E3779B97F4A7C15ULL) {}

// Sets the state as given, without the seed XOR, so the same state always yields the same draws.
Rng Rng::with_state(uint64_t state) {
    Rng rng;
    rng.state = state;
    return rng;
}

uint64_t Rng::next_u64() {
    // Unsigned addition wraps modulo 2^64, so the state never overflows.
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace tallyrow
