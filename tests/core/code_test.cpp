/*
 * Checks share codes in both directions. encode_code turns a puzzle and optional seconds into a
 * code whose readable form is puzzle_text followed by '~' and the seconds. decode_code must either
 * read a code back into a puzzle whose solution solves it, or refuse it. The cases come from a
 * fixed table, from generated puzzles sent through a round trip, from a JSON table shared with the
 * share page, and from random strings. The file also pins how '=' and '#' in the input affect
 * decoding, and checks that parse_puzzle_text reads back what puzzle_text writes.
 */
#include "core/code.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::digit_text;
using testing::row;
using testing::text;

// Builds the puzzle with digits 4, 2, 7, 1 and target 35, solved by 42-7*1 (42 − 7×1 = 35). Only
// the operator pool varies between callers.
Puzzle puzzle_4271(std::vector<Op> ops) {
    return Puzzle{{4, 2, 7, 1}, row("42-7*1"), 35, std::move(ops)};
}

// Returns `each` additions followed by `each` subtractions. For example, plus_minus(3) gives
// +++---, which the table writes after ':'.
std::vector<Op> plus_minus(std::size_t each) {
    std::vector<Op> ops(each, Op::Add);
    ops.insert(ops.end(), each, Op::Sub);
    return ops;
}

// Each case checks the readable text and the code for the same puzzle. The text is puzzle_text
// plus '~' and the seconds when seconds are present.
TEST(ShareCode, Table) {
    struct Case {
        Puzzle puzzle;
        std::optional<uint32_t> seconds;
        const char* code_text;
        const char* code;
    };
    // Some cases need no ':' part, because their pools hold every kind at least as often as there
    // are gaps. With two digits there is one gap, so one block of each kind is enough. An empty
    // pool still writes ':' with nothing after it.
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
        // Appends the seconds in the same form the code carries, so 42 gives "4271=35~42".
        if (c.seconds) code_text.append("~").append(std::to_string(*c.seconds));
        EXPECT_EQ(code_text, c.code_text);
        EXPECT_EQ(encode_code(c.puzzle, c.seconds), c.code);
    }
}

// Digits, target and the largest uint32 seconds must survive a round trip. The solution is only
// checked to solve the puzzle, because decoding finds its own.
TEST(ShareCode, RoundTripsGeneratedPuzzles) {
    Rng rng(11);
    for (uint64_t length = 2; length <= 5; ++length) {
        Settings s;
        s.length = length;
        s.max_ops = length - 1;
        // Caps follow the order ×, ÷, +, −, so ÷ is held to one block, − is excluded, and × and +
        // are unlimited.
        s.limits = {std::nullopt, 1, std::nullopt, 0};
        for (int i = 0; i < 10; ++i) {
            Puzzle p = generate(s, rng);
            auto back = decode_code(encode_code(p, 4294967295u));
            ASSERT_TRUE(back) << puzzle_text(p);
            EXPECT_EQ(back->puzzle.digits, p.digits);
            EXPECT_EQ(back->puzzle.target, p.target);
            EXPECT_EQ(back->seconds, 4294967295u);
            EXPECT_TRUE(is_solved(back->puzzle, back->puzzle.solution));
            // The decoded pool keeps each kind only while fewer than length − 1 of that kind are
            // already kept, in the original order. For example, with 3 digits, a pool of *** keeps
            // just **.
            std::vector<Op> want;
            for (Op op : p.ops) {
                if (std::count(want.begin(), want.end(), op) < long(length - 1)) want.push_back(op);
            }
            EXPECT_EQ(back->puzzle.ops, want);
        }
    }
}

// The share page reads the same table, so the game and the page accept and refuse alike.
nlohmann::json share_code_cases() {
    // TALLYROW_SHARE_CODES names the JSON table file. If its content cannot be parsed, parse
    // throws and the test fails.
    std::ifstream in(TALLYROW_SHARE_CODES);
    return nlohmann::json::parse(in);
}

// Turns a pool into its operator signs through the row text helper, so it can be compared with the
// table's "ops" string.
std::string op_text(const std::vector<Op>& ops) {
    Row r;
    for (Op op : ops) r.push_back(Token::op(op));
    return text(r);
}

TEST(Decode, ReadsOrRefusesAsTheSharedTableSays) {
    const nlohmann::json cases = share_code_cases();
    // Guards against an empty or truncated table passing without checking anything.
    ASSERT_GT(cases.size(), 40u);
    for (const nlohmann::json& c : cases) {
        const std::string input = c.at("input");
        const auto got = decode_code(input);
        SCOPED_TRACE(input + " (" + c.at("note").get<std::string>() + ")");
        // An entry either has "refused" set to true, or lists everything decoding must yield. A
        // missing "seconds" key means the code must carry no seconds.
        if (c.value("refused", false)) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(digit_text(got->puzzle.digits), c.at("digits").get<std::string>());
        EXPECT_EQ(got->puzzle.target, c.at("target").get<int64_t>());
        EXPECT_EQ(op_text(got->puzzle.ops), c.at("ops").get<std::string>());
        EXPECT_EQ(text(got->puzzle.solution), c.at("solution").get<std::string>());
        if (c.contains("seconds")) {
            EXPECT_EQ(got->seconds, c.at("seconds").get<uint32_t>());
        } else {
            EXPECT_FALSE(got->seconds);
        }
    }
}

// This is the same code as the first table case, encoded from 42-7*1. Decoding instead returns the
// solver's first hit, 14*2+7 (14×2 + 7 = 35).
TEST(Decode, SolutionIsTheSolversFirstHit) {
    auto got = decode_code("NDI3MT0zNQ");
    ASSERT_TRUE(got);
    EXPECT_EQ(text(got->puzzle.solution), "14*2+7");
    EXPECT_EQ(got->puzzle.ops, default_ops());
}

TEST(Decode, AnyPlacementOfPaddingOrHashIsHandled) {
    const std::string code = "NDI3MT0zNX40Mg";
    // Positions run from 0 to the full length, so '=' is tried at both ends too. Any '=' after the
    // last '#' makes the code refused, whether or not a prefix ending in '#' comes first.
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
    // Everything up to the last '#' is dropped, even when it holds '=', so the full code comes
    // back with its seconds, 42.
    auto got = decode_code("a=b#c#" + code);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->seconds, 42u);
}

TEST(Decode, ArbitraryBytesNeverCrash) {
    Rng rng(2024);
    for (int i = 0; i < 20000; ++i) {
        // The strings are 0 to 23 characters long. Any code that is accepted must give 2 to 5
        // digits and a solution that solves it.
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
    // A megabyte of one repeated character, and NUL bytes, must be refused rather than read.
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
