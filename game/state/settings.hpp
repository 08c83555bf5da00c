#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tallyrow {

// The control rows of the settings panel, in the order shown, and how many places each has.
// Row 0: operators × ÷ + −. Row 1: decrease, value, increase (digits per puzzle).
// Row 2: digits 1 to 9. Rows 3 and 4: decrease, two value places, increase (smallest and
// largest answer). Row 5: the easy-puzzle switch (any place). Row 6: the running total (any place).
inline constexpr std::size_t SETTINGS_ROWS = 7;
inline constexpr std::array<std::size_t, SETTINGS_ROWS> SETTINGS_ROW_PLACES = {4, 3, 9, 4, 4, 5, 4};

inline constexpr std::size_t SETTINGS_ROW_OPERATORS = 0;
inline constexpr std::size_t SETTINGS_ROW_LENGTH = 1;
inline constexpr std::size_t SETTINGS_ROW_NUMBERS = 2;
inline constexpr std::size_t SETTINGS_ROW_TARGET_MIN = 3;
inline constexpr std::size_t SETTINGS_ROW_TARGET_MAX = 4;
inline constexpr std::size_t SETTINGS_ROW_EASY = 5;
inline constexpr std::size_t SETTINGS_ROW_TOTAL = 6;

// Bounds of the digits per puzzle that the panel keeps.
inline constexpr uint64_t MIN_LENGTH = 2;
inline constexpr uint64_t MAX_LENGTH = 5;

// The choices of the target bounds, in the order the step buttons walk them.
inline constexpr std::array<std::optional<int64_t>, 9> TARGET_MIN_CHOICES = {
    std::nullopt, -999, -99, -9, 0, 1, 10, 100, 1000};
inline constexpr std::array<std::optional<int64_t>, 6> TARGET_MAX_CHOICES = {
    0, 9, 99, 999, 9999, std::nullopt};

// What one settings item shows.
struct SettingsItemState {
    bool active = false;  // drawn at full opacity; for row 2 selected, rows 5 and 6 switched on
    uint64_t count = 0;   // row 0: the operator's effective count; row 1 value: length; else 0
    friend bool operator==(const SettingsItemState&, const SettingsItemState&) = default;
};

}  // namespace tallyrow
