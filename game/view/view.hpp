#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/clock.hpp"
#include "game/state/state.hpp"
#include "game/store/host.hpp"
#include "game/view/board.hpp"
#include "game/view/frame_clock.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/screens.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// How far, in logical pixels, a pointer may move between press and release on a scrolling panel
// and still count as a tap rather than the start of a scroll: about a fingertip's wobble.
inline constexpr float TAP_DISTANCE = 8;

// How a wheel step is counted: in lines (a notched wheel) or in logical pixels (a touchpad).
enum class ScrollUnit { Lines, Pixels };

// The one view of the window. It owns the game and the host, turns the game into a scene on every
// draw, and turns pointer input into exactly one game operation whose follow-ups (feedback, saves,
// forgetting animations, the settings preview, sharing) it carries out in a fixed order.
//
// Every call takes the monotonic clock reading `now` in seconds; the wall clock (for the game's
// timer and the day) and the text measure are injected and must outlive the view.
class GameView {
  public:
    GameView(std::unique_ptr<Host> host, GameState state, const Theme& theme, const Clock& wall,
             const TextMeasure& measure);

    // Builds the view from what the host has stored (and the link it was opened with).
    static GameView restore(std::unique_ptr<Host> host, const Clock& wall,
                            const TextMeasure& measure);

    // The whole screen for a window of this size (logical pixels).
    Frame draw(float width, float height, double now);

    // One pointer sequence: a press, moves while held, then a release or a cancel.
    void press(Point p, double now);
    void move(Point p, double now);
    void release(Point p, double now);
    // The sequence was taken away (grab lost, touch cancelled): a drag is undone.
    void cancel(double now);
    // delta > 0 scrolls a panel towards its top.
    void wheel(Point p, float delta, ScrollUnit unit, double now);

    // A link (or bare share code) handed to the running game: a drag in progress is undone, then
    // the puzzle opens exactly as a launch with that link opens it, and both documents are saved.
    // False, with nothing changed, when the text is not a valid link.
    bool open_link(std::string_view link, double now);

    // Text for the clipboard, handed over once.
    std::optional<std::string> take_clipboard_text();

    const GameState& state() const { return state_; }
    Host& host() { return *host_; }
    const Theme& theme() const { return theme_; }
    // "Link copied" while the copy notice shows.
    std::optional<std::string> notice(double now) const;
    // Where a block was drawn in the latest frame (absent before its first frame).
    std::optional<Point> drawn_position(uint64_t slot_id) const { return motion_.drawn(slot_id); }

  private:
    enum class Screen { Settings, History, Help, Menu, Board };

    Screen screen() const;
    Layout layout_for(float width, float height) const;
    Control control_at(Point p, const Layout& layout) const;
    bool panel_scrolls() const;
    float max_scroll(const Layout& layout) const;
    void carry_out(Outcome outcome, double now);
    void hand_off_share(double now);
    void end_drag(Point p, const Layout& layout, double now);
    bool within_tap_distance(Point p) const;

    std::unique_ptr<Host> host_;
    GameState state_;
    Theme theme_;
    const Clock& wall_;
    const TextMeasure& measure_;

    std::optional<Layout> layout_;  // of the latest draw; presses are tested against it
    BlockMotion motion_;
    FrameClock frame_clock_;
    WakeSchedule wake_;
    PanelClocks panel_clocks_;
    std::optional<double> last_press_;

    std::optional<GameState> drag_snapshot_;  // the game as it was at the press that began a drag
    bool pointer_down_ = false;
    bool scrolling_ = false;  // the press landed on a scrolling panel: moves scroll it
    // A row or place of a scrolling panel that was pressed: it is tapped at the release, unless
    // the pointer went TAP_DISTANCE away or the panel scrolled in between.
    std::optional<Control> pending_tap_;
    Point press_point_;
    float press_scroll_ = 0;

    std::optional<double> notice_until_;
    std::optional<std::string> clipboard_;
};

}  // namespace tallyrow
