#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace tallyrow {

// The logger of the game's own messages (target "tallyrow_game"); the default logger when the
// entry did not register one, so library users and tests still see errors.
std::shared_ptr<spdlog::logger> game_logger();

}  // namespace tallyrow
