#include "core/ratio.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tallyrow {
namespace {

constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;  // |INT64_MIN|

// |v| without overflow: the magnitude of INT64_MIN does not fit in int64_t.
constexpr uint64_t magnitude(int64_t v) {
    return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

constexpr uint64_t gcd_u(uint64_t a, uint64_t b) {
    while (b != 0) {
        uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Lowest terms with a positive denominator; empty when the result does not fit.
std::optional<Ratio> normalise(int64_t n, int64_t d) {
    if (d == 0) return std::nullopt;
    uint64_t un = magnitude(n);
    uint64_t ud = magnitude(d);
    uint64_t g = gcd_u(ud, un % ud);  // Euclid from |n| mod |d|; g = |d| when n = 0
    if (g < 2) g = 1;
    un /= g;
    ud /= g;
    bool negative = (n < 0) != (d < 0) && un != 0;
    if (ud > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    if (negative) {
        if (un > kMinMagnitude) return std::nullopt;
        // un == 2^63 wraps to INT64_MIN, which is exactly the value wanted.
        return Ratio{static_cast<int64_t>(uint64_t{0} - un), static_cast<int64_t>(ud)};
    }
    if (un > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return Ratio{static_cast<int64_t>(un), static_cast<int64_t>(ud)};
}

}  // namespace

std::optional<Ratio> apply(Op op, Ratio a, Ratio b) {
    int64_t n = 0;
    int64_t d = 0;
    switch (op) {
        case Op::Add:
        case Op::Sub: {
            int64_t bn = b.num;
            if (op == Op::Sub && __builtin_sub_overflow(int64_t{0}, b.num, &bn))
                return std::nullopt;
            int64_t left = 0;
            int64_t right = 0;
            if (__builtin_mul_overflow(a.num, b.den, &left) ||
                __builtin_mul_overflow(bn, a.den, &right) ||
                __builtin_add_overflow(left, right, &n) ||
                __builtin_mul_overflow(a.den, b.den, &d)) {
                return std::nullopt;
            }
            break;
        }
        case Op::Mul:
            if (__builtin_mul_overflow(a.num, b.num, &n) ||
                __builtin_mul_overflow(a.den, b.den, &d)) {
                return std::nullopt;
            }
            break;
        case Op::Div:
            if (b.num == 0) return std::nullopt;
            if (__builtin_mul_overflow(a.num, b.den, &n) ||
                __builtin_mul_overflow(a.den, b.num, &d)) {
                return std::nullopt;
            }
            break;
    }
    return normalise(n, d);
}

std::string display_value(Ratio r) {
    if (r.den == 1) return std::to_string(r.num);
    double x = static_cast<double>(r.num) / static_cast<double>(r.den);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    std::string text = buf;
    double hundredths = 100.0 * x;
    // A negative value that rounds to zero keeps the ellipsis form ("-0.00…"): trimming it
    // would show "-0", a negative zero that reads as a whole number.
    bool rounds_to_negative_zero = x < 0 && text == "-0.00";
    if (std::fabs(hundredths - std::nearbyint(hundredths)) < 1e-9 && !rounds_to_negative_zero) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        while (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }
    return text + "\u2026";
}

}  // namespace tallyrow
