#include "game/view/text.hpp"

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

TEST(Text, WithoutACatalogueEveryTextIsItsEnglish) {
    EXPECT_EQ(tr("Settings"), "Settings");
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 1), "{1} day in a row");
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 0), "{1} days in a row");
    EXPECT_EQ(tr_context("skip", "Next"), "Next");
}

TEST(Text, FillPutsEachArgumentAtItsNumber) {
    struct Case {
        std::string_view pattern;
        std::string_view expected;
    };
    for (const Case& c : {Case{"{1} solved", "5 solved"}, Case{"{2} before {1}", "x before 5"},
                          Case{"{1}{1}", "55"}, Case{"{3} stays", "{3} stays"},
                          Case{"{", "{"}, Case{"{1", "{1"}, Case{"", ""}}) {
        EXPECT_EQ(fill(c.pattern, {"5", "x"}), c.expected) << c.pattern;
    }
}

}  // namespace
}  // namespace tallyrow
