#pragma once

#include <cstdint>
#include <map>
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
inline constexpr std::string_view DAILY_KEY = "tallyrow/daily";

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
    bool detour = false;
    std::optional<double> retry_of;
    std::optional<PausedDaily> paused_daily;
    // What lets two machines' documents merge; older versions ignore these keys. Solves counted
    // on each machine (the key "" holds solves no machine claims, such as an older version's),
    // so that merging adds each machine's solves once; `stats.solved` is their sum.
    std::map<std::string, uint32_t, std::less<>> solved_by_machine;
    double saved = 0.0;             // when the game was saved (wall clock)
    double settings_changed = 0.0;  // when the player last changed the settings; 0 for never

    friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// The part of the live game that is stored (history and skipped stay empty).
SavedGame saved_game(const GameState& state);

// Compact JSON, keys in a fixed order; "history" and "skipped" are never written.
std::string write_game(const SavedGame& game);
std::string write_game(const GameState& state);
// A JSON array of the entries, oldest first.
std::string write_history(std::span<const Entry> history);

// The daily record as a JSON array of [day, state, time, solved_at, digits], oldest first.
std::string write_daily_record(std::span<const DailyDay> record);
// Days in a state this version does not know are passed over; a day that does not read rejects
// the document.
std::optional<DailyRecord> read_daily_record(std::string_view text);

// The days of every daily entry of a history document, also those of entries beyond the ones the
// game keeps: what a daily record starts from.
std::optional<DailyRecord> read_history_days(std::string_view text);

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
// Saves the daily record and then the history.
void save_history(Host& host, const GameState& state);
// Stores the theme the player chose as its bare name, exactly as read_theme reads it (no line
// end, so older versions read it too); none, or a name that is not a theme, removes the document
// and leaves the choice to the desktop.
void save_theme(Host& host, std::optional<std::string_view> name);

}  // namespace tallyrow
