#pragma once

#include <optional>

namespace tallyrow {

// Paces block animation from one draw to the next on the monotonic clock.
class FrameClock {
  public:
    // The block-animation factor for a frame drawn at `now`: 1 − e^(−16 dt) with dt capped at
    // 50 ms, and 0 on the first frame or when the clock went backwards.
    float tick(double now);
    void reset() { previous_.reset(); }

  private:
    std::optional<double> previous_;
};

// The deadlines one draw asks to be woken for. The window keeps a single timer for the earliest,
// so every draw restates the deadlines that still matter and a stale one simply lapses.
class WakeSchedule {
  public:
    // Start collecting the deadlines of a new draw.
    void begin(double now);
    // Ask for a draw `seconds` from now. A deadline already pending that is still ahead and not
    // later than the new one plus 50 ms is kept, so repeated draws don't keep pushing it back.
    void schedule_wake(double seconds);
    // The earliest deadline asked for since begin(), which also becomes the pending one.
    std::optional<double> finish();

  private:
    double now_ = 0;
    std::optional<double> pending_;
    std::optional<double> earliest_;
};

}  // namespace tallyrow
