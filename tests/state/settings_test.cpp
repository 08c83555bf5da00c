/*
 * Exercises the settings panel of GameState through the order of calls it expects: open_settings,
 * then edit_settings and settings_item_state while the panel is up, then apply_settings. Opening
 * takes a snapshot of the current settings and draws a preview puzzle from the state's Rng. Each
 * edit steps one setting and refuses steps that would leave its bounds, and every accepted step
 * draws a new preview. Applying settings equal to the snapshot keeps the puzzle. Applying changed
 * settings starts a new puzzle and files the old one in the history only when it was worked on and
 * not solved.
 */
#include <gtest/gtest.h>

#include "game/state/state.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

using Limit = std::optional<uint8_t>;

// Opens settings from the menu, as a player would, so the Apply tests can check that closing the
// panel returns to that menu.
GameState settings_open(const Clock& clock) {
    GameState s = game_on(p1234(), clock);
    s.open_overlay(Overlay::Menu);
    EXPECT_EQ(s.open_settings(), Outcome::Redraw);
    return s;
}

// The preview must be exactly what generate yields from the Rng as it stood before opening, and
// the state's Rng must end where that generation left it, so opening the panel consumes random
// draws.
TEST(Settings, OpeningTakesASnapshotAndAPreview) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    s.history_scroll = 40.0f;
    const Rng before = s.rng;
    s.open_settings();
    EXPECT_EQ(s.overlay, Overlay::Settings);
    EXPECT_EQ(s.settings_snapshot, s.settings);
    EXPECT_EQ(s.history_scroll, 0.0f);
    // Later steps dereference the preview, so this check stops the test if no preview was made.
    ASSERT_TRUE(s.preview);
    Rng reference = before;
    EXPECT_EQ(*s.preview, generate(s.settings, reference));
    EXPECT_EQ(s.rng, reference);
}

// Starting from unlimited on p1234's three gaps, each tap on item 0 steps the first operator's cap
// 2, 1, 0, then back to unlimited and round again. The count shown is 3 while unlimited, and the
// item reads as active only while that count is non-zero.
TEST(Settings, OperatorLimitCycles) {
    ManualClock clock(1000.0);
    GameState s = settings_open(clock);
    const std::vector<Limit> expected = {2, 1, 0, {}, 2, 1};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.edit_settings(SETTINGS_ROW_OPERATORS, 0), Outcome::SettingsChanged);
        EXPECT_EQ(s.settings.limits[0], expected[i]);
        // An unlimited cap is shown as the number of gaps, which is 3 on p1234.
        const uint64_t n = expected[i] ? *expected[i] : 3;
        EXPECT_EQ(s.settings_item_state(SETTINGS_ROW_OPERATORS, 0), (SettingsItemState{n != 0, n}));
    }
}

// With every other operator capped at 0, stepping the only usable operator down from 1 would leave
// no operator for any gap, so the cap wraps to unlimited instead.
TEST(Settings, LastUsableOperatorGoesBackToUnlimited) {
    ManualClock clock(1000.0);
    GameState s = settings_open(clock);
    s.settings.limits = {Limit{1}, Limit{0}, Limit{0}, Limit{0}};
    EXPECT_EQ(s.edit_settings(SETTINGS_ROW_OPERATORS, 0), Outcome::SettingsChanged);
    EXPECT_EQ(s.settings.limits[0], std::nullopt);
    // A cap above the gaps counts as the gaps: 9 with 3 gaps steps to 2.
    s.settings.limits[1] = 9;
    s.edit_settings(SETTINGS_ROW_OPERATORS, 1);
    EXPECT_EQ(s.settings.limits[1], Limit{2});
}

// One tap on the panel: the settings it opens with, the row and item tapped, and the outcome and
// settings expected afterwards.
struct StepCase {
    const char* name;
    std::size_t row;
    std::size_t item;
    Settings start;
    Outcome outcome;
    Settings end;
};

// Starts from default Settings, so each case differs from the defaults only in the fields its
// lambda sets.
Settings with(auto change) {
    Settings s;
    change(s);
    return s;
}

TEST(Settings, StepsAndBoundRefusals) {
    // Keeps max_ops at length minus one, which is also what a length step sets, as in 4 to 5
    // giving max_ops 4.
    const auto length = [](uint64_t n) {
        return with([n](Settings& s) {
            s.length = n;
            s.max_ops = n - 1;
        });
    };
    const auto bounds = [](std::optional<int64_t> lo, std::optional<int64_t> hi) {
        return with([=](Settings& s) {
            s.target_min = lo;
            s.target_max = hi;
        });
    };
    const auto numbers = [](std::vector<uint8_t> n) {
        return with([n](Settings& s) { s.numbers = n; });
    };
    // Row 1 is length, row 2 digits (item d-1 is digit d), rows 3 and 4 the target bounds, and row
    // 5 the easy switch. The bounds step through fixed choices where absent lies below -999 for
    // the minimum and above 9999 for the maximum, and a stored bound not among the choices steps
    // as if absent.
    const std::vector<StepCase> cases = {
        {"length 2 cannot decrease", 1, 0, length(2), Outcome::Ignored, length(2)},
        {"length 5 cannot increase", 1, 2, length(5), Outcome::Ignored, length(5)},
        {"4 to 5 sets max_ops 4", 1, 2, length(4), Outcome::SettingsChanged, length(5)},
        {"3 to 2", 1, 0, length(3), Outcome::SettingsChanged, length(2)},
        {"value place does nothing", 1, 1, length(4), Outcome::Ignored, length(4)},
        {"add 7 keeps order", 2, 6, numbers({1, 9}), Outcome::SettingsChanged, numbers({1, 7, 9})},
        {"remove 9", 2, 8, numbers({1, 9}), Outcome::SettingsChanged, numbers({1})},
        {"last digit stays", 2, 0, numbers({1}), Outcome::Ignored, numbers({1})},
        {"repeated last digit stays", 2, 2, numbers({3, 3}), Outcome::Ignored, numbers({3, 3})},
        {"min up from absent", 3, 3, bounds({}, {}), Outcome::SettingsChanged, bounds(-999, {})},
        {"min down to absent", 3, 0, bounds(-999, {}), Outcome::SettingsChanged, bounds({}, {})},
        {"min cannot go below absent", 3, 0, bounds({}, {}), Outcome::Ignored, bounds({}, {})},
        {"min cannot pass 1000", 3, 3, bounds(1000, {}), Outcome::Ignored, bounds(1000, {})},
        {"min above max refused", 3, 3, bounds(10, 99), Outcome::Ignored, bounds(10, 99)},
        {"min up to max allowed", 3, 3, bounds(1, 10), Outcome::SettingsChanged, bounds(10, 10)},
        {"max below min refused", 4, 0, bounds(10, 99), Outcome::Ignored, bounds(10, 99)},
        {"max up to absent", 4, 3, bounds({}, 9999), Outcome::SettingsChanged, bounds({}, {})},
        {"max cannot pass absent", 4, 3, bounds({}, {}), Outcome::Ignored, bounds({}, {})},
        {"max down from absent", 4, 0, bounds({}, {}), Outcome::SettingsChanged, bounds({}, 9999)},
        {"value places do nothing", 3, 1, bounds(1, {}), Outcome::Ignored, bounds(1, {})},
        {"stored min off the choices counts as absent", 3, 3, bounds(5, {}),
         Outcome::SettingsChanged, bounds(-999, {})},
        {"stored max off the choices counts as absent", 4, 0, bounds({}, 50),
         Outcome::SettingsChanged, bounds({}, 9999)},
        {"easy switch", 5, 3, Settings{}, Outcome::SettingsChanged,
         with([](Settings& s) { s.no_trivial = true; })},
    };
    ManualClock clock(1000.0);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = game_on(p1234(), clock);
        s.settings = c.start;
        s.open_settings();
        // Only the first and last places of the length and bound rows are step buttons; the places
        // between show a value.
        const bool step = (c.row == 1 || c.row == 3 || c.row == 4) &&
                          (c.item == 0 || c.item + 1 == SETTINGS_ROW_PLACES[c.row]);
        const bool shown_active = s.settings_item_state(c.row, c.item).active;
        const Rng before = s.rng;
        EXPECT_EQ(s.edit_settings(c.row, c.item), c.outcome);
        EXPECT_EQ(s.settings, c.end);
        // The Rng moves exactly when settings changed, because only a change draws a new preview.
        EXPECT_EQ(s.rng != before, c.outcome == Outcome::SettingsChanged);  // a new preview
        // A step button is drawn active exactly when tapping it changes something.
        if (step) {
            EXPECT_EQ(shown_active, c.outcome == Outcome::SettingsChanged);
        }
    }
}

// At length 2 the down step is drawn inactive and the up step active. With only digit 3 chosen,
// the place for 3 is active and the place for 4 is not. Row 6 controls the running total, which
// edit (6,2) switches on.
TEST(Settings, ItemStatesOfLengthDigitsAndSwitches) {
    ManualClock clock(1000.0);
    GameState s = settings_open(clock);
    s.settings.length = 2;
    EXPECT_FALSE(s.settings_item_state(1, 0).active);
    EXPECT_TRUE(s.settings_item_state(1, 2).active);
    EXPECT_EQ(s.settings_item_state(1, 1), (SettingsItemState{true, 2}));
    s.settings.numbers = {3};
    EXPECT_TRUE(s.settings_item_state(2, 2).active);
    EXPECT_FALSE(s.settings_item_state(2, 3).active);
    EXPECT_TRUE(s.settings_item_state(5, 0).active);  // easy puzzles allowed
    s.settings.no_trivial = true;
    EXPECT_FALSE(s.settings_item_state(5, 4).active);
    EXPECT_FALSE(s.settings_item_state(6, 0).active);
    s.edit_settings(6, 2);
    EXPECT_TRUE(s.show_total);
    EXPECT_TRUE(s.settings_item_state(6, 0).active);
}

// Toggling the easy switch twice returns the settings to the snapshot, and the running total is
// not counted as a change, so applying keeps the touched puzzle, records no history entry and
// leaves the Rng alone.
TEST(Apply, UnchangedSettingsKeepThePuzzle) {
    ManualClock clock(1000.0);
    GameState s = settings_open(clock);
    place(s, Op::Mul, 1, clock);
    s.edit_settings(5, 0);
    s.edit_settings(5, 0);
    s.edit_settings(6, 0);  // the running total alone never replaces the puzzle
    const Puzzle puzzle = s.puzzle;
    const Rng rng = s.rng;
    EXPECT_EQ(s.apply_settings(clock), Outcome::Redraw);
    EXPECT_EQ(s.puzzle, puzzle);
    EXPECT_EQ(s.rng, rng);
    EXPECT_TRUE(s.history.empty());
    EXPECT_NE(s.overlay, Overlay::Settings);
    EXPECT_FALSE(s.settings_snapshot);
    EXPECT_FALSE(s.preview);
    EXPECT_TRUE(s.show_total);
    EXPECT_EQ(s.overlay, Overlay::Menu);  // back to the menu it was opened from
}

// The length step to 5 forces a new five-digit puzzle timed from the apply, 20 s after opening. A
// touched puzzle is filed once, and the streak of 6 survives either way.
TEST(Apply, ChangedSettingsRecordATouchedPuzzleAndStartANewOne) {
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "untouched");
        ManualClock clock(1000.0);
        GameState s = settings_open(clock);
        s.stats.streak = 6;
        if (touched) {
            place(s, Op::Mul, 1, clock);
            place(s, Op::Mul, 3, clock);
        }
        s.edit_settings(1, 2);
        clock.advance(20.0);
        EXPECT_EQ(s.apply_settings(clock), Outcome::PuzzleChanged);
        EXPECT_EQ(s.history.size(), touched ? 1u : 0u);
        EXPECT_EQ(s.stats.streak, 6u);
        EXPECT_EQ(s.puzzle.digits.size(), 5u);
        EXPECT_TRUE(s.row_untouched());
        EXPECT_EQ(s.started, 1020.0);
        EXPECT_FALSE(s.preview);
    }
}

// Removing digit 1 must reach the new puzzle, and a solved board files nothing further.
TEST(Apply, ChangedSettingsOnASolvedBoardRecordNothingMore) {
    ManualClock clock(1000.0);
    GameState s = settings_open(clock);
    s.phase = Phase::Solved;
    s.edit_settings(2, 0);
    EXPECT_EQ(s.apply_settings(clock), Outcome::PuzzleChanged);
    EXPECT_TRUE(s.history.empty());
    for (uint8_t d : s.puzzle.digits) EXPECT_NE(d, 1);
}

}  // namespace
}  // namespace tallyrow::test
