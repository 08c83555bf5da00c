/*
 * Turns a puzzle, optionally with a time in seconds, into a short code and back. Encoding writes
 * the digits, "=", the target, a ":" list of operator blocks only when some operator has fewer
 * blocks than there are gaps between digits, and "~seconds" when a time is given; it then
 * base64url-encodes that text without padding. Decoding keeps only what follows the last '#',
 * undoes base64url, demands valid UTF-8, splits off the seconds and parses the puzzle text. A
 * puzzle is accepted only if solve finds a solution with its pool, and every malformed input
 * yields an empty optional.
 */
#include "core/code.hpp"

#include <array>
#include <limits>

#include "core/solve.hpp"

namespace tallyrow {
namespace {

// The index of each symbol is its 6-bit value; sextet below is the inverse mapping.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr char op_char(Op op) {
    switch (op) {
        case Op::Mul:
            return '*';
        case Op::Div:
            return '/';
        case Op::Add:
            return '+';
        case Op::Sub:
            return '-';
    }
    // Reached only for an Op value outside the four cases.
    return '?';
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Each three bytes become four symbols, a trailing single byte two symbols and a trailing pair
// three, with no '=' padding. For example, 4 bytes give 4 + 2 = 6 symbols, which is what the
// reserve computes: (4 * 4 + 2) / 3 = 6.
std::string base64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t v = byte(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> unbase64url(std::string_view code) {
    // One leftover symbol holds only 6 bits and can never complete a byte, so such a length cannot
    // come from base64url.
    if (code.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(code.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int held = 0;
    for (char c : code) {
        int v = sextet(c);
        if (v < 0) return std::nullopt;
        // Each symbol adds 6 bits. Keeping only the low 24 bits is enough, because at most 13
        // unread bits are ever held. A byte is emitted as soon as 8 bits are available: "QQ" gives
        // 12 bits, one byte, and 4 bits left over.
        bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Leftover bits of a final group that make no whole byte are ignored.
    return out;
}

// The lead byte fixes the sequence length (2 to 4) and its payload bits, and each following byte
// must match 10xxxxxx. For example, C0 80 decodes to 0, which is below the 0x80 minimum for two
// bytes, so it is rejected as overlong.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string is rejected.
        if (s.size() - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static constexpr std::array<uint32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Decimal digits only, at least one; the magnitude, or empty beyond `limit`.
std::optional<uint64_t> parse_magnitude(std::string_view s, uint64_t limit) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        // The limit is checked after every digit, so the overflow checks only matter for values
        // near 2^64. Signs and spaces are rejected, and leading zeros are accepted.
        if (__builtin_mul_overflow(v, uint64_t{10}, &v) ||
            __builtin_add_overflow(v, static_cast<uint64_t>(c - '0'), &v) || v > limit) {
            return std::nullopt;
        }
    }
    return v;
}

std::optional<int64_t> parse_target(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A negative magnitude may be one larger than INT64_MAX, so "-9223372036854775808" parses.
    // Negating in unsigned arithmetic and then converting avoids negating that value as a signed
    // number.
    const uint64_t max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    auto m = parse_magnitude(s, negative ? max + 1 : max);
    if (!m) return std::nullopt;
    return negative ? static_cast<int64_t>(uint64_t{0} - *m) : static_cast<int64_t>(*m);
}

std::optional<uint32_t> parse_seconds(std::string_view s) {
    // A leading '+' is allowed but '-' is not, so a time is never negative and never exceeds
    // UINT32_MAX.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto m = parse_magnitude(s, std::numeric_limits<uint32_t>::max());
    if (!m) return std::nullopt;
    return static_cast<uint32_t>(*m);
}

}  // namespace

std::string puzzle_text(const Puzzle& puzzle) {
    std::string text;
    for (uint8_t d : puzzle.digits) text += static_cast<char>('0' + d);
    text += '=';
    text += std::to_string(puzzle.target);
    // For example, three digits give 2 gaps. A pool of two each of Mul, Div and Add and one Sub is
    // not full, so the text gets a suffix listing each operator, in OPERATOR_ORDER, at most twice.
    const std::size_t gaps = puzzle.digits.size() < 2 ? 0 : puzzle.digits.size() - 1;
    std::array<std::size_t, 4> blocks{};
    for (Op op : puzzle.ops) ++blocks[order_index(op)];
    bool full = true;
    for (std::size_t b : blocks) full = full && b >= gaps;
    if (full) return text;
    text += ':';
    for (std::size_t k = 0; k < 4; ++k)
        text.append(std::min(blocks[k], gaps), op_char(OPERATOR_ORDER[k]));
    return text;
}

std::optional<Puzzle> parse_puzzle_text(std::string_view text) {
    std::string_view head = text;
    std::vector<Op> pool;
    // Each character of the suffix must be one of the four operator signs. Every count is capped
    // at 4, and an empty suffix is rejected. Without a colon, the default pool is used.
    if (auto colon = text.find(':'); colon != std::string_view::npos) {
        head = text.substr(0, colon);
        std::array<std::size_t, 4> seen{};
        for (char c : text.substr(colon + 1)) {
            std::size_t k = 0;
            while (k < 4 && op_char(OPERATOR_ORDER[k]) != c) ++k;
            if (k == 4) return std::nullopt;
            ++seen[k];
        }
        for (std::size_t k = 0; k < 4; ++k)
            pool.insert(pool.end(), std::min<std::size_t>(seen[k], 4), OPERATOR_ORDER[k]);
        if (pool.empty()) return std::nullopt;
    } else {
        pool = default_ops();
    }
    auto eq = head.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view digit_part = head.substr(0, eq);
    // Two to five digits, each from 1 to 9; a zero is rejected.
    if (digit_part.size() < 2 || digit_part.size() > 5) return std::nullopt;
    std::vector<uint8_t> digits;
    for (char c : digit_part) {
        if (c < '1' || c > '9') return std::nullopt;
        digits.push_back(static_cast<uint8_t>(c - '0'));
    }
    auto target = parse_target(head.substr(eq + 1));
    if (!target) return std::nullopt;
    // The text never carries a solution: it is found here, and an unsolvable puzzle is rejected.
    auto solution = solve(digits, *target, pool, true);
    if (!solution) return std::nullopt;
    return Puzzle{std::move(digits), std::move(*solution), *target, std::move(pool)};
}

std::string encode_code(const Puzzle& puzzle, std::optional<uint32_t> seconds) {
    std::string text = puzzle_text(puzzle);
    if (seconds) {
        // puzzle_text never writes '~', so the decoder can split the time off at the first '~'.
        text += '~';
        text += std::to_string(*seconds);
    }
    return base64url(text);
}

std::optional<DecodedCode> decode_code(std::string_view input) {
    // Only the text after the last '#' is kept, so a whole link works as well as the bare code.
    if (auto hash = input.rfind('#'); hash != std::string_view::npos) input.remove_prefix(hash + 1);
    auto bytes = unbase64url(input);
    if (!bytes || !valid_utf8(*bytes)) return std::nullopt;
    std::string_view text = *bytes;
    std::optional<uint32_t> seconds;
    if (auto tilde = text.find('~'); tilde != std::string_view::npos) {
        // Everything after '~' must be the number alone, so a second '~' makes the code invalid.
        seconds = parse_seconds(text.substr(tilde + 1));
        if (!seconds) return std::nullopt;
        text = text.substr(0, tilde);
    }
    auto puzzle = parse_puzzle_text(text);
    if (!puzzle) return std::nullopt;
    return DecodedCode{std::move(*puzzle), seconds};
}

}  // namespace tallyrow
