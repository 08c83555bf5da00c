/*
 * Tests number text and JSON parsing: append_f64 and append_f32 must write the shortest text that
 * reads back to the same value at their own width, add ".0" to whole numbers, switch to an
 * exponent at large or small magnitudes and write null for non-finite values. parse_json must
 * reject trailing text, NUL bytes and unclosed nesting, settle duplicate keys by the chosen
 * DuplicateKeys policy, and get through a million levels of nesting without recursing.
 */
#include "game/store/json.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

// Wraps append_f64 so each case compares the text of one value on its own.
std::string f64(double v) {
    std::string out;
    append_f64(out, v);
    return out;
}

// The float twin of f64, so a float is formatted without being widened to double first.
std::string f32(float v) {
    std::string out;
    append_f32(out, v);
    return out;
}

TEST(NumberText, DoublesAreShortestWithPointZeroOnWholeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {35.0, "35.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1700000000.25, "1700000000.25"},
        {1733011200.123456, "1733011200.123456"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e300, "1.5e300"},
        {0.0001, "0.0001"},
        {1e-6, "1e-6"},
        {2.5e-10, "2.5e-10"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    // The table pins the switch points: 1e15 is written in full with ".0" but 1e16 takes an
    // exponent, and 0.0001 stays decimal while 1e-6 does not; NaN and both infinities become null.
    for (const auto& [value, text] : cases) EXPECT_EQ(f64(value), text) << value;
}

TEST(NumberText, FloatsAreShortestForTheirOwnWidth) {
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"},
        {0.1f, "0.1"},  // not 0.10000000149011612
        {3.0f, "3.0"},
        {2.3f, "2.3"},
        {16777216.0f, "16777216.0"},
        {1e13f, "1e13"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    // 0.1f widened to double would print its longer double digits; 16777216 is 2^24, still whole,
    // so it keeps ".0".
    for (const auto& [value, text] : cases) EXPECT_EQ(f32(value), text) << value;
}

TEST(NumberText, RandomValuesReadBackExactly) {
    // A fixed seed keeps the run repeatable; each 64-bit word is reused as a double's bits and its
    // upper half as a float's, so subnormals and extreme exponents come up too.
    std::mt19937_64 bits(12345);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t word = bits();
        double d;
        std::memcpy(&d, &word, sizeof d);
        float f;
        const uint32_t half = static_cast<uint32_t>(word >> 32);
        std::memcpy(&f, &half, sizeof f);
        // NaN and infinite bit patterns are skipped, since they print as null and cannot read
        // back.
        if (std::isfinite(d)) {
            const std::string text = f64(d);
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
            // Every double carries a point or an exponent, so its text never reads as a JSON
            // integer.
            EXPECT_TRUE(text.find_first_of(".e") != std::string::npos) << text;
        }
        if (std::isfinite(f)) {
            const std::string text = f32(f);
            EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        }
    }
}

TEST(ParseJson, DuplicateKeysArePoisonedOrLastWins) {
    auto poisoned = parse_json(R"({"a":1,"a":2,"b":3})", DuplicateKeys::Poison);
    ASSERT_TRUE(poisoned);
    // Under Poison a repeated key reads as a discarded value while the other keys are untouched.
    EXPECT_TRUE((*poisoned)["a"].is_discarded());
    EXPECT_EQ((*poisoned)["b"], 3);

    auto last = parse_json(R"({"a":1,"a":{"x":[2]}})", DuplicateKeys::LastWins);
    ASSERT_TRUE(last);
    // Under LastWins the second value replaces the first even when it is a nested object.
    EXPECT_EQ((*last)["a"]["x"][0], 2);
}

TEST(ParseJson, OnlyWhitespaceMayFollowTheValue) {
    EXPECT_TRUE(parse_json(" \t\r\n[1] \t\r\n", DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("[1] x", DuplicateKeys::Poison));
    // A form feed is not JSON whitespace, a byte order mark is not allowed before the value, and
    // empty text has no value at all.
    EXPECT_FALSE(parse_json("[1]\f", DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("\xEF\xBB\xBF[1]", DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("", DuplicateKeys::Poison));
}

TEST(ParseJson, ANulByteAnywhereRejectsTheText) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL in the string; without it the text would end before the
    // NUL.
    EXPECT_FALSE(parse_json("[1]\0"s, DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("[1]\0[2]"s, DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("[1]\0garbage"s, DuplicateKeys::LastWins));
    EXPECT_FALSE(parse_json("\0[1]"s, DuplicateKeys::Poison));
    EXPECT_FALSE(parse_json("[\"a\0b\"]"s, DuplicateKeys::Poison));
    EXPECT_TRUE(parse_json(R"(["a\u0000b"])", DuplicateKeys::Poison));  // escaped, it is text
}

TEST(ParseJson, AMillionNestedBracketsAreSkippedWithoutRecursion) {
    const std::size_t depth = 1'000'000;
    std::string text = R"({"keep":1,"deep":)";
    text.append(depth, '[');
    text.append(depth, ']');
    text += '}';
    // A million open brackets inside one member must be balanced and skipped without exhausting
    // the stack, while the member before it is still read.
    auto doc = parse_json(text, DuplicateKeys::Poison);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["keep"], 1);

    // The same nesting left open is malformed.
    std::string open = R"({"deep":)";
    open.append(depth, '[');
    EXPECT_FALSE(parse_json(open, DuplicateKeys::Poison));

    // Objects nest the same way.
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
    objects += "0";
    objects.append(depth, '}');
    EXPECT_TRUE(parse_json(objects, DuplicateKeys::Poison));
}

}  // namespace
}  // namespace tallyrow
