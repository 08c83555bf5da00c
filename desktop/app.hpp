#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>
#include <QSize>

#include "desktop/geometry.hpp"
#include "desktop/viewport.hpp"
#include "desktop/window.hpp"
#include "game/store/lock.hpp"

class QScreen;

namespace tallyrow {

inline constexpr const char* WINDOW_TITLE = "Tallyrow";
inline constexpr QSize WINDOW_SIZE{430, 860};
inline constexpr QSize WINDOW_MINIMUM{320, 480};

// What a launch that refuses to start a second game tells the player, in the player's language:
// whether the running game does not answer (`hung`) or runs elsewhere on the same files.
struct SecondGameMessage {
    std::string summary;
    std::string body;
};
SecondGameMessage second_game_message(bool hung);

struct WindowSettings {
    QSize size = WINDOW_SIZE;
    QPoint position{0, 0};
    QSize minimum = WINDOW_MINIMUM;
    Qt::WindowStates states = Qt::WindowNoState;  // maximised or full screen as it was left
};

// The initial size, or the size the window was left at, reduced to the screen's usable area and
// centred on it; at the origin without a screen.
WindowSettings window_settings(const QScreen* primary,
                               const std::optional<WindowMemory>& remembered = std::nullopt);

// Shows the window with the view as its content (register the fonts first).
// Returns null, having logged "failed to open Tallyrow window: {}", when Qt gives no window.
// `clock` is the monotonic clock the view is given (tests step it by hand).
std::unique_ptr<GameWindow> open_window(ViewPort& view, const WindowSettings& settings,
                                        GameWindow::Clock clock = monotonic_seconds);

// The application identifier of this build (reverse DNS).
const char* application_id();

// Builds the view once the event loop runs; it lives as long as the window. It is handed the
// data directory's lock (none without a directory), for the store to confirm before each save.
using ViewFactory = std::function<std::unique_ptr<ViewPort>(std::shared_ptr<DataLock>)>;

// What the program was started with: its first argument, and the directory it keeps its files in
// (none when no home directory can be found).
struct Launch {
    std::optional<std::string> link;
    std::optional<std::filesystem::path> data_dir;
    // Where this machine's own state goes (the window's size); none keeps nothing.
    std::optional<std::filesystem::path> state_dir;
};

// Runs one launch of the game. When the game already runs on this desktop session, the link goes
// to it instead and no window opens here: the status is then 0 at once, and the toolkit's GUI is
// never started (so this works without a display too). Otherwise the launch locks the data
// directory; when another game holds it, the launch says so on standard error and in a desktop
// notification and returns 1 without reading or writing anything (a lock that cannot be taken
// for any other reason lets the game play, with its save notice). Otherwise creates the
// application; once the event loop runs, registers the fonts (logging a failure), builds the view
// and opens the window. Returns 0 when the last window has closed, or 1 when no window could be
// opened.
int run_application(int& argc, char** argv, const Launch& launch, const ViewFactory& make_view);

}  // namespace tallyrow
