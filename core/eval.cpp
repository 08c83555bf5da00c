#include "core/eval.hpp"

#include <algorithm>

#include "core/puzzle.hpp"

namespace tallyrow {
namespace {

// Folds a row left to right without building the number and operator lists: × and ÷ act on the
// current term at once, + and − wait until their right-hand term is complete. The calls of
// `apply` and their operands are exactly those of the two-pass form, so the value (and whether
// there is one) is the same.
class Folder {
  public:
    // False once the value is known to be absent.
    bool push(Op op, int64_t number) {
        Ratio next{number, 1};
        if (!started_) {
            term_ = next;
            started_ = true;
            return true;
        }
        if (is_high(op)) {
            auto t = apply(op, term_, next);
            if (!t) return false;
            term_ = *t;
            return true;
        }
        if (!close_term()) return false;
        pending_ = op;
        term_ = next;
        return true;
    }

    std::optional<Ratio> finish() {
        if (!close_term()) return std::nullopt;
        return value_;
    }

  private:
    bool close_term() {
        if (!has_value_) {
            value_ = term_;
            has_value_ = true;
            return true;
        }
        auto v = apply(pending_, value_, term_);
        if (!v) return false;
        value_ = *v;
        return true;
    }

    bool started_ = false;
    bool has_value_ = false;
    Ratio term_{};
    Ratio value_{};
    Op pending_ = Op::Add;
};

// Joins neighbouring digits into numbers and hands each to `take` with the operator after it
// (none after the last). False for a malformed row, an overflowing number, or when `take` refuses.
template <class Take>
bool scan_row(std::span<const Token> row, Take&& take) {
    int64_t current = 0;
    bool in_number = false;
    for (const Token& t : row) {
        if (t.is_digit()) {
            if (!in_number) {
                current = t.as_digit();
                in_number = true;
            } else if (__builtin_mul_overflow(current, int64_t{10}, &current) ||
                       __builtin_add_overflow(current, int64_t{t.as_digit()}, &current)) {
                return false;
            }
        } else {
            if (!in_number || !take(current, std::optional<Op>(t.as_op()))) return false;
            in_number = false;
        }
    }
    return in_number && take(current, std::optional<Op>());
}

}  // namespace

std::optional<ParsedRow> parse_row(std::span<const Token> row) {
    ParsedRow parsed;
    const bool ok = scan_row(row, [&](int64_t number, std::optional<Op> next) {
        parsed.numbers.push_back(number);
        if (next) parsed.operators.push_back(*next);
        return true;
    });
    if (!ok) return std::nullopt;
    return parsed;
}

std::optional<Ratio> evaluate(std::span<const Token> row) {
    Folder folder;
    Op op = Op::Add;
    const bool ok = scan_row(row, [&](int64_t number, std::optional<Op> next) {
        if (!folder.push(op, number)) return false;
        if (next) op = *next;
        return true;
    });
    if (!ok) return std::nullopt;
    return folder.finish();
}

bool is_solved(const Puzzle& puzzle, std::span<const Token> row) {
    std::vector<uint8_t> used;
    used.reserve(row.size());
    for (const Token& t : row) {
        if (t.is_digit()) used.push_back(t.as_digit());
    }
    std::vector<uint8_t> wanted = puzzle.digits;
    std::sort(used.begin(), used.end());
    std::sort(wanted.begin(), wanted.end());
    if (used != wanted) return false;
    auto value = evaluate(row);
    return value && value->num == puzzle.target && value->den == 1;
}

Row row_from_digits(std::span<const uint8_t> digits) {
    Row row;
    row.reserve(digits.size());
    for (uint8_t d : digits) row.push_back(Token::digit(d));
    return row;
}

}  // namespace tallyrow
