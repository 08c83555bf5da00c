#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/op.hpp"
#include "game/state/control.hpp"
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
    bool selected = false;  // the history tab shown
    std::optional<bool> checked;  // on/off settings places
    bool dimmed = false;          // drawn but unavailable
};

}  // namespace tallyrow
