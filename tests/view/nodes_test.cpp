// The nodes the view publishes for assistive technology, straight from the screen builders: how
// they nest, what they are called and where their characters stand.
#include "game/view/nodes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/history_sample.hpp"
#include "game/view/layout.hpp"
#include "game/view/screens.hpp"

namespace tallyrow {
namespace {

// One clock is shared by every test and handed both to game_with_history and to the history
// screen, so the two agree on the time.
const ManualClock WALL(20833.0 * 86400 + 3600);

// Sizes the layout for the larger of the length setting and the puzzle's digit count, in a 430 by
// 860 portrait window.
Layout layout_for(const GameState& s) {
    return compute_layout({}, target_cells_for(s.puzzle.target),
                          std::max<uint64_t>(s.settings.length, s.puzzle.digits.size()), 430, 860);
}

// Returns the first node with that id, or nullptr; the tests check this with ASSERT_NE before
// using it.
const Node* with_id(const std::vector<Node>& nodes, const std::string& id) {
    const auto it =
        std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
    return it == nodes.end() ? nullptr : &*it;
}

template <class T>
bool taps(const Node& n) {
    return n.tap && std::holds_alternative<T>(*n.tap);
}

// The solved count and the streak are two nodes with their own ids and names. The first must end
// no lower than the second begins, with 0.01 allowed for rounding.
TEST(NodesTest, TheTwoStatusTextsAreEachTheirOwnText) {
    GameState state = game_with_history(12, WALL);
    state.stats.streak = 3;
    const std::vector<Node> nodes = board_nodes(state, layout_for(state));
    const Node* solved = with_id(nodes, "solved");
    const Node* streak = with_id(nodes, "streak");
    ASSERT_NE(solved, nullptr);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(solved->name, "12 solved");
    EXPECT_EQ(streak->name, "streak of 3");
    EXPECT_LE(solved->rect.y + solved->rect.h, streak->rect.y + 0.01f) << "one above the other";
    EXPECT_GT(solved->rect.h, 0);
}

// With 1000 entries, this walks every node once. Each list item's parent must be the list, its
// position counts from 1 in node order, and its description reads "k of n", with n taken from the
// list's set_size.
TEST(NodesTest, TheHistoryListHoldsItsRowsWithTheirPlacesAndEachShareSaysWhich) {
    const GameState state = game_with_history(1000, WALL);
    const std::vector<Node> nodes = history_nodes(state, layout_for(state), WALL);
    const auto list = std::find_if(nodes.begin(), nodes.end(),
                                   [](const Node& n) { return n.role == NodeRole::List; });
    ASSERT_NE(list, nodes.end());
    const std::size_t list_index = static_cast<std::size_t>(list - nodes.begin());
    ASSERT_TRUE(list->parent.has_value());
    EXPECT_EQ(nodes[*list->parent].role, NodeRole::Panel);
    EXPECT_EQ(nodes[*list->parent].name, "History");

    std::size_t items = 0, shares = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.role == NodeRole::ListItem) {
            ++items;
            EXPECT_EQ(n.parent, list_index);
            EXPECT_EQ(n.position, items);
            EXPECT_EQ(n.description,
                      std::to_string(items) + " of " + std::to_string(list->set_size));
        }
        // A share button is recognised by its HistoryListItem tap. Its parent row's tap holds the
        // item whose value indexes state.history, and that entry is the one the name must
        // describe.
        if (n.role == NodeRole::Button && taps<control::HistoryListItem>(n)) {
            ++shares;
            ASSERT_TRUE(n.parent.has_value());
            const Node& entry = nodes[*n.parent];
            EXPECT_EQ(entry.role, NodeRole::ListItem) << "the share button sits in its row";
            const auto& item = std::get<control::HistoryListItem>(*entry.tap).item;
            const Entry& e = state.history[item.value];
            // rfind from position 0 can only match at the start, so this asserts that the name
            // begins with "Share ".
            ASSERT_EQ(n.name.rfind("Share ", 0), 0u);
            if (e.solved) {
                // A negative target is spoken as "minus" followed by its magnitude, so −12 reads
                // "minus 12".
                const int64_t t = e.puzzle.target;
                const std::string target =
                    t < 0 ? "minus " + std::to_string(-t) : std::to_string(t);
                EXPECT_EQ(n.name, "Share " + row_in_words(*e.solved) + " equals " + target);
            }
        }
    }
    EXPECT_EQ(list->set_size, items);
    // Items may outnumber entries, but there must be exactly one share button per entry.
    EXPECT_GE(items, 1000u);
    EXPECT_EQ(shares, 1000u);
}

// Every focusable node must belong to the dialog and tap it, and their names must be exactly
// Cancel then Clear, so nothing behind the dialog can take the focus.
TEST(NodesTest, TheClearDialogHoldsItsQuestionAndItsTwoButtonsAndNothingBehindIt) {
    GameState state = game_with_history(20, WALL);
    state.open_overlay(Overlay::ClearDialog);
    ASSERT_TRUE(state.has_clearable(WALL));
    const std::vector<Node> nodes = history_nodes(state, layout_for(state), WALL);
    const auto dialog = std::find_if(nodes.begin(), nodes.end(),
                                     [](const Node& n) { return n.role == NodeRole::Dialog; });
    ASSERT_NE(dialog, nodes.end());
    EXPECT_EQ(dialog->description, "Clear your history?");
    const std::size_t at = static_cast<std::size_t>(dialog - nodes.begin());
    std::vector<std::string> controls;
    for (const Node& n : nodes) {
        if (!n.focusable) continue;
        controls.push_back(n.name);
        EXPECT_EQ(n.parent, at) << n.name;
        EXPECT_TRUE(taps<control::ClearDialog>(n)) << n.name;
    }
    EXPECT_EQ(controls, (std::vector<std::string>{"Cancel", "Clear"}));
}

// The characters of "4 2 minus 7" are 4 at 0, 2 at 2, minus from 4 to 8 and 7 at 10, eleven in
// all. So gaps 0 to 4 map to 0, 2, 4, 10 and 11, and caret_gap maps each back.
TEST(NodesTest, CaretOffsetsAreCharactersAndNameTheBlockAfterTheCaret) {
    // "4 2 minus 7": the caret before a block stands on its first character; past the last
    // block, just after its words.
    const Row row = {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)};
    struct Case {
        std::size_t gap, character;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 4}, Case{3, 10}, Case{4, 11}}) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(caret_character(row, c.gap), c.character);
        EXPECT_EQ(caret_gap(row, c.character), c.gap);
    }
    EXPECT_EQ(caret_gap(row, 3), 2u) << "the space before a block is its gap";
    EXPECT_EQ(caret_gap(row, 7), 2u) << "inside a word: the gap before it";
    // An offset past the end clamps to the gap after the last of the four blocks.
    EXPECT_EQ(caret_gap(row, 99), 4u);
    // "divisé par" is 11 bytes in UTF-8 but only 10 characters.
    EXPECT_EQ(character_count("divisé par"), 10u) << "characters, not bytes";
}

TEST(NodesTest, TheRowHasABoxForEachCharacter) {
    GameState state = game_with_history(0, WALL);
    const std::vector<Node> nodes = board_nodes(state, layout_for(state));
    const auto row = std::find_if(nodes.begin(), nodes.end(),
                                  [](const Node& n) { return n.role == NodeRole::Text; });
    ASSERT_NE(row, nodes.end());
    EXPECT_EQ(row->character_boxes.size(), character_count(row->name));
    EXPECT_FALSE(row->pressable) << "a tap on a board being played does nothing";
    // Each box must start on a lower line, or at or after the previous box's right edge with 0.01
    // allowed, so boxes may wrap but never go back.
    for (std::size_t i = 1; i < row->character_boxes.size(); ++i) {
        const Rect& a = row->character_boxes[i - 1];
        const Rect& b = row->character_boxes[i];
        EXPECT_TRUE(b.y > a.y || b.x >= a.x + a.w - 0.01f) << "in reading order at " << i;
    }
}

// A reader reading the character at the caret hears one sign for a word that stands for one: an
// operator before the caret, and past the last block the equals sign rather than a space.
TEST(NodesTest, TheCaretBeforeAnOperatorOrPastTheRowStandsOnASign) {
    GameState state = game_with_history(0, WALL);
    Puzzle p;
    p.digits = {4, 2, 7, 1};
    p.target = 35;
    p.ops = default_ops();
    state.start_puzzle(p, WALL);
    // Each row entry pairs a number with a token; row_tokens gives the bare tokens that
    // caret_character works on.
    state.row = {{1, Token::digit(4)}, {2, Token::digit(2)}, {3, Token::op(Op::Sub)},
                 {4, Token::digit(7)}, {5, Token::op(Op::Mul)}, {6, Token::digit(1)}};
    const Row tokens = state.row_tokens();
    const std::vector<Node> nodes = board_nodes(state, layout_for(state));
    const auto row = std::find_if(nodes.begin(), nodes.end(),
                                  [](const Node& n) { return n.role == NodeRole::Text; });
    ASSERT_NE(row, nodes.end());
    ASSERT_EQ(row->name, "4 2 minus 7 times 1 equals 35");
    // Sign ranges are half open, covering characters from start up to but not including end; a
    // character no sign covers gives "none".
    const auto sign_at = [&](std::size_t character) -> std::string {
        for (const Node::Sign& s : row->signs) {
            if (s.start <= character && character < s.end) return s.sign;
        }
        return "none";
    };
    struct Case {
        std::size_t gap;
        std::string sign;
    };
    // In "4 2 minus 7 times 1 equals 35", gap 2 stands on "minus" at 4 and gap 4 on "times" at 12.
    // Gap 6 is past the last block, at 19 just after "1", where the equals sign's range begins.
    // Gaps before digits stand on no sign.
    for (const Case& c : {Case{0, "none"}, Case{2, "\u2212"}, Case{3, "none"},
                          Case{4, "\u00D7"}, Case{6, "="}}) {
        SCOPED_TRACE(c.gap);
        const std::size_t at = caret_character(tokens, c.gap);
        EXPECT_EQ(sign_at(at), c.sign);
        if (c.sign == "none") continue;
        // The sign stands for its whole word.
        const auto s = std::find_if(row->signs.begin(), row->signs.end(),
                                    [&](const Node::Sign& s) { return s.start == at; });
        ASSERT_NE(s, row->signs.end());
    }
    // minus spans characters 4 to 8, so its sign's range ends at 9, the space after it.
    EXPECT_EQ(sign_at(caret_character(tokens, 2) + 4), "\u2212") << "the last letter of minus";
    EXPECT_EQ(sign_at(caret_character(tokens, 2) + 5), "none") << "the space after it";
}

}  // namespace
}  // namespace tallyrow
