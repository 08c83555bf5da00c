/*
 * Checks the text helpers against fixed inputs: lookups that fall back to the English given,
 * numbered placeholders, digit grouping, and the font sizes that make a text fit when it is
 * measured by FixedMeasure.
 */
#include "game/view/text.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "game/view/label.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

TEST(Text, WithoutACatalogueEveryTextIsItsEnglish) {
    EXPECT_EQ(tr("Settings"), "Settings");
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 1), "{1} day in a row");
    // A count of 0 takes the plural form; only 1 takes the singular here.
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 0), "{1} days in a row");
    EXPECT_EQ(tr_context("skip", "Next"), "Next");
}

TEST(Text, FillPutsEachArgumentAtItsNumber) {
    struct Case {
        std::string_view pattern;
        std::string_view expected;
    };
    // Placeholders count from 1; a number with no argument, an unclosed brace and an empty pattern
    // all come out unchanged, and one argument may be used twice.
    for (const Case& c : {Case{"{1} solved", "5 solved"}, Case{"{2} before {1}", "x before 5"},
                          Case{"{1}{1}", "55"}, Case{"{3} stays", "{3} stays"},
                          Case{"{", "{"}, Case{"{1", "{1"}, Case{"", ""}}) {
        EXPECT_EQ(fill(c.pattern, {"5", "x"}), c.expected) << c.pattern;
    }
}

// With 0.6 × size per byte, "Spielanleitung" is 84 wide at size 10: in lines of 60 it must come
// down to 10 × 60 / 84 rather than be broken inside.
TEST(Text, CountsGroupTheirDigitsInThreesFromFiveDigitsOn) {
    const std::pair<unsigned long long, const char*> cases[] = {
        {0, "0"}, {9999, "9999"}, {10000, "10,000"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    // The top case is the largest unsigned long long, so grouping must hold for all twenty digits.
    for (const auto& [n, expected] : cases) EXPECT_EQ(count_text(n), expected) << n;
}

TEST(Text, AWrappedTextShrinksUntilItsLongestWordFitsALine) {
    const FixedMeasure measure;
    constexpr float LONG_WORD = 10.f * 60 / 84;
    struct Case {
        std::string_view text;
        float words;    // size_to_fit_words in lines of 60
        float wrapped;  // size_to_fit_wrapped into 60 × 36, three lines at size 10
    };
    // At 0.6 × 10 per byte, "Settings" is 48 wide and fits; "How to play" is 66 but breaks between
    // its words into lines of at most 36, so both keep size 10, and an empty text keeps it too.
    for (const Case& c : {Case{"Settings", 10, 10}, Case{"How to play", 10, 10},
                          Case{"Spielanleitung", LONG_WORD, LONG_WORD},
                          Case{"ab Spielanleitung", LONG_WORD, LONG_WORD}, Case{"", 10, 10}}) {
        EXPECT_NEAR(size_to_fit_words(measure, c.text, 10, 500, 60), c.words, 0.2f) << c.text;
        EXPECT_NEAR(size_to_fit_wrapped(measure, c.text, 10, 500, 1.2f, 60, 36), c.wrapped, 0.2f)
            << c.text;
    }
}

}  // namespace
}  // namespace tallyrow
