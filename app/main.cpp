// The entry: logging to standard error, then the application with the game's window.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <unistd.h>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "desktop/app.hpp"
#include "desktop/game_port.hpp"
#include "desktop/language.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"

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
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("tallyrow", sink));
    spdlog::set_level(spdlog::level::warn);
    spdlog::cfg::load_env_levels();
}

}  // namespace

int main(int argc, char** argv) {
    // First: the answer to --help is already in the desktop's language.
    tallyrow::choose_language(tallyrow::catalogue_dir());
    // Answered here whatever follows them: never handed to a running game as a link.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(tallyrow::usage_text().c_str(), stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tallyrow %s\n", TALLYROW_VERSION);
        return 0;
    }
    install_logging();
    // Under a file-size limit a save that crosses it must fail like any other save, with a
    // warning, instead of killing the game mid-play.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto link = tallyrow::DesktopHost::first_argument(argc, argv);
    // The toolkit sees only the program's name: the command line is the game's, and options such
    // as -qwindowtitle or -platform are not for anyone who can write a link to change the window.
    int toolkit_argc = 1;
    const tallyrow::Launch launch{link, tallyrow::default_data_dir(),
                                  tallyrow::default_state_dir()};
    return tallyrow::run_application(toolkit_argc, argv, launch, [&launch](auto lock) {
        tallyrow::FileStore store = tallyrow::FileStore::open(launch.data_dir, std::move(lock));
        store.sync_as(tallyrow::machine_name(launch.state_dir), [] {
            return tallyrow::SystemClock().seconds_since_epoch();
        });
        auto host =
            std::make_unique<tallyrow::DesktopHost>(std::move(store), launch.link);
        return std::make_unique<tallyrow::GamePort>(std::move(host));
    });
}
