/*
 * Drives the history panel through a GameView on an in-memory host, using the HistoryPanelTest
 * fixture. Each test builds a history with the helpers below, calls make_view, and opens the panel
 * with open_panel before pressing, moving, wheeling and redrawing. It checks the resulting
 * GameState, the texts and elements of drawn frames, and the layout functions history_list,
 * history_control_at, history_geometry and clear_dialog_geometry. These functions are expected to
 * place rows, tabs and buttons exactly where the panel draws them and where presses find them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/store/documents.hpp"
#include "history_support.hpp"

namespace tallyrow::history_test {
namespace {

// Streaks 1, 2, 3, a skip, then 1, 2, oldest first: two runs with a skip between them.
std::vector<Entry> two_runs() {
    // Index 3 is the only skipped entry, so the Skipped tab shows row 3 alone. Only the third and
    // sixth entries keep a time: 75.4 s is expected to read "1:15" and 3601 s "60:01".
    return {solved_entry(puzzle_of({1, 1, 1, 1}, 4), 1), solved_entry(puzzle_of({2, 1, 1, 1}, 5), 2),
            solved_entry(puzzle_of({3, 1, 1, 1}, 6), 3, 75.4f), skipped_entry(puzzle_of({4, 1, 1, 1}, 7)),
            solved_entry(puzzle_of({5, 1, 1, 1}, 8), 1), solved_entry(puzzle_of({6, 1, 1, 1}, 9), 2, 3601.0f)};
}

// Builds `count` entries whose first digit cycles 1 to 9, with target d + 9 (10 to 18). Every
// index divisible by 3 is skipped; the others are solved with streak i % 3. For example, indices
// 0, 3 and 6 are skipped, index 1 has streak 1 and index 2 has streak 2.
std::vector<Entry> many(std::size_t count) {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto d = static_cast<uint8_t>(i % 9 + 1);
        out.push_back(i % 3 == 0 ? skipped_entry(puzzle_of({d, 2, 3, 4}, d + 9))
                                 : solved_entry(puzzle_of({d, 2, 3, 4}, d + 9), static_cast<uint32_t>(i % 3)));
    }
    return out;
}

// In All, run headers and the play-today item show. Tab 2 keeps only skipped entries and tab 1
// only solved ones, and choosing either tab puts the scroll offset back to 0.
TEST_F(HistoryPanelTest, TabsFilterTheListAndScrollToTheTop) {
    make_view(two_runs());
    open_panel();
    const Frame all = draw();
    EXPECT_TRUE(shows(all, "Streak of 2"));
    EXPECT_TRUE(shows(all, "Streak of 3"));
    EXPECT_TRUE(shows(all, "Play today's puzzle"));

    // A wheel line downward before the tab is chosen, so the expected offset of 0 is checked after
    // the list may have moved.
    view->wheel({100, 500}, -1, ScrollUnit::Lines, now);
    tap(centre(geometry().tabs[2]));
    EXPECT_EQ(view->state().history_filter, FILTER_SKIPPED);
    EXPECT_EQ(view->state().history_scroll, 0.0f);
    const Frame skipped = draw();
    EXPECT_FALSE(shows(skipped, "Streak of 2"));
    EXPECT_FALSE(shows(skipped, "Play today's puzzle"));
    // Row 3 is the skip from two_runs and row 2 is a solved entry, so each filter is seen to keep
    // one and drop the other.
    EXPECT_TRUE(row_of(3));
    EXPECT_FALSE(row_of(2));

    tap(centre(geometry().tabs[1]));
    EXPECT_EQ(view->state().history_filter, FILTER_SOLVED);
    EXPECT_FALSE(row_of(3));
    EXPECT_TRUE(row_of(2));
}

// With no entries, the All tab still shows the Today header and the play-today item above the
// empty message. The Solved tab keeps the empty message but drops the play-today item.
TEST_F(HistoryPanelTest, EmptyHistoryShowsTodayAndNothingHereYet) {
    make_view({});
    open_panel();
    const Frame all = draw();
    EXPECT_TRUE(shows(all, "Play today's puzzle"));
    EXPECT_TRUE(shows(all, "Today"));
    EXPECT_TRUE(shows(all, "Nothing here yet"));
    EXPECT_FALSE(shows(all, "Clear your history?"));
    tap(centre(geometry().tabs[1]));
    const Frame solved = draw();
    EXPECT_TRUE(shows(solved, "Nothing here yet"));
    EXPECT_FALSE(shows(solved, "Play today's puzzle"));
}

// Together the cases give the header's rule. The "days in a row" part appears when last_daily is
// today or yesterday. "best" follows only when it differs from that streak, and it stands alone
// once the streak has lapsed (last played three days back).
TEST_F(HistoryPanelTest, TodayHeaderReadsTheDailyStreak) {
    struct Case {
        uint32_t streak, best;
        uint64_t last_daily;
        std::string text;
    };
    const Case cases[] = {
        {1, 1, TODAY, "Today \u00B7 1 day in a row"},
        {3, 5, TODAY - 1, "Today \u00B7 3 days in a row \u00B7 best 5"},
        {4, 4, TODAY - 3, "Today \u00B7 best 4"},  // the streak has lapsed
        {6, 6, TODAY, "Today \u00B7 6 days in a row"},
    };
    for (const Case& c : cases) {
        // Reset before each case, because make_view copies the fixture's stats into the new state
        // and a field left over from the previous case would leak into it.
        stats = Stats{};
        stats.daily_streak = c.streak;
        stats.best_daily_streak = c.best;
        stats.last_daily = c.last_daily;
        make_view(two_runs());
        open_panel();
        EXPECT_TRUE(shows(draw(), c.text)) << c.text;
    }
}

// Only entries with a kept time show a clock text. Only skipped entries show "Retry", and a daily
// entry carries the "24h" badge, here on a skipped daily two days old.
TEST_F(HistoryPanelTest, RowsShowTimesBadgesAndRetry) {
    std::vector<Entry> history = two_runs();
    Entry daily = skipped_entry(puzzle_of({7, 1, 1, 1}, 3));
    daily.daily = TODAY - 2;
    history.push_back(daily);
    history.push_back(solved_entry(puzzle_of({8, 1, 1, 1}, 4), 3));  // under 2 s: no time kept
    make_view(history);
    open_panel();
    const Frame frame = draw();
    EXPECT_TRUE(shows(frame, "1:15"));
    EXPECT_TRUE(shows(frame, "60:01"));
    // Counting texts with a colon finds just the two kept times. So no other text drawn in this
    // frame contains ':', and untimed entries draw no time at all.
    const auto times = std::ranges::count_if(texts(frame), [](const std::string& t) { return t.find(':') != std::string::npos; });
    EXPECT_EQ(times, 2);
    const auto retries = std::ranges::count(texts(frame), std::string("Retry"));
    EXPECT_EQ(retries, 2);  // the skipped daily and the plain skip
    EXPECT_TRUE(shows(frame, "24h"));  // the daily badge
}

TEST_F(HistoryPanelTest, TappingASkippedRowReopensIt) {
    std::vector<Entry> history = two_runs();
    // A started value distinct from the other entries', so retry_of can be matched to this entry
    // alone.
    history[3].started = 1.7e9 - 500;
    make_view(history);
    const Puzzle before = view->state().puzzle;
    open_panel();
    const std::optional<Rect> row = row_of(3);
    ASSERT_TRUE(row);
    // Forty pixels in from the row's left edge, away from the share area on its right.
    tap({row->x + 40, row->y + row->h / 2});

    const GameState& s = view->state();
    EXPECT_NE(s.overlay, Overlay::History);
    EXPECT_EQ(s.puzzle, history[3].puzzle);
    // A retry counts from the retry, and its entry stays until the puzzle is solved.
    EXPECT_EQ(s.started, wall.seconds_since_epoch());
    EXPECT_EQ(s.retry_of, 1.7e9 - 500);
    // The board was never worked on, so it is not filed.
    ASSERT_EQ(s.history.size(), history.size());
    // The untouched board from make_view is not added to the history, so no entry holds its
    // puzzle.
    EXPECT_EQ(std::ranges::count_if(s.history, [&](const Entry& e) { return e.puzzle == before; }), 0);
    // The history document was still written to the host, even though the board was not filed.
    EXPECT_TRUE(host->documents.contains("tallyrow/history"));
}

// Row 4 is solved. A tap on its left part leaves the panel open, the history unchanged and nothing
// shared.
TEST_F(HistoryPanelTest, TappingASolvedRowOutsideItsShareAreaDoesNothing) {
    make_view(two_runs());
    open_panel();
    const GameState before = view->state();
    const std::optional<Rect> row = row_of(4);
    ASSERT_TRUE(row);
    tap({row->x + 40, row->y + row->h / 2});
    EXPECT_EQ(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().history, before.history);
    EXPECT_TRUE(host->shared.empty());
}

// Clearing keeps daily entries whose day is at most six days before TODAY: TODAY - 7 goes, while
// TODAY - 6 and TODAY stay in their order. The solved count and streak in stats are untouched, and
// the saved document matches the state.
TEST_F(HistoryPanelTest, ClearingAfterConfirmKeepsThisWeeksDailies) {
    std::vector<Entry> history = two_runs();
    Entry old_daily = solved_entry(puzzle_of({9, 1, 1, 1}, 12), 1);
    old_daily.daily = TODAY - 7;
    Entry week_daily = solved_entry(puzzle_of({9, 2, 1, 1}, 13), 1);
    week_daily.daily = TODAY - 6;
    Entry todays = skipped_entry(puzzle_of({9, 3, 1, 1}, 14));
    todays.daily = TODAY;
    // Inserted at the front so the dailies are the oldest entries, and the plain entries from
    // two_runs sit between the two kept ones.
    history.insert(history.begin(), {old_daily, week_daily});
    history.push_back(todays);
    stats.solved = 40;
    stats.streak = 2;
    make_view(history);
    open_panel();
    // On the panel the header's second slot is the clear button, the same slot whose tap opened
    // the panel from the board.
    const Rect clear = layout().header_button(Header::Second);

    tap(centre(clear));
    EXPECT_EQ(view->state().overlay, Overlay::ClearDialog);
    const Frame asking = draw();
    EXPECT_TRUE(shows(asking, "Clear your history?"));
    EXPECT_TRUE(shows(asking, "This week's daily puzzles stay."));
    EXPECT_EQ(std::ranges::count_if(asking.elements, [](const Element& e) { return std::holds_alternative<ShadowElement>(e); }), 2);

    // Cancel only closes the dialog.
    tap(centre(clear_dialog_geometry(layout()).cancel));
    EXPECT_NE(view->state().overlay, Overlay::ClearDialog);
    EXPECT_EQ(view->state().history.size(), history.size());

    tap(centre(clear));
    tap(centre(clear_dialog_geometry(layout()).clear));
    const GameState& s = view->state();
    EXPECT_NE(s.overlay, Overlay::ClearDialog);
    EXPECT_EQ(s.history, (std::vector<Entry>{week_daily, todays}));
    EXPECT_EQ(s.stats.solved, 40u);
    EXPECT_EQ(s.stats.streak, 2u);
    ASSERT_TRUE(host->documents.contains("tallyrow/history"));
    EXPECT_EQ(read_history(host->documents["tallyrow/history"]), s.history);

    // Nothing is left to clear: no button, and its place does not react.
    tap(centre(clear));
    EXPECT_NE(view->state().overlay, Overlay::ClearDialog);
    EXPECT_FALSE(shows(draw(), "Clear your history?"));
}

// While the dialog is open, a second tap on the highlighted header clear button confirms it just
// as the dialog's Clear button does, emptying the whole history.
TEST_F(HistoryPanelTest, ClearingWithTheClearButtonWhileAsked) {
    make_view(two_runs());
    open_panel();
    const Rect clear = layout().header_button(Header::Second);
    tap(centre(clear));
    tap(centre(clear));  // the highlighted button confirms as well
    EXPECT_TRUE(view->state().history.empty());
}

// Choosing play-today leaves the panel with daily_of set to TODAY. Reopening then labels the item
// "Carry on with today's puzzle", and the Primary header button closes the panel.
TEST_F(HistoryPanelTest, PlayTodayAndCloseLeaveThePanel) {
    make_view(two_runs());
    open_panel();
    // history_list takes the same state, layout, geometry and wall clock the panel draws with, so
    // its rects are where taps land. The play-today item is asserted to be second before it is
    // tapped.
    const HistoryList list = history_list(view->state(), layout(), geometry(), wall);
    ASSERT_GE(list.visible.size(), 2u);
    ASSERT_EQ(list.visible[1].item, HistoryItem::play_today());
    tap(centre(list.visible[1].rect));
    EXPECT_NE(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().daily_of, TODAY);

    open_panel();
    EXPECT_TRUE(shows(draw(), "Carry on with today's puzzle"));
    tap(centre(layout().header_button(Header::Primary)));
    EXPECT_NE(view->state().overlay, Overlay::History);
}

TEST_F(HistoryPanelTest, WheelAndDragScrollWithinTheList) {
    make_view(many(200));
    open_panel();
    const Layout lay = layout();
    const HistoryGeometry g = geometry();
    const float limit = history_max_scroll(view->state(), lay, wall);
    const HistoryList list = history_list(view->state(), lay, g, wall);
    EXPECT_FLOAT_EQ(limit, list.content_height - g.visible_height());

    view->wheel({200, 400}, -2, ScrollUnit::Lines, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 2 * 1.5f * g.mini);
    view->wheel({200, 400}, 10, ScrollUnit::Pixels, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 2 * 1.5f * g.mini - 10);
    view->wheel({200, 400}, 1e6f, ScrollUnit::Pixels, now);
    EXPECT_EQ(view->state().history_scroll, 0.0f);
    view->wheel({200, 400}, -1e9f, ScrollUnit::Pixels, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, limit);

    // The last row's bottom rests on the list's bottom edge.
    const HistoryList end = history_list(view->state(), lay, g, wall);
    // At the limit, the bottom of the last visible row lies on list_bottom to within 0.01, so the
    // list neither stops short nor overshoots.
    EXPECT_NEAR(end.visible.back().rect.y + end.visible.back().rect.h, g.list_bottom, 0.01);

    // Dragging: the list follows the pointer, starting on the run header at the top.
    view->wheel({200, 400}, 1e9f, ScrollUnit::Pixels, now);
    // Five pixels below list_top, which at offset 0 is on the first run header. Dragging up 120
    // raises the offset by 120, and dragging 300 below the start clamps it at 0.
    const Point start{150, g.list_top + 5};
    view->press(start, now);
    view->move({150, start.y - 120}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 120);
    view->move({150, start.y + 300}, now);
    EXPECT_EQ(view->state().history_scroll, 0.0f);
    view->release({150, start.y + 300}, now);

    // Choosing a tab scrolls back to the top.
    view->wheel({200, 400}, -500, ScrollUnit::Pixels, now);
    tap(centre(g.tabs[1]));
    EXPECT_EQ(view->state().history_scroll, 0.0f);
}

// After a scroll of 1234 pixels and a draw, a tap on the bottom pixel row of a skipped row reopens
// that very entry. This shows hit testing uses the drawn offset down to the row's edge.
TEST_F(HistoryPanelTest, PressesLandOnTheRowDrawnThereAfterScrolling) {
    make_view(many(200));
    open_panel();
    view->wheel({200, 400}, -1234, ScrollUnit::Pixels, now);
    draw();
    const HistoryList list = history_list(view->state(), layout(), geometry(), wall);
    // A skipped row in the middle of the screen: a tap reopens exactly that entry.
    for (const PlacedHistoryItem& p : list.visible) {
        if (p.item.kind != HistoryItem::Kind::EntryRow || p.rect.y < 300) continue;
        // For EntryRow items, item.value is an index into state.history.
        const Entry entry = view->state().history[p.item.value];
        if (!entry.is_skipped()) continue;
        tap({60, p.rect.y + p.rect.h - 1});
        EXPECT_EQ(view->state().puzzle, entry.puzzle);
        return;
    }
    FAIL() << "no skipped row in view";
}

// A skipped row and a solved row in the middle of the list as drawn now.
struct MiddleRows {
    Rect skipped;
    Rect solved;
};

// Scans the visible entry rows whose top lies between 250 and 600, keeping the last skipped one
// and the last solved one it meets.
MiddleRows middle_rows(const GameState& state, const HistoryList& list) {
    MiddleRows rows{};
    for (const PlacedHistoryItem& p : list.visible) {
        if (p.item.kind != HistoryItem::Kind::EntryRow || p.rect.y < 250 || p.rect.y > 600)
            continue;
        (state.history[p.item.value].is_skipped() ? rows.skipped : rows.solved) = p.rect;
    }
    return rows;
}

// On a touch screen nearly every scroll starts on a row: pressing a skipped row or a share area
// and dragging scrolls the list, reopening and sharing nothing.
TEST_F(HistoryPanelTest, ADragStartingOnARowScrollsAndTapsNothing) {
    make_view(many(200));
    open_panel();
    const GameState before = view->state();
    const MiddleRows rows = middle_rows(before, history_list(before, layout(), geometry(), wall));
    ASSERT_GT(rows.skipped.h, 0);
    ASSERT_GT(rows.solved.h, 0);
    // The middle of the share area, which ends side_right short of the window's right edge.
    const float share_x = layout().width - layout().side_right - geometry().share_width / 2;

    for (const Point start : {Point{60, rows.skipped.y + rows.skipped.h / 2},
                              Point{share_x, rows.solved.y + rows.solved.h / 2},
                              Point{share_x, rows.skipped.y + rows.skipped.h / 2}}) {
        const float scroll = view->state().history_scroll;
        view->press(start, now);
        // A 4-pixel step, then a 60-pixel one. The offset still grows by the full 60, so once the
        // drag starts the list follows the pointer from the press point rather than from where
        // scrolling began.
        view->move({start.x, start.y - 4}, now);
        view->move({start.x, start.y - 60}, now);
        view->release({start.x, start.y - 60}, now);
        draw();
        EXPECT_FLOAT_EQ(view->state().history_scroll, scroll + 60);
        EXPECT_EQ(view->state().overlay, Overlay::History);
        EXPECT_EQ(view->state().puzzle, before.puzzle);
        EXPECT_EQ(view->state().history, before.history);
        EXPECT_EQ(view->state().stats, before.stats);
        EXPECT_TRUE(host->shared.empty());
        // Not even text for the clipboard comes from a drag that began on a share area.
        EXPECT_FALSE(view->take_clipboard_text());
    }
}

// A tap acts at its release, and only when the pointer stayed within the tap distance and the
// list stayed where it was.
TEST_F(HistoryPanelTest, ATapOnARowActsAtTheReleaseWithinTheTapDistance) {
    make_view(many(200));
    open_panel();
    const MiddleRows rows =
        middle_rows(view->state(), history_list(view->state(), layout(), geometry(), wall));
    ASSERT_GT(rows.skipped.h, 0);
    const Point at{60, rows.skipped.y + rows.skipped.h / 2};
    const Puzzle before = view->state().puzzle;

    // Pressed, then a wheel step scrolls the list under the held pointer: no tap.
    view->press(at, now);
    view->wheel(at, -1, ScrollUnit::Lines, now);
    view->release(at, now);
    EXPECT_EQ(view->state().puzzle, before);
    // One line back up, so the later checks start from offset 0 again.
    view->wheel(at, 1, ScrollUnit::Lines, now);
    draw();

    // Moved the tap distance away and back: no tap, though the list is where it was.
    view->press(at, now);
    // Moving exactly TAP_DISTANCE away ends the tap even after returning. A tap therefore needs
    // the pointer to stay strictly closer than TAP_DISTANCE.
    view->move({at.x, at.y + TAP_DISTANCE}, now);
    view->move(at, now);
    view->release(at, now);
    EXPECT_EQ(view->state().puzzle, before);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 0);
    draw();

    // A wobble within the tap distance neither scrolls nor stops the tap, which waits for the
    // release.
    view->press(at, now);
    view->move({at.x + 3, at.y - 5}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, 0);
    EXPECT_EQ(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().puzzle, before);
    view->release({at.x + 4, at.y - 6}, now);
    EXPECT_NE(view->state().overlay, Overlay::History);
    EXPECT_NE(view->state().puzzle, before);
}

// Buttons above the list, tabs and the dialog keep acting on the press itself.
TEST_F(HistoryPanelTest, HeaderButtonsTabsAndTheDialogActOnPress) {
    make_view(two_runs());
    open_panel();
    view->press(centre(geometry().tabs[2]), now);
    EXPECT_EQ(view->state().history_filter, 2);
    view->release(centre(geometry().tabs[2]), now);
    draw();
    view->press(centre(layout().header_button(Header::Second)), now);  // clear
    EXPECT_EQ(view->state().overlay, Overlay::ClearDialog);
    view->release(centre(layout().header_button(Header::Second)), now);
    draw();
    view->press(centre(clear_dialog_geometry(layout()).cancel), now);
    EXPECT_NE(view->state().overlay, Overlay::ClearDialog);
    view->release(centre(clear_dialog_geometry(layout()).cancel), now);
    draw();
    view->press(centre(layout().header_button(Header::Primary)), now);  // close
    EXPECT_NE(view->state().overlay, Overlay::History);
    view->release(centre(layout().header_button(Header::Primary)), now);
}

// Scrolled to the end in a wide window, then made tall: the offset follows the shorter range,
// so the first wheel step and the first drag move the list at once.
TEST_F(HistoryPanelTest, AResizeKeepsTheOffsetWithinTheList) {
    make_view(many(40), 1024, 400);
    open_panel();
    view->wheel({200, 300}, -1e9f, ScrollUnit::Pixels, now);
    draw();
    const float wide_limit = history_max_scroll(view->state(), layout(), wall);
    ASSERT_FLOAT_EQ(view->state().history_scroll, wide_limit);

    W = 430;
    H = 2000;
    // The draw is what clamps the offset. Changing W and H alone only alters what layout() and
    // geometry() compute.
    draw();
    const float tall_limit = history_max_scroll(view->state(), layout(), wall);
    ASSERT_LT(tall_limit + 100, wide_limit);
    EXPECT_FLOAT_EQ(view->state().history_scroll, tall_limit);

    view->wheel({200, 300}, 1, ScrollUnit::Lines, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, tall_limit - panel_wheel_line(layout()));
    draw();
    const float scroll = view->state().history_scroll;
    const Point start{20, geometry().list_top + 5};
    view->press(start, now);
    view->move({start.x, start.y + 50}, now);
    EXPECT_FLOAT_EQ(view->state().history_scroll, scroll - 50);
    view->release({start.x, start.y + 50}, now);
}

// Drawing 1000 entries, at the top or far down the list, must produce fewer than 1.25 times the
// elements drawn for 40. For example, 400 elements for 40 entries allows at most 499 for 1000.
TEST_F(HistoryPanelTest, OnlyVisibleItemsAreBuilt) {
    make_view(many(40));
    open_panel();
    const std::size_t few = draw().elements.size();
    make_view(many(1000));
    open_panel();
    const std::size_t lots = draw().elements.size();
    EXPECT_LT(lots, few + few / 4);
    view->wheel({200, 400}, -30000, ScrollUnit::Pixels, now);
    EXPECT_LT(draw().elements.size(), few + few / 4);
}

// On the history panel the header's Share slot is Nothing, and each tab answers at its centre. The
// gap just past tab 0, at 2% of its width, is Nothing. A row's share area starts at lay.width -
// share_width, and the item's flag is true only on that side.
TEST_F(HistoryPanelTest, ControlsMatchTheGeometry) {
    make_view(two_runs(), 1280, 800);
    open_panel();
    const Layout lay = layout();
    const HistoryGeometry g = geometry();
    const GameState& s = view->state();
    EXPECT_EQ(history_control_at(centre(lay.header_button(Header::Primary)), s, lay, wall),
              Control{control::HeaderButton{Header::Primary}});
    EXPECT_EQ(history_control_at(centre(lay.header_button(Header::Second)), s, lay, wall),
              Control{control::HeaderButton{Header::Second}});
    EXPECT_EQ(history_control_at(centre(lay.header_button(Header::Share)), s, lay, wall), Control{control::Nothing{}});
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(history_control_at(centre(g.tabs[i]), s, lay, wall), Control{control::HistoryTab{i}});
        // One pixel below header_y, inside a tab's x range, still finds the tab, so a tab's hit
        // area reaches up to the header row.
        const Point row_top{g.tabs[i].x + 1, lay.header_y + 1};
        EXPECT_EQ(history_control_at(row_top, s, lay, wall), Control{control::HistoryTab{i}});
    }
    const Point between{g.tabs[0].x + g.tabs[0].w + 0.02f * g.tabs[0].w, centre(g.tabs[0]).y};
    EXPECT_EQ(history_control_at(between, s, lay, wall), Control{control::Nothing{}});
    const std::optional<Rect> row = row_of(5);
    ASSERT_TRUE(row);
    const float share_x = lay.width - g.share_width;
    EXPECT_EQ(history_control_at({share_x + 1, row->y + 2}, s, lay, wall),
              Control{(control::HistoryListItem{HistoryItem::entry_row(5), true})});
    EXPECT_EQ(history_control_at({share_x - 1, row->y + 2}, s, lay, wall),
              Control{(control::HistoryListItem{HistoryItem::entry_row(5), false})});
    // Above the list (between the header row and its top) nothing reacts.
    EXPECT_EQ(history_control_at({share_x + 1, g.list_top - 1}, s, lay, wall), Control{control::Nothing{}});
}

TEST_F(HistoryPanelTest, GeometryFollowsTheWindow) {
    make_view({});
    const Layout lay = layout();  // 430 × 860: N 48.27, T 21.5, S 44
    const HistoryGeometry g = geometry();
    EXPECT_NEAR(g.glyph, 0.45f * lay.block, 1e-3);
    EXPECT_NEAR(g.share_width, std::max(2.2f * g.glyph, 44.0f), 1e-3);
    // The mini tile size that fits 1.14 × 12 + 0.14 tile units, times 0.94, into the width left
    // after the share area and 2.4 text units. g.mini is the smaller of this and 0.7 blocks.
    const float fitted = 0.94f * (430 - g.share_width - 2.4f * lay.text_unit) / (1.14f * 12 + 0.14f);
    EXPECT_NEAR(g.mini, std::min(0.7f * lay.block, fitted), 1e-3);
    // At this window size an entry row is 44 pixels tall, whatever the text unit.
    EXPECT_EQ(g.item_height(HistoryItem::Kind::EntryRow, lay.text_unit), 44.0f);
    EXPECT_NEAR(g.item_height(HistoryItem::Kind::RunEnd, lay.text_unit), 0.6f * g.mini, 1e-4);
    EXPECT_NEAR(g.item_height(HistoryItem::Kind::RunHeader, lay.text_unit), 2.2f * lay.text_unit, 1e-4);
    EXPECT_NEAR(g.list_top, lay.header_y + 44 + 0.3f * lay.block, 1e-3);
    const float x0 = 0.4f * 44;
    const float w = std::min(0.85f * 4.6f * lay.text_unit, (lay.header_button(Header::Second).x - x0) / 3.34f);
    // The tabs share 3.2 w by the length of their names plus four: "All" 7, "Solved" 10,
    // "Skipped" 11.
    EXPECT_NEAR(g.tabs[1].w, 3.2f * w * 10 / 28, 1e-3);
    // Tab 2 starts after tabs 0 and 1, which take 7 + 10 = 17 of the 28 parts of 3.2 w, plus two
    // gaps of 0.06 w each.
    EXPECT_NEAR(g.tabs[2].x, x0 + 3.2f * w * 17 / 28 + 2 * 0.06f * w, 1e-3);

    // The dialog's buttons stand on either side of the centre x of 215 (half of 430), half a text
    // unit from it. Clear is the narrower of 0.4 of the width and 9 text units, and the band
    // reaches the window's bottom at 860.
    const ClearDialogGeometry d = clear_dialog_geometry(lay);
    EXPECT_NEAR(d.cancel.x + d.cancel.w, 215 - lay.text_unit / 2, 1e-3);
    EXPECT_NEAR(d.clear.x, 215 + lay.text_unit / 2, 1e-3);
    EXPECT_NEAR(d.clear.w, std::min(0.4f * 430, 9 * lay.text_unit), 1e-3);
    EXPECT_NEAR(d.band.y, 860 - 5.5f * lay.text_unit - 44, 1e-3);
    EXPECT_NEAR(d.band.y + d.band.h, 860, 1e-3);
}

// A 60 × 90 window shrinks every measure. The mini tile size must not go below 0, and no drawn box
// may have a negative width or height.
TEST_F(HistoryPanelTest, TinyWindowDrawsWithoutNegativeTiles) {
    make_view(two_runs(), 60, 90);
    open_panel();
    const HistoryGeometry g = geometry();
    EXPECT_GE(g.mini, 0.0f);
    for (const Element& e : draw().elements) {
        if (const auto* b = std::get_if<BoxElement>(&e)) {
            EXPECT_GE(b->rect.w, 0.0f);
            EXPECT_GE(b->rect.h, 0.0f);
        }
    }
}

}  // namespace
}  // namespace tallyrow::history_test
