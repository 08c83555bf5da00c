// Qt key events become the game's keys: letters by their key, whatever text comes with them;
// other characters by their text; keys the game has no use for become nothing.
#include "desktop/keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tallyrow {
namespace {

// Wraps a Qt key-press event around the given key, modifiers and text and hands it to key_press.
// The text defaults to empty, so a case can check a key that brings no text, such as keypad plus
// or Ctrl+Shift+Z.
std::optional<KeyPress> from(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    const QKeyEvent event(QEvent::KeyPress, key, mods, text);
    return key_press(event);
}

// Letters come from their Qt key in lower case, even when the text is a control character (Ctrl+Z
// brings "\x1a") or a capital. Other characters come from their text, as with U+2212 under
// Key_unknown. Shift and control follow the modifiers, and the keypad modifier sets neither.
TEST(KeyPressTest, QtKeysBecomeTheGamesKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        Key expected;
        char32_t character;
        bool shift;
        bool control;
    };
    // Backtab with Shift gives Tab with shift set. Keypad Enter gives Enter. Named keys carry
    // character 0.
    const Case cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), Key::Character, U'z', false, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}, Key::Character, U'z', true, true},
        {Qt::Key_N, Qt::ShiftModifier, QStringLiteral("N"), Key::Character, U'n', true, false},
        {Qt::Key_Asterisk, Qt::KeypadModifier, QStringLiteral("*"), Key::Character, U'*', false,
         false},
        {Qt::Key_Plus, Qt::KeypadModifier, {}, Key::Character, U'+', false, false},
        {Qt::Key_multiply, {}, QStringLiteral("\u00D7"), Key::Character, U'\u00D7', false, false},
        {Qt::Key_unknown, {}, QStringLiteral("\u2212"), Key::Character, U'\u2212', false, false},
        {Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"), Key::Character, U'?', true,
         false},
        {Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1f"),
         Key::Character, U'?', true, true},
        {Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e"), Key::Character, U'n', false, true},
        {Qt::Key_Backtab, Qt::ShiftModifier, {}, Key::Tab, 0, true, false},
        {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), Key::Enter, 0, false, false},
        {Qt::Key_Left, Qt::ShiftModifier, {}, Key::Left, 0, true, false},
        {Qt::Key_F1, {}, {}, Key::F1, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::optional<KeyPress> press = from(c.key, c.mods, c.text);
        // Stop the test on a missing press, since the checks below dereference it. Each message
        // names the Qt key of the failing case.
        ASSERT_TRUE(press) << c.key;
        EXPECT_EQ(press->key, c.expected) << c.key;
        EXPECT_EQ(press->character, c.character) << c.key;
        EXPECT_EQ(press->shift, c.shift) << c.key;
        EXPECT_EQ(press->control, c.control) << c.key;
    }
}

// A lone Shift, F2, and an unknown key whose only text is DEL all give no press.
TEST(KeyPressTest, KeysTheGameHasNoUseForAreNothing) {
    EXPECT_FALSE(from(Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_FALSE(from(Qt::Key_F2, {}));
    EXPECT_FALSE(from(Qt::Key_unknown, {}, QStringLiteral("\x7f")));
}

}  // namespace
}  // namespace tallyrow
