#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "game/state/history.hpp"

namespace tallyrow {

// A point in logical pixels.
struct Position {
    float x = 0;
    float y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// The header's buttons by place, from the right: the primary (skip, next, close, done), the second
// (history on the board, clear on the history panel), share and menu.
enum class Header : uint8_t { Primary = 0, Second = 1, Share = 2, Menu = 3 };
inline constexpr std::size_t HEADER_BUTTONS = 4;

// The palettes of the settings panel's "Colours" row, in the order shown: the desktop's colour
// scheme, or one palette whatever the desktop prefers. The palette is the view's, not the game's:
// the view carries out a tap on one, and GameState ignores it.
enum class ThemeChoice : uint8_t { Desktop = 0, Autumn = 1, White = 2, Dark = 3 };
inline constexpr std::size_t THEME_CHOICES = 4;

// The controls a tap can land on. The screen hit-tests the pointer against its layout and names
// the control; GameState::tap decides what the tap does, so every rule is testable without
// geometry.
namespace control {

// Nothing that reacts: background, a gap between places, an undrawn button on a panel. On the
// board screen (no panel, help or menu shown) it counts as a tap on the board without a block.
struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
};

struct HeaderButton {
    Header button = Header::Primary;
    friend bool operator==(const HeaderButton&, const HeaderButton&) = default;
};

// The menu's big main button ("Continue", "Play", "Today's puzzle", "Next puzzle").
struct MenuMain {
    friend bool operator==(const MenuMain&, const MenuMain&) = default;
};

// The menu's items, left to right.
enum class MenuChoice : uint8_t { HowToPlay = 0, Settings = 1, History = 2, Statistics = 3 };
struct MenuItem {
    MenuChoice choice = MenuChoice::HowToPlay;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// A filter tab of the history panel: 0 all, 1 solved, 2 skipped.
struct HistoryTab {
    uint8_t filter = 0;
    friend bool operator==(const HistoryTab&, const HistoryTab&) = default;
};

// An item of the history list as drawn from history_items(history_filter); `share_area` when the
// tap fell into an entry row's share area at its right end.
struct HistoryListItem {
    HistoryItem item;
    bool share_area = false;
    friend bool operator==(const HistoryListItem&, const HistoryListItem&) = default;
};

// A button of the "Clear your history?" dialog.
enum class DialogButton : uint8_t { Cancel = 0, Clear = 1 };
struct ClearDialog {
    DialogButton button = DialogButton::Cancel;
    friend bool operator==(const ClearDialog&, const ClearDialog&) = default;
};

// A place of a settings control row (see settings.hpp for rows and places).
struct SettingsPlace {
    std::size_t row = 0;
    std::size_t item = 0;
    friend bool operator==(const SettingsPlace&, const SettingsPlace&) = default;
};

// A palette of the "Colours" row.
struct ThemeOption {
    ThemeChoice choice = ThemeChoice::Desktop;
    friend bool operator==(const ThemeOption&, const ThemeOption&) = default;
};

// The block a board tap picks up, found exactly as a pointer-down would find it.
struct Pickup {
    enum class From : uint8_t { Row, Tray };
    From from = From::Row;
    std::size_t index = 0;         // into the row or the tray
    std::size_t insert_index = 0;  // where a tray block goes into the row; unused for the row
    Position grab;                 // pointer minus the block's top-left corner
    Position pointer;
    friend bool operator==(const Pickup&, const Pickup&) = default;
};

// The board itself, outside the header buttons, with the block under the pointer if any.
struct Board {
    std::optional<Pickup> pickup;
    friend bool operator==(const Board&, const Board&) = default;
};

// A day of the statistics panel's calendar, by day number.
struct CalendarDay {
    uint64_t day = 0;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// The calendar's month arrows: -1 the month before, +1 the month after.
struct CalendarStep {
    int8_t step = 0;
    friend bool operator==(const CalendarStep&, const CalendarStep&) = default;
};

// The result card's buttons, the solved board's button that opens it again, and the solved
// board's way back to today's daily puzzle after a detour.
enum class CardButton : uint8_t {
    Open = 0,
    Close = 1,
    Share = 2,
    Next = 3,
    Statistics = 4,
    Today = 5
};
struct ResultCard {
    CardButton button = CardButton::Open;
    friend bool operator==(const ResultCard&, const ResultCard&) = default;
};

}  // namespace control

using Control =
    std::variant<control::Nothing, control::HeaderButton, control::MenuMain, control::MenuItem,
                 control::HistoryTab, control::HistoryListItem, control::ClearDialog,
                 control::SettingsPlace, control::Board, control::CalendarDay,
                 control::CalendarStep, control::ResultCard, control::ThemeOption>;

}  // namespace tallyrow
