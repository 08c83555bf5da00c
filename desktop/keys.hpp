#pragma once

#include <optional>

#include <QKeyEvent>

#include "game/view/keys.hpp"

namespace tallyrow {

// The game's key for a Qt key event, or none for a key the game has no use for (a lone modifier,
// a function key other than F1).
std::optional<KeyPress> key_press(const QKeyEvent& event);

}  // namespace tallyrow
