// Nodes as the screens build them, for tests of the accessible tree and of how nodes continue
// from one frame to the next.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/state/control.hpp"
#include "game/view/nodes.hpp"

namespace tallyrow::node_builders {

inline Node button(std::string name, Rect r, uint8_t header_index) {
    Node n;
    n.role = NodeRole::Button;
    n.name = std::move(name);
    n.rect = r;
    n.tap = control::HeaderButton{static_cast<Header>(header_index)};
    n.focusable = true;
    return n;
}

inline Node label(std::string name, Rect r) {
    Node n;
    n.role = NodeRole::Label;
    n.name = std::move(name);
    n.rect = r;
    return n;
}

inline Node row(std::string name, Rect r) {
    Node n;
    n.role = NodeRole::Text;
    n.name = std::move(name);
    n.rect = r;
    n.tap = control::Board{};
    n.focusable = true;
    return n;
}

inline Node tab(std::string name, uint8_t filter, bool selected) {
    Node n;
    n.role = NodeRole::PageTab;
    n.name = std::move(name);
    n.rect = {10.0f + 60 * filter, 80, 50, 30};
    n.tap = control::HistoryTab{filter};
    n.focusable = true;
    n.selected = selected;
    return n;
}

}  // namespace tallyrow::node_builders
