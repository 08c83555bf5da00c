#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QRasterWindow>
#include <QTimer>

#include "desktop/painter.hpp"
#include "desktop/viewport.hpp"

namespace tallyrow {

// Seconds on the monotonic clock (std::chrono::steady_clock), the clock of ViewPort's `now`.
double monotonic_seconds();

// The game's one window: paints the view's frames and feeds it the pointer. It draws only when
// asked: after input, while the frame wants animation (at most at the screen's refresh rate), and
// at the frame's wake-up deadline; an idle window has no timers running.
class GameWindow : public QRasterWindow {
  public:
    using Clock = std::function<double()>;

    explicit GameWindow(ViewPort& view, Clock clock = monotonic_seconds);

    // Whether a pointer sequence is in progress (a press not yet released or cancelled).
    bool pointer_held() const { return held_; }
    // The pending wake-up, if any, and whether an animation frame is scheduled.
    bool wake_pending() const { return wake_timer_.isActive(); }
    bool animation_pending() const { return frame_timer_.isActive(); }
    // Milliseconds the pending wake-up was set to, counted from the paint that set it.
    int wake_interval_ms() const { return wake_timer_.interval(); }
    // Paints the view's current frame into an image of the window's size.
    QImage render(qreal device_pixel_ratio = 1.0);

    // What assistive technology works through: the content, a press on one of its nodes, and
    // the board's caret moved to a character offset of the row's text.
    ViewPort& view() { return view_; }
    void activate_node(std::size_t index);
    void focus_node(std::size_t index);
    void place_caret(std::size_t offset);
    QAccessibleInterface* accessibleRoot() const override;
    // Work that can wait until the window shows its first frame, run once just after it.
    void after_first_paint(std::function<void()> task) { after_first_paint_ = std::move(task); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // What could not be saved is saved before the window goes; where that still fails, the first
    // close leaves the window open with the save notice, and the next one closes it.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void cancel_pointer();
    void after_input();
    void publish_clipboard();
    void schedule(const Frame& frame, double painted_at);
    void next_frame();
    double frame_interval() const;

    ViewPort& view_;
    Clock clock_;
    ScenePainter painter_;
    QTimer frame_timer_;  // the next animation frame
    QTimer wake_timer_;   // the frame's wake-up deadline
    QTimer input_timer_;  // a frame after input
    bool held_ = false;
    bool painted_ = false;
    bool unsaved_told_ = false;  // a close was held back once because saving failed
    // The window surface last prefaulted (it changes when the window is resized).
    const uchar* surface_bits_ = nullptr;
    qsizetype surface_bytes_ = 0;
    std::function<void()> after_first_paint_;
    std::optional<Frame> shown_;    // the frame on screen
    QSize shown_size_;              // the window's size when it was painted
    std::optional<Frame> pending_;  // drawn by a timer, waiting for its paint event
    double pending_at_ = 0;
    QRect pending_area_;  // where the pending frame asked to be painted
};

}  // namespace tallyrow
