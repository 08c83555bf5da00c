/*
 * Checks the settings panel through the tap-driven PanelTest fixture. Edits are saved at once, but
 * they reach the board only when header button 0 closes the panel. The example changes on a timed
 * fade schedule, the list scrolls by wheel and drag within a clamped range, and points are mapped
 * to places by hit testing. Every place is located through `place`, which applies the current
 * scroll, so taps land where the list is drawn. SettingsDrawTest reads badges and dimming from the
 * drawn frame by matching element positions against place rectangles.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/state/settings.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screens.hpp"
#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

class SettingsPanelTest : public PanelTest {
  protected:
    // The place's rectangle on screen: the grid rectangle moved up by the list's scroll, so with a
    // scroll of 50 a place laid out at y 300 is tapped at y 250.
    Rect place(std::size_t row, std::size_t item) const {
        const Layout lay = layout();
        Rect r = settings_place_rect(settings_grid(lay), lay, row, item);
        r.y -= view->state().history_scroll;
        return r;
    }
    void tap_place(std::size_t row, std::size_t item) { tap(centre_of(place(row, item))); }
    // settings_snapshot is present while the panel is open, and the close tests check that it is
    // gone afterwards.
    void open_settings() {
        open_from_menu(1);
        ASSERT_TRUE(view->state().settings_snapshot);
    }
};

TEST_F(SettingsPanelTest, MoreDigitsTakeEffectWhenThePanelCloses) {
    start();
    open_settings();
    ASSERT_EQ(view->state().puzzle.digits.size(), 4u);
    // Length goes from 4 to 5, yet the board's four-digit puzzle stays until the panel is closed.
    tap_place(SETTINGS_ROW_LENGTH, 2);  // the increase button
    EXPECT_EQ(view->state().settings.length, 5u);
    EXPECT_EQ(view->state().puzzle.digits.size(), 4u) << "the board keeps its puzzle while editing";
    EXPECT_TRUE(host->documents.count("tallyrow/game")) << "an edit is saved at once";

    // Header button 0 closes the panel, which brings in a new five-digit puzzle and returns to the
    // menu.
    tap_header(0);
    EXPECT_FALSE(view->state().settings_snapshot);
    EXPECT_EQ(view->state().puzzle.digits.size(), 5u);
    EXPECT_EQ(view->state().overlay, Overlay::Menu) << "the menu shows again";
}

TEST_F(SettingsPanelTest, ClosingWithoutAChangeKeepsThePuzzle) {
    start();
    const Puzzle before = view->state().puzzle;
    open_settings();
    tap_place(SETTINGS_ROW_EASY, 0);
    // Items 0 and 4 of the easy row toggle the same switch, so the second tap undoes the first,
    // and closing with no net change must not make a new puzzle.
    tap_place(SETTINGS_ROW_EASY, 4);  // the switch is the whole row: back as it was
    tap_header(0);
    EXPECT_EQ(view->state().puzzle, before);
}

TEST_F(SettingsPanelTest, ExampleChangesEveryTwoSecondsAndSoonerAfterAnEdit) {
    start();
    open_settings();
    // Timeline of the example: it fades in at 0, is shown in full by 1.0, wakes at 1.7 to fade
    // out, and is replaced when the rng moves at 2.0.
    const double opened = now;  // the example's clock starts at the panel's first draw
    Frame frame = draw();
    EXPECT_TRUE(frame.wants_animation_frame) << "fading in";
    const Rng rng = view->state().rng;

    now = opened + 1.0;
    frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame) << "shown in full: nothing moves";
    ASSERT_TRUE(frame.wake_at);
    EXPECT_NEAR(*frame.wake_at, opened + 1.7, 1e-9) << "woken when the fade-out starts";

    now = opened + 1.8;
    EXPECT_TRUE(draw().wants_animation_frame) << "fading out";
    now = opened + 1.99;
    draw();
    EXPECT_EQ(view->state().rng, rng);
    now = opened + 2.0;
    draw();
    EXPECT_NE(view->state().rng, rng) << "a new example after two seconds";

    // An edit makes a new example at once, in full, and the next one comes 1.7 s later.
    now = opened + 2.5;
    tap_place(SETTINGS_ROW_NUMBERS, 8);  // drop the 9
    const Rng after_edit = view->state().rng;
    ASSERT_NE(after_edit, rng);
    const double edited = now;
    frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame);
    ASSERT_TRUE(frame.wake_at);
    // The wake comes 0.3 s before the replacement, as 1.7 came before 2.0: here 1.4 before 1.7,
    // and the next two draws bracket that replacement.
    EXPECT_NEAR(*frame.wake_at, edited + 1.4, 1e-9);
    now = edited + 1.65;
    draw();
    EXPECT_EQ(view->state().rng, after_edit);
    now = edited + 1.75;
    draw();
    EXPECT_NE(view->state().rng, after_edit);
}

TEST_F(SettingsPanelTest, ClosedPanelNeitherAnimatesNorWakes) {
    start();
    open_settings();
    tap_header(0);
    // Five idle seconds after closing: no example timer may still ask for frames or wake-ups.
    now += 5;
    const Frame frame = draw();  // the menu, idle
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);
    EXPECT_FALSE(view->state().preview);
}

// A window too short for all nine rows: the list scrolls, clamped both ways.
TEST_F(SettingsPanelTest, ListScrollsByWheelAndDragWithinItsRange) {
    // At 600 px the nine rows overflow the panel, so the scroll range is positive.
    height = 600;
    start();
    open_settings();
    const float limit = settings_max_scroll(view->state(), layout());
    ASSERT_GT(limit, 0);

    // Negative deltas scroll down the list: −1000 lines clamps at the limit, +3 lines moves back
    // by three wheel lines, and a huge pixel delta clamps at 0.
    view->wheel({200, 300}, -1000, ScrollUnit::Lines, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, limit);
    view->wheel({200, 300}, 3, ScrollUnit::Lines, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, limit - 3 * panel_wheel_line(layout()));
    view->wheel({200, 300}, 1e6f, ScrollUnit::Pixels, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 0);

    // Dragging from the left margin, between places: the list follows the pointer.
    const Settings settings = view->state().settings;
    // x 2 lies in the left margin, where no place is. A move of 50 px up scrolls by 50, and far
    // moves clamp at each end.
    view->press({2, 400}, now);
    view->move({2, 350}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 50);
    view->move({2, -2000}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, limit);
    view->move({2, 5000}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 0);
    view->release({2, 5000}, now);
    // A drag only scrolls: the release must leave every setting as it was.
    EXPECT_EQ(view->state().settings, settings);
}

TEST_F(SettingsPanelTest, TapsLandOnTheScrolledRows) {
    height = 600;
    start();
    open_settings();
    const float limit = settings_max_scroll(view->state(), layout());
    // Scrolls to the end so that the total row is in view.
    view->wheel({200, 300}, -limit, ScrollUnit::Pixels, now);
    draw();
    const bool total = view->state().show_total;
    tap_place(SETTINGS_ROW_TOTAL, 1);
    EXPECT_NE(view->state().show_total, total);

    // Row 0 now lies under the header: where it would be drawn, nothing reacts.
    const Rect hidden = place(SETTINGS_ROW_OPERATORS, 0);
    const float top = panel_measure(layout()).top;
    // Row 0 is scrolled entirely above the panel's top, so a tap there must not reach it.
    ASSERT_LT(hidden.y + hidden.h, top);
    const Settings before = view->state().settings;
    tap(centre_of(hidden));
    EXPECT_EQ(view->state().settings, before);
}

TEST_F(SettingsPanelTest, ResizeHoldsTheScrollWithinTheShorterRange) {
    height = 600;
    start();
    open_settings();
    view->wheel({200, 300}, -1e6f, ScrollUnit::Pixels, now);
    ASSERT_GT(view->state().history_scroll, 0);
    // Growing the window shrinks the range to zero, and the next draw pulls the scroll back inside
    // it.
    height = 2000;
    draw();
    EXPECT_EQ(view->state().history_scroll, 0);
}

// A scroll that starts on a place changes no setting; a tap changes it at the release.
TEST_F(SettingsPanelTest, ADragStartingOnAPlaceScrollsAndChangesNothing) {
    height = 600;
    start();
    open_settings();
    const float limit = settings_max_scroll(view->state(), layout());
    // More than 120 so that both 60 px drags below fit without being clamped.
    ASSERT_GT(limit, 120);
    const Settings settings = view->state().settings;
    const bool total = view->state().show_total;

    // One drag starts on a length place and one on row 0, item 2. Each 60 px upward drag adds
    // exactly 60 to the scroll.
    for (const Point start : {centre_of(place(SETTINGS_ROW_LENGTH, 1)), centre_of(place(0, 2))}) {
        const float scroll = view->state().history_scroll;
        view->press(start, now);
        view->move({start.x, start.y - 60}, now);
        view->release({start.x, start.y - 60}, now);
        draw();
        EXPECT_FLOAT_EQ(view->state().history_scroll, scroll + 60);
        EXPECT_EQ(view->state().settings, settings);
        EXPECT_EQ(view->state().show_total, total);
    }

    view->wheel({200, 300}, -limit, ScrollUnit::Pixels, now);
    draw();
    const Point at = centre_of(place(SETTINGS_ROW_TOTAL, 1));
    // The toggle waits for the release: a 5 px sideways move still counts as a tap.
    view->press(at, now);
    EXPECT_EQ(view->state().show_total, total);
    view->move({at.x + 5, at.y}, now);
    view->release({at.x + 5, at.y}, now);
    EXPECT_NE(view->state().show_total, total);
    draw();

    // Closing keeps acting on the press.
    view->press(centre_of(layout().header_button(Header::Primary)), now);
    EXPECT_FALSE(view->state().settings_snapshot);
}

TEST_F(SettingsPanelTest, PlacesAreFoundByTheirHitAreas) {
    start();
    open_settings();
    const Layout lay = layout();
    const GameState& s = view->state();
    const Rect ops = place(0, 0);
    const Rect example = settings_place_rect(settings_grid(lay), lay, SETTINGS_ROW_EXAMPLE, 0);
    struct Case {
        Point p;
        Control expected;
    };
    const Case cases[] = {
        {centre_of(ops), control::SettingsPlace{0, 0}},
        {{ops.x - 0.06f * ops.w, ops.y - 0.26f * ops.w}, control::SettingsPlace{0, 0}},
        {{ops.x - 0.08f * ops.w, ops.y + 1}, control::Nothing{}},  // left of the first place
        {centre_of(place(SETTINGS_ROW_TOTAL, 3)), control::SettingsPlace{SETTINGS_ROW_TOTAL, 3}},
        {centre_of(place(SETTINGS_ROW_TARGET_MAX, 1)),
         control::SettingsPlace{SETTINGS_ROW_TARGET_MAX, 1}},
        {centre_of(example), control::Nothing{}},
        {centre_of(lay.header_button(Header::Primary)), control::HeaderButton{Header::Primary}},
        {centre_of(lay.header_button(Header::Second)), control::Nothing{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings_control_at(c.p, s, lay), c.expected) << c.p.x << ", " << c.p.y;
    }
}

TEST(SettingsGrid, OneColumnWhenTallTwoWhenWide) {
    struct Case {
        float w, h;
        std::size_t columns;
    };
    for (const Case c :
         {Case{430, 860, 1}, Case{1280, 800, 2}, Case{1000, 700, 2}, Case{700, 700, 1}}) {
        const Layout lay = compute_layout({}, 3, 4, c.w, c.h);
        const SettingsGrid grid = settings_grid(lay);
        ASSERT_EQ(grid.panel.columns, c.columns) << c.w << " x " << c.h;
        // Nine rows: five on the left, four on the right.
        const std::size_t per_column = c.columns == 1 ? 9 : 5;
        for (std::size_t row = 0; row < SETTINGS_PANEL_ROWS; ++row) {
            // Rows fill each column top to bottom. At 1280 wide, row 6 falls in column 1, so left
            // is 640 and title_top is panel.top plus one pitch.
            const SettingsRowPlace at = settings_row_place(grid, row);
            EXPECT_FLOAT_EQ(at.left, static_cast<float>(row / per_column) * c.w /
                                         static_cast<float>(c.columns));
            EXPECT_FLOAT_EQ(at.title_top,
                            grid.panel.top + static_cast<float>(row % per_column) * grid.pitch);
        }
        // Nine digits still fit their column.
        const Rect last = settings_place_rect(grid, lay, SETTINGS_ROW_NUMBERS, 8);
        // The ninth number place, the widest row, must end within the first column.
        EXPECT_LE(last.x + last.w, grid.panel.column_width);
    }
}

class SettingsDrawTest : public SettingsPanelTest {
  protected:
    // A badge's text over the top-right corner of operator place i, when there is one.
    const TextElement* badge(const Frame& frame, std::size_t i) const {
        const Rect r = place(SETTINGS_ROW_OPERATORS, i);
        // The badge text is sought at weight 700, D = 0.46 × the place width to the left of its
        // right edge scaled by 0.6, and 0.4 D above its top. For a width of 40, D is 18.4, x is
        // r.x + 28.96 and y is r.y − 7.36.
        const float D = 0.46f * r.w;
        for (const Element& e : frame.elements) {
            const auto* t = std::get_if<TextElement>(&e);
            if (t && t->weight == 700 && std::fabs(t->box.x - (r.x + r.w - 0.6f * D)) < 0.01f &&
                std::fabs(t->box.y - (r.y - 0.4f * D)) < 0.01f) {
                return t;
            }
        }
        return nullptr;
    }
    float opacity_of_place(const Frame& frame, std::size_t row, std::size_t item) const {
        const Rect r = place(row, item);
        // Finds the place's silhouette polygon and returns the product of the opacities around it;
        // −1, with a failure, if it is not drawn.
        const long at = polygon_starting_at(frame, silhouette_start(r.x, r.y, r.w));
        EXPECT_GE(at, 0) << "row " << row << " item " << item << " not drawn";
        return at < 0 ? -1 : opacity_at(frame, static_cast<std::size_t>(at));
    }
};

TEST_F(SettingsDrawTest, OperatorCountsAndDimming) {
    GameState state = GameState::fresh(Rng(11), wall);
    // The four digits leave 3 gaps. No limit shows "3", a limit of 0 shows no badge and is dimmed,
    // a limit of 1 shows "1", and a limit of 9 is capped at the 3 gaps.
    state.settings.limits = {std::nullopt, uint8_t{0}, uint8_t{1}, uint8_t{9}};
    state.settings.numbers = {1, 2};
    state.show_total = false;
    start(std::move(state));
    open_settings();
    const Frame frame = draw();

    // Unlimited: the number of gaps; a cap above it: the gaps; 0: no badge, dimmed.
    ASSERT_TRUE(badge(frame, 0));
    EXPECT_EQ(badge(frame, 0)->text, "3");
    EXPECT_FALSE(badge(frame, 1));
    EXPECT_EQ(badge(frame, 2)->text, "1");
    EXPECT_EQ(badge(frame, 3)->text, "3");
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_OPERATORS, 0), 1);
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_OPERATORS, 1), 0.25f);

    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_NUMBERS, 1), 1);
    // The numbers set is {1, 2}, so the place at index 2, which is not in the set, is dimmed.
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_NUMBERS, 2), 0.25f);
    // Without bounds, stepping further out is impossible: those step buttons are dimmed.
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_TARGET_MIN, 0), 0.25f);
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_TARGET_MIN, 3), 1);
    EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_TARGET_MAX, 3), 0.25f);
    // The running total is off: its whole row is dimmed, once.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(opacity_of_place(frame, SETTINGS_ROW_TOTAL, i), 0.25f);
    EXPECT_TRUE(find_text(frame, "(5)"));
    EXPECT_TRUE(find_text(frame, "Digits per puzzle (2\u20135)"));
}

TEST_F(SettingsDrawTest, BoundLabelsShowTheBoundOrInfinity) {
    GameState state = GameState::fresh(Rng(11), wall);
    state.settings.target_min = -99;
    start(std::move(state));
    open_settings();
    Frame frame = draw();
    // With a lower bound of −99 the label shows the number, so the bare minus sign must be absent.
    EXPECT_TRUE(find_text(frame, "\u221299"));
    EXPECT_FALSE(find_text(frame, "\u2212")) << "the lower bound is set";

    tap_place(SETTINGS_ROW_TARGET_MIN, 0);
    tap_place(SETTINGS_ROW_TARGET_MIN, 0);
    // Two steps of the first place leave the lower bound unset, and the label becomes the bare
    // minus sign.
    ASSERT_FALSE(view->state().settings.target_min);
    frame = draw();
    EXPECT_TRUE(find_text(frame, "\u2212")) << "minus infinity";
}

}  // namespace
}  // namespace tallyrow::panel_test
