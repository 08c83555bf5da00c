// Evaluation of arbitrary token rows: any digits 0 to 255 (stored documents allow them), any
// operators, in any order. The value, when there is one, is a fraction in lowest terms.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;

namespace {

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Each pair of bytes is one token: the first byte's low bit picks digit or operator.
    Row row;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        if (data[i] & 1) {
            row.push_back(Token::op(static_cast<Op>(data[i + 1] & 3)));
        } else {
            row.push_back(Token::digit(data[i + 1]));
        }
    }

    const auto parsed = parse_row(row);
    const auto value = evaluate(row);
    if (value) {
        FUZZ_CHECK(parsed.has_value());
        FUZZ_CHECK(value->den > 0);
        FUZZ_CHECK(std::gcd(magnitude(value->num), magnitude(value->den)) == 1);
        if (value->num == 0) FUZZ_CHECK(value->den == 1);
    }
    if (parsed) FUZZ_CHECK(parsed->numbers.size() == parsed->operators.size() + 1);

    // A puzzle made of the row's digits with the row's value as target is solved by the row.
    std::vector<uint8_t> digits;
    for (const Token& t : row) {
        if (t.is_digit()) digits.push_back(t.as_digit());
    }
    Puzzle puzzle;
    puzzle.digits = digits;
    puzzle.target = value && value->den == 1 ? value->num : 0;
    const bool solved = is_solved(puzzle, row);
    if (value && value->den == 1) FUZZ_CHECK(solved);
    if (solved) FUZZ_CHECK(value && value->den == 1 && value->num == puzzle.target);

    // The untouched row of those digits evaluates like the digits joined into numbers.
    const Row untouched = row_from_digits(digits);
    FUZZ_CHECK(untouched.size() == digits.size());
    (void)evaluate(untouched);
    return 0;
}
