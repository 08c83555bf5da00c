#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/code.hpp"
#include "game/state/clock.hpp"
#include "game/state/history.hpp"
#include "game/state/state.hpp"
#include "game/store/documents.hpp"

namespace tallyrow {

class Host;

// What the game starts with: the state and the name of the colour theme ("autumn", "dark" or
// "white").
struct Restored {
    GameState state;
    std::string theme;
    // The theme document names a theme; otherwise the desktop's preference may choose one.
    bool theme_chosen = false;
    // The history document was there but part of it could not be read.
    bool history_damaged = false;
};

// Rebuilds the game from the host's stored documents: the saved game (when its puzzle's own
// solution solves it), the history document, the theme; then opens the host's launch link, or
// else moves on to today's daily puzzle when the day has changed, saving both documents when
// either changed the puzzle. The menu is open unless a link was opened. Never fails: anything
// missing or unreadable falls back to a fresh game; a damaged history keeps
// the entries that read, and says so in history_damaged.
Restored restore_game(Host& host, const Clock& clock);
// The same with a given generator seed instead of one taken from the clock.
Restored restore_game(Host& host, const Clock& clock, uint64_t seed);

// Opens a shared puzzle the way a launch with its link does: every overlay (menu, help, the
// settings and history panels) closes, the linked puzzle comes on the board (or its earlier
// solve), a changed row goes into the history as skipped, and the link's time becomes the one to
// beat. The caller saves the game document and then the history document. Used at start and for
// a link handed to the running game.
void open_shared(GameState& state, const DecodedCode& shared, const Clock& clock);

// Whole nanoseconds since the epoch, wrapping in 64 bits; 0x5EED before the epoch.
uint64_t seed_from_clock(const Clock& clock);

// A fresh game from the seed, with the saved game laid over it when its puzzle is consistent:
// its row in new slots, its "started" when positive, and its older in-document history followed
// by one skipped entry per "skipped" puzzle.
GameState build_state(uint64_t seed, const std::optional<SavedGame>& saved, const Clock& clock);

// A puzzle solved again never keeps a better time than an earlier solve of a matching puzzle:
// each timed entry takes the largest time among itself and the timed matching entries before it.
void repair_times(std::vector<Entry>& history);

}  // namespace tallyrow
