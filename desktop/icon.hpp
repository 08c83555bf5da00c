#pragma once

#include <QIcon>

namespace tallyrow {

// The game's own icon in the sizes built into the program, for window lists and task bars (on
// X11 Qt hands them to the window manager as _NET_WM_ICON). Empty when the build had no icons.
QIcon application_icon();

}  // namespace tallyrow
