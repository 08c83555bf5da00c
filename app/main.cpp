// The entry: logging to standard error, then the application with the game's window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <unistd.h>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "desktop/app.hpp"
#include "desktop/demo.hpp"

namespace {

spdlog::color_mode color_mode_from_env() {
    const char* style = std::getenv("TALLYROW_LOG_STYLE");
    const std::string_view value = style ? style : "";
    if (value == "always") return spdlog::color_mode::always;
    if (value == "never") return spdlog::color_mode::never;
    return isatty(STDERR_FILENO) ? spdlog::color_mode::always : spdlog::color_mode::never;
}

// Every logger of the game writes to the same standard-error sink; SPDLOG_LEVEL filters them
// (for example "info" or "warn,tallyrow_game::store=debug"); without it only warnings and errors.
void install_logging() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(color_mode_from_env());
    sink->set_pattern("[%^%l%$ %n] %v");
    for (const char* name : {"tallyrow_game", "tallyrow_game::store"}) {
        spdlog::register_logger(std::make_shared<spdlog::logger>(name, sink));
    }
    auto fallback = std::make_shared<spdlog::logger>("tallyrow", sink);
    spdlog::set_default_logger(fallback);
    spdlog::set_level(spdlog::level::warn);
    spdlog::cfg::load_env_levels();
}

}  // namespace

int main(int argc, char** argv) {
    install_logging();
    return tallyrow::run_application(argc, argv, [] {
        return std::make_unique<tallyrow::DemoView>(tallyrow::theme_by_name("autumn"));
    });
}
