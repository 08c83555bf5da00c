#pragma once

#include <cstdint>

namespace tallyrow {

// The wall clock, injected so that no game code reads the system clock itself. The desktop
// layer implements it with the system clock; tests use ManualClock.
//
// The game state never owns a clock: operations that read "now" take a `const Clock&`, so that
// GameState stays a plain value that can be copied (the drag snapshot) and compared freely.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00 UTC, with the fraction; negative before the epoch.
    virtual double seconds_since_epoch() const = 0;
};

// A clock that reads whatever it was last set to. For tests and for replaying a moment.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double seconds = 0.0) : seconds_(seconds) {}
    void set(double seconds) { seconds_ = seconds; }
    void advance(double seconds) { seconds_ += seconds; }
    double seconds_since_epoch() const override { return seconds_; }

  private:
    double seconds_;
};

// The clock as the game uses it: a reading before the epoch (or one that is not a number) is 0.
double now_seconds(const Clock& clock);

// True when the clock reads before the epoch (or not a number); the day rollover then does nothing.
bool before_epoch(const Clock& clock);

// Whole days since 1970-01-01 UTC: 0 before the epoch, the largest value beyond the range.
uint64_t day_number(const Clock& clock);

// Seconds until the next midnight UTC, when the next daily puzzle comes: more than 0, at most
// 86400 (a clock before the epoch reads as midnight of day 0).
double seconds_to_next_day(const Clock& clock);

}  // namespace tallyrow
