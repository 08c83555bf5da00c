#include "game/store/restore.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/code.hpp"
#include "core/eval.hpp"
#include "game/state/settings.hpp"
#include "game/store/host.hpp"

namespace tallyrow {

uint64_t seed_from_clock(const Clock& clock) {
    const double t = clock.seconds_since_epoch();
    if (!(t >= 0)) return 0x5EED;
    constexpr double TWO_TO_64 = 18446744073709551616.0;
    const double whole = std::floor(t);
    const uint64_t seconds = static_cast<uint64_t>(std::fmod(whole, TWO_TO_64));
    const double fraction = std::min(std::round((t - whole) * 1e9), 999999999.0);
    const uint64_t nanos = static_cast<uint64_t>(fraction);
    return seconds * 1000000000u + nanos;  // wraps on purpose
}

GameState build_state(uint64_t seed, const std::optional<SavedGame>& saved, const Clock& clock) {
    GameState state = GameState::fresh(Rng(seed), clock);
    // A saved puzzle that its own solution does not solve is damaged, and so is everything
    // stored with it.
    if (!saved || !is_solved(saved->puzzle, saved->puzzle.solution)) return state;

    state.puzzle = saved->puzzle;
    state.phase = saved->phase;
    state.stats = saved->stats;
    state.taken = saved->taken;
    state.challenge = saved->challenge;
    state.daily_day = saved->daily_day;
    state.daily_of = saved->daily_of;
    state.settings = saved->settings;
    // The settings panel never goes beyond MAX_LENGTH; a longer stored length can only come from
    // a damaged file, and generating puzzles of thousands of digits would stall or exhaust memory.
    state.settings.length = std::min(state.settings.length, MAX_LENGTH);
    state.show_total = saved->show_total;
    state.detour = saved->detour;
    state.retry_of = saved->retry_of;
    state.paused_daily = saved->paused_daily;
    state.assign_row(saved->row);
    if (saved->started > 0) state.started = saved->started;

    state.history = saved->history;
    state.history.reserve(state.history.size() + saved->skipped.size());
    for (const Puzzle& puzzle : saved->skipped) {
        Entry entry;
        entry.puzzle = puzzle;
        state.history.push_back(std::move(entry));
    }
    state.rebuild_tray();
    return state;
}

void repair_times(std::vector<Entry>& history) {
    // Matching puzzles have equal targets and equal digit multisets, so entries fall into
    // classes keyed by the target and the sorted digits; walking forward, the largest time seen
    // so far in an entry's class is the largest among its earlier matches.
    std::map<std::pair<int64_t, std::vector<uint8_t>>, float> best;
    for (Entry& entry : history) {
        if (!entry.time) continue;
        std::vector<uint8_t> digits = entry.puzzle.digits;
        std::sort(digits.begin(), digits.end());
        auto [slot, first] =
            best.try_emplace({entry.puzzle.target, std::move(digits)}, *entry.time);
        if (!first) {
            slot->second = std::max(slot->second, *entry.time);
            entry.time = slot->second;
        }
    }
}

void open_shared(GameState& state, const DecodedCode& shared, const Clock& clock) {
    // A started game holds no overlay but the menu; a running one may hold any of them. Panel
    // edits to the settings are already saved, so dropping the panel keeps them, as a restart
    // would.
    state.close_overlays();
    state.history_scroll = 0.0f;
    state.load_puzzle(shared.puzzle, shared.seconds, clock);
}

Restored restore_game(Host& host, const Clock& clock) {
    return restore_game(host, clock, seed_from_clock(clock));
}

Restored restore_game(Host& host, const Clock& clock, uint64_t seed) {
    std::optional<SavedGame> saved;
    if (auto text = host.load(GAME_KEY)) {
        saved = read_game(*text);
        // Starting without it is safe; losing it at the first save is not.
        if (!saved || !is_solved(saved->puzzle, saved->puzzle.solution)) {
            host.keep_rejected(GAME_KEY);
        }
    }

    const auto theme_text = host.load(THEME_KEY);
    const std::optional<std::string_view> chosen = chosen_theme(theme_text.value_or(""));
    std::string theme(chosen.value_or("autumn"));

    std::optional<DecodedCode> shared;
    if (auto link = host.launch_link()) shared = decode_code(*link);

    GameState state = build_state(seed, saved, clock);

    // The daily record outlives the history; the history and the counters fill in what an older
    // version, or another machine, left only there.
    std::optional<std::string> record_text = host.load(DAILY_KEY);
    if (record_text) {
        if (auto record = read_daily_record(*record_text)) {
            state.daily_record = std::move(*record);
        } else {
            host.keep_rejected(DAILY_KEY);
        }
    }

    // A readable history document is the history; the one inside an older game document only
    // counts without it. A damaged one gives the entries that still read, and the file as it was
    // is kept aside before the first save replaces it.
    bool history_damaged = false;
    if (auto text = host.load(HISTORY_KEY)) {
        HistoryRead read = salvage_history(*text);
        if (!read.damaged || !read.entries.empty()) {
            state.history = std::move(read.entries);
            repair_times(state.history);
            // The first start with a daily record reads every daily the history ever kept, also
            // those of entries beyond the ones the game holds.
            if (!record_text) {
                if (auto days = read_history_days(*text)) {
                    state.daily_record = merge_daily_record(state.daily_record, *days);
                }
            }
        }
        if (read.damaged) {
            host.keep_rejected(HISTORY_KEY);
            history_damaged = true;
        }
    }
    state.file_history_days();

    bool changed = false;
    if (shared) {
        open_shared(state, *shared, clock);
        changed = true;
    } else {
        changed = state.roll_over_day(clock);
    }
    if (changed) {
        save_game(host, state);
        save_history(host, state);
    }
    if (!shared) state.open_overlay(Overlay::Menu);
    return Restored{std::move(state), std::move(theme), chosen.has_value(), history_damaged};
}

}  // namespace tallyrow
