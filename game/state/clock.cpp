#include "game/state/clock.hpp"

#include <cmath>
#include <limits>

namespace tallyrow {

double now_seconds(const Clock& clock) {
    double s = clock.seconds_since_epoch();
    return s > 0.0 ? s : 0.0;  // also catches NaN
}

bool before_epoch(const Clock& clock) {
    return !(clock.seconds_since_epoch() >= 0.0);
}

uint64_t day_number(const Clock& clock) {
    double days = std::trunc(now_seconds(clock) / 86400.0);
    // 2^64 is exactly representable; anything at or above it saturates.
    if (days >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(days);
}

double seconds_to_next_day(const Clock& clock) {
    constexpr double DAY = 86400.0;
    const double into = std::fmod(now_seconds(clock), DAY);
    // An endless clock has no place in its day; the next one is a day away.
    return into >= 0.0 && into < DAY ? DAY - into : DAY;
}

}  // namespace tallyrow
