#pragma once

#include <memory>
#include <optional>
#include <string>

#include "desktop/fonts.hpp"
#include "desktop/viewport.hpp"
#include "game/state/clock.hpp"
#include "game/store/host.hpp"
#include "game/view/speech.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

// The wall clock of the machine.
class SystemClock final : public Clock {
  public:
    double seconds_since_epoch() const override;
};

// The game as the window's content: GameView built from the host's stored documents, with the
// system clock and font-metric text widths it needs (both outlive it here).
class GamePort final : public ViewPort {
  public:
    explicit GamePort(std::unique_ptr<Host> host);
    // As above, on a given wall clock (tests).
    GamePort(std::unique_ptr<Host> host, std::unique_ptr<Clock> wall);
    // A given game (the renderer, tests), drawn in `theme` whatever the desktop prefers.
    GamePort(std::unique_ptr<Host> host, GameState state, const Theme& theme,
             std::unique_ptr<Clock> wall);

    GameView& view() { return *view_; }

    Frame draw(float width, float height, double now) override;
    void press(Point p, double now) override;
    void move(Point p, double now) override;
    void release(Point p, double now) override;
    void cancel(double now) override;
    void wheel(Point p, float delta, WheelUnit unit, double now) override;
    KeyResult key(const KeyPress& press, double now) override;
    bool open_link(const std::string& link, double now) override;
    std::optional<std::string> take_clipboard_text() override;
    void set_desktop_style(const DesktopStyle& style) override;
    bool refresh_stored() override { return view_->refresh_stored(); }
    bool save_before_close() override;

    std::vector<Node> nodes() override;
    void activate(std::size_t index, double now) override;
    void focus_node(std::size_t index) override;
    std::optional<std::size_t> caret_offset() override;
    void set_caret_offset(std::size_t offset, double now) override;
    std::optional<std::string> take_announcement() override;
    std::optional<std::string> take_first_read_note() override;
    bool take_undone() override;

  private:
    // Runs one input; while assistive technology listens, keeps what it changed to be said.
    template <class Input>
    void heard(Input&& input);

    std::unique_ptr<Clock> wall_;
    FontTextMeasure measure_;
    std::unique_ptr<GameView> view_;
    std::optional<std::string> shown_problem_;  // the save notice of the latest frame
    bool history_notice_shown_ = false;
    std::optional<std::string> announcement_;
    std::optional<SpeechMark> drag_mark_;  // the game as the press that began a drag found it
    bool undone_ = false;        // an undo or redo changed the row, to be told by the sentence
    bool first_start_ = false;  // no game was stored: the player may not know the game yet
};

}  // namespace tallyrow
