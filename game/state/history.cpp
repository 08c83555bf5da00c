/*
 * Builds the history panel's rows and carries out what is done to entries. history_items lists the
 * history newest first, puts today's row at the top on the all filter, and adds headers around
 * runs of solves. The other methods open, share or clear entries by their index into `history`, so
 * an index from history_items holds only until the history changes.
 */
#include <algorithm>
#include <cassert>
#include <utility>

#include "game/state/state.hpp"

namespace tallyrow {

std::optional<std::size_t> GameState::todays_entry(const Clock& clock) const {
    if (history.empty()) return std::nullopt;
    const uint64_t today = day_number(clock);
    const Puzzle daily = daily_puzzle(today);
    // Searches newest first, so the latest match wins. Any entry of today's daily counts, skipped
    // or not, while another entry counts only as a solve of the same puzzle.
    for (std::size_t i = history.size(); i-- > 0;) {
        const Entry& e = history[i];
        if (e.daily == today || (!e.is_skipped() && puzzles_match(e.puzzle, daily))) return i;
    }
    return std::nullopt;
}

std::vector<HistoryItem> GameState::history_items(uint8_t filter, const Clock& clock) const {
    assert(filter <= FILTER_SKIPPED);
    std::vector<HistoryItem> items;
    std::optional<std::size_t> today_index;
    if (filter == FILTER_ALL) {
        const uint64_t today = day_number(clock);
        today_index = todays_entry(clock);
        items.push_back(HistoryItem::today_header(shown_daily_streak(clock)));
        // Shows carry-on while today's daily is on the board unsolved, else today's entry row,
        // else an offer to play today's puzzle.
        if (phase == Phase::Playing && daily_of == today) {
            items.push_back(HistoryItem::carry_on_today());
        } else if (today_index) {
            items.push_back(HistoryItem::entry_row(*today_index));
        } else {
            items.push_back(HistoryItem::play_today());
        }
    }

    bool in_run = false;
    bool any_row = false;
    for (std::size_t i = history.size(); i-- > 0;) {
        // Today's entry is shown above already, so it is not listed twice.
        if (i == today_index) continue;
        const Entry& e = history[i];
        if (filter == FILTER_SOLVED && e.is_skipped()) continue;
        if (filter == FILTER_SKIPPED && !e.is_skipped()) continue;
        any_row = true;
        if (e.is_skipped()) {
            in_run = false;
            items.push_back(HistoryItem::entry_row(i));
        } else if (!in_run) {
            // Read newest first, a run's streaks count down. Streaks 1, 2, 3 (oldest to newest)
            // give a run header of 3, then rows 3, 2 and 1, and a run end after the row of streak
            // 1. A skip ends a run without a run end.
            if (e.streak >= 2) {
                items.push_back(HistoryItem::run_header(e.streak));
                in_run = true;
            }
            items.push_back(HistoryItem::entry_row(i));
        } else {
            items.push_back(HistoryItem::entry_row(i));
            if (e.streak < 2) {
                items.push_back(HistoryItem::run_end());
                in_run = false;
            }
        }
    }
    // Shown after today's rows when the filter matches no entry.
    if (!any_row) items.push_back(HistoryItem::empty());
    return items;
}

Outcome GameState::open_entry(std::size_t index, const Clock& clock) {
    assert(index < history.size());
    if (index >= history.size()) return Outcome::Ignored;
    // The entry stays in the history until its puzzle is solved, whatever route leaves it.
    const Entry entry = history[index];
    // A solved puzzle on the board is in the history already, with the streak it earned, and an
    // untouched one was never played: only a board the player worked on is left behind here.
    leave_puzzle(false, clock);
    close_overlays();
    if (restore_solved(entry.puzzle, clock)) {
        // Solved as an ordinary puzzle, it is still the daily puzzle of the entry's day; the skip
        // has nothing left to retry.
        if (!daily_of) daily_of = entry.daily;
        // Skips of this same puzzle with the same start are dropped, since the solve settles them.
        std::erase_if(history, [&](const Entry& e) {
            return e.is_skipped() && e.started == entry.started && e.puzzle == entry.puzzle;
        });
    } else {
        start_puzzle(entry.puzzle, clock);
        take_up(clock, &entry);
    }
    // Any board that is not on today's daily counts as a detour, including one with no daily.
    detour = daily_of != day_number(clock);
    return Outcome::PuzzleChanged;
}

Outcome GameState::share_entry(std::size_t index) {
    assert(index < history.size());
    if (index >= history.size()) return Outcome::Ignored;
    const Entry& e = history[index];
    PendingShare share;
    share.puzzle = e.puzzle;
    share.has_time = e.time.has_value();
    share.seconds = e.time ? share_seconds(*e.time) : 0;
    pending_share = std::move(share);
    return Outcome::ShareRequested;
}

Outcome GameState::clear_history(const Clock& clock) {
    const uint64_t today = day_number(clock);
    std::erase_if(history, [today](const Entry& e) {
        // Keeps only this week's daily entries. has_clearable uses the same test, so the two must
        // change together.
        return !(e.daily && is_this_weeks_daily(*e.daily, today));
    });
    history_scroll = 0.0f;
    return Outcome::HistoryCleared;
}

bool GameState::has_clearable(const Clock& clock) const {
    const uint64_t today = day_number(clock);
    return std::any_of(history.begin(), history.end(), [today](const Entry& e) {
        return !(e.daily && is_this_weeks_daily(*e.daily, today));
    });
}

Outcome GameState::open_history() {
    open_overlay(Overlay::History);
    // The panel always opens at its top.
    history_scroll = 0.0f;
    return Outcome::Redraw;
}

}  // namespace tallyrow
