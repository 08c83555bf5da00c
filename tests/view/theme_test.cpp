/*
 * Checks palette lookup by name, the fixed palette table, the lowest label opacity each palette
 * allows, and the per-channel colour arithmetic of mix and scale.
 */
#include "game/view/theme.hpp"

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

TEST(ThemeTest, NamesSelectTheirPaletteExactly) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // Only the exact lower-case name selects a palette; another case, a trailing newline, a
    // leading space, an empty or an unknown name all fall back to autumn.
    for (const Case& c : {Case{"autumn", "autumn"}, Case{"dark", "dark"}, Case{"white", "white"},
                          Case{"Dark", "autumn"}, Case{"dark\n", "autumn"},
                          Case{" white", "autumn"}, Case{"", "autumn"}, Case{"purple", "autumn"}}) {
        EXPECT_EQ(theme_by_name(c.text).name, c.expected) << "'" << c.text << "'";
    }
}

TEST(ThemeTest, TableKeepsItsOrderAndValues) {
    ASSERT_EQ(THEMES[0].name, "autumn");
    ASSERT_EQ(THEMES[1].name, "dark");
    ASSERT_EQ(THEMES[2].name, "white");

    const Theme& autumn = theme_by_name("autumn");
    EXPECT_EQ(autumn.window.rgb, 0xe7e9dcu);
    EXPECT_EQ(autumn.operator_block.rgb, 0x843c3du);
    EXPECT_EQ(autumn.digit_text.rgb, 0x74645bu);
    EXPECT_EQ(autumn.accent.rgb, 0x843c3du);

    const Theme& dark = theme_by_name("dark");
    EXPECT_EQ(dark.window.rgb, 0x423d43u);
    EXPECT_EQ(dark.ink.rgb, 0xc2a480u);
    EXPECT_EQ(dark.button_icon.rgb, 0x423d43u);
    EXPECT_EQ(dark.accent.rgb, 0xbfa4a2u);

    // White: white digit faces with blue digits on a blue body.
    const Theme& white = theme_by_name("white");
    EXPECT_EQ(white.light.rgb, 0xffffffu);
    EXPECT_EQ(white.digit_block.rgb, 0x4078b9u);
    EXPECT_EQ(white.digit_text.rgb, 0x4078b9u);
    EXPECT_EQ(white.ink.rgb, 0x000000u);

    // Every palette's solved colour must be one of two values, and every window is opaque.
    for (const Theme& theme : THEMES) {
        EXPECT_TRUE(theme.solved.rgb == 0x0f5620u || theme.solved.rgb == 0x7fbf8au) << theme.name;
        EXPECT_EQ(theme.window.alpha, 1.0f) << theme.name;
    }
}

TEST(ThemeTest, LabelsAreNeverFainterThanTheThemeAllows) {
    // label_opacity never lowers the value asked for: dark raises 0.6 to 1.0, autumn raises it to
    // 0.7, and white keeps 0.6 and 0.8.
    EXPECT_FLOAT_EQ(theme_by_name("dark").label_opacity(0.6f), 1.0f);
    EXPECT_FLOAT_EQ(theme_by_name("white").label_opacity(0.6f), 0.6f);
    EXPECT_FLOAT_EQ(theme_by_name("white").label_opacity(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(theme_by_name("autumn").label_opacity(0.6f), 0.7f);
}

TEST(ThemeTest, MixAndScaleWorkPerChannel) {
    // 12 % of the way from the autumn operator body to its light colour.
    EXPECT_EQ(mix(Color{0x843c3d}, Color{0xe7e9dc}, 0.12f).rgb, 0x905150u);
    // 127.5 comes out as 0x80, so halves round up.
    EXPECT_EQ(mix(Color{0x000000}, Color{0xffffff}, 0.5f).rgb, 0x808080u);
    // A weight of 0 returns the first colour whole, alpha included.
    EXPECT_EQ(mix(Color{0x102030, 0.5f}, Color{0xffffff}, 0.0f), (Color{0x102030, 0.5f}));
    // Scaling multiplies each channel: 0xbd × 0.7 = 132.3, rounded to 0x84.
    EXPECT_EQ(scale(Color{0xbdad94}, 0.7f).rgb, 0x847968u);
    EXPECT_EQ(scale(Color{0xffffff}, 0.6f).rgb, 0x999999u);
}

}  // namespace
}  // namespace tallyrow
