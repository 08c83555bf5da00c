#include "game/view/speech.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/eval.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

bool board_shown(const GameView& view) {
    const GameState& s = view.state();
    return s.overlay == Overlay::None && !view.shortcuts_shown();
}

std::string block_words(const Slot& slot) {
    return row_in_words(std::span<const Token>(&slot.token, 1));
}

Row tokens_of(std::span<const Slot> row) {
    Row tokens;
    tokens.reserve(row.size());
    for (const Slot& s : row) tokens.push_back(s.token);
    return tokens;
}

// "minus 5" for a target below zero, as the row reads it.
std::string target_words(int64_t target) {
    if (target >= 0) return std::to_string(target);
    return fill(tr_context("negative number", "minus {1}"),
                {std::to_string(0 - static_cast<uint64_t>(target))});
}

// A puzzle as it stands on the board: its row and its target.
std::string puzzle_words(const GameState& state) {
    return fill(tr("{1} equals {2}"),
                {row_in_words(state.row_tokens()), target_words(state.puzzle.target)});
}

// The solve, against the time to beat when there is one.
std::string solve_words(const GameState& state) {
    const double seconds = std::round(std::max(state.taken.value_or(0.0), 0.0));
    // TRANSLATORS: said when the row is solved: "solved in 0:16".
    if (!state.challenge) return fill(tr("solved in {1}"), {time_text(seconds)});
    const bool faster = seconds < static_cast<double>(*state.challenge);
    return fill(
        faster ? tr("solved in {1}, faster than {2}") : tr("solved in {1}, not faster than {2}"),
        {time_text(seconds), time_text(*state.challenge)});
}

// Where the settings row that was stepped changed its words: its new value ("3 digits"), an
// operator's new limit ("times, up to 2"). Other rows that follow it (the operator limits when
// the digits change) are seen, not said. The panel keeps its nodes while it is stepped, and the
// row is the one the focus is in after the step (a step button that reached its end hands the
// focus on within its row).
std::vector<std::string> changed_settings(const std::vector<Node>& before,
                                          const std::vector<Node>& after) {
    std::vector<std::string> out;
    if (before.size() != after.size()) return out;
    std::vector<std::optional<std::size_t>> rows;
    for (const Node& n : after) {
        if (n.focused) rows.push_back(n.parent);
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const Node &was = before[i], &now = after[i];
        if (was.role != now.role || was.tap != now.tap || was.id != now.id) return {};
        const bool in_row = std::find(rows.begin(), rows.end(), now.parent) != rows.end();
        if (was.name != now.name && !now.heading && in_row) out.push_back(now.name);
    }
    return out;
}

// One move in words: as it is said when made, and without the row it ends with where the row
// that follows is another.
struct MoveWords {
    std::string said;
    std::string alone;  // empty where `said` holds no row
    const std::string& without_row() const { return alone.empty() ? said : alone; }
};

void join(std::string& sentence, std::string_view part) {
    if (part.empty()) return;
    if (!sentence.empty()) sentence += ", ";
    sentence += part;
}

}  // namespace

namespace {

MoveWords move_words(std::span<const Slot> before, std::span<const Slot> after, std::size_t caret) {
    const auto differs = [](std::span<const Slot> a, std::span<const Slot> b, std::size_t i) {
        return i >= a.size() || i >= b.size() || a[i].id != b[i].id;
    };
    std::size_t first = 0;
    while (first < std::max(before.size(), after.size()) && !differs(before, after, first)) {
        ++first;
    }
    if (after.size() == before.size() + 1) {
        // Put in at `first`: the rest of the row is as it was.
        if (!std::equal(after.begin() + static_cast<std::ptrdiff_t>(first) + 1, after.end(),
                        before.begin() + static_cast<std::ptrdiff_t>(first))) {
            return {};
        }
        const std::string block = block_words(after[first]);
        const bool left = first > 0, right = first + 1 < after.size();
        if (left && right) {
            // TRANSLATORS: said when an operator is put into the row: "minus between 2 and 7".
            return {fill(tr("{1} between {2} and {3}"),
                         {block, block_words(after[first - 1]), block_words(after[first + 1])}),
                    {}};
        }
        // TRANSLATORS: an operator put in at the start of the row: "minus before 4".
        if (right) return {fill(tr("{1} before {2}"), {block, block_words(after[first + 1])}), {}};
        // TRANSLATORS: an operator put in at the end of the row: "minus after 1".
        if (left) return {fill(tr("{1} after {2}"), {block, block_words(after[first - 1])}), {}};
        return {block, {}};
    }
    if (before.size() == after.size() + 1) {
        if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(first) + 1, before.end(),
                        after.begin() + static_cast<std::ptrdiff_t>(first))) {
            return {};
        }
        const std::string block = block_words(before[first]);
        // TRANSLATORS: an operator taken out of the row, then the row left: "minus taken out:
        // 4 2 7 1".
        return {fill(tr("{1} taken out: {2}"), {block, row_in_words(tokens_of(after))}),
                // TRANSLATORS: an operator taken out, said before the row as it now stands
                // after an undo or redo: "Undo: minus taken out, now 4 2 minus 7 1".
                fill(tr("{1} taken out"), {block})};
    }
    if (before.size() != after.size() || first >= after.size()) return {};
    std::size_t last = after.size() - 1;
    while (last > first && !differs(before, after, last)) --last;
    // One block left its place for another: the rest shifted by one towards where it was.
    const auto shifted = [&](std::size_t from, std::size_t to) {
        const std::span<const Slot> was = before.subspan(std::min(from, to), last - first + 1);
        const std::span<const Slot> now = after.subspan(std::min(from, to), last - first + 1);
        std::vector<Slot> moved(was.begin(), was.end());
        if (from < to) {
            std::rotate(moved.begin(), moved.begin() + 1, moved.end());
        } else {
            std::rotate(moved.rbegin(), moved.rbegin() + 1, moved.rend());
        }
        return std::equal(moved.begin(), moved.end(), now.begin(), now.end());
    };
    const bool right = shifted(first, last), left = shifted(last, first);
    if (!right && !left) return {};
    // Two neighbours that swapped: the caret stands before the block that was moved.
    const bool moved_right = right && (!left || caret == last);
    const Slot& block = moved_right ? before[first] : before[last];
    // TRANSLATORS: a block moved along the row, then the row: "7 moved: 4 7 2 1".
    return {fill(tr("{1} moved: {2}"), {block_words(block), row_in_words(tokens_of(after))}),
            // TRANSLATORS: a block moved, said before the row as it now stands after an undo or
            // redo: "Undo: 7 moved, now 4 2 7 1".
            fill(tr("{1} moved"), {block_words(block)})};
}

}  // namespace

std::string move_in_words(std::span<const Slot> before, std::span<const Slot> after,
                          std::size_t caret) {
    return move_words(before, after, caret).said;
}

std::string first_start_note() {
    // TRANSLATORS: said once by a screen reader on the game's first start, after the board.
    return std::string(tr("F1 explains how to play"));
}

SpeechMark speech_mark(const GameView& view) {
    const GameState& s = view.state();
    SpeechMark mark;
    mark.row = s.row;
    mark.puzzle = s.puzzle;
    mark.started = s.started;
    mark.phase = s.phase;
    mark.streak = s.stats.streak;
    mark.board = board_shown(view);
    mark.undos_made = view.undos_made();
    mark.redos_made = view.redos_made();
    mark.declines_made = view.declines_made();
    mark.notice_until = view.notice_until();
    if (s.settings_snapshot && !view.shortcuts_shown()) mark.settings = view.nodes();
    return mark;
}

std::optional<std::string> speech_since(const SpeechMark& before, const GameView& view) {
    const GameState& s = view.state();
    std::string said;
    const bool same_puzzle = before.puzzle == s.puzzle && before.started == s.started;
    if (same_puzzle && before.row != s.row) {
        if (view.undos_made() != before.undos_made) {
            // What the undo took back, as it was made: that move left the caret before the
            // block the caret now stands before.
            std::size_t caret = view.caret();
            if (caret < s.row.size()) {
                const auto was =
                    std::find_if(before.row.begin(), before.row.end(),
                                 [&](const Slot& b) { return b.id == s.row[caret].id; });
                caret = static_cast<std::size_t>(was - before.row.begin());
            }
            // The move taken back as it was made, then the row as it now stands: what was
            // undone alone leaves the player to work out the row.
            join(said,
                 // TRANSLATORS: said after Ctrl+Z: the move taken back, then the row as it now
                 // stands: "Undo: minus between 2 and 7, now 4 2 7 1".
                 fill(tr("Undo: {1}, now {2}"), {move_words(s.row, before.row, caret).without_row(),
                                                 row_in_words(s.row_tokens())}));
        } else if (view.redos_made() != before.redos_made) {
            // TRANSLATORS: said after Ctrl+Y: the move made again, then the row as it now
            // stands: "Redo: minus between 2 and 7, now 4 2 minus 7 1".
            join(said, fill(tr("Redo: {1}, now {2}"),
                            {move_words(before.row, s.row, view.caret()).without_row(),
                             row_in_words(s.row_tokens())}));
        } else {
            join(said, move_in_words(before.row, s.row, view.caret()));
        }
        // The running total, where the board shows it, is what the row makes now.
        if (s.show_total && s.phase == Phase::Playing && !s.row.empty()) {
            if (const std::optional<Ratio> value = evaluate(s.row_tokens())) {
                // TRANSLATORS: the running total after a move: "minus between 4 and 7, makes
                // 2567".
                join(said, fill(tr("makes {1}"), {value_in_words(*value)}));
            }
        }
    }
    if (same_puzzle && before.phase == Phase::Playing && s.phase == Phase::Solved) {
        join(said, solve_words(s));
        if (s.stats.streak > 1) join(said, streak_text(s.stats.streak));
    }
    if (!same_puzzle) {
        // Left unsolved: filed as skipped, with the time it was begun.
        const bool skipped =
            before.phase == Phase::Playing && !s.history.empty() && s.history.back().is_skipped() &&
            s.history.back().started == before.started && s.history.back().puzzle == before.puzzle;
        if (skipped) join(said, tr("skipped"));
        // TRANSLATORS: said when a puzzle left unsolved ends the streak of solves in a row.
        if (before.streak > 0 && s.stats.streak == 0) join(said, tr("streak lost"));
        // A new puzzle on the board that stays: the reader's focus does not move to tell it.
        if (before.board && board_shown(view)) {
            join(said, puzzle_words(s));
        } else if (!before.board && !board_shown(view)) {
            // Replaced under a panel (the settings changed what a puzzle is): the board the
            // player goes back to is not the one left.
            // TRANSLATORS: said when a settings change replaced the puzzle under the panels:
            // "New puzzle on the board: 4 2 7 1 equals 35".
            join(said, fill(tr("New puzzle on the board: {1}"), {puzzle_words(s)}));
        }
    }
    // A key that asks for something and finds nothing to do says why, not nothing.
    if (view.declines_made() != before.declines_made) join(said, view.declined());
    if (view.notice_until() && view.notice_until() != before.notice_until) {
        join(said, tr("Link copied"));
    }
    if (!before.settings.empty() && s.settings_snapshot) {
        for (const std::string& changed : changed_settings(before.settings, view.nodes())) {
            join(said, changed);
        }
    }
    if (said.empty()) return std::nullopt;
    return said;
}

}  // namespace tallyrow
