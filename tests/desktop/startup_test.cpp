/*
 * Checks that startup_time reads the number after the last "_TIME" in a startup id. It gives
 * nothing when no digits follow, when anything but digits follows, or when the value passes 32
 * bits.
 */
#include "desktop/startup.hpp"

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

TEST(StartupTime, IsTheNumberAfterTheLastTimeMark) {
    // "a_TIME1_TIME42" gives 42, not 1.
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"gnome-shell-1234-host-tallyrow-2_TIME98765", 98765u},
        {"a_TIME1_TIME42", 42u},
        {"_TIME4294967295", 4294967295u},
        {"_TIME4294967296", std::nullopt},  // beyond an X time stamp
        {"launcher-7", std::nullopt},
        {"launcher_TIME", std::nullopt},
        {"launcher_TIME12x", std::nullopt},
        {"launcher_TIME-5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, time] : cases) EXPECT_EQ(startup_time(id), time) << id;
}

}  // namespace
}  // namespace tallyrow
