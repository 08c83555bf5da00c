#include <gtest/gtest.h>

#include <cmath>

#include "core/code.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "panel_support.hpp"

namespace tallyrow::panel_test {
namespace {

// The wall clock reads 15 January 2027, a Friday.
constexpr uint64_t TODAY = 20833;
constexpr uint64_t JAN_1 = TODAY - 14;
constexpr double DAY = 86400.0;

Entry daily_entry(uint64_t day, bool solved, double started, std::optional<float> time = {}) {
    Entry e;
    e.puzzle = daily_puzzle(day);
    if (solved) {
        e.solved = e.puzzle.solution;
        e.streak = 1;
    }
    e.daily = day;
    e.started = started;
    e.time = time;
    return e;
}

double luminance(uint32_t rgb) {
    const auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 255) + 0.7152 * channel(rgb >> 8 & 255) +
           0.0722 * channel(rgb & 255);
}

double contrast(uint32_t a, uint32_t b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

class StatsPanelTest : public PanelTest {
  protected:
    // Tall enough that the whole calendar shows under the figures.
    StatsPanelTest() { height = 1200; }

    // A history of this month's and last November's dailies: solved on the day (the 13th and the
    // 14th, the daily streak), solved later (the 5th), skipped (the 6th).
    void start_with_history() {
        GameState s = GameState::fresh(Rng(11), wall);
        s.history = {
            daily_entry(JAN_1 - 61, false, (JAN_1 - 61) * DAY + 50),
            daily_entry(JAN_1 + 4, true, (JAN_1 + 8) * DAY, 40.0f),
            daily_entry(JAN_1 + 5, false, (JAN_1 + 5) * DAY + 50),
            daily_entry(JAN_1 + 12, true, (JAN_1 + 12) * DAY + 50, 24.0f),
            daily_entry(JAN_1 + 13, true, (JAN_1 + 13) * DAY + 50, 75.0f),
        };
        s.stats = Stats{3, 2, 2, 2, 2, TODAY - 1};
        s.file_history_days();
        s.daily_day = TODAY;  // today's daily was offered at the start
        start(std::move(s));
    }
    void open_panel() { open_from_menu(3); }
    StatsPlaces places() const { return stats_places(view->state(), layout(), wall); }
    Rect cell_of(uint64_t day) const {
        for (const PlacedDay& d : places().days) {
            if (d.day.day == day) return d.cell;
        }
        ADD_FAILURE() << "no cell for day " << day;
        return {};
    }
    void key(Key k) { view->key(KeyPress::of(k), now); }
};

TEST_F(StatsPanelTest, OpensFromTheMenuAndByKeyAndClosesBackWhereItWasOpened) {
    start_with_history();
    open_panel();
    ASSERT_EQ(view->state().overlay, Overlay::Statistics);
    Frame frame = draw();
    EXPECT_TRUE(find_text(frame, "Statistics"));
    EXPECT_TRUE(find_text(frame, "January 2027"));
    EXPECT_TRUE(find_text(frame, "Solve times"));
    // Standing still it asks for nothing: no frames, no wake-ups.
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);

    tap_header(0);
    EXPECT_NE(view->state().overlay, Overlay::Statistics);
    EXPECT_EQ(view->state().overlay, Overlay::Menu);
    key(Key::Escape);  // the menu closes to the board
    ASSERT_NE(view->state().overlay, Overlay::Menu);

    // Opened by its key on the board, it closes back to the board.
    view->key(KeyPress::typed(U't'), now);
    EXPECT_EQ(view->state().overlay, Overlay::Statistics);
    key(Key::Escape);
    EXPECT_EQ(view->state().overlay, Overlay::None);
    view->key(KeyPress::typed(U't'), now);
    EXPECT_EQ(view->state().overlay, Overlay::Statistics);
}

TEST_F(StatsPanelTest, AnEmptyHistoryShowsAFriendlyLineInPlaceOfTheChart) {
    start();
    open_panel();
    const Frame frame = draw();
    EXPECT_TRUE(find_text(frame, "Solve a puzzle and your times will show here."));
    EXPECT_TRUE(places().bars.empty());
    EXPECT_TRUE(node_named("All puzzles, Solved: 0"));
}

TEST_F(StatsPanelTest, NodesNameEveryFigureBarAndDayInWords) {
    start_with_history();
    open_panel();
    draw();
    for (const char* name :
         {"All puzzles, Solved: 3", "All puzzles, Finished puzzles in the history: 5",
          "All puzzles, Solved of those: 60%", "Daily puzzles", "Daily puzzles, Played: 5",
          "Daily puzzles, Solved: 40%", "Daily puzzles, Current streak: 2",
          "Daily puzzles, Best streak: 2", "All puzzles",
          "All puzzles, 4 digits: best 0:24, median 0:40",
          "Wednesday 13 January: solved on the day in 0:24, in the daily streak",
          "Tuesday 5 January: solved on a later day in 0:40", "Wednesday 6 January: skipped",
          "Sunday 3 January: not played", "Friday 15 January: not played, today",
          "Solve times: 0:20 to 0:30: 1 solve; 0:30 to 0:45: 1 solve; "
          "0:45 to 1:00: 0 solves; 1:00 to 1:30: 1 solve, the latest"}) {
        EXPECT_TRUE(node_named(name)) << name;
    }
    // The calendar's legend names its four states and the band.
    for (const char* name :
         {"Solved on the day", "Solved on a later day", "Skipped", "Not played", "Daily streak"}) {
        EXPECT_TRUE(node_named(name)) << name;
    }
    const Node* later = node_named("Saturday 16 January: not yet");
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->dimmed);
    EXPECT_EQ(later->role, NodeRole::Button);

    // Each control stands where a tap finds it.
    int checked = 0;
    for (const Node& n : view->nodes()) {
        if (!n.tap) continue;
        const Point c = centre_of(n.rect);
        if (n.clip && !n.clip->contains(c)) continue;
        EXPECT_EQ(stats_control_at(c, view->state(), layout(), wall), *n.tap) << n.name;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(StatsPanelTest, MonthsMoveByArrowAndPageKeysWithinTheHistory) {
    start_with_history();
    open_panel();
    EXPECT_FALSE(places().has_next);
    tap(centre_of(places().previous));
    EXPECT_TRUE(find_text(draw(), "December 2026"));

    // The focus keeps its date: the 31st of December, then the 30th of November.
    key(Key::Tab);
    const Node* dec31 = node_named("Thursday 31 December: not played");
    ASSERT_TRUE(dec31);
    view->set_focus(static_cast<std::size_t>(dec31 - view->nodes().data()));
    key(Key::PageUp);
    EXPECT_TRUE(find_text(draw(), "November 2026"));
    ASSERT_TRUE(view->focus());
    EXPECT_EQ(view->nodes()[*view->focus()].name, "Monday 30 November: not played");
    // A year back from January 2027, before the oldest entry's month, and no further.
    for (int i = 0; i < 11; ++i) key(Key::PageUp);
    EXPECT_TRUE(find_text(draw(), "January 2026"));
    EXPECT_FALSE(places().has_previous);
    for (int i = 0; i < 12; ++i) key(Key::PageDown);
    EXPECT_TRUE(find_text(draw(), "January 2027"));
}

TEST_F(StatsPanelTest, LeftAndRightGoDayByDayAcrossWeeksAndMonths) {
    start_with_history();
    open_panel();
    tap(centre_of(places().previous));
    key(Key::Tab);
    const auto focus_on = [&](std::string_view prefix) {
        const std::vector<Node>& nodes = view->nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].name.starts_with(prefix)) view->set_focus(i);
        }
    };
    const auto focused = [&] { return view->nodes()[view->focus().value()].name; };
    // Sunday is the end of a week's row, not a dead end.
    focus_on("Sunday 6 December");
    key(Key::Right);
    EXPECT_TRUE(focused().starts_with("Monday 7 December")) << focused();
    key(Key::Left);
    EXPECT_TRUE(focused().starts_with("Sunday 6 December")) << focused();
    // The month's last day leads into the next month, and its first back.
    focus_on("Thursday 31 December");
    key(Key::Right);
    EXPECT_TRUE(find_text(draw(), "January 2027"));
    EXPECT_TRUE(focused().starts_with("Friday 1 January")) << focused();
    key(Key::Left);
    EXPECT_TRUE(find_text(draw(), "December 2026"));
    EXPECT_TRUE(focused().starts_with("Thursday 31 December")) << focused();
}

TEST_F(StatsPanelTest, APastDayOpensItsDailyByPointerAndByKey) {
    start_with_history();
    open_panel();
    tap(centre_of(cell_of(JAN_1 + 2)));
    EXPECT_NE(view->state().overlay, Overlay::Statistics);
    EXPECT_NE(view->state().overlay, Overlay::Menu);
    EXPECT_TRUE(puzzles_match(view->state().puzzle, daily_puzzle(JAN_1 + 2)));
    EXPECT_EQ(view->state().daily_of, JAN_1 + 2);
    EXPECT_TRUE(host->load("tallyrow/game"));  // saved as any puzzle change is
    // The line under the row says whose daily it is.
    EXPECT_TRUE(find_text(draw(), "3 January"));
    EXPECT_TRUE(node_named("Daily puzzle of 3 January"));

    // A later day does nothing.
    open_panel();
    tap(centre_of(cell_of(TODAY + 1)));
    EXPECT_EQ(view->state().overlay, Overlay::Statistics);

    // From today's cell, where the focus starts, Left is yesterday: solved, it shows solved.
    key(Key::Left);
    key(Key::Enter);
    EXPECT_NE(view->state().overlay, Overlay::Statistics);
    EXPECT_EQ(view->state().daily_of, TODAY - 1);
    EXPECT_EQ(view->state().phase, Phase::Solved);
}

TEST_F(StatsPanelTest, DayStatesDifferInShapeAndMarksKeepTheirContrast) {
    for (const Theme& theme : THEMES) {
        SCOPED_TRACE(theme.name);
        start_with_history();
        view = std::make_unique<GameView>(std::make_unique<MemoryHost>(), view->state(), theme,
                                          wall, measure);
        draw();
        open_panel();
        const Frame frame = draw();
        const StatsPlaces P = places();
        // What is drawn inside a day's mark: filled boxes, outlined boxes, polygons.
        const auto shape = [&](uint64_t day) {
            Rect m;
            for (const PlacedDay& d : P.days) {
                if (d.day.day == day) m = d.mark;
            }
            int filled = 0, outlined = 0, polygons = 0;
            for (const Element& e : frame.elements) {
                if (const auto* b = std::get_if<BoxElement>(&e); b && b->rect == m) {
                    (b->border_width > 0 ? outlined : filled) += 1;
                }
                if (const auto* p = std::get_if<PolygonElement>(&e);
                    p && m.contains(p->points[0])) {
                    ++polygons;
                }
            }
            return std::array<int, 3>{filled, outlined, polygons};
        };
        EXPECT_EQ(shape(JAN_1 + 12), (std::array<int, 3>{1, 0, 0}));  // solved on the day
        EXPECT_EQ(shape(JAN_1 + 4), (std::array<int, 3>{0, 1, 0}));   // solved later
        EXPECT_EQ(shape(JAN_1 + 5), (std::array<int, 3>{0, 0, 1}));   // skipped
        EXPECT_EQ(shape(JAN_1 + 2), (std::array<int, 3>{0, 0, 0}));   // not played
        // The streak's two days, the 13th and the 14th, are joined by one bridge (the legend
        // under the grid has its own sample of the band).
        const float mark = P.days[0].mark.h;
        ASSERT_FALSE(P.legend.empty());
        const float legend_top = P.legend.front().rect.y;
        EXPECT_EQ(std::count_if(frame.elements.begin(), frame.elements.end(),
                                [&](const Element& e) {
                                    const auto* b = std::get_if<BoxElement>(&e);
                                    return b && b->fill == theme.solved && b->rect.h < mark &&
                                           b->rect.y < legend_top;
                                }),
                  1);

        // Every opaque mark and bar inside the panel stands out from the window by 3:1.
        bool inside = false;
        int marks = 0;
        for (const Element& e : frame.elements) {
            if (const auto* clip = std::get_if<PushClip>(&e)) inside = clip->rect == P.clip;
            if (!inside) continue;
            std::optional<Color> colour;
            if (const auto* b = std::get_if<BoxElement>(&e)) {
                colour = b->border_width > 0 ? b->border : b->fill;
            } else if (const auto* p = std::get_if<PolygonElement>(&e)) {
                colour = p->fill;
            }
            if (!colour || colour->alpha < 1) continue;
            EXPECT_GE(contrast(colour->rgb, theme.window.rgb), 3.0);
            ++marks;
        }
        EXPECT_GT(marks, 5);
    }
}

TEST_F(StatsPanelTest, TheDailyFiguresStandLargeAboveTheRest) {
    start_with_history();
    open_panel();
    const Frame frame = draw();
    const TextElement* played = find_text(frame, "5");
    const TextElement* share = find_text(frame, "40%");
    const TextElement* solved_ever = find_text(frame, "3");
    ASSERT_TRUE(played && share && solved_ever);
    EXPECT_GT(played->size, 1.5f * solved_ever->size);
    EXPECT_GT(share->size, 1.5f * solved_ever->size);
    const StatsPlaces P = places();
    ASSERT_EQ(P.headline.size(), 4u);
    EXPECT_LT(P.headline.back().rect.y, P.all_heading.y);
    // Their times: the fastest and the median of the days solved on the day.
    EXPECT_TRUE(node_named("Daily puzzles, Best daily time: 0:24"));
    EXPECT_TRUE(node_named("Daily puzzles, Median daily time: 0:50"));
}

TEST_F(StatsPanelTest, TheChartSaysWhatItKnowsOfUntimedSolves) {
    GameState s = GameState::fresh(Rng(11), wall);
    Entry quick = daily_entry(JAN_1 + 3, true, (JAN_1 + 3) * DAY + 50);
    s.history = {quick, quick};
    start(s);
    open_panel();
    draw();
    EXPECT_TRUE(node_named("Your 2 solves have no time to show."));
    EXPECT_FALSE(node_named("Solve a puzzle and your times will show here."));

    // A timed solve, then an untimed one: the marked bar is the latest timed solve.
    s.history = {daily_entry(JAN_1 + 4, true, (JAN_1 + 4) * DAY + 50, 24.0f), quick};
    start(s);
    open_panel();
    draw();
    EXPECT_TRUE(node_named("Solve times: 0:20 to 0:30: 1 solve, the latest timed solve"));
}

TEST_F(StatsPanelTest, TheLatestBarStandsApartInEveryPalette) {
    const std::vector<TimeRange> chart = {{0, 10, 2, false}, {10, 20, 3, true}};
    for (const Theme& theme : THEMES) {
        SCOPED_TRACE(theme.name);
        const std::vector<PlacedBar> bars = place_chart_bars(chart, 0, 0, 300, 14, 21);
        std::vector<Element> out;
        draw_chart_bars(out, bars, 14, theme, measure);
        bool ring = false;
        for (const Element& e : out) {
            const auto* b = std::get_if<BoxElement>(&e);
            ring = ring || (b && b->border_width > 0 && b->border == theme.accent &&
                            b->rect.x < bars[1].bar.x && b->rect.y < bars[1].bar.y);
        }
        EXPECT_TRUE(ring || contrast(theme.accent.rgb, theme.ink.rgb) >= 3.0);
    }
}

TEST_F(StatsPanelTest, ALinkHandedToTheRunningGameClosesThePanel) {
    start_with_history();
    open_panel();
    ASSERT_EQ(view->state().overlay, Overlay::Statistics);
    ASSERT_TRUE(view->open_link("#" + encode_code(daily_puzzle(JAN_1), 30), now));
    EXPECT_NE(view->state().overlay, Overlay::Statistics);
    EXPECT_NE(view->state().overlay, Overlay::Menu);
    EXPECT_EQ(view->state().challenge, 30u);
}

TEST_F(StatsPanelTest, TheSmallestWindowScrollsThePanel) {
    width = 320;
    height = 400;
    start_with_history();
    open_panel();
    draw();
    const float limit = stats_max_scroll(view->state(), layout(), wall);
    EXPECT_GT(limit, 0.0f);
    view->wheel({160, 300}, -1e6f, ScrollUnit::Pixels, now);
    EXPECT_EQ(view->state().history_scroll, limit);
    const StatsPlaces P = places();
    EXPECT_LE(P.days.back().cell.y + P.days.back().cell.h, P.clip.y + P.clip.h + 0.5f);
}

}  // namespace
}  // namespace tallyrow::panel_test
