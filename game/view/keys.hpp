#pragma once

#include <cstdint>

namespace tallyrow {

// The keys the game understands, whatever toolkit delivers them.
enum class Key : uint8_t {
    Character,  // a typed character: a letter (lower case), + - * / ? × ÷ −, …
    Tab,        // with shift: backwards
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Enter,
    Space,
    Escape,
    Backspace,
    Delete,
    F1,
};

struct KeyPress {
    Key key = Key::Character;
    char32_t character = 0;  // for Key::Character
    bool shift = false;
    bool control = false;
    bool alt = false;

    static KeyPress of(Key key) { return KeyPress{key}; }
    static KeyPress typed(char32_t c) { return KeyPress{Key::Character, c}; }
};

enum class KeyResult : uint8_t {
    Ignored,      // nothing changed
    Handled,      // redraw
    CloseWindow,  // close the window, as the window manager's close would
};

}  // namespace tallyrow
