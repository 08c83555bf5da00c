#include "core/code.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::digit_text;
using testing::row;
using testing::text;

Puzzle puzzle_4271(std::vector<Op> ops) {
    return Puzzle{{4, 2, 7, 1}, row("42-7*1"), 35, std::move(ops)};
}

std::vector<Op> plus_minus(std::size_t each) {
    std::vector<Op> ops(each, Op::Add);
    ops.insert(ops.end(), each, Op::Sub);
    return ops;
}

TEST(ShareCode, Table) {
    struct Case {
        Puzzle puzzle;
        std::optional<uint32_t> seconds;
        const char* code_text;
        const char* code;
    };
    const Case cases[] = {
        {puzzle_4271(default_ops()), std::nullopt, "4271=35", "NDI3MT0zNQ"},
        {puzzle_4271(default_ops()), 42, "4271=35~42", "NDI3MT0zNX40Mg"},
        {puzzle_4271(plus_minus(3)), std::nullopt, "4271=35:+++---", "NDI3MT0zNTorKystLS0"},
        // Blocks beyond the gaps are not written; a pool with every kind at gaps needs no part.
        {puzzle_4271(plus_minus(9)), std::nullopt, "4271=35:+++---", "NDI3MT0zNTorKystLS0"},
        {Puzzle{{1, 2}, row("1-2"), -1, {Op::Mul, Op::Div, Op::Add, Op::Sub}}, 0, "12=-1~0",
         "MTI9LTF-MA"},
        {Puzzle{{1, 2}, row("12"), 12, {}}, std::nullopt, "12=12:", "MTI9MTI6"},
    };
    for (const Case& c : cases) {
        std::string code_text = puzzle_text(c.puzzle);
        if (c.seconds) code_text.append("~").append(std::to_string(*c.seconds));
        EXPECT_EQ(code_text, c.code_text);
        EXPECT_EQ(encode_code(c.puzzle, c.seconds), c.code);
    }
}

TEST(ShareCode, RoundTripsGeneratedPuzzles) {
    Rng rng(11);
    for (uint64_t length = 2; length <= 5; ++length) {
        Settings s;
        s.length = length;
        s.max_ops = length - 1;
        s.limits = {std::nullopt, 1, std::nullopt, 0};
        for (int i = 0; i < 10; ++i) {
            Puzzle p = generate(s, rng);
            auto back = decode_code(encode_code(p, 4294967295u));
            ASSERT_TRUE(back) << puzzle_text(p);
            EXPECT_EQ(back->puzzle.digits, p.digits);
            EXPECT_EQ(back->puzzle.target, p.target);
            EXPECT_EQ(back->seconds, 4294967295u);
            EXPECT_TRUE(is_solved(back->puzzle, back->puzzle.solution));
            std::vector<Op> want;
            for (Op op : p.ops) {
                if (std::count(want.begin(), want.end(), op) < long(length - 1)) want.push_back(op);
            }
            EXPECT_EQ(back->puzzle.ops, want);
        }
    }
}

struct DecodeCase {
    const char* input;
    const char* digits;  // nullptr: refused
    int64_t target = 0;
    std::optional<uint32_t> seconds = std::nullopt;
};

TEST(Decode, ReadsOrRefuses) {
    const DecodeCase cases[] = {
        DecodeCase{"NDI3MT0zNQ", "4271", 35}, DecodeCase{"anything#NDI3MT0zNQ", "4271", 35},
        DecodeCase{"https://example.org/#NDI3MT0zNQ", "4271", 35},
        DecodeCase{"a#b#NDI3MT0zNQ", "4271", 35}, DecodeCase{"NDI3MT0zNX40Mg", "4271", 35, 42},
        DecodeCase{"NDI3MT0zNQ#", nullptr}, DecodeCase{"", nullptr}, DecodeCase{"#", nullptr},
        DecodeCase{"NDI3MT0zNQ==", nullptr},  // padding
        DecodeCase{"NDI3MT0zNQ=", nullptr}, DecodeCase{"=NDI3MT0zNQ", nullptr},
        DecodeCase{"NDI3=MT0zNQ", nullptr}, DecodeCase{"NDI3MT0zNQ ", nullptr},
        DecodeCase{" NDI3MT0zNQ", nullptr}, DecodeCase{"NDI3MT0z NQ", nullptr},
        DecodeCase{"NDI3MT0zNQ+", nullptr},    // standard base64, not base64url
        DecodeCase{"NDI3MT0zNQA", nullptr},    // a NUL byte after the target
        DecodeCase{"NDI3MT0zNQAAA", nullptr},  // length mod 4 = 1
        // The puzzle text inside (encoded here as base64url):
        DecodeCase{"NDI3MT0zNX4", nullptr},               // 4271=35~
        DecodeCase{"NDI3MT0zNX4t", nullptr},              // 4271=35~-
        DecodeCase{"NDI3MT0zNX4r", nullptr},              // 4271=35~+
        DecodeCase{"NDI3MT0zNX4rNDI", "4271", 35, 42},    // 4271=35~+42
        DecodeCase{"NDI3MT0zNX40Mjk0OTY3Mjk2", nullptr},  // 4271=35~4294967296
        DecodeCase{"NDI3MT0zNX40Mjk0OTY3Mjk1", "4271", 35, 4294967295u},
        DecodeCase{"NDI3MT0zNX4xfjI", nullptr},  // 4271=35~1~2
        DecodeCase{"MT0x", nullptr},             // 1=1
        DecodeCase{"MTIzNDU2PTIx", nullptr},     // 123456=21
        DecodeCase{"MTIwMz02", nullptr},         // 1203=6
        DecodeCase{"MTI9", nullptr},             // 12=
        DecodeCase{"MTI9Kw", nullptr},           // 12=+
        DecodeCase{"MTI9Mzp4", nullptr},         // 12=3:x
        DecodeCase{"MTI9Mzo", nullptr},          // 12=3:
        DecodeCase{"MTI9MzorKysrKys", "12", 3},  // 12=3:++++++
        DecodeCase{"MTI9LTE", "12", -1},         // 12=-1
        DecodeCase{"MTI9KzN", "12", 3},          // 12=+3, spare bits of the last sextet set
        DecodeCase{"MTI9OTk", nullptr},          // 12=99
        DecodeCase{"MTI9MTI", nullptr},          // 12=12: only the joined row has that value
        DecodeCase{"MTIzNDU9LTkyMjMzNzIwMzY4NTQ3NzU4MDg",
                   nullptr},                                    // 12345=-2^63: in range, no row
        DecodeCase{"MTI9OTIyMzM3MjAzNjg1NDc3NTgwOA", nullptr},  // 12=2^63: out of range
        DecodeCase{"MTI9Mw", "12", 3},                          // 12=3
        DecodeCase{"MTIzPTY6Kis", nullptr},  // 123=6:*+ (1*2*3 needs two ×, 1+2+3 two +)
        DecodeCase{"MSI9Mw", nullptr},       // 1"=3
        DecodeCase{"MTI9M_8", nullptr},      // 12=3 then 0xFF: not UTF-8
        DecodeCase{"wK8", nullptr}};  // an overlong encoding of '/' 
    for (const DecodeCase& c : cases) {
        auto got = decode_code(c.input);
        if (c.digits == nullptr) {
            EXPECT_FALSE(got) << c.input;
            continue;
        }
        ASSERT_TRUE(got) << c.input;
        EXPECT_EQ(digit_text(got->puzzle.digits), c.digits);
        EXPECT_EQ(got->puzzle.target, c.target);
        EXPECT_EQ(got->seconds, c.seconds);
    }
}

TEST(Decode, SolutionIsTheSolversFirstHit) {
    auto got = decode_code("NDI3MT0zNQ");
    ASSERT_TRUE(got);
    EXPECT_EQ(text(got->puzzle.solution), "14*2+7");
    EXPECT_EQ(got->puzzle.ops, default_ops());
}

TEST(Decode, AnyPlacementOfPaddingOrHashIsHandled) {
    const std::string code = "NDI3MT0zNX40Mg";
    for (std::size_t i = 0; i <= code.size(); ++i) {
        const std::string padded = code.substr(0, i).append("=").append(code.substr(i));
        EXPECT_FALSE(decode_code(padded)) << padded;
        EXPECT_FALSE(decode_code("link#" + padded)) << padded;

        // Only what follows the last '#' counts.
        const std::string linked = code.substr(0, i).append("#").append(code.substr(i));
        EXPECT_EQ(decode_code(linked), decode_code(code.substr(i))) << linked;
        const std::string twice = code.substr(0, i).append("=#=#").append(code.substr(i));
        EXPECT_EQ(decode_code(twice), decode_code(code.substr(i))) << twice;
    }
    auto got = decode_code("a=b#c#" + code);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->seconds, 42u);
}

TEST(Decode, ArbitraryBytesNeverCrash) {
    Rng rng(2024);
    for (int i = 0; i < 20000; ++i) {
        std::string s(rng.below(24), '\0');
        for (char& ch : s) {
            // Mostly the alphabet, sometimes any byte.
            uint64_t r = rng.below(80);
            ch = r < 64 ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"[r]
                        : static_cast<char>(rng.below(256));
        }
        auto got = decode_code(s);
        if (got) {
            EXPECT_TRUE(is_solved(got->puzzle, got->puzzle.solution)) << s;
            EXPECT_GE(got->puzzle.digits.size(), 2u);
            EXPECT_LE(got->puzzle.digits.size(), 5u);
        }
    }
    EXPECT_FALSE(decode_code(std::string(1 << 20, 'A')));
    EXPECT_FALSE(decode_code(std::string(1 << 20, '#')));
    EXPECT_FALSE(decode_code(std::string_view("\0\0\0\0", 4)));
}

TEST(PuzzleText, ReadsBackWhatItWrites) {
    auto p = parse_puzzle_text("4271=35:+++---");
    ASSERT_TRUE(p);
    EXPECT_EQ(puzzle_text(*p), "4271=35:+++---");
    EXPECT_EQ(text(p->solution), "47-12");
    EXPECT_FALSE(parse_puzzle_text("4271"));
    EXPECT_FALSE(parse_puzzle_text("=35"));
    EXPECT_FALSE(parse_puzzle_text("4271=3 5"));
    EXPECT_FALSE(parse_puzzle_text("4271=35:+=-"));
    EXPECT_TRUE(parse_puzzle_text("4271=+35"));
    EXPECT_TRUE(parse_puzzle_text("4271=0035"));
}

}  // namespace
}  // namespace tallyrow
