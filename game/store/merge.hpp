#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/history.hpp"
#include "game/state/state.hpp"
#include "game/store/documents.hpp"

namespace tallyrow {

// The player's documents may be written on two machines that a sync tool keeps in step. Each
// document has one merge, a pure function that is order-free (merging A and B gives what
// merging B and A gives), idempotent (A with A gives A) and loses nothing either side holds.

// The union of two histories: entries are a set keyed by their puzzle and when it was begun.
// Two entries of one play keep the solve over the skip, then the longer time. Oldest first (by
// "started"), at most HISTORY_LIMIT, the oldest dropped.
std::vector<Entry> merge_histories(std::span<const Entry> a, std::span<const Entry> b);

// Puts the solves that no machine claims (an older version counted them, or a hand edit) under
// the machine "", so that `stats.solved` is the sum of `solved_by_machine`.
SavedGame with_solves_claimed(SavedGame game);

// Two game documents as one: each machine's solve count at its largest (summed into
// `stats.solved`, so no machine's solves are lost and none counted twice); the board, with the
// solve streak, of the later save; the settings of the later change; the best streaks at their
// largest; the daily streak as the union of the two runs of days when they meet.
SavedGame merge_games(const SavedGame& a, const SavedGame& b);

// The game's new document as written on `machine` at `now` (wall clock), given the document as
// this store last read or wrote it: this machine's solves are the total less the other machines'
// (never fewer than before), the save's time is now, and the settings' time moves only when they
// changed.
SavedGame stamp_game(SavedGame fresh, const std::optional<SavedGame>& previous,
                     std::string_view machine, double now);

// One version of a document: its text and when it last changed (wall-clock seconds).
struct Version {
    std::string_view text;
    double modified = 0.0;
};

// A merge of stored texts: the text of the merged document, or none when `theirs` cannot be
// read (ours then stands, and theirs is kept aside). An unreadable `ours` gives theirs.
using MergeText = std::optional<std::string> (*)(const Version& ours, const Version& theirs);
// What the store writes for the game's new text of a document, given the text it last read or
// wrote; unreadable text passes unchanged.
using StampText = std::string (*)(std::string_view fresh, std::optional<std::string_view> previous,
                                  std::string_view machine, double now);

std::optional<std::string> merge_game_texts(const Version& ours, const Version& theirs);
std::optional<std::string> merge_history_texts(const Version& ours, const Version& theirs);
// Each day's better outcome, from either record.
std::optional<std::string> merge_daily_texts(const Version& ours, const Version& theirs);
// The theme of the later change (the file's modification time); a tie goes to the greater name.
std::optional<std::string> merge_theme_texts(const Version& ours, const Version& theirs);
std::string stamp_game_text(std::string_view fresh, std::optional<std::string_view> previous,
                            std::string_view machine, double now);

// A document that a sync tool may bring from another machine.
struct SyncedDocument {
    std::string_view key;
    MergeText merge;
    StampText stamp = nullptr;
};

// Every document that is merged, one line each. The window's size and the lock are not here:
// they belong to one machine.
inline constexpr SyncedDocument SYNCED_DOCUMENTS[] = {
    {GAME_KEY, merge_game_texts, stamp_game_text},
    {HISTORY_KEY, merge_history_texts},
    {THEME_KEY, merge_theme_texts},
    {DAILY_KEY, merge_daily_texts},
};

// The entry for `key`; none for a document that is not merged.
const SyncedDocument* synced_document(std::string_view key);

// The name of the file that `name` is a sync tool's conflict copy of; none for any other name.
// Syncthing: "history.sync-conflict-20261217-101010-ABCDEFG"; Nextcloud: "history (conflicted
// copy 2026-12-17 101010)"; Dropbox: "history (Laptop's conflicted copy 2026-12-17)".
std::optional<std::string_view> conflict_copy_of(std::string_view name);

// Takes a merged document into the running game: the history whole; from the game document the
// figures and settings, while the board stays the one being played. False for a text that does
// not read, or a key the game state does not hold (the theme is the view's).
bool absorb_document(GameState& state, std::string_view key, std::string_view text);

}  // namespace tallyrow
