#include "game/view/node_changes.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace tallyrow {

bool same_node(const Node& a, const Node& b) {
    if (a.role != b.role || a.place_operator != b.place_operator ||
        a.tap.has_value() != b.tap.has_value()) {
        return false;
    }
    if (a.tap) return *a.tap == *b.tap && a.id == b.id;
    // A text keeps its object while its words change only where it says what it is.
    if (!a.id.empty() || !b.id.empty()) return a.id == b.id;
    return a.name == b.name;
}

std::vector<Node> screen_nodes(const std::vector<Node>& all, const std::vector<std::size_t>& which) {
    std::vector<Node> out;
    out.reserve(which.size());
    for (const std::size_t i : which) {
        Node& node = out.emplace_back(all[i]);
        std::size_t top = i;
        while (all[top].parent && *all[top].parent < top) top = *all[top].parent;
        if (node.tap && top != i) node.id = all[top].id;
    }
    return out;
}

std::vector<std::size_t> nodes_in_sight(const std::vector<Node>& nodes) {
    std::vector<bool> in_sight(nodes.size(), false);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        const bool container_shown = !n.parent || (*n.parent < i && in_sight[*n.parent]);
        bool shown = container_shown;
        // Only a list leaves out its rows out of sight; a short panel that scrolls (settings)
        // keeps every control, telling which are off the screen.
        const bool in_list = n.parent && nodes[*n.parent].role == NodeRole::List;
        if (shown && in_list && n.clip && !n.focused) {
            const Rect& c = *n.clip;
            shown = n.rect.x < c.x + c.w && c.x < n.rect.x + n.rect.w && n.rect.y < c.y + c.h &&
                    c.y < n.rect.y + n.rect.h;
        }
        in_sight[i] = shown;
        if (shown) out.push_back(i);
    }
    return out;
}

std::vector<std::optional<std::size_t>> match_nodes(const std::vector<Node>& before,
                                                    const std::vector<Node>& after) {
    std::vector<std::optional<std::size_t>> matches(after.size());
    std::size_t from = 0;  // matches keep the reading order
    for (std::size_t i = 0; i < after.size(); ++i) {
        for (std::size_t j = from; j < before.size(); ++j) {
            if (same_node(before[j], after[i])) {
                matches[i] = j;
                from = j + 1;
                break;
            }
        }
    }
    return matches;
}

std::vector<NodeEvent> node_events(const std::vector<Node>& before,
                                   std::optional<std::size_t> caret_before,
                                   const std::vector<Node>& after,
                                   std::optional<std::size_t> caret_after) {
    using Kind = NodeEvent::Kind;
    const std::vector<std::optional<std::size_t>> matches = match_nodes(before, after);
    std::vector<NodeEvent> events;
    std::vector<bool> stays(before.size(), false);
    for (const std::optional<std::size_t>& m : matches) {
        if (m) stays[*m] = true;
    }
    for (std::size_t j = 0; j < before.size(); ++j) {
        if (!stays[j]) events.push_back({Kind::Removed, j});
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!matches[i]) events.push_back({Kind::Added, i});
    }
    std::optional<std::size_t> focus;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Node& now = after[i];
        if (now.focused) {
            // A focus that stays on the same thing says nothing; one on anything else, new or
            // not, is announced.
            if (!matches[i] || !before[*matches[i]].focused) focus = i;
        }
        if (!matches[i]) continue;
        const Node& was = before[*matches[i]];
        if (was.name != now.name) {
            events.push_back({Kind::NameChanged, i});
            // Clients that keep the text (review, braille) replace it whole.
            if (now.role == NodeRole::Text) events.push_back({Kind::TextChanged, i});
        }
        if (was.description != now.description) events.push_back({Kind::DescriptionChanged, i});
        if (was.checked != now.checked) events.push_back({Kind::CheckedChanged, i});
        if (was.dimmed != now.dimmed) events.push_back({Kind::DimmedChanged, i});
        if (was.selected != now.selected) events.push_back({Kind::SelectedChanged, i});
    }
    if (focus) events.push_back({Kind::FocusMoved, *focus});
    // A tray button pressed where it stays focused: the row took its operator.
    const auto row_changed = [&] {
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].role == NodeRole::Text && matches[i] &&
                before[*matches[i]].name != after[i].name) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < after.size() && !focus; ++i) {
        if (after[i].focused && after[i].place_operator && matches[i] &&
            before[*matches[i]].focused && row_changed()) {
            events.push_back({Kind::Pressed, i});
        }
    }
    // Only a row that was there can have its caret move: one that comes back with the board is
    // told of by its arrival and the focus, and a reader asks it where its caret is.
    if (caret_after && caret_after != caret_before) {
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].role == NodeRole::Text && matches[i]) {
                events.push_back({Kind::CaretMoved, i});
            }
        }
    }
    return events;
}

}  // namespace tallyrow
