#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/view/node_changes.hpp"
#include "game/view/nodes.hpp"

class QAccessibleEvent;

namespace tallyrow {

class GameWindow;

// Lets assistive technology find the game window: installs, once, the factory through which Qt
// asks for the window's accessible interface. Qt's bridge to the desktop's accessibility bus
// starts only when that bus asks for it; until then nothing here runs.
void install_accessibility();

// Brings the window's accessible tree in line with the screen just drawn and raises the events
// that make a screen reader speak what changed: the focus, a new name or state, a replaced
// screen. Returns at once while no assistive technology listens.
void sync_accessibility(GameWindow& window);
// The same whether or not anyone listens, for a window whose accessible interface exists.
void refresh_accessibility(GameWindow& window);

// Tells a listening screen reader where the focus is, as a window that comes to the front does:
// it reads the window, then the focused control in it.
void tell_focus(GameWindow& window);

// Where the events go instead of Qt's bridge to the desktop (a test's listener); none for the
// bridge. Returns the one before.
using AccessibilitySink = void (*)(QAccessibleEvent*);
AccessibilitySink set_accessibility_sink(AccessibilitySink sink);

}  // namespace tallyrow
