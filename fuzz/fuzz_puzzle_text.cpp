// parse_puzzle_text on arbitrary text: anything accepted is solvable by its own solution and
// reads back the same from the text written for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/code.hpp"
#include "core/eval.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto puzzle = parse_puzzle_text(text);
    if (!puzzle) return 0;

    FUZZ_CHECK(puzzle->digits.size() >= 2 && puzzle->digits.size() <= 5);
    for (uint8_t d : puzzle->digits) FUZZ_CHECK(d >= 1 && d <= 9);
    FUZZ_CHECK(is_solved(*puzzle, puzzle->solution));

    // The solution uses at least one operator, and no more of a kind than the pool holds.
    int used[4] = {};
    int pool[4] = {};
    for (const Token& t : puzzle->solution) {
        if (t.is_op()) ++used[order_index(t.as_op())];
    }
    for (Op op : puzzle->ops) ++pool[order_index(op)];
    FUZZ_CHECK(used[0] + used[1] + used[2] + used[3] >= 1);
    for (int k = 0; k < 4; ++k) FUZZ_CHECK(used[k] <= pool[k] && pool[k] <= 4);

    const auto again = parse_puzzle_text(puzzle_text(*puzzle));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->digits == puzzle->digits && again->target == puzzle->target);
    return 0;
}
