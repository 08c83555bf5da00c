// How a screen's nodes continue from one frame to the next: which are in sight, which node of
// the previous list each one is, and what a listening client is told of the change. The focus
// remembered per screen and the accessible tree use the same rule for "the same node".
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/view/nodes.hpp"

namespace tallyrow {

// Whether two nodes are the same thing on the screen: the same control (its role and its tap or
// its operator; its name may change with what it shows), or for a text that only shows
// something, the same kind (its id) or, without one, the same words.
bool same_node(const Node& a, const Node& b);

// The nodes that are objects for assistive technology, in reading order: all but the rows of a
// list that are out of sight (with what they hold), though the focus is always one.
std::vector<std::size_t> nodes_in_sight(const std::vector<Node>& nodes);

// The nodes at `which`, each control carrying the id of the screen it sits in: a control is the
// same one only within the same screen (the history's "Close" is not the board's "Skip puzzle",
// though both are the first header button).
std::vector<Node> screen_nodes(const std::vector<Node>& all, const std::vector<std::size_t>& which);

// For each node of a new list, the node of the previous list it continues: the same control or
// text, though its name, state or place may have changed. Matched in reading order.
std::vector<std::optional<std::size_t>> match_nodes(const std::vector<Node>& before,
                                                    const std::vector<Node>& after);

// What a client is told when the screen goes from one list of nodes to the next.
struct NodeEvent {
    enum class Kind {
        Removed,  // `index` in the previous list
        Added,
        NameChanged,
        DescriptionChanged,
        TextChanged,  // the row's words, besides its name
        CheckedChanged,
        DimmedChanged,
        SelectedChanged,
        FocusMoved,  // onto `index`
        CaretMoved,  // in the row at `index`
        Pressed,     // a tray button that keeps the focus placed its operator
    };
    Kind kind;
    std::size_t index = 0;  // in the new list, but for Removed
    friend bool operator==(const NodeEvent&, const NodeEvent&) = default;
};

// The events, in the order they are raised; `caret` is the caret's character offset in the row.
std::vector<NodeEvent> node_events(const std::vector<Node>& before,
                                   std::optional<std::size_t> caret_before,
                                   const std::vector<Node>& after,
                                   std::optional<std::size_t> caret_after);

}  // namespace tallyrow
