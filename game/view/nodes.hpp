#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/op.hpp"
#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// What a control is, in the words assistive technology uses.
enum class NodeRole : uint8_t {
    Button,    // header and menu buttons, "Retry", dialog buttons
    PageTab,   // the history filters
    ListItem,  // a history entry or header row
    CheckBox,  // an on/off settings place
    Text,      // the row and target, read as one sentence
    Label,     // a status text: counts, streaks, lines, the running total, "Link copied"
};

// One thing on the current screen that a player can see or reach, in reading order. The view
// builds the list from the same geometry it draws and hit-tests with, so keys, screen readers and
// the pointer can never disagree about what is where.
struct Node {
    NodeRole role = NodeRole::Label;
    std::string name;  // visible text, or the action in words for an icon
    Rect rect;         // logical pixels, window coordinates
    // What pressing it does: the tap at the centre of `rect`, or placing a tray operator at the
    // keyboard caret. Neither for a node that only shows something.
    std::optional<Control> tap;
    std::optional<Op> place_operator;
    bool focusable = false;
    bool focused = false;
    bool selected = false;        // the history tab shown
    std::optional<bool> checked;  // on/off settings places
    bool dimmed = false;          // drawn but unavailable
    // Neighbours for the arrow keys: Left and Right stay within a group (a row of buttons, a list
    // row and its share area), Up and Down go to the next group.
    std::size_t group = 0;
    // Only the part of the screen inside this rectangle shows the node (a scrolling list).
    std::optional<Rect> clip;
};

// The nodes of each screen, in reading order, from the geometry its drawing uses.
std::vector<Node> board_nodes(const GameState& state, const Layout& layout);
std::vector<Node> menu_nodes(const GameState& state, const Layout& layout, const Clock& wall);
std::vector<Node> help_nodes(const Layout& layout);
std::vector<Node> settings_nodes(const GameState& state, const Layout& layout);
std::vector<Node> history_nodes(const GameState& state, const Layout& layout, const Clock& wall);
std::vector<Node> stats_nodes(const GameState& state, const Layout& layout, const Clock& wall);

// A row of tokens in words: "4 2 minus 7 times 1".
std::string row_in_words(std::span<const Token> row);
// What an operator is called aloud: "times", "divided by", "plus", "minus".
const char* operator_name(Op op);

}  // namespace tallyrow
