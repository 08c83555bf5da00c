#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "core/rng.hpp"
#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/daily.hpp"
#include "game/state/history.hpp"
#include "game/state/record.hpp"
#include "game/state/settings.hpp"

namespace tallyrow {

// A block of the row or the tray. Ids are unique for the life of the game and never reused, so
// the screen can animate a block from where it was drawn last and a drag can follow one block.
struct Slot {
    uint64_t id = 0;
    Token token;
    friend bool operator==(const Slot&, const Slot&) = default;
};

// The block being dragged; it stands in the row for the whole drag.
struct DragState {
    uint64_t slot_id = 0;
    float grab_x = 0;  // pointer minus the block's top-left corner at grab time
    float grab_y = 0;
    float pointer_x = 0;  // last pointer position
    float pointer_y = 0;
    friend bool operator==(const DragState&, const DragState&) = default;
};

enum class Phase : uint8_t { Playing = 0, Solved = 1 };

// What an operation tells the screen. The screen's follow-ups, in this order:
enum class Outcome : uint8_t {
    Ignored = 0,          // nothing
    DragStarted = 1,      // feedback 0
    Dropped = 2,          // save the game
    OperatorRemoved = 3,  // feedback 1; save the game
    PuzzleSolved = 4,     // feedback 2; save the game; save the history
    Skipped = 5,          // forget animated block positions; save the game; save the history
    PuzzleChanged = 6,    // as Skipped
    Redraw = 7,           // feedback 0
    HistoryCleared = 8,   // feedback 1; save the game; save the history
    ShareRequested = 9,   // feedback 0; hand the pending share to the share text
    SettingsChanged =
        10,  // backdate the settings preview clock by 300 ms; feedback 0; save the game
};

// A share waiting to be turned into text: the puzzle and, when has_time, whole seconds.
struct PendingShare {
    Puzzle puzzle;
    bool has_time = false;
    uint32_t seconds = 0;
    // A daily result shared from its card: the day, and the daily streak it keeps.
    std::optional<uint64_t> day = std::nullopt;
    uint32_t daily_streak = 0;
    friend bool operator==(const PendingShare&, const PendingShare&) = default;
};

// What stands over the board: one screen at a time. The clear dialog stands over the history
// panel and gives it back when it closes.
// The result card stands over the solved board of today's daily puzzle.
enum class Overlay : uint8_t {
    None,
    Menu,
    Help,
    Settings,
    History,
    ClearDialog,
    Statistics,
    ResultCard
};

// Today's daily puzzle left for a detour, to be taken up again exactly where it was.
struct PausedDaily {
    uint64_t day = 0;
    double started = 0.0;
    Row row;
    friend bool operator==(const PausedDaily&, const PausedDaily&) = default;
};

// Same puzzle for history purposes: equal targets and equal digits as multisets.
bool puzzles_match(const Puzzle& a, const Puzzle& b);

// Whole seconds for a share: rounded half away from zero, clamped to 0..4294967295.
uint32_t share_seconds(double seconds);

// The one in-memory game. A plain value: copying it copies everything (the drag snapshot), and
// assigning a copy back restores every field. It holds no clock; every operation that reads
// "now" takes the clock as a parameter.
//
// Indices handed in by the screen must be in range (the screen drew from this same state); an
// index outside is a programming error caught by an assertion in debug builds (release builds
// ignore the call rather than read out of bounds).
struct GameState {
    Settings settings;
    std::optional<DragState> drag;
    std::optional<double> taken;                // seconds the solve took, once solved
    std::optional<uint64_t> daily_of;           // day whose daily puzzle the current puzzle is
    std::optional<Settings> settings_snapshot;  // present while the settings panel is open
    Puzzle puzzle;
    std::vector<Slot> row;
    std::vector<Slot> tray;      // operators on offer, at most one per kind, × ÷ + −
    std::vector<Entry> history;  // oldest first, at most HISTORY_LIMIT after an append
    DailyRecord daily_record;    // every played day's daily puzzle, oldest first, kept for years
    // The skipped history entry (by when it was begun) whose puzzle is on the board again: a
    // solve takes its place, and leaving the puzzle again leaves it where it is.
    std::optional<double> retry_of;
    std::optional<PausedDaily> paused_daily;
    std::optional<PendingShare> pending_share;
    std::optional<Puzzle> preview;      // example puzzle of the settings panel
    std::optional<uint32_t> challenge;  // seconds to beat, from a shared link
    Rng rng;
    Stats stats;
    double started = 0.0;    // when the current puzzle was begun, epoch seconds
    uint64_t daily_day = 0;  // last day for which the daily puzzle was offered
    uint64_t next_slot_id = 1;
    float history_scroll = 0.0f;  // scroll offset of the history and settings lists
    Phase phase = Phase::Playing;
    Overlay overlay = Overlay::None;
    // The panel shown was opened from the menu, which shows again when the panel closes.
    bool menu_beneath = false;
    bool show_total = false;
    uint8_t history_filter = FILTER_ALL;
    uint32_t calendar_month = 0;  // the month the statistics panel's calendar shows
    // The puzzle on the board was come to from elsewhere (a past day, a link, the history), not
    // generated or offered as today's: the solved board offers the way back to today's daily
    // puzzle.
    bool detour = false;

    // ---- Construction and small queries ----

    // A fresh game: default settings, the given generator, a generated first puzzle, nothing else.
    static GameState fresh(Rng rng, const Clock& clock);

    // A slot with the next id (advances next_slot_id).
    Slot new_slot(Token token);
    // row = tokens with fresh consecutive ids; the tray is left as it is (call rebuild_tray).
    void assign_row(std::span<const Token> tokens);
    // The row's tokens in order.
    Row row_tokens() const;
    // The row is exactly the puzzle's digits in the puzzle's order, without operators.
    bool row_untouched() const;
    // Seconds on the timer: now − started (never negative) while playing, taken once solved.
    double elapsed(const Clock& clock) const;
    // Number of skipped entries in the history (the history button's badge).
    std::size_t skipped_count() const;

    // ---- Overlays ----

    // What shows: the overlay, except that a clear dialog with nothing left to clear leaves the
    // history panel bare.
    Overlay shown(const Clock& clock) const;
    // Shows `shown` over the menu when the menu is up (or was beneath the panel it replaces).
    void open_overlay(Overlay shown);
    // Closes the overlay on top: the dialog back to its history, a panel back to the menu it was
    // opened from, or to the board.
    void close_overlay();
    // Back to the board, whatever was open; the settings panel's pending edits are kept as they
    // stand, as a restart would keep them.
    void close_overlays();

    // ---- Moves ----

    void start_puzzle(Puzzle puzzle, const Clock& clock);
    void rebuild_tray();
    bool can_place() const;
    Outcome begin_drag_from_tray(std::size_t tray_index, std::size_t insert_index, Position grab,
                                 Position pointer);
    Outcome begin_drag_from_row(std::size_t row_index, Position grab, Position pointer);
    void move_drag(Position pointer, std::size_t target_index);
    Outcome drop_drag(bool take_out, const Clock& clock);
    // Restores the copy taken at pointer-down.
    void cancel_drag(GameState snapshot);
    void record_solve(const Clock& clock);
    void record_skipped();
    Outcome skip_puzzle(const Clock& clock);
    Outcome next_puzzle(const Clock& clock);
    // Switches to a given puzzle (today's daily, a shared link); link_time becomes the challenge.
    void load_puzzle(Puzzle puzzle, std::optional<uint32_t> link_time, const Clock& clock);
    // Shows the newest solved history entry matching `puzzle` as solved; false when there is none.
    bool restore_solved(const Puzzle& puzzle, const Clock& clock);
    // Before the board changes puzzle: a board the player worked on is filed as skipped (the
    // solve streak kept when `keep_streak`), and today's daily puzzle is paused.
    void leave_puzzle(bool keep_streak, const Clock& clock);
    // The puzzle just started comes back as it stood: a skipped entry of it is retried (its
    // time counted from now), today's daily puzzle is marked as such and resumes where it was
    // paused. `filed`: the skipped entry to retry, when the player chose one.
    void take_up(const Clock& clock, const Entry* filed = nullptr);
    // The tokens hold exactly the puzzle's digits and no more operators than it offers.
    bool row_fits(std::span<const Token> tokens) const;
    // `puzzle` is today's daily puzzle: the same digits, target and blocks.
    bool is_todays_daily(const Puzzle& puzzle, const Clock& clock) const;
    // The board's share button: pending_share from the current puzzle and taken.
    Outcome share_current();
    // The result card's share: the current puzzle with its day and the daily streak.
    Outcome share_daily_result(const Clock& clock);
    // Hands the pending share over (and clears it); the share text consumes it.
    std::optional<PendingShare> take_pending_share();

    // ---- Daily puzzle ----

    // Switches to today's daily puzzle when the day has changed; true when it switched.
    bool roll_over_day(const Clock& clock);
    Outcome play_today(const Clock& clock);
    // Files the solve of the daily puzzle on the board in the daily record, and the daily
    // streak follows from the record.
    void record_daily_solve(std::optional<float> time, const Clock& clock);
    // Fills the daily record with what the history and the counters vouch for (a history kept
    // by an older version, or by another machine), and the daily streak follows from it.
    void file_history_days();
    uint32_t shown_daily_streak(const Clock& clock) const;
    // Indices of this week's daily entries (today's and the six days before), oldest first.
    std::vector<std::size_t> this_weeks_dailies(const Clock& clock) const;
    // Today's daily puzzle is on the board and not solved yet.
    bool todays_daily_unsolved(const Clock& clock) const;
    // While today's daily puzzle is on the board unsolved in the last hour of its UTC day: the
    // minutes left, rounded up (1 to 60).
    std::optional<uint32_t> daily_ends_in_minutes(const Clock& clock) const;
    // The day of the daily puzzle on the board when it is not today's (an earlier day opened
    // from the calendar or the history, or today's puzzle of a day that has since ended), solved
    // or not: the day its date line names.
    std::optional<uint64_t> past_daily_day(const Clock& clock) const;
    // Whether the operation that returned `outcome` just solved today's daily puzzle, so that the
    // result card opens by itself. The solve is the event: a solved daily shown again (today's
    // cell, a restart) returns another outcome, so the card opens once per solve with nothing
    // stored.
    bool result_card_due(Outcome outcome, const Clock& clock) const;
    // Today's daily puzzle is on the board solved: its result card can be opened again.
    bool result_card_available(const Clock& clock) const;
    // Opens the result card over the solved board; ignored when there is no result to show.
    Outcome open_result_card(const Clock& clock);
    // Today's daily puzzle has been solved, on the board or before, in whatever way.
    bool todays_daily_solved(const Clock& clock) const;
    // A detour (a past day, a link, a history puzzle) is solved on the board while today's daily
    // puzzle waits unsolved: the board offers it in one press.
    bool today_offered(const Clock& clock) const;

    // ---- History ----

    std::vector<HistoryItem> history_items(uint8_t filter, const Clock& clock) const;
    std::optional<std::size_t> todays_entry(const Clock& clock) const;
    // Reopens the skipped entry at `index`.
    Outcome open_entry(std::size_t index, const Clock& clock);
    Outcome share_entry(std::size_t index);
    Outcome clear_history(const Clock& clock);
    bool has_clearable(const Clock& clock) const;
    // Opens the history panel (board's history button, menu's "History").
    Outcome open_history();

    // ---- Statistics and the daily archive (archive.cpp) ----

    // Opens the statistics panel on the current month.
    Outcome open_stats(const Clock& clock);
    // Moves the calendar by `step` months, held between the oldest entry's month and this one.
    Outcome step_calendar(int step, const Clock& clock);
    // A day of the calendar: today's opens as "Play today's puzzle" does, an earlier day its own
    // daily puzzle (never counted as a daily solve), a later one nothing.
    Outcome open_daily(uint64_t day, const Clock& clock);

    // ---- Settings ----

    Outcome open_settings();
    Outcome edit_settings(std::size_t row, std::size_t item);
    SettingsItemState settings_item_state(std::size_t row, std::size_t item) const;
    Outcome apply_settings(const Clock& clock);
    // A new example puzzle from the edited settings (advances rng).
    void refresh_preview();

    // ---- Taps ----

    // One tap on a named control becomes one operation.
    Outcome tap(const Control& control, const Clock& clock);
    Outcome tap_history(const Control& control, const Clock& clock);
    Outcome tap_menu(const Control& control, const Clock& clock);
    Outcome tap_board(const Control& control, const Clock& clock);
    Outcome tap_result_card(const Control& control, const Clock& clock);

    friend bool operator==(const GameState&, const GameState&) = default;
};

}  // namespace tallyrow
