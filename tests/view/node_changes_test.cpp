// How one frame's nodes continue into the next: matching, what is in sight, and the events a
// listening client is told of.
#include "game/view/node_changes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/view/node_builders.hpp"

namespace tallyrow {

// Lets gtest print a NodeEvent in failure messages as its kind's number and its node index.
void PrintTo(const NodeEvent& e, std::ostream* out) {
    *out << "{kind " << static_cast<int>(e.kind) << ", node " << e.index << "}";
}

namespace {

using namespace node_builders;

using Kind = NodeEvent::Kind;

// One table row holds the nodes of two frames, the caret in each, where none means no caret, and
// the events node_events must return, in that order.
struct EventCase {
    const char* what;
    std::vector<Node> before;
    std::vector<Node> after;
    std::optional<std::size_t> caret_before;
    std::optional<std::size_t> caret_after;
    std::vector<NodeEvent> expected;
};

// Each helper takes a node by value and returns a changed copy, so one base node can appear in
// several cases in different states.
Node focused(Node n) {
    n.focused = true;
    return n;
}
Node renamed(Node n, std::string name) {
    n.name = std::move(name);
    return n;
}
Node dimmed(Node n) {
    n.dimmed = true;
    return n;
}
Node described(Node n, std::string description) {
    n.description = std::move(description);
    return n;
}
Node checked(Node n, bool on) {
    n.role = NodeRole::CheckBox;
    n.tap = control::SettingsPlace{0, 0};
    n.checked = on;
    return n;
}

// Across the cases, removals come first and are numbered in the old frame. Additions follow,
// numbered in the new frame, then changes to matched nodes, and focus and press events come last.
TEST(NodeEventsTest, EachChangeIsToldTheWayScreenReadersListenForIt) {
    const Node skip = button("Skip puzzle", {300, 10, 40, 40}, 0);
    const Node history = button("History", {250, 10, 40, 40}, 1);
    Node count = label("3 solved", {10, 10, 80, 20});
    count.id = "solved";
    const Node line = row("4 2 7 1 equals 35", {20, 200, 260, 60});
    const Node all = tab("All", 0, true);
    const Node solved = tab("Solved", 1, false);
    Node minus = button("minus", {20, 100, 40, 40}, 0);
    // This tray button has no tap but carries the operator it places; in the tray case it keeps
    // the focus, and its Pressed event follows the row's changes.
    minus.tap.reset();
    minus.place_operator = Op::Sub;
    constexpr Kind Pressed = Kind::Pressed;
    // In the first look the caret appears at 0, yet no CaretMoved is expected. In the solve case
    // the caret stays at 5 while the row's words change, which gives NameChanged and TextChanged
    // instead. A button replaced by a text row at the same place is a removal plus an addition,
    // not a rename.
    const EventCase cases[] = {
        {"nothing changed", {skip, line}, {skip, line}, 0, 0, {}},
        {"the first look at a screen",
         {},
         {skip, focused(line)},
         {},
         0,
         {{Kind::Added, 0}, {Kind::Added, 1}, {Kind::FocusMoved, 1}}},
        {"a panel opens with its focus",
         {skip, focused(line)},
         {focused(all), solved},
         0,
         {},
         {{Kind::Removed, 0},
          {Kind::Removed, 1},
          {Kind::Added, 0},
          {Kind::Added, 1},
          {Kind::FocusMoved, 0}}},
        {"the focus moves",
         {focused(skip), history},
         {skip, focused(history)},
         {},
         {},
         {{Kind::FocusMoved, 1}}},
        {"the focus stays",
         {focused(skip), count},
         {focused(skip), renamed(count, "4 solved")},
         {},
         {},
         {{Kind::NameChanged, 1}}},
        {"a solve: the skip button goes, a count and the next button come, the row reads solved",
         {skip, history, focused(line)},
         {count, history, focused(renamed(line, "4 2 minus 7 times 1 equals 35, solved")),
          button("Next puzzle", {100, 400, 60, 30}, 9)},
         5,
         5,
         {{Kind::Removed, 0},
          {Kind::Added, 0},
          {Kind::Added, 3},
          {Kind::NameChanged, 2},
          {Kind::TextChanged, 2}}},
        {"the caret moves", {skip, line}, {skip, line}, 0, 3, {{Kind::CaretMoved, 1}}},
        {"a button dims",
         {skip, history},
         {skip, dimmed(history)},
         {},
         {},
         {{Kind::DimmedChanged, 1}}},
        {"a setting turns on",
         {checked(count, false)},
         {checked(count, true)},
         {},
         {},
         {{Kind::CheckedChanged, 0}}},
        {"another tab is picked",
         {all, solved},
         {tab("All", 0, false), tab("Solved", 1, true)},
         {},
         {},
         {{Kind::SelectedChanged, 0}, {Kind::SelectedChanged, 1}}},
        {"a tray button pressed keeps the focus while the row takes its operator",
         {focused(minus), line},
         {focused(minus), renamed(line, "4 2 minus 7 1 equals 35")},
         4,
         4,
         {{Kind::NameChanged, 1}, {Kind::TextChanged, 1}, {Pressed, 0}}},
        {"an item's place in its list changes",
         {described(count, "3 of 60")},
         {described(count, "4 of 61")},
         {},
         {},
         {{Kind::DescriptionChanged, 0}}},
        {"a row of text where a button was",
         {skip, history},
         {skip, line},
         {},
         {},
         {{Kind::Removed, 1}, {Kind::Added, 1}}},
    };
    for (const EventCase& c : cases) {
        // Labels any failure with the case's description, since all the cases run inside one test.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(node_events(c.before, c.caret_before, c.after, c.caret_after), c.expected);
    }
}

// match_nodes gives, for each node of the new frame, the index of the old node it continues, or
// none.
TEST(NodeEventsTest, NodesAreMatchedByWhatTheyAreInReadingOrder) {
    Node a = label("3 solved", {10, 10, 80, 20});
    a.id = "solved";
    Node b = label("streak of 2", {10, 10, 80, 20});
    b.id = "streak";
    const Node skip = button("Skip puzzle", {300, 10, 40, 40}, 0);
    const Node history = button("History", {250, 10, 40, 40}, 1);
    using M = std::vector<std::optional<std::size_t>>;
    // Dropping the first label shifts the buttons' matches to old indices 1 and 2.
    EXPECT_EQ(match_nodes({a, skip, history}, {skip, history}), (M{0 + 1, 2}));
    // A renamed button still matches, while the newly added label matches nothing.
    EXPECT_EQ(match_nodes({skip, history}, {a, skip, renamed(history, "History, 1 skipped")}),
              (M{std::nullopt, 0, 1}));
    // A label keeps its match through a new name while its id stays the same, but a different id
    // in the same box does not match.
    EXPECT_EQ(match_nodes({a}, {renamed(a, "4 solved")}), (M{0}));
    EXPECT_EQ(match_nodes({a}, {b}), (M{std::nullopt})) << "another text in the same box";
    // Labels without ids are matched by their words, so only the unchanged one matches.
    EXPECT_EQ(match_nodes({label("Today", {}), label("Tallyrow", {})},
                          {label("Clear your history?", {}), label("Tallyrow", {})}),
              (M{std::nullopt, 1}))
        << "texts that say what they are not are told apart by their words";
    // Matches never go back in reading order: skip takes old index 1, so history, which stood
    // before it in the old frame, is left unmatched.
    EXPECT_EQ(match_nodes({history, skip}, {skip, history}), (M{1, std::nullopt}))
        << "reading order kept";
}

// The list area runs from y 100 to 400, and each row is 40 high. The row at 120 is inside, the one
// at 380 crosses the bottom edge, and the one at 600 and the row under it are out. The row at 60
// ends at exactly 100, so merely touching the edge does not count as in sight.
TEST(NodesInSightTest, RowsOutOfTheirListAndWhatTheyHoldAreLeftOut) {
    const Rect area{0, 100, 360, 300};
    Node list;
    list.role = NodeRole::List;
    list.rect = area;
    // Each row is clipped to the list's area; a parent of none means the row belongs to no list.
    const auto row = [&](float y, std::optional<std::size_t> parent) {
        Node n;
        n.role = NodeRole::ListItem;
        n.rect = {0, y, 300, 40};
        n.clip = area;
        n.parent = parent;
        return n;
    };
    Node focused_far = row(700, 0);
    focused_far.focused = true;
    Node place = row(900, std::nullopt);
    place.role = NodeRole::CheckBox;
    const std::vector<Node> nodes = {list,        row(120, 0), row(380, 0), row(600, 0),
                                     row(600, 3), focused_far, row(60, 0),  place};
    // The list, a row inside, a row cut by the edge, the focus wherever it is, and a scrolled
    // control that is no list's row.
    EXPECT_EQ(nodes_in_sight(nodes), (std::vector<std::size_t>{0, 1, 2, 5, 7}));
}

}  // namespace
}  // namespace tallyrow
