#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/view/nodes.hpp"

class QAccessibleEvent;

namespace tallyrow {

class GameWindow;

// Lets assistive technology find the game window: installs, once, the factory through which Qt
// asks for the window's accessible interface. Qt's bridge to the desktop's accessibility bus
// starts only when that bus asks for it; until then nothing here runs.
void install_accessibility();

// Brings the window's accessible tree in line with the screen just drawn and raises the events
// that make a screen reader speak what changed: the focus, a new name or state, a replaced
// screen. Returns at once while no assistive technology listens.
void sync_accessibility(GameWindow& window);
// The same whether or not anyone listens, for a window whose accessible interface exists.
void refresh_accessibility(GameWindow& window);

// Tells a listening screen reader where the focus is, as a window that comes to the front does:
// it reads the window, then the focused control in it.
void tell_focus(GameWindow& window);

// The nodes that are objects for assistive technology, in reading order: all but the rows of a
// list that are out of sight (with what they hold), though the focus is always one.
std::vector<std::size_t> nodes_in_sight(const std::vector<Node>& nodes);

// Where the events go instead of Qt's bridge to the desktop (a test's listener); none for the
// bridge. Returns the one before.
using AccessibilitySink = void (*)(QAccessibleEvent*);
AccessibilitySink set_accessibility_sink(AccessibilitySink sink);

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
