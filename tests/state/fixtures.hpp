#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "game/state/state.hpp"

namespace tallyrow::test {

inline constexpr double DAY = 86400.0;

inline Token D(uint8_t d) {
    return Token::digit(d);
}
inline Token O(Op op) {
    return Token::op(op);
}

inline Puzzle make_puzzle(std::vector<uint8_t> digits, Row solution, int64_t target,
                          std::vector<Op> ops) {
    return Puzzle{std::move(digits), std::move(solution), target, std::move(ops)};
}

// 4 2 7 = 35 with a single minus block: 42 − 7.
inline Puzzle p427() {
    return make_puzzle({4, 2, 7}, {D(4), D(2), O(Op::Sub), D(7)}, 35, {Op::Sub});
}

// 2 1 = 12: solved by swapping the digits, no operator at all.
inline Puzzle p21() {
    return make_puzzle({2, 1}, {D(1), D(2)}, 12, {Op::Add});
}

// 1 2 3 4 = 10 with the full pool: 1 + 2 + 3 + 4.
inline Puzzle p1234() {
    return make_puzzle({1, 2, 3, 4}, {D(1), O(Op::Add), D(2), O(Op::Add), D(3), O(Op::Add), D(4)},
                       10, default_ops());
}

inline Entry solved_entry(const Puzzle& p, uint32_t streak, std::optional<uint64_t> daily = {}) {
    Entry e;
    e.puzzle = p;
    e.solved = p.solution;
    e.streak = streak;
    e.daily = daily;
    return e;
}

inline Entry skipped_entry(const Puzzle& p, std::optional<uint64_t> daily = {}) {
    Entry e;
    e.puzzle = p;
    e.daily = daily;
    return e;
}

// A game on `puzzle`, started at the clock's time, with a fixed generator.
inline GameState game_on(const Puzzle& puzzle, const Clock& clock) {
    GameState s;
    s.rng = Rng(42);
    s.daily_day = day_number(clock);  // no day change pending unless a test moves the clock
    s.start_puzzle(puzzle, clock);
    return s;
}

inline std::vector<Op> tray_kinds(const GameState& s) {
    std::vector<Op> out;
    for (const Slot& slot : s.tray) out.push_back(slot.token.as_op());
    return out;
}

// Puts an operator from the tray into the row at `at` and drops it there.
inline Outcome place(GameState& s, Op op, std::size_t at, const Clock& clock) {
    for (std::size_t i = 0; i < s.tray.size(); ++i) {
        if (s.tray[i].token.as_op() == op) {
            s.begin_drag_from_tray(i, at, {}, {});
            return s.drop_drag(false, clock);
        }
    }
    return Outcome::Ignored;
}

// Moves the row block at `from` to `to` and drops it.
inline Outcome move_block(GameState& s, std::size_t from, std::size_t to, const Clock& clock) {
    s.begin_drag_from_row(from, {}, {});
    s.move_drag({}, to);
    return s.drop_drag(false, clock);
}

}  // namespace tallyrow::test
