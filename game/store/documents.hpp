#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "game/state/daily.hpp"
#include "game/state/history.hpp"
#include "game/state/state.hpp"

namespace tallyrow {

class Host;

// Keys of the stored documents.
inline constexpr std::string_view GAME_KEY = "tallyrow/game";
inline constexpr std::string_view HISTORY_KEY = "tallyrow/history";
inline constexpr std::string_view THEME_KEY = "tallyrow/theme";

// The stored form of a GameState: what survives a restart.
struct SavedGame {
    Puzzle puzzle;
    Row row;
    Phase phase = Phase::Playing;
    Stats stats;
    // Older game documents kept the history inside; read, never written.
    std::vector<Entry> history;
    std::vector<Puzzle> skipped;
    double started = 0.0;
    std::optional<double> taken;
    std::optional<uint32_t> challenge;
    uint64_t daily_day = 0;
    std::optional<uint64_t> daily_of;
    Settings settings;
    bool show_total = false;

    friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// The part of the live game that is stored (history and skipped stay empty).
SavedGame saved_game(const GameState& state);

// Compact JSON, keys in a fixed order; "history" and "skipped" are never written.
std::string write_game(const SavedGame& game);
std::string write_game(const GameState& state);
// A JSON array of the entries, oldest first.
std::string write_history(std::span<const Entry> history);

// Empty when the text is not an acceptable document; callers treat that as no document.
std::optional<SavedGame> read_game(std::string_view text);
// What a history document gave.
struct HistoryRead {
    // The entries that read, in their order. Only the last HISTORY_LIMIT of a longer document are
    // kept; their times take the longest time of the dropped entries of matching puzzles into
    // account, so a later repair_times gives them the times a repair of the whole document would.
    std::vector<Entry> entries;
    // Some of the text did not read: it was cut off or garbled, or an entry had the wrong shape.
    // The entries are then those that did, whole; none when nothing did.
    bool damaged = false;
};
// Reads a history document as far as it goes.
HistoryRead salvage_history(std::string_view text);
// The entries of a history document that reads whole; none when any of it is damaged.
std::optional<std::vector<Entry>> read_history(std::string_view text);
// "dark" or "white" when the text is exactly that, "autumn" for anything else.
std::string_view read_theme(std::string_view text);
// The theme a player chose: "autumn", "dark" or "white" when the text is exactly that; none for
// anything else, which leaves the choice to the desktop.
std::optional<std::string_view> chosen_theme(std::string_view text);

// Writes the document and hands it to the host.
void save_game(Host& host, const GameState& state);
void save_history(Host& host, const GameState& state);
// Stores the theme the player chose as its bare name, exactly as read_theme reads it (no line
// end, so older versions read it too); none, or a name that is not a theme, removes the document
// and leaves the choice to the desktop.
void save_theme(Host& host, std::optional<std::string_view> name);

}  // namespace tallyrow
