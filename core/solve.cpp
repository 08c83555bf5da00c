#include "core/solve.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace tallyrow {

std::optional<Row> solve(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                         bool require_operator) {
    if (digits.empty()) return std::nullopt;
    std::array<std::size_t, 4> available{};  // in OPERATOR_ORDER
    for (Op op : pool) ++available[order_index(op)];
    std::vector<Op> kinds;
    for (Op op : OPERATOR_ORDER) {
        if (available[order_index(op)] > 0) kinds.push_back(op);
    }
    const std::size_t base = kinds.size() + 1;
    const std::size_t gaps = digits.size() - 1;

    std::vector<uint8_t> arrangement(digits.begin(), digits.end());
    std::sort(arrangement.begin(), arrangement.end());
    // The filling number f, written in base `base` least significant digit first: fill[j] is the
    // content of gap j (0 = the digits join). Counting it like an odometer avoids computing
    // base^gaps, which would overflow for long digit lists.
    std::vector<std::size_t> fill(gaps);
    Row row;
    row.reserve(2 * digits.size());
    do {
        std::fill(fill.begin(), fill.end(), 0);
        bool more = true;
        if (require_operator) {
            // Filling 1; with no gaps or no kinds there is no filling 1 and nothing to try.
            if (gaps == 0 || base == 1)
                more = false;
            else
                fill[0] = 1;
        }
        while (more) {
            row.clear();
            row.push_back(Token::digit(arrangement[0]));
            std::array<std::size_t, 4> used{};
            bool within_pool = true;
            for (std::size_t j = 0; j < gaps; ++j) {
                if (fill[j] != 0) {
                    Op op = kinds[fill[j] - 1];
                    row.push_back(Token::op(op));
                    if (++used[order_index(op)] > available[order_index(op)]) within_pool = false;
                }
                row.push_back(Token::digit(arrangement[j + 1]));
            }
            auto value = evaluate(row);
            if (value && value->num == target && value->den == 1 && within_pool) return row;
            // Next filling.
            more = false;
            for (std::size_t j = 0; j < gaps; ++j) {
                if (++fill[j] < base) {
                    more = true;
                    break;
                }
                fill[j] = 0;
            }
        }
    } while (std::next_permutation(arrangement.begin(), arrangement.end()));
    return std::nullopt;
}

}  // namespace tallyrow
