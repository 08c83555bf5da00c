#pragma once

#include <optional>
#include <string>

#include "desktop/viewport.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// A still board drawn from the shapes and the theme, with one block that follows the pointer:
// what the window shows, and the renderer draws, where no game is at hand.
Frame demo_frame(float width, float height, const Theme& theme, std::optional<Point> dragged = {});

// Every icon, the share glyph, the chevron and blocks of each kind, on a grid.
Frame icon_sheet(float width, float height, const Theme& theme);

class DemoView final : public ViewPort {
  public:
    explicit DemoView(const Theme& theme) : theme_(theme) {}
    Frame draw(float width, float height, double now) override;
    void press(Point p, double now) override;
    void move(Point p, double now) override;
    void release(Point p, double now) override;
    void cancel(double now) override;
    void wheel(Point p, float delta, WheelUnit unit, double now) override;
    std::optional<std::string> take_clipboard_text() override;

    int presses = 0;
    int moves = 0;
    int releases = 0;
    int cancels = 0;
    int wheels = 0;
    float last_wheel = 0;
    WheelUnit last_wheel_unit = WheelUnit::Lines;
    std::optional<Point> last_point;
    std::optional<std::string> clipboard;  // handed out once by take_clipboard_text

  private:
    const Theme& theme_;
    std::optional<Point> dragged_;
};

}  // namespace tallyrow
