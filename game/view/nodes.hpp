#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/op.hpp"
#include "core/ratio.hpp"
#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// What a control is, in the words assistive technology uses.
enum class NodeRole : uint8_t {
    Button,       // header and menu buttons, "Retry", dialog buttons
    PageTab,      // the history filters
    ListItem,     // a history entry or header row
    CheckBox,     // an on/off settings place
    RadioButton,  // one of the settings places of which one is chosen (the palettes)
    Text,         // the row and target, read as one sentence
    Label,        // a status text: counts, streaks, lines, the running total, "Link copied"
    // Containers: they hold the nodes that name them as their parent.
    Panel,        // a screen or panel, named by its title
    Group,        // a settings row, named by its heading
    List,         // the history list
    PageTabList,  // the history filters
    Dialog,       // the clear dialog, its question as the description
    Notice,       // a passing message that is spoken when it comes ("Link copied")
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
    // Tab stops on it. A list's items are reached by the arrow keys once Tab has entered the
    // list, which is one stop however long it is.
    bool tab_stop = true;
    bool focused = false;
    bool selected = false;        // the history tab shown
    std::optional<bool> checked;  // on/off settings places, the chosen one of radio buttons
    bool dimmed = false;          // drawn but unavailable
    // Neighbours for the arrow keys: Left and Right stay within a group (a row of buttons, a list
    // row and its share area), Up and Down go to the next group.
    std::size_t group = 0;
    // Only the part of the screen inside this rectangle shows the node (a scrolling list).
    std::optional<Rect> clip;

    // The container this node sits in: an index of an earlier node of the same list, none for a
    // node directly on the window.
    std::optional<std::size_t> parent;
    // What a text that is not a control is, whatever it says ("solved", "streak"): it keeps its
    // object while its words change. Texts without one are told apart by their words.
    std::string id;
    std::string description;  // the dialog's question, an item's place in its list
    // A list item's place (from 1) among the items of its list, and for the list how many there
    // are, counted also when they are scrolled out of sight.
    std::size_t position = 0;
    std::size_t set_size = 0;
    // A heading labels its container's controls (the digits "1" to "9" belong to their title).
    bool heading = false;
    // A text that belongs to a control beside it (indices in the same list): the label a reader
    // says with the control (the line under the row), or a value the control changes (the
    // running total). Tied, it is not read again as a loose text of its screen.
    std::optional<std::size_t> label_for;
    std::optional<std::size_t> controlled_by;
    // Whether pressing it does anything now: the row does only once solved (like Enter there).
    bool pressable = true;
    // The key that presses it from anywhere on its screen, as a desktop writes it ("Ctrl+N");
    // empty where there is none.
    std::string key_binding;
    // For the row: one box per character of `name`, in characters (not bytes).
    std::vector<Rect> character_boxes;
    // For the row: the words a reader asking for the character at the caret hears as one sign,
    // which it names aloud ("−", said "minus", for the whole word "minus").
    struct Sign {
        std::size_t start = 0, end = 0;  // in characters of `name`, the end excluded
        std::string sign;
    };
    std::vector<Sign> signs;
};

// Where the caret at `gap` (0 before the first block) stands in the row's sentence, in characters:
// at the first character of the block after it, so that a reader asking for the character at the
// caret hears that block; after the last block, just after its words.
std::size_t caret_character(std::span<const Token> row, std::size_t gap);
// The gap for a character offset of the sentence: the one whose space or block it falls on, the
// last one past the row's words.
std::size_t caret_gap(std::span<const Token> row, std::size_t character);
// How many characters (not bytes) a UTF-8 text has.
std::size_t character_count(std::string_view text);

// A row of tokens in words: "4 2 minus 7 times 1".
std::string row_in_words(std::span<const Token> row);
// What an operator is called aloud: "times", "divided by", "plus", "minus".
const char* operator_name(Op op);
// The one character that stands for an operator in print: "×", "÷", "+", "−".
const char* operator_sign(Op op);

// Builds one screen's list, numbering the arrow-key groups as it goes.
class NodeList {
  public:
    Node& add(NodeRole role, std::string name, Rect rect) {
        Node& node = nodes_.emplace_back();
        node.role = role;
        node.name = std::move(name);
        node.rect = rect;
        node.group = group_;
        if (!open_.empty()) node.parent = open_.back();
        return node;
    }
    // A text that stays the same object while its words change.
    Node& text(std::string id, std::string name, Rect rect) {
        Node& node = add(NodeRole::Label, std::move(name), rect);
        node.id = std::move(id);
        return node;
    }
    // A container: what is added until `close` sits in it.
    std::size_t open(NodeRole role, std::string name, Rect rect, std::string id = {}) {
        Node& node = add(role, std::move(name), rect);
        node.id = std::move(id);
        open_.push_back(nodes_.size() - 1);
        return open_.back();
    }
    void close() { open_.pop_back(); }
    Node& at(std::size_t index) { return nodes_[index]; }
    std::size_t size() const { return nodes_.size(); }
    Node& control(NodeRole role, std::string name, Rect rect, Control tap) {
        Node& node = add(role, std::move(name), rect);
        node.tap = std::move(tap);
        node.focusable = true;
        return node;
    }
    void next_group() { ++group_; }
    std::vector<Node> take() { return std::move(nodes_); }

  private:
    std::vector<Node> nodes_;
    std::vector<std::size_t> open_;
    std::size_t group_ = 0;
};

// Builds the row's sentence with a box for each character: a block's words share its block, the
// space between two blocks is the gap between them.
class Sentence {
  public:
    void word(std::string_view text, const Rect& box) {
        const std::size_t n = character_count(text);
        const float w = n == 0 ? 0 : box.w / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            boxes_.push_back(Rect{box.x + static_cast<float>(i) * w, box.y, w, box.h});
        }
        text_ += text;
    }
    void space(const Rect& box) {
        text_ += ' ';
        boxes_.push_back(box);
    }
    // The characters from `start` to here are heard as `sign` when read one character at a time.
    void sign(std::size_t start, std::string sign) {
        signs_.push_back({start, boxes_.size(), std::move(sign)});
    }
    std::size_t length() const { return boxes_.size(); }
    // Words that stand for nothing drawn (", solved"): they share the box given.
    void words(std::string_view text, const Rect& box) {
        for (std::size_t i = 0, n = character_count(text); i < n; ++i) boxes_.push_back(box);
        text_ += text;
    }
    std::string text_;
    std::vector<Rect> boxes_;
    std::vector<Node::Sign> signs_;
};

Rect bounding(const Rect& a, const Rect& b);
// The panel that holds a screen's nodes, named by its title, and the title itself as its heading.
std::size_t open_panel(NodeList& list, const Layout& layout, std::string title,
                       const Rect& title_box);
// The container of a screen without a title drawn (the board, named; the menu): a screen that
// goes or comes is then one change for a listening client, not one for each of its controls.
void open_screen(NodeList& list, const Layout& layout, std::string id, std::string name = {});
// A number as it is read: "minus 7" for a negative one.
std::string number_in_words(int64_t value);
// A value as the row reads its numbers: "minus 235", "minus 3.33…".
std::string value_in_words(const Ratio& value);
// A text as a screen reader is to say it: the signs that only set words apart on the screen
// ("·", "–", brackets) in words or a pause, so that none is named aloud ("middle dot"): "4
// digits: best 0:24 · median 0:40" is said "4 digits: best 0:24, median 0:40", "Digits per
// puzzle (2–5)" "Digits per puzzle, 2 to 5".
std::string spoken_text(std::string_view text);
// The box of the status texts and panel titles at the top left.
Rect top_left_box(const Layout& layout);
Rect block_rect(Point at, float edge);
// A panel's close button.
void add_close(NodeList& list, const Layout& layout);

}  // namespace tallyrow
