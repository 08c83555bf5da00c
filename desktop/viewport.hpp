#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/view/keys.hpp"
#include "game/view/nodes.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// What the desktop asks of the programs on it.
struct DesktopStyle {
    bool dark = false;              // a dark colour scheme
    bool fewer_animations = false;  // motion reduced: things jump to their places

    friend bool operator==(const DesktopStyle&, const DesktopStyle&) = default;
};

// How a wheel step is counted: in lines (a notched wheel) or in logical pixels (a touchpad).
enum class WheelUnit { Lines, Pixels };

// What the desktop window needs from the content it shows. Coordinates are logical pixels from
// the window's top-left corner; `now` is the monotonic clock in seconds (steady_clock), the same
// clock that Frame::wake_at is measured on.
class ViewPort {
  public:
    virtual ~ViewPort() = default;

    // The whole screen for a window of this size. Called for every paint.
    virtual Frame draw(float width, float height, double now) = 0;

    // One pointer sequence: press, moves while held, then release or cancel. Moves are only
    // delivered between a press and its end. Every call is followed by a redraw.
    virtual void press(Point p, double now) = 0;
    virtual void move(Point p, double now) = 0;
    virtual void release(Point p, double now) = 0;
    // The sequence was taken away (grab lost, touch cancelled, window hidden): undo the drag.
    virtual void cancel(double now) = 0;

    // delta > 0: the wheel turned away from the user (content should move down, i.e. scroll up).
    virtual void wheel(Point p, float delta, WheelUnit unit, double now) = 0;

    // One key press, already translated from the toolkit's key codes. Content without keys
    // ignores them.
    virtual KeyResult key(const KeyPress&, double) { return KeyResult::Ignored; }

    // A link handed over by a later launch of the program; true when it opened a puzzle.
    virtual bool open_link(const std::string& link, double now) {
        (void)link;
        (void)now;
        return false;
    }

    // The desktop's preferences, at start and whenever they change.
    virtual void set_desktop_style(const DesktopStyle&) {}

    // The content's stored files changed from outside; true when what it shows changed.
    virtual bool refresh_stored() { return false; }
    // The window is about to close: last chance to save. False when something stays unsaved.
    virtual bool save_before_close() { return true; }

    // Text the content wants on the clipboard, once; asked after every input and every draw.
    virtual std::optional<std::string> take_clipboard_text() = 0;

    // ---- For assistive technology ----

    // What the screen last drawn shows and lets a player reach, in reading order. Asked only
    // while an assistive technology listens.
    virtual std::vector<Node> nodes() { return {}; }
    // Presses node `index` of that list exactly as a tap at its centre would (or puts its
    // operator at the caret). An index the screen no longer has does nothing.
    virtual void activate(std::size_t /*index*/, double /*now*/) {}
    // Moves the keyboard focus to node `index`, if it can take it.
    virtual void focus_node(std::size_t /*index*/) {}
    // Where the board's keyboard caret stands, as a character offset into the name of the row's
    // text node; absent when no row is shown.
    virtual std::optional<std::size_t> caret_offset() { return std::nullopt; }
    // Moves the caret to the gap at or nearest before that character offset of the row's text.
    virtual void set_caret_offset(std::size_t /*offset*/, double /*now*/) {}
    // What the latest input changed, in one sentence for a screen reader to say, once.
    virtual std::optional<std::string> take_announcement() { return std::nullopt; }
    // Whether the row's words changed by an undo or redo since the last call: the announcement
    // tells that change whole, and a reader told of the text change as well would say "undo"
    // and the whole row before it.
    virtual bool take_undone() { return false; }
    // What a screen reader says once, after it first read the window (how to learn the game,
    // on a first start); none after that.
    virtual std::optional<std::string> take_first_read_note() { return std::nullopt; }
};

}  // namespace tallyrow
