/*
 * Runs the settings panel on GameState: open_settings snapshots the settings and draws a preview,
 * edit_settings applies one tap on a row and item, settings_item_state reports how each item is
 * drawn, and apply_settings closes the panel. Edits change the live settings right away; the
 * snapshot is only what apply_settings compares against to decide whether a new puzzle starts. The
 * target bounds' step rule is shared by the edit and the display, so their step buttons are drawn
 * active exactly when a tap would change the bound.
 */
#include <algorithm>
#include <cassert>
#include <span>
#include <utility>

#include "game/state/state.hpp"

namespace tallyrow {

namespace {

uint64_t gaps_of(const Settings& s) {
    return s.length == 0 ? 0 : s.length - 1;
}

// An operator without a cap may fill every gap, and a cap above the gaps counts as the gaps:
// length 4 with a cap of 5 gives 3. Length 0 gives 0 gaps rather than wrapping.
uint64_t effective_count(const Settings& s, std::size_t op_index) {
    const uint64_t g = gaps_of(s);
    const std::optional<uint8_t>& cap = s.limits[op_index];
    return cap ? std::min<uint64_t>(*cap, g) : g;
}

bool has_digit(const Settings& s, uint8_t d) {
    return std::find(s.numbers.begin(), s.numbers.end(), d) != s.numbers.end();
}

// Where a stored bound stands among its choices; `fallback` for a value that is not a choice.
std::size_t position_of(std::span<const std::optional<int64_t>> choices,
                        const std::optional<int64_t>& value, std::size_t fallback) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == value) return i;
    }
    return fallback;
}

// The bound that a step button of row 3 or 4 would set, or nothing when the tap is refused.
// item 0 steps down, the last item steps up; the value places never step.
std::optional<std::optional<int64_t>> stepped_bound(const Settings& s, std::size_t row,
                                                    std::size_t item) {
    const bool lower = row == SETTINGS_ROW_TARGET_MIN;
    std::span<const std::optional<int64_t>> choices =
        lower ? std::span<const std::optional<int64_t>>(TARGET_MIN_CHOICES)
              : std::span<const std::optional<int64_t>>(TARGET_MAX_CHOICES);
    const std::optional<int64_t>& current = lower ? s.target_min : s.target_max;
    // A stored bound that is not a choice steps from the unbounded end: the start of the lower
    // list, the end of the upper one.
    const std::size_t pos = position_of(choices, current, lower ? 0 : choices.size() - 1);
    std::size_t next = 0;
    if (item == 0) {
        if (pos == 0) return std::nullopt;
        next = pos - 1;
    } else if (item == SETTINGS_ROW_PLACES[row] - 1) {
        if (pos + 1 >= choices.size()) return std::nullopt;
        next = pos + 1;
    } else {
        return std::nullopt;
    }
    // The outer optional is the refusal and the inner one the bound, so stepping to no bound is a
    // valid result. A step across the other bound is refused: with target_max 99, target_min 10
    // cannot step up to 100. A step to no bound is never refused.
    const std::optional<int64_t> value = choices[next];
    if (value) {
        if (lower && s.target_max && *value > *s.target_max) return std::nullopt;
        if (!lower && s.target_min && *value < *s.target_min) return std::nullopt;
    }
    return value;
}

// The length that a step of row 1 would set (item 0 down, item 2 up), kept within 2..5.
std::optional<uint64_t> stepped_length(const Settings& s, std::size_t item) {
    // Within one step of a bound the result snaps to it: length 3 steps down to 2, and length 5
    // steps up to 5 again, which edit_settings then sees as no change.
    if (item == 0) return s.length <= MIN_LENGTH + 1 ? MIN_LENGTH : s.length - 1;
    if (item == 2) return s.length >= MAX_LENGTH - 1 ? MAX_LENGTH : s.length + 1;
    return std::nullopt;
}

}  // namespace

Outcome GameState::open_settings() {
    open_overlay(Overlay::Settings);
    // apply_settings compares with this snapshot, so edits made while the panel is open start a
    // new puzzle only on apply.
    settings_snapshot = settings;
    history_scroll = 0.0f;
    refresh_preview();
    return Outcome::Redraw;
}

void GameState::refresh_preview() {
    preview = generate(settings, rng);
}

Outcome GameState::edit_settings(std::size_t row, std::size_t item) {
    assert(row < SETTINGS_ROWS);
    assert(item < SETTINGS_ROW_PLACES[row]);
    // With asserts compiled out, this check turns an out-of-range tap into Ignored.
    if (row >= SETTINGS_ROWS || item >= SETTINGS_ROW_PLACES[row]) return Outcome::Ignored;
    // Both are kept to tell afterwards whether the tap changed anything; show_total lives outside
    // Settings, so it is compared on its own.
    const Settings before = settings;
    const bool total_before = show_total;
    Settings& s = settings;

    switch (row) {
        case SETTINGS_ROW_OPERATORS: {
            if (item >= s.limits.size()) break;
            const uint64_t n = effective_count(s, item);
            bool others_zero = true;
            for (std::size_t k = 0; k < s.limits.size(); ++k) {
                if (k != item && effective_count(s, k) != 0) others_zero = false;
            }
            // Each tap lowers the operator's effective count by one and wraps from 0 back to no
            // cap. With length 4 (3 gaps): no cap (3), then 2, 1, 0, then no cap again. When every
            // other operator is at 0, a count of 1 wraps to no cap instead of 0, so some operator
            // stays available.
            if (n == 0 || (n == 1 && others_zero)) {
                s.limits[item].reset();
            } else {
                // Clamped to 255 to fit the uint8_t cap.
                s.limits[item] = static_cast<uint8_t>(std::min<uint64_t>(n - 1, 255));
            }
            break;
        }
        case SETTINGS_ROW_LENGTH: {
            std::optional<uint64_t> length = stepped_length(s, item);
            if (length && *length != s.length) {
                s.length = *length;
                // max_ops is set to the new number of gaps.
                s.max_ops = s.length - 1;
            }
            break;
        }
        case SETTINGS_ROW_NUMBERS: {
            // Items 0 to 8 stand for digits 1 to 9.
            const auto d = static_cast<uint8_t>(item + 1);
            if (!has_digit(s, d)) {
                // Kept in ascending order, so the same digits compare equal whatever order they
                // were tapped in.
                s.numbers.push_back(d);
                std::sort(s.numbers.begin(), s.numbers.end());
            } else if (std::any_of(s.numbers.begin(), s.numbers.end(),
                                   [d](uint8_t x) { return x != d; })) {
                // Never leaves the list empty, also when a stored list repeats the digit.
                std::erase(s.numbers, d);
            }
            break;
        }
        case SETTINGS_ROW_TARGET_MIN:
        case SETTINGS_ROW_TARGET_MAX: {
            // A refused step leaves the bound as it was, which the check below reports as Ignored.
            if (auto bound = stepped_bound(s, row, item)) {
                (row == SETTINGS_ROW_TARGET_MIN ? s.target_min : s.target_max) = *bound;
            }
            break;
        }
        case SETTINGS_ROW_EASY:
            s.no_trivial = !s.no_trivial;
            break;
        case SETTINGS_ROW_TOTAL:
            show_total = !show_total;
            break;
        default:
            break;
    }

    // An unchanged tap keeps the preview puzzle as it is, so taps on a dimmed button do not
    // reshuffle it.
    if (settings == before && show_total == total_before) return Outcome::Ignored;
    refresh_preview();
    return Outcome::SettingsChanged;
}

SettingsItemState GameState::settings_item_state(std::size_t row, std::size_t item) const {
    assert(row < SETTINGS_ROWS);
    assert(item < SETTINGS_ROW_PLACES[row]);
    if (row >= SETTINGS_ROWS || item >= SETTINGS_ROW_PLACES[row]) return {};
    const Settings& s = settings;
    switch (row) {
        case SETTINGS_ROW_OPERATORS: {
            // Operator items show the effective count and are dimmed at 0.
            const uint64_t n = item < s.limits.size() ? effective_count(s, item) : 0;
            return {n != 0, n};
        }
        case SETTINGS_ROW_LENGTH:
            // The length steppers are dimmed at 2 and 5; the value place is always active and
            // carries the length.
            if (item == 0) return {s.length > MIN_LENGTH, 0};
            if (item == 2) return {s.length < MAX_LENGTH, 0};
            return {true, s.length};
        case SETTINGS_ROW_NUMBERS:
            return {has_digit(s, static_cast<uint8_t>(item + 1)), 0};
        case SETTINGS_ROW_TARGET_MIN:
        case SETTINGS_ROW_TARGET_MAX:
            // Uses the same stepped_bound call as edit_settings; the value places are always
            // active.
            if (item == 0 || item == SETTINGS_ROW_PLACES[row] - 1) {
                return {stepped_bound(s, row, item).has_value(), 0};
            }
            return {true, 0};
        case SETTINGS_ROW_EASY:
            // The easy-puzzle switch shows on while no_trivial is off.
            return {!s.no_trivial, 0};
        case SETTINGS_ROW_TOTAL:
            return {show_total, 0};
        default:
            return {};
    }
}

Outcome GameState::apply_settings(const Clock& clock) {
    // Moved out and reset, so the snapshot is gone whatever happens below.
    std::optional<Settings> snapshot = std::move(settings_snapshot);
    settings_snapshot.reset();
    preview.reset();
    close_overlay();
    // Without a snapshot, or with the settings unchanged, the board stays; a change to show_total
    // alone never starts a new puzzle, as it is not part of Settings.
    if (!snapshot || *snapshot == settings) return Outcome::Redraw;
    // Today's daily puzzle waits where it was, and the new board offers the way back to it.
    const bool left_today = todays_daily_unsolved(clock);
    // left_today is read before leave_puzzle and start_puzzle change the board. leave_puzzle keeps
    // the streak and files the old board as skipped only when it was touched.
    leave_puzzle(true, clock);
    start_puzzle(generate(settings, rng), clock);
    // Set after start_puzzle, which clears detour.
    detour = left_today;
    return Outcome::PuzzleChanged;
}

}  // namespace tallyrow
