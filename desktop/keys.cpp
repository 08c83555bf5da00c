/*
 * Turns a Qt key event into the game's KeyPress. The Shift, Control and Alt flags are read first,
 * so they ride along with whatever key follows. A key the game names (arrows, Tab, Enter, F1 and
 * so on) wins; any other key becomes a Character press carrying the typed character. A key that
 * yields no character gives none.
 */
#include "desktop/keys.hpp"

namespace tallyrow {

namespace {

// Maps both Tab and Backtab to Tab, and both Return and the keypad's Enter to Enter; any key not
// listed falls through to the character path.
std::optional<Key> named_key(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return Key::Tab;
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Up:
            return Key::Up;
        case Qt::Key_Down:
            return Key::Down;
        case Qt::Key_Home:
            return Key::Home;
        case Qt::Key_End:
            return Key::End;
        case Qt::Key_PageUp:
            return Key::PageUp;
        case Qt::Key_PageDown:
            return Key::PageDown;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_Space:
            return Key::Space;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_Backspace:
            return Key::Backspace;
        case Qt::Key_Delete:
            return Key::Delete;
        case Qt::Key_F1:
            return Key::F1;
        default:
            return std::nullopt;
    }
}

// The character a key types. Letters by their key, so that Ctrl+Z is 'z' whatever text the
// platform sends with it; other keys by their text, which also covers × ÷ − typed with a compose
// key or a keyboard layout that has them.
char32_t typed_character(const QKeyEvent& event) {
    const int key = event.key();
    // Qt's letter codes run in order from Key_A, so Key_C gives 'a' + 2 = 'c', in lower case
    // whatever Shift or the layout did to the text.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return U'a' + static_cast<char32_t>(key - Qt::Key_A);
    const QString text = event.text();
    if (!text.isEmpty()) {
        const char32_t c = text.toUcs4().value(0);
        // Control characters and DEL, which the platform may send with Ctrl held, are passed over
        // so that the key switch below decides.
        if (c >= 0x20 && c != 0x7f) return c;
    }
    // Reached when the event carried no usable text; the key code alone then gives the sign.
    switch (key) {
        case Qt::Key_Plus:
            return U'+';
        case Qt::Key_Minus:
            return U'-';
        case Qt::Key_Asterisk:
            return U'*';
        case Qt::Key_Slash:
            return U'/';
        case Qt::Key_Question:
            return U'?';
        case Qt::Key_multiply:
            return U'\u00D7';
        case Qt::Key_division:
            return U'\u00F7';
        default:
            return 0;
    }
}

}  // namespace

std::optional<KeyPress> key_press(const QKeyEvent& event) {
    KeyPress press;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Qt reports Shift+Tab as Backtab, which may come without the Shift flag; it is counted as
    // shifted so that it reads as Shift+Tab.
    press.shift = mods.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    press.control = mods.testFlag(Qt::ControlModifier);
    // Meta is folded into alt, so the game sees a single extra modifier for both.
    press.alt = mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
    if (const std::optional<Key> key = named_key(event.key())) {
        press.key = *key;
        return press;
    }
    press.key = Key::Character;
    press.character = typed_character(event);
    // A zero means neither the text nor the key code gave a character, so the event is dropped.
    if (press.character == 0) return std::nullopt;
    return press;
}

}  // namespace tallyrow
