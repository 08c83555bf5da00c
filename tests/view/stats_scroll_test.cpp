// The statistics panel under the keyboard in a phone-sized window, where it scrolls.
#include <gtest/gtest.h>

#include "game/state/figures.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

class StatsScrollTest : public PanelTest {
  protected:
    // Solves spread over eight ranges of the chart, so that the calendar falls below the window.
    void start_with_many_times() {
        GameState s = GameState::fresh(Rng(11), wall);
        for (float t : {5.0f, 15.0f, 25.0f, 35.0f, 50.0f, 70.0f, 100.0f, 150.0f}) {
            Entry e;
            e.puzzle = s.puzzle;
            e.solved = s.puzzle.solution;
            e.streak = 1;
            e.started = wall.seconds_since_epoch() - 3600;
            e.time = t;
            s.history.push_back(e);
        }
        s.stats.solved = 8;
        start(std::move(s));
        ASSERT_EQ(figures_of(view->state(), wall).chart.size(), 8u);
    }
    void key(Key k) {
        view->key(KeyPress::of(k), now);
        draw();
    }
    float scroll() const { return view->state().history_scroll; }
    float limit() const { return stats_max_scroll(view->state(), layout(), wall); }
    // The first figure shows whole inside the panel.
    bool figures_in_sight() const {
        const StatsPlaces P = stats_places(view->state(), layout(), wall);
        const Rect& r = P.figures.front().rect;
        return r.y >= P.clip.y - 0.5f && r.y + r.h <= P.clip.y + P.clip.h + 0.5f;
    }
};

TEST_F(StatsScrollTest, OpensAtItsTopAndTheKeysScrollItWithoutTheFocusDraggingItBack) {
    start_with_many_times();
    view->key(KeyPress::typed(U't'), now);
    draw();
    ASSERT_EQ(view->state().overlay, Overlay::Statistics);
    ASSERT_GT(limit(), 0.0f);
    EXPECT_EQ(scroll(), 0.0f);
    EXPECT_TRUE(figures_in_sight());

    key(Key::End);
    EXPECT_EQ(scroll(), limit());
    key(Key::Home);
    EXPECT_EQ(scroll(), 0.0f);
    EXPECT_TRUE(figures_in_sight());
    key(Key::PageDown);
    EXPECT_GT(scroll(), 0.0f);
    key(Key::PageUp);
    EXPECT_EQ(scroll(), 0.0f);

    // Opened again by Enter on the menu's Statistics, after the panel was left scrolled down.
    key(Key::End);
    key(Key::Escape);  // back to the board, where T opened it
    ASSERT_EQ(view->state().overlay, Overlay::None);
    key(Key::Escape);
    ASSERT_EQ(view->state().overlay, Overlay::Menu);
    const std::vector<Node>& items = view->nodes();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].tap == Control{control::MenuItem{control::MenuChoice::Statistics}}) {
            view->set_focus(i);
        }
    }
    key(Key::Enter);
    ASSERT_EQ(view->state().overlay, Overlay::Statistics);
    EXPECT_EQ(scroll(), 0.0f);
    EXPECT_TRUE(figures_in_sight());
    key(Key::Home);
    EXPECT_EQ(scroll(), 0.0f);
}

}  // namespace
}  // namespace tallyrow::panel_test
