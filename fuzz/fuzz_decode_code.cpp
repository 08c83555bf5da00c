// decode_code on arbitrary text, both as a bare code and inside a link. Whatever it accepts must be
// a consistent puzzle that survives encoding and decoding again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/code.hpp"
#include "core/eval.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode_code(input);

    // The same text after a link's "#" reads the same way.
    const std::string link = "https://tallyrow.github.io/#" + std::string(input);
    if (input.find('#') == std::string_view::npos) {
        FUZZ_CHECK(decode_code(link) == decoded);
    }
    if (!decoded) return 0;

    const Puzzle& puzzle = decoded->puzzle;
    FUZZ_CHECK(puzzle.digits.size() >= 2 && puzzle.digits.size() <= 5);
    FUZZ_CHECK(!puzzle.ops.empty() && puzzle.ops.size() <= 16);
    FUZZ_CHECK(is_solved(puzzle, puzzle.solution));

    const auto again = decode_code(encode_code(puzzle, decoded->seconds));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->puzzle.digits == puzzle.digits);
    FUZZ_CHECK(again->puzzle.target == puzzle.target);
    FUZZ_CHECK(again->seconds == decoded->seconds);
    return 0;
}
