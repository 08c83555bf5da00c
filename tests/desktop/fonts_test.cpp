#include "desktop/fonts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace tallyrow {
namespace {

TEST(FontsTest, BundledInterRegistersWithBothWeights) {
    ASSERT_EQ(register_fonts(), std::nullopt);
    EXPECT_EQ(register_fonts(), std::nullopt);  // again: nothing changes
    EXPECT_EQ(text_family(), "Inter");
    const QStringList styles = QFontDatabase::styles("Inter");
    EXPECT_TRUE(styles.contains("Medium")) << styles.join(", ").toStdString();
    EXPECT_TRUE(styles.contains("Bold")) << styles.join(", ").toStdString();
    for (uint16_t weight : {500, 700}) {
        const QFontInfo info(scene_font(20, weight, 96));
        EXPECT_EQ(info.family(), "Inter");
        EXPECT_EQ(info.weight(), weight);
    }
}

TEST(FontsTest, MeasuredWidthsScaleWithSizeAndWeight) {
    ASSERT_EQ(register_fonts(), std::nullopt);
    const FontTextMeasure measure;
    const float one = measure.width("8", 20, 500);
    EXPECT_GT(one, 8.0f);
    EXPECT_LT(one, 16.0f);
    EXPECT_NEAR(measure.width("8888", 20, 500), 4 * one, 0.01);
    // Qt sizes glyphs in whole pixels: a fractional size measures within half a pixel's worth.
    EXPECT_NEAR(measure.width("8", 30.5f, 500), one * 30.5f / 20, one / 20 * 0.5f + 0.01f);
    EXPECT_GT(measure.width("Tallyrow", 20, 700), measure.width("Tallyrow", 20, 500));
    EXPECT_EQ(measure.width("", 20, 500), 0.0f);
}

// The empty font configuration has to come before the text system reads the system's, so it is
// tried in a child process of its own: there the font database then holds Inter and nothing else.
TEST(FontsDeathTest, EmptyConfigurationLeavesOnlyTheBundledFaces) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool empty = use_bundled_fonts_only();
            const bool registered = !register_fonts();
            // Besides Inter's own names, only the generic names Qt always provides.
            QStringList others = QFontDatabase::families();
            others.removeIf([](const QString& family) {
                return family.startsWith("Inter") || family == "Monospace" ||
                       family == "Sans Serif" || family == "Serif";
            });
            std::fprintf(stderr, "empty %d registered %d others [%s]\n", empty, registered,
                         others.join(", ").toUtf8().constData());
            const QFontInfo info(scene_font(20, 700, 96));
            // _Exit: the probe ends here, without the leak check that would count the font
            // database the toolkit never tears down in a process ended this way.
            std::_Exit(empty && registered && others.isEmpty() && info.family() == "Inter" &&
                              info.weight() == 700
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FontsTest, ConfigurationChosenByTheUserIsKept) {
    qputenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf");
    EXPECT_FALSE(use_bundled_fonts_only());
    qunsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace tallyrow
