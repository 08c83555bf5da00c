#pragma once

#include <optional>
#include <string>

#include "game/view/scene.hpp"

namespace tallyrow {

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

    // A link handed over by a later launch of the program; true when it opened a puzzle.
    virtual bool open_link(const std::string& link, double now) {
        (void)link;
        (void)now;
        return false;
    }

    // Text the content wants on the clipboard, once; asked after every input and every draw.
    virtual std::optional<std::string> take_clipboard_text() = 0;
};

}  // namespace tallyrow
