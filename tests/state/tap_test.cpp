/*
 * Table-driven tests of GameState::tap. Each case builds a game on p1234 at NOW, runs a setup that
 * puts an overlay or phase in place, taps one control, and checks the Outcome and the state it
 * leaves. The open overlay decides what a control means: the same header button closes, clears,
 * skips or moves on depending on the panel shown, and controls that belong to no shown panel
 * return Ignored. Two further tests check that an ignored tap leaves the whole state equal, and
 * that a tray pickup is refused once every gap is filled.
 */
#include <functional>

#include <gtest/gtest.h>

#include "game/state/state.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

using namespace tallyrow::control;

// Day 50, 100 s after midnight, so today's daily puzzle is daily_puzzle(50), as the play-today
// case expects.
constexpr double NOW = 50 * DAY + 100;

// A case's setup brings the state to the panel under test; a null check means only the Outcome is
// compared.
struct TapCase {
    const char* name;
    std::function<void(GameState&, const Clock&)> setup;
    Control control;
    Outcome outcome;
    std::function<void(const GameState&)> check;
};

void board(GameState&, const Clock&) {}
void menu(GameState& s, const Clock&) {
    s.open_overlay(Overlay::Menu);
}
void help(GameState& s, const Clock&) {
    s.open_overlay(Overlay::Menu);
    s.open_overlay(Overlay::Help);
}
void settings_panel(GameState& s, const Clock&) {
    s.open_overlay(Overlay::Menu);
    s.open_settings();
}
// History panel over the board with one skipped and one solved entry, nothing clearable kept.
void history_panel(GameState& s, const Clock&) {
    s.history.push_back(skipped_entry(p427()));
    s.history.push_back(solved_entry(p21(), 1));
    // Scroll is set before opening, which resets it, and again after, so the tab case can show
    // that a tab tap returns it to 0.
    s.history_scroll = 30.0f;
    s.open_history();
    s.history_scroll = 30.0f;
}
void history_with_dialog(GameState& s, const Clock& clock) {
    history_panel(s, clock);
    s.open_overlay(Overlay::ClearDialog);
}
// Only this week's daily puzzle: nothing can be cleared.
void history_only_dailies(GameState& s, const Clock& clock) {
    // Filed with today's day number, so the only entry is the week's daily and the clear button
    // has nothing to clear.
    s.history.push_back(skipped_entry(p427(), day_number(clock)));
    s.open_history();
}
// Sets the phase and time directly without a history entry, so the skip and tap cases can show
// that moving on files nothing; the share case expects the 3 s time.
void solved_board(GameState& s, const Clock&) {
    s.phase = Phase::Solved;
    s.taken = 3.0;
}

// Every case opens on this puzzle, so comparing against it shows whether a tap replaced the board.
const Puzzle start = p1234();

TEST(Tap, DispatchRules) {
    const std::vector<TapCase> cases = {
        // History panel.
        {"history: close returns to the board", history_panel, HeaderButton{Header::Primary},
         Outcome::Redraw, [](const GameState& s) { EXPECT_NE(s.overlay, Overlay::History); }},
        {"history: clear opens the dialog", history_panel, HeaderButton{Header::Second},
         Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.overlay, Overlay::ClearDialog);
             EXPECT_EQ(s.history.size(), 2u);
         }},
        {"history: clear again clears", history_with_dialog, HeaderButton{Header::Second},
         Outcome::HistoryCleared,
         [](const GameState& s) {
             EXPECT_TRUE(s.history.empty());
             EXPECT_NE(s.overlay, Overlay::ClearDialog);
         }},
        {"history: dialog's Clear clears", history_with_dialog, ClearDialog{DialogButton::Clear},
         Outcome::HistoryCleared, [](const GameState& s) { EXPECT_TRUE(s.history.empty()); }},
        {"history: dialog's Cancel closes it", history_with_dialog,
         ClearDialog{DialogButton::Cancel}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::ClearDialog);
             EXPECT_EQ(s.history.size(), 2u);
         }},
        {"history: any tap closes the dialog", history_with_dialog, HistoryTab{2}, Outcome::Redraw,
         [](const GameState& s) {
             // With the dialog up, a tab tap only closes the dialog; the filter stays at 0.
             EXPECT_NE(s.overlay, Overlay::ClearDialog);
             EXPECT_EQ(s.history_filter, 0);
         }},
        {"history: close with the dialog shown", history_with_dialog, HeaderButton{Header::Primary},
         Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::History);
             EXPECT_NE(s.overlay, Overlay::ClearDialog);
         }},
        {"history: nothing to clear, no dialog", history_only_dailies, HeaderButton{Header::Second},
         Outcome::Ignored,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::ClearDialog);
             EXPECT_EQ(s.history.size(), 1u);
         }},
        {"history: tab selects and scrolls to the top", history_panel, HistoryTab{2},
         Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.history_filter, 2);
             EXPECT_EQ(s.history_scroll, 0.0f);
         }},
        {"history: play today", history_panel, HistoryListItem{HistoryItem::play_today(), false},
         Outcome::PuzzleChanged,
         [](const GameState& s) {
             EXPECT_EQ(s.puzzle, daily_puzzle(50));
             EXPECT_NE(s.overlay, Overlay::History);
         }},
        {"history: carry on", history_panel, HistoryListItem{HistoryItem::carry_on_today(), false},
         Outcome::Redraw,
         [](const GameState& s) {
             // Carrying on closes the history straight to the board, neither reopening the menu
             // nor changing the puzzle.
             EXPECT_NE(s.overlay, Overlay::History);
             EXPECT_NE(s.overlay, Overlay::Menu);
             EXPECT_EQ(s.puzzle, start);
         }},
        {"history: skipped row reopens", history_panel,
         HistoryListItem{HistoryItem::entry_row(0), false}, Outcome::PuzzleChanged,
         [](const GameState& s) { EXPECT_EQ(s.puzzle, p427()); }},
        {"history: solved row does nothing", history_panel,
         HistoryListItem{HistoryItem::entry_row(1), false}, Outcome::Ignored,
         [](const GameState& s) { EXPECT_EQ(s.overlay, Overlay::History); }},
        {"history: share area shares", history_panel,
         HistoryListItem{HistoryItem::entry_row(0), true}, Outcome::ShareRequested,
         [](const GameState& s) { EXPECT_EQ(s.pending_share->puzzle, p427()); }},
        {"history: header line does nothing", history_panel,
         HistoryListItem{HistoryItem::today_header(0), false}, Outcome::Ignored, nullptr},
        {"history: background does nothing", history_panel, Nothing{}, Outcome::Ignored, nullptr},
        {"history: share button is not there", history_panel, HeaderButton{Header::Share},
         Outcome::Ignored, [](const GameState& s) { EXPECT_FALSE(s.pending_share); }},
        // Settings panel.
        {"settings: a place edits", settings_panel, SettingsPlace{5, 0}, Outcome::SettingsChanged,
         [](const GameState& s) { EXPECT_TRUE(s.settings.no_trivial); }},
        {"settings: close applies", settings_panel, HeaderButton{Header::Primary}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::Settings);
             EXPECT_FALSE(s.settings_snapshot);
             EXPECT_EQ(s.overlay, Overlay::Menu);
         }},
        {"settings: other controls do nothing", settings_panel, HistoryTab{1}, Outcome::Ignored,
         nullptr},
        // Help.
        {"help: close", help, HeaderButton{Header::Primary}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::Help);
             EXPECT_EQ(s.overlay, Overlay::Menu);
         }},
        {"help: anything else", help, Board{}, Outcome::Ignored, nullptr},
        // Menu.
        {"menu: main button only closes the menu", menu, MenuMain{}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_NE(s.overlay, Overlay::Menu);
             EXPECT_EQ(s.puzzle, start);
         }},
        {"menu: how to play", menu, MenuItem{MenuChoice::HowToPlay}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.overlay, Overlay::Help);
             EXPECT_TRUE(s.menu_beneath);
         }},
        {"menu: settings", menu, MenuItem{MenuChoice::Settings}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.overlay, Overlay::Settings);
             EXPECT_TRUE(s.settings_snapshot);
             EXPECT_TRUE(s.preview);
         }},
        {"menu: history", menu, MenuItem{MenuChoice::History}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.overlay, Overlay::History);
             EXPECT_FALSE(s.settings_snapshot);
         }},
        {"menu: header buttons are not there", menu, HeaderButton{Header::Primary},
         Outcome::Ignored, [](const GameState& s) { EXPECT_TRUE(s.history.empty()); }},
        // Board.
        {"board: history button", board, HeaderButton{Header::Second}, Outcome::Redraw,
         [](const GameState& s) {
             EXPECT_EQ(s.overlay, Overlay::History);
             EXPECT_EQ(s.history_scroll, 0.0f);
         }},
        {"board: menu button", board, HeaderButton{Header::Menu}, Outcome::Redraw,
         [](const GameState& s) { EXPECT_EQ(s.overlay, Overlay::Menu); }},
        {"board: share button", solved_board, HeaderButton{Header::Share}, Outcome::ShareRequested,
         [](const GameState& s) {
             // The share reflects the board as solved: the start puzzle and the 3 s recorded by
             // solved_board.
             EXPECT_EQ(s.pending_share, (PendingShare{start, true, 3}));
         }},
        {"board: skip while playing", board, HeaderButton{Header::Primary}, Outcome::Skipped,
         [](const GameState& s) { EXPECT_EQ(s.history.size(), 1u); }},
        {"board: solved, undrawn skip moves on", solved_board, HeaderButton{Header::Primary},
         Outcome::PuzzleChanged,
         [](const GameState& s) {
             // Primary on a solved board moves on rather than skipping, so no entry is filed and
             // play restarts.
             EXPECT_TRUE(s.history.empty());
             EXPECT_EQ(s.phase, Phase::Playing);
         }},
        {"board: solved, any tap moves on", solved_board, Board{}, Outcome::PuzzleChanged,
         [](const GameState& s) { EXPECT_NE(s.puzzle, start); }},
        {"board: tap on nothing", board, Board{}, Outcome::Ignored, nullptr},
        {"board: tap picks up a row block", board,
         Board{Pickup{Pickup::From::Row, 2, 0, {1, 2}, {3, 4}}}, Outcome::DragStarted,
         [](const GameState& s) { EXPECT_EQ(s.drag->slot_id, s.row[2].id); }},
        {"board: tap picks up a tray block", board, Board{Pickup{Pickup::From::Tray, 1, 4, {}, {}}},
         Outcome::DragStarted,
         [](const GameState& s) {
             // Picking from the tray puts the block into row place 4 at once, and the drag follows
             // that new row slot's id.
             EXPECT_EQ(s.row[4].token, O(Op::Div));
             EXPECT_EQ(s.drag->slot_id, s.row[4].id);
         }},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(NOW);
        GameState s = game_on(start, clock);
        c.setup(s, clock);
        EXPECT_EQ(s.tap(c.control, clock), c.outcome);
        if (c.check) c.check(s);
    }
}

// A background tap is tried on each panel, and wherever it is ignored the state must compare equal
// to the copy taken before.
TEST(Tap, IgnoredTapsChangeNothing) {
    ManualClock clock(NOW);
    for (auto setup : {board, menu, help, settings_panel, history_panel}) {
        GameState s = game_on(start, clock);
        setup(s, clock);
        const GameState before = s;
        if (s.tap(Nothing{}, clock) == Outcome::Ignored) {
            EXPECT_EQ(s, before);
        }
    }
}

// On p21 the single placement fills every gap, and a tray slot is then added by hand, so only the
// can_place rule can refuse the pickup.
TEST(Tap, TrayTapRefusedWhenNothingCanBePlaced) {
    ManualClock clock(NOW);
    GameState s = game_on(p21(), clock);
    ASSERT_EQ(place(s, Op::Add, 1, clock), Outcome::Dropped);  // every gap is filled
    ASSERT_FALSE(s.can_place());
    s.tray.push_back(s.new_slot(O(Op::Add)));  // a stale tray that the screen should not offer
    EXPECT_EQ(s.tap(Board{Pickup{Pickup::From::Tray, 0, 0, {}, {}}}, clock), Outcome::Ignored);
}

}  // namespace
}  // namespace tallyrow::test
