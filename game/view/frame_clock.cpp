/*
 * FrameClock turns the time between draws into an easing factor, and WakeSchedule gathers each
 * draw's wake deadlines between begin() and finish(). finish() stores the earliest deadline as
 * pending, so the next draw can keep it rather than push it back.
 */
#include "game/view/frame_clock.hpp"

#include <algorithm>
#include <cmath>

namespace tallyrow {

float FrameClock::tick(double now) {
    float factor = 0;
    if (previous_ && now >= *previous_) {
        // A 16 ms gap gives 1 − e^(−0.256) ≈ 0.23, and any gap over 50 ms gives the same factor,
        // about 0.55.
        const double dt = std::min(now - *previous_, 0.05);
        factor = static_cast<float>(1.0 - std::exp(-16.0 * dt));
    }
    previous_ = now;
    return factor;
}

void WakeSchedule::begin(double now) {
    now_ = now;
    earliest_.reset();
}

void WakeSchedule::schedule_wake(double seconds) {
    const double deadline = now_ + (seconds > 0 ? seconds : 0.0);
    double chosen = deadline;
    // A pending deadline that is already due (not past now_) is dropped in favour of the new one.
    if (pending_ && *pending_ > now_ && *pending_ <= deadline + 0.05) chosen = *pending_;
    earliest_ = earliest_ ? std::min(*earliest_, chosen) : chosen;
}

std::optional<double> WakeSchedule::finish() {
    pending_ = earliest_;
    return earliest_;
}

}  // namespace tallyrow
