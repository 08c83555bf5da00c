#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/eval.hpp"
#include "core/puzzle.hpp"

namespace tallyrow {

// The most entries the history keeps; appending beyond it drops the oldest.
inline constexpr std::size_t HISTORY_LIMIT = 1000;

// One played puzzle: solved when `solved` holds the solving row, skipped otherwise.
struct Entry {
    Puzzle puzzle;                  // with the digit order it was played in
    std::optional<Row> solved;      // the solving row; empty for a puzzle left unsolved
    uint32_t streak = 0;            // the solve streak right after this solve; 0 when skipped
    double started = 0.0;           // when the puzzle was begun, seconds since the epoch
    std::optional<float> time;      // seconds needed, only for solves of 2 seconds or more
    std::optional<uint64_t> daily;  // the day whose daily puzzle this was

    bool is_skipped() const { return !solved.has_value(); }

    friend bool operator==(const Entry&, const Entry&) = default;
};

// One line of the history panel, computed on demand from the history.
struct HistoryItem {
    enum class Kind : uint8_t {
        RunHeader,     // value: the run's length
        EntryRow,      // value: index into GameState::history
        Empty,         // no entry passes the filter
        TodayHeader,   // value: the daily streak as shown
        CarryOnToday,  // today's daily puzzle is on the board, unsolved
        PlayToday,     // today's daily puzzle has not been played
        RunEnd,        // the run opened by the last RunHeader ends here
    };

    Kind kind = Kind::Empty;
    std::size_t value = 0;

    static constexpr HistoryItem run_header(uint32_t length) { return {Kind::RunHeader, length}; }
    static constexpr HistoryItem entry_row(std::size_t index) { return {Kind::EntryRow, index}; }
    static constexpr HistoryItem empty() { return {Kind::Empty, 0}; }
    static constexpr HistoryItem today_header(uint32_t streak) {
        return {Kind::TodayHeader, streak};
    }
    static constexpr HistoryItem carry_on_today() { return {Kind::CarryOnToday, 0}; }
    static constexpr HistoryItem play_today() { return {Kind::PlayToday, 0}; }
    static constexpr HistoryItem run_end() { return {Kind::RunEnd, 0}; }

    friend constexpr bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

// History filters, the values of GameState::history_filter and the tabs' indices.
inline constexpr uint8_t FILTER_ALL = 0;
inline constexpr uint8_t FILTER_SOLVED = 1;
inline constexpr uint8_t FILTER_SKIPPED = 2;

}  // namespace tallyrow
