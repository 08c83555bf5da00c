#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/view/panels/panel_layout.hpp"
#include "game/view/screens.hpp"
#include "fixed_measure.hpp"
#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

class HelpPanelTest : public PanelTest {
  protected:
    void open_help() {
        open_from_menu(0);
        ASSERT_EQ(view->state().overlay, Overlay::Help);
    }
    Frame draw_at(double t) {
        now = t;
        return draw();
    }
    bool sign_is_green(const Frame& frame) const { return fills_with(frame, view->theme().solved); }
};

TEST_F(HelpPanelTest, SleepsUntilItsPictureChangesAndStopsOnceClosed) {
    start();
    open_help();
    Frame frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame) << "nothing moves before 0.4 s";
    ASSERT_TRUE(frame.wake_at);
    EXPECT_NEAR(*frame.wake_at, now + 0.4, 1e-9);
    const TextElement* title = find_text(frame, "How to play");
    ASSERT_TRUE(title);
    EXPECT_FLOAT_EQ(title->size,
                    std::min(layout().text_unit, (layout().header_button(Header::Menu).x -
                                                  0.4f * layout().header_size() - layout().gap) /
                                                     6.6f));

    tap_header(0);
    EXPECT_NE(view->state().overlay, Overlay::Help);
    EXPECT_EQ(view->state().overlay, Overlay::Menu);
    frame = draw_at(now + 1);
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);
}

// Frames while the blocks move (0.4 s to 1.3 s into each cycle); otherwise one wake-up when the
// picture next changes: the move, the green sign at 1.5 s, the next cycle at 3 s.
TEST_F(HelpPanelTest, DrawsFramesOnlyWhileTheBlocksMove) {
    start();
    open_help();
    const double opened = now;
    struct Case {
        double at;  // seconds since opening
        bool animates;
        double wake;  // seconds since opening; < 0: none
    };
    for (const Case& c :
         {Case{0.0, false, 0.4}, Case{0.25, false, 0.4}, Case{0.4, true, -1}, Case{1.0, true, -1},
          Case{1.29, true, -1}, Case{1.31, false, 1.5}, Case{1.5, false, 3.0},
          Case{2.9, false, 3.0}, Case{3.05, false, 3.4}, Case{3.5, true, -1}}) {
        const Frame frame = draw_at(opened + c.at);
        EXPECT_EQ(frame.wants_animation_frame, c.animates) << "at " << c.at << " s";
        if (c.wake < 0) {
            EXPECT_FALSE(frame.wake_at) << "at " << c.at << " s";
        } else {
            ASSERT_TRUE(frame.wake_at) << "at " << c.at << " s";
            EXPECT_NEAR(*frame.wake_at, opened + c.wake, 1e-9) << "at " << c.at << " s";
        }
    }
}

// What the sleeping panel leaves out would have looked the same as the frame before it.
TEST_F(HelpPanelTest, PictureStandsStillBetweenTheMoments) {
    start();
    open_help();
    const double opened = now;
    for (const auto& [from, to] :
         {std::pair{0.0, 0.39}, std::pair{1.31, 1.49}, std::pair{1.5, 2.99}}) {
        EXPECT_EQ(draw_at(opened + from).elements, draw_at(opened + to).elements)
            << from << " s to " << to << " s";
    }
    EXPECT_NE(draw_at(opened + 1.49).elements, draw_at(opened + 1.5).elements);
}

// Sentences may hold no-break spaces to keep their sums together; they read as plain spaces.
TEST_F(HelpPanelTest, ShowsTheFourSentences) {
    start();
    open_help();
    const Frame frame = draw();
    std::vector<std::string> shown;
    for (const Element& e : frame.elements) {
        const auto* t = std::get_if<TextElement>(&e);
        if (!t || !t->wrap) continue;
        std::string text = t->text;
        for (std::size_t at; (at = text.find("\u00A0")) != std::string::npos;)
            text.replace(at, 2, " ");
        shown.push_back(text);
    }
    EXPECT_EQ(
        shown,
        (std::vector<std::string>{
            "Make the row of digits equal the number after the sign.",
            "Drag + \u2212 \u00D7 \u00F7 down into the gaps. Drag one back up to take it out.",
            "Digits side by side join into one number: 4 2 makes 42.",
            "When the row adds up, the sign turns green: 42 \u2212 7 = 35.",
            "By keys: type + \u2212 \u00D7 \u00F7 at the caret. Ctrl+? shows every key.",
        }));
}

TEST_F(HelpPanelTest, SignTurnsGreenHalfWayAndTheCycleRestartsAtEachOpening) {
    start();
    open_help();  // the cycle starts at the panel's first draw
    const double opened = now;
    EXPECT_FALSE(sign_is_green(draw_at(opened + 1.49)));
    EXPECT_TRUE(sign_is_green(draw_at(opened + 1.5)));
    EXPECT_TRUE(sign_is_green(draw_at(opened + 2.99)));
    EXPECT_FALSE(sign_is_green(draw_at(opened + 3.0))) << "and back at the start of the next cycle";
    EXPECT_TRUE(sign_is_green(draw_at(opened + 4.6)));

    tap_header(0);
    now = opened + 10.6;  // 1.6 s into a cycle, had the clock kept running
    open_help();
    EXPECT_FALSE(sign_is_green(draw()));
    EXPECT_TRUE(sign_is_green(draw_at(now + 1.55)));
}

TEST_F(HelpPanelTest, MinusBlockComesDownIntoTheGap) {
    start();
    open_help();
    const double opened = now;
    // The band as drawn: its sentence may take a third line and move the picture down.
    const HelpBand band = help_band(layout(), 1, measure, help_sentence(1)).band;
    const float b = band.block, g = 0.14f * b, p = b + g, top = band.blocks_top;
    const float a = band.left + (band.width - (3 * p - g)) / 2;
    const float z = band.left + (band.width - (4 * p - g)) / 2;
    const float raised = 1.08f * b;

    // Before 0.4 s: 4 2 7 close together, the minus raised above the gap-to-be.
    Frame frame = draw_at(opened + 0.2);
    EXPECT_GE(polygon_starting_at(frame, silhouette_start(z + 2 * p - 0.04f * b,
                                                          top - 0.85f * b - 0.04f * b, raised)),
              0);
    EXPECT_GE(polygon_starting_at(frame, silhouette_start(a + 2 * p, top, b)), 0)
        << "the 7 next to the 2";

    // From 1.3 s: landed and resting in the row, the 7 moved aside.
    frame = draw_at(opened + 1.3);
    EXPECT_GE(polygon_starting_at(frame, silhouette_start(z + 2 * p, top, b)), 0);
    EXPECT_GE(polygon_starting_at(frame, silhouette_start(z + 3 * p, top, b)), 0);
}

TEST_F(HelpPanelTest, JoinedNumberFadesIn) {
    start();
    open_help();
    const double opened = now;
    auto shown = [this](const Frame& frame) -> float {
        for (std::size_t i = 0; i < frame.elements.size(); ++i) {
            const auto* t = std::get_if<TextElement>(&frame.elements[i]);
            if (t && t->text == "(42)") return opacity_at(frame, i);
        }
        return 0;
    };
    EXPECT_FLOAT_EQ(shown(draw_at(opened + 0.3)), 0);
    EXPECT_NEAR(shown(draw_at(opened + 0.85)), 0.5f, 1e-5);  // half-way through the eased slide
    EXPECT_FLOAT_EQ(shown(draw_at(opened + 2.0)), 1);
}

TEST(HelpBands, FourRowsTallTwoByTwoWide) {
    const Layout tall = compute_layout({}, 3, 4, 430, 860);
    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        const HelpBand band = help_band(tall, row);
        EXPECT_FLOAT_EQ(band.left, 0);
        EXPECT_FLOAT_EQ(band.width, 430);
        if (row > 0) {
            EXPECT_GT(band.sentence.y, help_band(tall, row - 1).blocks_top);
        }
    }
    const Layout wide = compute_layout({}, 3, 4, 1280, 800);
    EXPECT_FLOAT_EQ(help_band(wide, 1).left, 640);
    EXPECT_FLOAT_EQ(help_band(wide, 1).sentence.y, help_band(wide, 0).sentence.y);
    EXPECT_FLOAT_EQ(help_band(wide, 2).left, 0);
    EXPECT_GT(help_band(wide, 2).sentence.y, help_band(wide, 0).blocks_top);
    // The illustration's seven blocks fit their column.
    for (const Layout& lay : {tall, wide}) {
        const HelpBand band = help_band(lay, 3);
        EXPECT_LE(7 * 1.14f * band.block, band.width);
    }
}

// A sentence longer than two lines takes a third where the band has room for one, at its full
// size, and the picture moves down by that line without reaching the next band; without the room
// it shrinks into two lines.
TEST(HelpBands, ALongerSentenceTakesAThirdLineWhereTheBandHasRoom) {
    const FixedMeasure measure;
    const Layout wide = compute_layout({}, 3, 4, 1920, 1080);
    const HelpBand plain = help_band(wide, 1);
    // Words enough for `lines` lines of the band's sentence at its full size.
    const auto words_for = [&](const HelpBand& band, float lines) {
        const float per_line = band.sentence.w / (0.6f * band.text_size);
        std::string words;
        while (static_cast<float>(words.size()) < lines * per_line) words += "word ";
        return words;
    };

    const FittedHelpBand two = help_band(wide, 1, measure, words_for(plain, 1.5f));
    EXPECT_FLOAT_EQ(two.size, plain.text_size);
    EXPECT_FLOAT_EQ(two.band.blocks_top, plain.blocks_top);

    const FittedHelpBand three = help_band(wide, 1, measure, words_for(plain, 2.3f));
    EXPECT_FLOAT_EQ(three.size, plain.text_size);
    EXPECT_FLOAT_EQ(three.band.blocks_top, plain.blocks_top + 1.3f * plain.text_size);
    EXPECT_LE(three.band.blocks_top + 1.1f * three.band.block, help_band(wide, 3).sentence.y);

    const Layout small = compute_layout({}, 3, 4, 320, 400);
    const HelpBand cramped = help_band(small, 1);
    ASSERT_LT(cramped.spare, 1.3f * cramped.text_size);
    const FittedHelpBand shrunk = help_band(small, 1, measure, words_for(cramped, 2.3f));
    EXPECT_LT(shrunk.size, cramped.text_size);
    EXPECT_FLOAT_EQ(shrunk.band.blocks_top, cramped.blocks_top);
}

TEST(HelpBands, TinyWindowDrawsNothingNegative) {
    const Layout lay = compute_layout({}, 3, 4, 320, 60);
    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        const HelpBand band = help_band(lay, row);
        EXPECT_GE(band.block, 0);
        EXPECT_GE(band.text_size, 0);
    }
}

}  // namespace
}  // namespace tallyrow::panel_test
