/*
 * Returns the logger registered as "tallyrow_game", or spdlog's default logger.
 */
#include "desktop/log.hpp"

namespace tallyrow {

std::shared_ptr<spdlog::logger> game_logger() {
    if (auto logger = spdlog::get("tallyrow_game")) return logger;
    return spdlog::default_logger();
}

}  // namespace tallyrow
