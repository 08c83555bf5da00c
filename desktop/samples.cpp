/*
 * Builds fixed game states for still pictures and benchmarks. It restores a fresh game from an
 * empty in-memory host and closes its overlays. It then drives the state through its own public
 * moves (drags, solves, skips, overlays) so each scene is reached the way a player would reach it.
 * Only the "stats" and "card" scenes write history entries and statistics directly.
 */
#include "desktop/samples.hpp"

#include "game/store/host.hpp"
#include "game/store/restore.hpp"

namespace tallyrow {

namespace {

void place_operator(GameState& state, std::size_t tray_index, std::size_t row_index,
                    const Clock& clock) {
    // An index past the tray leaves the state untouched rather than starting a drag.
    if (tray_index >= state.tray.size()) return;
    state.begin_drag_from_tray(tray_index, row_index, Position{}, Position{});
    state.drop_drag(false, clock);
}

void solve(GameState& state, const Clock& clock) {
    // The row is replaced by the puzzle's solution first, then the tray is rebuilt, and only then
    // is the solve recorded with the clock's time.
    state.assign_row(state.puzzle.solution);
    state.rebuild_tray();
    state.record_solve(clock);
}

}  // namespace

std::optional<GameState> sample_state(std::string_view name, const Clock& clock) {
    MemoryHost host;
    // Both the host and the seed are fixed, so every run starts from the same game.
    GameState state = restore_game(host, clock, 0x7A11).state;
    state.close_overlays();
    state.stats.solved = 12;
    state.stats.streak = 4;
    if (name == "board") {
        place_operator(state, 0, 1, clock);
    } else if (name == "solved") {
        solve(state, clock);
    } else if (name == "drag") {
        // If the row holds no operator after the placement, the loop finds nothing and the scene
        // matches "board".
        place_operator(state, 0, 1, clock);
        for (std::size_t i = 0; i < state.row.size(); ++i) {
            if (state.row[i].token.is_op()) {
                state.begin_drag_from_row(i, Position{20, 20}, Position{215, 790});
                break;
            }
        }
    } else if (name == "menu") {
        state.open_overlay(Overlay::Menu);
    } else if (name == "help") {
        state.open_overlay(Overlay::Menu);
        state.open_overlay(Overlay::Help);
    } else if (name == "settings") {
        state.open_overlay(Overlay::Menu);
        state.open_settings();
    } else if (name == "history") {
        for (int i = 0; i < 5; ++i) {
            // Over i = 0 to 4, i % 3 == 1 holds at 1 and 4. So puzzles 1 and 4 are skipped and
            // puzzles 0, 2 and 3 are solved, giving five finished puzzles.
            if (i % 3 == 1) {
                state.skip_puzzle(clock);
            } else {
                solve(state, clock);
                state.next_puzzle(clock);
            }
        }
        state.open_history();
    } else if (name == "stats" || name == "card") {
        // The dailies of the last days: three in a row solved on their days, one solved a day
        // late, one skipped; and a few other puzzles.
        const uint64_t today = day_number(clock);
        const struct {
            uint64_t back;
            bool solved;
            double late;
            float time;
        } days[] = {{9, true, 86400, 95},
                    {7, false, 0, 0},
                    {3, true, 0, 48},
                    {2, true, 0, 31},
                    {1, true, 0, 140}};
        for (const auto& d : days) {
            Entry e;
            e.puzzle = daily_puzzle(today - d.back);
            e.daily = today - d.back;
            // This is the day's number times 86400, plus 36000 s, plus `late`. For back = 9 this
            // is (today − 8)·86400 + 36000, the same time of day one day after its daily.
            e.started = static_cast<double>(today - d.back) * 86400 + 36000 + d.late;
            if (d.solved) {
                e.solved = e.puzzle.solution;
                e.time = d.time;
            }
            state.history.push_back(std::move(e));
        }
        for (float t : {12.0f, 26.0f, 64.0f, 22.0f}) {
            Entry e;
            e.puzzle = generate(state.settings, state.rng);
            e.solved = e.puzzle.solution;
            e.time = t;
            // These puzzles started an hour before the clock's now, so they fall on today unless
            // the clock stands less than an hour into its day.
            e.started = now_seconds(clock) - 3600;
            state.history.push_back(std::move(e));
        }
        state.stats = Stats{18, 4, 7, 3, 3, today - 1};
        state.file_history_days();
        if (name == "card") {
            // Today's daily puzzle, solved in 0:37 a moment ago.
            state.play_today(clock);
            state.started = now_seconds(clock) - 37;
            solve(state, clock);
            state.open_result_card(clock);
        } else {
            state.open_overlay(Overlay::Menu);
            state.open_stats(clock);
        }
    } else {
        // Unknown names fail here, after the restore, so the caller gets nothing rather than a
        // default board.
        return std::nullopt;
    }
    return state;
}

}  // namespace tallyrow
