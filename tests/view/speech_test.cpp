// What a screen reader is told after each input: the change in one sentence, nothing for what it
// follows by itself (a focus move, a caret move).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/settings.hpp"
#include "game/store/host.hpp"
#include "game/view/speech.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"
#include "tests/view/four_digits.hpp"

namespace tallyrow {
namespace {

// Window size passed to every draw, so nodes and layout stay the same across inputs.
constexpr float W = 1000;
constexpr float H = 700;

// A typed character with Control held, as used for undo (z), redo (y) and skip (n).
KeyPress ctrl(char32_t c) {
    KeyPress k = KeyPress::typed(c);
    k.control = true;
    return k;
}

// A named key with Shift held, which moves a block instead of the caret.
KeyPress shifted(Key key) {
    KeyPress k = KeyPress::of(key);
    k.shift = true;
    return k;
}

class SpeechTest : public ::testing::Test {
  protected:
    // The wall clock starts at 1.8e9 and the state plays the four-digit row 4 2 7 1; the first
    // draw gives the view its layout before any key comes in.
    SpeechTest() : wall(1.8e9) {
        GameState state = GameState::fresh(Rng(7), wall);
        state.start_puzzle(four_digits(), wall);
        view = std::make_unique<GameView>(std::make_unique<MemoryHost>(), std::move(state),
                                          theme_by_name("autumn"), wall, measure);
        view->draw(W, H, now);
    }

    // A key as the window hands it over, and what it makes the reader hear.
    std::optional<std::string> said(KeyPress key) {
        // The mark taken before the key lets speech_since return only what this key added; drawing
        // afterwards readies the view for the next key.
        const SpeechMark before = speech_mark(*view);
        view->key(key, now);
        std::optional<std::string> out = speech_since(before, *view);
        view->draw(W, H, now);
        return out;
    }
    std::optional<std::string> said(Key key) { return said(KeyPress::of(key)); }
    std::optional<std::string> said(char32_t c) { return said(KeyPress::typed(c)); }

    // The wall clock times solves (advancing it 16 s gives 0:16), while now is the frame time
    // handed to keys and draws.
    ManualClock wall;
    FixedMeasure measure;
    std::unique_ptr<GameView> view;
    double now = 100.0;
};

TEST_F(SpeechTest, AMoveSaysWhatChangedAndUndoAndRedoSayTheMoveThenTheRowAsItNowStands) {
    EXPECT_EQ(said(Key::Right), std::nullopt) << "the reader follows the caret by itself";
    // Two Rights put the caret between 2 and 7.
    said(Key::Right);
    EXPECT_EQ(said(U'-'), "minus between 2 and 7");
    EXPECT_EQ(said(ctrl(U'z')), "Undo: minus between 2 and 7, now 4 2 7 1")
        << "the row as it now stands, not as it was";
    EXPECT_EQ(said(ctrl(U'y')), "Redo: minus between 2 and 7, now 4 2 minus 7 1");
    EXPECT_EQ(said(Key::Backspace), "minus taken out: 4 2 7 1");
    EXPECT_EQ(said(ctrl(U'z')), "Undo: minus taken out, now 4 2 minus 7 1");
    EXPECT_EQ(said(Key::Home), std::nullopt);
    EXPECT_EQ(said(U'+'), "plus before 4");
    // End puts the caret after the last digit, 1.
    said(Key::End);
    EXPECT_EQ(said(U'/'), "divided by after 1");
    EXPECT_EQ(said(Key::Tab), std::nullopt) << "a focus move is the reader's own to say";
}

TEST_F(SpeechTest, AMovedBlockIsTheOneTheCaretFollowedAlsoWhenUndone) {
    said(Key::Right);
    said(Key::Right);
    // Shift+Right moves the 7 one place right, past the 1.
    EXPECT_EQ(said(shifted(Key::Right)), "7 moved: 4 2 1 7") << "two neighbours swapped";
    EXPECT_EQ(said(ctrl(U'z')), "Undo: 7 moved, now 4 2 7 1");
    EXPECT_EQ(said(shifted(Key::Left)), "7 moved: 4 7 2 1");
}

TEST_F(SpeechTest, WithTheRunningTotalShownEachMoveSaysWhatTheRowMakes) {
    GameState state = view->state();
    state.show_total = true;
    // The view is rebuilt from the changed state so the running total is on from the first draw.
    view = std::make_unique<GameView>(std::make_unique<MemoryHost>(), std::move(state),
                                      theme_by_name("autumn"), wall, measure);
    view->draw(W, H, now);
    said(Key::Right);
    said(Key::Right);
    // The row reads 42 − 71, which makes −29, said as "minus 29".
    EXPECT_EQ(said(U'-'), "minus between 2 and 7, makes minus 29");
    EXPECT_EQ(said(ctrl(U'z')), "Undo: minus between 2 and 7, now 4 2 7 1, makes 4271");
    EXPECT_EQ(said(ctrl(U'y')), "Redo: minus between 2 and 7, now 4 2 minus 7 1, makes minus 29");
    said(Key::Right);
    // The solve time is read from the wall clock, so 16 s here is said as 0:16.
    wall.advance(16);
    EXPECT_EQ(said(U'*'), "times between 7 and 1, solved in 0:16")
        << "a solved row makes its target: the solve says it";
}

TEST_F(SpeechTest, TheSolveSaysItsTimeAndTheStreakThenTheNextPuzzleAndASkipAreSaid) {
    said(Key::Right);
    said(Key::Right);
    said(U'-');
    said(Key::Right);
    wall.advance(16);
    EXPECT_EQ(said(U'*'), "times between 7 and 1, solved in 0:16");
    // The puzzle on the board as the row reads it.
    const auto board = [&] {
        const GameState& s = view->state();
        // A negative target is said with "minus" before its size, as the row says its own values.
        const int64_t t = s.puzzle.target;
        return row_in_words(s.row_tokens()) + " equals " +
               (t < 0 ? "minus " + std::to_string(-t) : std::to_string(t));
    };
    const std::optional<std::string> next = said(U'n');
    EXPECT_EQ(next, board());
    // Control+N skips the unsolved puzzle, losing the streak, then says the new board.
    const std::optional<std::string> skipped = said(ctrl(U'n'));
    EXPECT_EQ(skipped, "skipped, streak lost, " + board()) << "the puzzle after the skip follows";
}

TEST_F(SpeechTest, ASolveAgainstATimeToBeatSaysTheResultAndAStreakItsLength) {
    GameState state = GameState::fresh(Rng(7), wall);
    // The puzzle comes with 42 s to beat, and a streak of 2 that the solve takes to 3.
    state.load_puzzle(four_digits(), 42, wall);
    state.stats.streak = 2;
    view = std::make_unique<GameView>(std::make_unique<MemoryHost>(), std::move(state),
                                      theme_by_name("autumn"), wall, measure);
    view->draw(W, H, now);
    said(Key::Right);
    said(Key::Right);
    said(U'-');
    said(Key::Right);
    // 50 s is slower than the 42 s to beat, so the result says "not faster".
    wall.advance(50);
    EXPECT_EQ(said(U'*'),
              "times between 7 and 1, solved in 0:50, not faster than 0:42, streak of 3");
}

TEST_F(SpeechTest, AKeyWithNothingToDoSaysWhyNot) {
    const struct {
        KeyPress key;
        const char* said;
    } cases[] = {
        {ctrl(U'z'), "Nothing to undo"},
        {ctrl(U'y'), "Nothing to redo"},
        {KeyPress::of(Key::Delete), "No operator after the caret"},
        {KeyPress::of(Key::Backspace), "No operator before the caret"},
        {KeyPress::typed(U'd'), "D goes back to today's puzzle once this one is solved"},
    };
    // Each key runs twice to show a repeated reason is said again, not suppressed.
    for (const auto& c : cases) {
        EXPECT_EQ(said(c.key), c.said);
        EXPECT_EQ(said(c.key), c.said) << "the same reason again is said again";
    }
}

TEST_F(SpeechTest, ShareSaysTheCopyNoticeEachTime) {
    EXPECT_EQ(said(U's'), "Link copied");
    // Half a second later the first notice still shows, yet the second copy is said in full.
    now += 0.5;
    EXPECT_EQ(said(U's'), "Link copied") << "a second copy while the first notice shows";
}

TEST_F(SpeechTest, ASettingsStepSaysItsNewValue) {
    // Escape on the board opens the menu, whose nodes are then searched for the Settings entry.
    said(Key::Escape);
    const std::vector<Node>& menu = view->nodes();
    for (std::size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].name == "Settings") view->activate(i, now);
    }
    view->draw(W, H, now);
    // A snapshot of the settings exists only while the settings panel is open.
    ASSERT_TRUE(view->state().settings_snapshot.has_value());
    // Does what said does for a key, but activates the first node with the given name.
    const auto press_named = [&](std::string_view name) {
        const SpeechMark before = speech_mark(*view);
        const std::vector<Node>& nodes = view->nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].name == name) {
                view->activate(i, now);
                break;
            }
        }
        std::optional<std::string> out = speech_since(before, *view);
        view->draw(W, H, now);
        return out;
    };
    // The starting length, so the steps can be checked as one more and back again.
    const uint64_t digits = view->state().settings.length;
    EXPECT_EQ(press_named("More digits"), std::to_string(digits + 1) + " digits");
    EXPECT_EQ(press_named("Fewer digits"), std::to_string(digits) + " digits");
    // A second Fewer leaves the length one below where it started, so closing the panel brings a
    // new puzzle.
    press_named("Fewer digits");
    // Closed, the panel leaves a new puzzle of that length under the menu: that is said too.
    const std::optional<std::string> closed = said(Key::Escape);
    ASSERT_NE(view->state().overlay, Overlay::Settings);
    ASSERT_TRUE(closed.has_value());
    EXPECT_TRUE(closed->starts_with("New puzzle on the board: ")) << *closed;
}

}  // namespace
}  // namespace tallyrow
