#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>
#include <QSize>

#include "desktop/viewport.hpp"
#include "desktop/window.hpp"

class QScreen;

namespace tallyrow {

inline constexpr const char* WINDOW_TITLE = "Tallyrow";
inline constexpr QSize WINDOW_SIZE{430, 860};
inline constexpr QSize WINDOW_MINIMUM{320, 480};

struct WindowSettings {
    QSize size = WINDOW_SIZE;
    QPoint position{0, 0};
    QSize minimum = WINDOW_MINIMUM;
};

// The initial size reduced to the screen's usable area and centred on it; at the origin
// without a screen.
WindowSettings window_settings(const QScreen* primary);

// Shows the window with the view as its content (register the fonts first).
// Returns null, having logged "failed to open Tallyrow window: {}", when Qt gives no window.
// `clock` is the monotonic clock the view is given (tests step it by hand).
std::unique_ptr<GameWindow> open_window(ViewPort& view, const WindowSettings& settings,
                                        GameWindow::Clock clock = monotonic_seconds);

// The application identifier of this build (reverse DNS).
const char* application_id();

// Builds the view once the event loop runs; it lives as long as the window.
using ViewFactory = std::function<std::unique_ptr<ViewPort>()>;

// Creates the application; once the event loop runs, registers the fonts (logging a failure),
// builds the view and opens the window. Returns the exit
// status when the last window has closed (0), or 1 when no window could be opened.
// When the game already runs on this desktop session, `link` (the first argument) goes to it
// instead and no window opens here: the status is then 0 at once.
int run_application(int& argc, char** argv, const std::optional<std::string>& link,
                    const ViewFactory& make_view);

}  // namespace tallyrow
