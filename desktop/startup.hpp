#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QWindow;

namespace tallyrow {

// X11 startup notification, for a launch that another game took over: the launcher shows a busy
// cursor or a spinner for the launch's startup id until the program that it started says it is
// up, and that program (the handing-over launch) ends without a window of its own.

// The launch's time stamp, which an X11 startup id carries at its end ("…_TIME<n>"); none when it
// has none.
std::optional<uint32_t> startup_time(const std::string& startup_id);

// Ends the launcher's startup sequence for `startup_id` with a "remove" message on the root
// window. Does nothing off X11.
void complete_startup(const std::string& startup_id);

// Ends the startup sequence of this very launch (its DESKTOP_STARTUP_ID) over a connection of
// its own to the X display, for a launch that ends before it opens a window or starts the
// toolkit's GUI. Does nothing without that variable or without an X display.
void complete_own_startup();

// Asks the window manager to activate the window on behalf of the user action at `time` (the
// launch's time stamp): a window manager that prevents focus stealing compares it with the time
// of the user's latest action. Does nothing off X11; false when it did nothing.
bool activate_at(QWindow& window, uint32_t time);

}  // namespace tallyrow
