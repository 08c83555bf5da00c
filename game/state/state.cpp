/*
 * Runs the play loop of GameState: starting, dragging, solving, skipping, loading and sharing
 * puzzles. A board is a row of slots with ids plus a tray offering at most one block per operator
 * kind; drags follow slots by id, and each drop checks for a solve, which record_solve files in
 * the history with its time. Leaving or skipping a touched board files it as skipped through
 * record_skipped, while take_up and restore_solved bring a filed puzzle back as a retry or as its
 * stored solve. Today's daily puzzle is paused and resumed by day number. start_puzzle resets
 * every per-puzzle field, so callers set daily_of, challenge, detour or a solved row after it.
 */
#include "game/state/state.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace tallyrow {

namespace {

// Replacements of a generated puzzle that was already solved before it is taken anyway.
constexpr int MAX_REPLACEMENTS = 20;

std::size_t count_op(std::span<const Slot> slots, Op op) {
    return static_cast<std::size_t>(std::count_if(slots.begin(), slots.end(), [op](const Slot& s) {
        return s.token.is_op() && s.token.as_op() == op;
    }));
}

// A puzzle of 0 or 1 digits has no gaps, which also guards the unsigned subtraction.
std::size_t gap_count(const Puzzle& puzzle) {
    return puzzle.digits.size() < 2 ? 0 : puzzle.digits.size() - 1;
}

void append_entry(std::vector<Entry>& history, Entry entry) {
    history.push_back(std::move(entry));
    // Drops the oldest entries beyond HISTORY_LIMIT: with 1001 entries the first one goes, and
    // every index into the history shifts down by one.
    if (history.size() > HISTORY_LIMIT) {
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(
                                                             history.size() - HISTORY_LIMIT));
    }
}

// Slots are found by id, not position, since drags reorder the row.
std::optional<std::size_t> index_of_slot(const std::vector<Slot>& row, uint64_t id) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].id == id) return i;
    }
    return std::nullopt;
}

// Equal operator pools: the same blocks of each kind, whatever order they are listed in.
bool same_pool(const std::vector<Op>& a, const std::vector<Op>& b) {
    if (a.size() != b.size()) return false;
    std::vector<Op> x = a;
    std::vector<Op> y = b;
    // Sorting compares the lists as multisets: {+, ×} equals {×, +}, but {+, +} does not equal
    // {+}.
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
}

}  // namespace

bool puzzles_match(const Puzzle& a, const Puzzle& b) {
    // Digit order and the operator pool are ignored: digits 4, 5, 7, 7 and 7, 4, 7, 5 with the
    // same target match. Callers that need the same pool also check same_pool.
    if (a.target != b.target || a.digits.size() != b.digits.size()) return false;
    std::vector<uint8_t> x = a.digits;
    std::vector<uint8_t> y = b.digits;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
}

uint32_t share_seconds(double seconds) {
    if (!(seconds > 0.0)) return 0;  // negative or NaN
    // std::round sends halves away from zero, so 2.5 seconds shares as 3; anything from 4294967295
    // up, infinity included, shares as the uint32_t maximum.
    double r = std::round(seconds);
    if (r >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(r);
}

// ---- Construction and small queries ----

GameState GameState::fresh(Rng rng, const Clock& clock) {
    GameState state;
    // The generator is set before the first puzzle is drawn, so that puzzle comes from the given
    // rng.
    state.rng = rng;
    Puzzle first = generate(state.settings, state.rng);
    state.start_puzzle(std::move(first), clock);
    return state;
}

Slot GameState::new_slot(Token token) {
    // Pre-incremented, so each slot gets an id one above the last one handed out.
    ++next_slot_id;
    return Slot{next_slot_id, token};
}

void GameState::assign_row(std::span<const Token> tokens) {
    // Every slot gets a new id, so a drag that refers to an old slot id no longer finds it in the
    // row.
    row.clear();
    row.reserve(tokens.size());
    for (Token t : tokens) row.push_back(new_slot(t));
}

Row GameState::row_tokens() const {
    Row tokens;
    tokens.reserve(row.size());
    for (const Slot& s : row) tokens.push_back(s.token);
    return tokens;
}

bool GameState::row_untouched() const {
    // Untouched means exactly the puzzle's digits in their given order with no operator placed;
    // leave_puzzle files nothing for such a board.
    if (row.size() != puzzle.digits.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].token != Token::digit(puzzle.digits[i])) return false;
    }
    return true;
}

double GameState::elapsed(const Clock& clock) const {
    // A solved board shows its recorded time; while playing, a clock that reads before the start
    // gives 0 rather than a negative time.
    if (phase == Phase::Solved) return taken.value_or(0.0);
    double e = now_seconds(clock) - started;
    return e > 0.0 ? e : 0.0;
}

std::size_t GameState::skipped_count() const {
    return static_cast<std::size_t>(std::count_if(history.begin(), history.end(),
                                                  [](const Entry& e) { return e.is_skipped(); }));
}

// ---- Moves ----

void GameState::start_puzzle(Puzzle p, const Clock& clock) {
    // The puzzle is moved in first because the row is built from the member's digits. Every
    // per-puzzle field, daily_of, retry_of, challenge and detour included, is reset here, so
    // callers set those after this call.
    puzzle = std::move(p);
    assign_row(row_from_digits(puzzle.digits));
    phase = Phase::Playing;
    drag.reset();
    started = now_seconds(clock);
    taken.reset();
    challenge.reset();
    daily_of.reset();
    retry_of.reset();
    detour = false;
    // Last, since the tray depends on the new puzzle and row.
    rebuild_tray();
}

void GameState::rebuild_tray() {
    const std::size_t gaps = gap_count(puzzle);
    std::vector<Slot> offered;
    for (Op op : OPERATOR_ORDER) {
        std::size_t used = count_op(row, op);
        auto pool = static_cast<std::size_t>(std::count(puzzle.ops.begin(), puzzle.ops.end(), op));
        // A kind is offered while the row holds fewer blocks of it than min(gaps, blocks of that
        // kind in the pool). Example: 3 gaps, a pool with two ×, two × placed: no × is offered.
        if (used >= std::min(gaps, pool)) continue;
        auto kept = std::find_if(tray.begin(), tray.end(), [op](const Slot& s) {
            return s.token.is_op() && s.token.as_op() == op;
        });
        // An existing tray slot of the kind is kept with its id; only a missing one gets a new
        // slot.
        offered.push_back(kept != tray.end() ? *kept : new_slot(Token::op(op)));
    }
    tray = std::move(offered);
}

bool GameState::can_place() const {
    std::size_t ops = static_cast<std::size_t>(
        std::count_if(row.begin(), row.end(), [](const Slot& s) { return s.token.is_op(); }));
    // Placing needs a playing board, a free gap and a block on offer.
    return phase == Phase::Playing && ops < gap_count(puzzle) && !tray.empty();
}

Outcome GameState::begin_drag_from_tray(std::size_t tray_index, std::size_t insert_index,
                                        Position grab, Position pointer) {
    assert(tray_index < tray.size());
    assert(insert_index <= row.size());
    if (tray_index >= tray.size()) return Outcome::Ignored;
    Slot slot = tray[tray_index];
    tray.erase(tray.begin() + static_cast<std::ptrdiff_t>(tray_index));
    // The insert position is clamped to the row's end when asserts are off. The tray is rebuilt at
    // once, so the next block of the same kind appears if the pool still allows it.
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(insert_index, row.size())), slot);
    rebuild_tray();
    drag = DragState{slot.id, grab.x, grab.y, pointer.x, pointer.y};
    return Outcome::DragStarted;
}

Outcome GameState::begin_drag_from_row(std::size_t row_index, Position grab, Position pointer) {
    assert(row_index < row.size());
    if (row_index >= row.size()) return Outcome::Ignored;
    // A row drag only records the slot; it stays in place until move_drag.
    drag = DragState{row[row_index].id, grab.x, grab.y, pointer.x, pointer.y};
    return Outcome::DragStarted;
}

void GameState::move_drag(Position pointer, std::size_t target_index) {
    if (!drag) return;
    // The pointer is stored even when the slot does not move.
    drag->pointer_x = pointer.x;
    drag->pointer_y = pointer.y;
    assert(target_index < row.size());
    std::optional<std::size_t> from = index_of_slot(row, drag->slot_id);
    if (!from || *from == target_index || target_index >= row.size()) return;
    // target_index is the position after the slot is taken out: row [4, +, 5] with the + moved to
    // 2 becomes [4, 5], then [4, 5, +].
    Slot slot = row[*from];
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(*from));
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(target_index), slot);
}

Outcome GameState::drop_drag(bool take_out, const Clock& clock) {
    if (!drag) return Outcome::Ignored;
    const uint64_t id = drag->slot_id;
    // The drag ends first, so a second drop without a new drag is Ignored.
    drag.reset();
    Outcome result = Outcome::Dropped;
    std::optional<std::size_t> at = index_of_slot(row, id);
    // Only operators can be taken out; a digit dropped outside the row stays where it is.
    if (at && take_out && row[*at].token.is_op()) {
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(*at));
        rebuild_tray();
        result = Outcome::OperatorRemoved;
    }
    // Only a playing board is checked, so a drop on a solved board does not count the solve twice;
    // the check also runs after an operator was removed.
    if (phase == Phase::Playing && is_solved(puzzle, row_tokens())) {
        record_solve(clock);
        return Outcome::PuzzleSolved;
    }
    return result;
}

// Restores the whole state the caller copied before the drag, history and stats included.
void GameState::cancel_drag(GameState snapshot) {
    *this = std::move(snapshot);
}

void GameState::record_solve(const Clock& clock) {
    phase = Phase::Solved;
    ++stats.solved;
    ++stats.streak;
    stats.best_streak = std::max(stats.best_streak, stats.streak);

    std::optional<double> prev;
    for (const Entry& e : history) {
        if (e.time && puzzles_match(e.puzzle, puzzle)) {
            // prev ends as the longest time among earlier timed entries of a matching puzzle,
            // whatever their operator pool.
            prev = std::max(prev.value_or(*e.time), static_cast<double>(*e.time));
        }
    }
    double h = taken ? *taken : now_seconds(clock) - started;
    if (!(h > 0.0)) h = 0.0;
    // A clock behind the start counts as 0, then the time is raised to prev, so replaying a known
    // puzzle cannot record a quicker time: earlier times 12 and 30 with a new 8 record 30.
    if (prev) h = std::max(h, *prev);
    taken = h;

    // Today's daily puzzle is today's however the board came to it.
    if (!daily_of && is_todays_daily(puzzle, clock)) daily_of = day_number(clock);

    Entry entry;
    entry.daily = daily_of;
    entry.puzzle = puzzle;
    entry.solved = row_tokens();
    // A solve under 2 seconds keeps no time in its entry, though taken still holds it.
    if (h >= 2.0) entry.time = static_cast<float>(h);
    entry.started = started;
    entry.streak = stats.streak;
    record_daily_solve(entry.time, clock);
    // The skip this solve retried gives way to it.
    if (retry_of) {
        // Only the skip with the retried start time, the same digits and target and the same pool
        // is dropped, so the solve takes that entry's place.
        std::erase_if(history, [&](const Entry& e) {
            return e.is_skipped() && e.started == *retry_of && puzzles_match(e.puzzle, puzzle) &&
                   same_pool(e.puzzle.ops, puzzle.ops);
        });
        retry_of.reset();
    }
    append_entry(history, std::move(entry));
}

void GameState::record_skipped() {
    // The daily record gets the skip even when the history entry is not filed; note_day keeps an
    // earlier solve of that day over it.
    if (daily_of) {
        note_day(daily_record,
                 DailyDay{*daily_of, DayState::Skipped, {}, 0, digits_text(puzzle.digits)});
    }
    // A retried skip that is left again is still in the history, once.
    if (retry_of && std::any_of(history.begin(), history.end(), [&](const Entry& e) {
            return e.is_skipped() && e.started == *retry_of && puzzles_match(e.puzzle, puzzle);
        })) {
        stats.streak = 0;
        return;
    }
    Entry entry;
    entry.daily = daily_of;
    entry.puzzle = puzzle;
    entry.started = started;
    entry.streak = 0;
    append_entry(history, std::move(entry));
    stats.streak = 0;
}

void GameState::leave_puzzle(bool keep_streak, const Clock& clock) {
    // A solved board has nothing to file or pause.
    if (phase != Phase::Playing) return;
    // Today's daily puzzle, looked at or played, waits for the player exactly as it was.
    if (daily_of && !before_epoch(clock) && *daily_of == day_number(clock)) {
        // Paused before the untouched check, so even an untouched daily board keeps its start time
        // for take_up.
        paused_daily = PausedDaily{*daily_of, started, row_tokens()};
    }
    // An untouched board files nothing and leaves the streak as it was.
    if (row_untouched()) return;
    const uint32_t kept = stats.streak;
    record_skipped();
    // record_skipped zeroes the streak; keep_streak puts the old value back, so only the skip is
    // filed.
    if (keep_streak) stats.streak = kept;
}

void GameState::take_up(const Clock& clock, const Entry* filed) {
    // A puzzle filed as skipped comes back as a retry of that entry (the newest, unless one is
    // named), its time counted afresh.
    for (std::size_t i = history.size(); !filed && i-- > 0;) {
        const Entry& e = history[i];
        if (e.is_skipped() && puzzles_match(e.puzzle, puzzle) &&
            same_pool(e.puzzle.ops, puzzle.ops)) {
            filed = &e;
        }
    }
    if (filed) {
        // This start time is how record_solve finds the skip to replace and how record_skipped
        // avoids filing it twice.
        retry_of = filed->started;
        if (filed->daily) daily_of = filed->daily;
    }
    if (!is_todays_daily(puzzle, clock)) return;
    const uint64_t today = day_number(clock);
    // Today's daily puzzle counts as today's whatever day the filed entry held.
    daily_of = today;
    detour = false;
    if (!paused_daily || paused_daily->day != today) return;
    // std::exchange clears the pause, so it is resumed only once.
    const PausedDaily paused = *std::exchange(paused_daily, std::nullopt);
    started = paused.started;
    // The start time comes back in any case, the row only when it still fits this puzzle's digits
    // and blocks.
    if (row_fits(paused.row)) {
        assign_row(paused.row);
        rebuild_tray();
    }
}

// A row fits when its digits are the puzzle's in any order, its operators number no more than the
// gaps, and no kind appears more often than in the pool. Example: digits 4, 5, 7, 7 with pool {+,
// ×} fit [4, +, 5, ×, 7, 7].
bool GameState::row_fits(std::span<const Token> tokens) const {
    std::vector<uint8_t> digits;
    std::vector<Op> ops;
    for (const Token& t : tokens) {
        if (t.is_digit()) {
            digits.push_back(t.as_digit());
        } else {
            ops.push_back(t.as_op());
        }
    }
    std::vector<uint8_t> wanted = puzzle.digits;
    std::sort(digits.begin(), digits.end());
    std::sort(wanted.begin(), wanted.end());
    if (digits != wanted || ops.size() > gap_count(puzzle)) return false;
    for (Op op : OPERATOR_ORDER) {
        if (std::count(ops.begin(), ops.end(), op) >
            std::count(puzzle.ops.begin(), puzzle.ops.end(), op)) {
            return false;
        }
    }
    return true;
}

bool GameState::is_todays_daily(const Puzzle& p, const Clock& clock) const {
    // While before_epoch holds, no puzzle counts as today's daily.
    if (before_epoch(clock)) return false;
    const uint64_t today = day_number(clock);
    const Puzzle daily = daily_puzzle(today);
    // The digits, target and operator pool must all agree with the daily puzzle of the day.
    return puzzles_match(p, daily) && same_pool(p.ops, daily.ops);
}

Outcome GameState::skip_puzzle(const Clock& clock) {
    record_skipped();
    // The skip is filed: with the row back to its digits, a day rollover's switch to the daily
    // puzzle below does not file the same puzzle a second time.
    assign_row(row_from_digits(puzzle.digits));
    next_puzzle(clock);
    return Outcome::Skipped;
}

Outcome GameState::next_puzzle(const Clock& clock) {
    // When roll_over_day reports a change, this returns at once without generating.
    if (roll_over_day(clock)) return Outcome::PuzzleChanged;
    auto solved_before = [this](const Puzzle& p) {
        return std::any_of(history.begin(), history.end(), [&p](const Entry& e) {
            return !e.is_skipped() && puzzles_match(e.puzzle, p);
        });
    };
    Puzzle p = generate(settings, rng);
    // A puzzle already solved (same digits and target, any pool) is drawn again up to
    // MAX_REPLACEMENTS times, then taken anyway.
    for (int replaced = 0; replaced < MAX_REPLACEMENTS && solved_before(p); ++replaced) {
        p = generate(settings, rng);
    }
    start_puzzle(std::move(p), clock);
    return Outcome::PuzzleChanged;
}

// Taken by value: the caller may hand in a puzzle of this very state (a history entry), which
// recording the skip below could move.
void GameState::load_puzzle(Puzzle p, std::optional<uint32_t> link_time, const Clock& clock) {
    // The menu gives way to the puzzle; a panel stays over the same puzzle.
    if (overlay == Overlay::Menu) overlay = Overlay::None;
    menu_beneath = false;
    // Link times of 0 or 1 seconds count as no challenge time.
    if (link_time && *link_time <= 1) link_time.reset();
    // The blocks on offer are part of the puzzle: a link to the same row with fewer operators
    // is another puzzle, not a new time for this one.
    if (p.digits != puzzle.digits || p.target != puzzle.target || !same_pool(p.ops, puzzle.ops)) {
        // Unlike puzzles_match, the test above needs the digits in the same order. The current
        // board is left with the streak kept, and overlays close, before the new puzzle replaces
        // it.
        leave_puzzle(true, clock);
        close_overlays();
        // A puzzle solved before comes back solved; otherwise it starts fresh, and take_up looks
        // for a skip it retries and for a paused daily board.
        if (!restore_solved(p, clock)) {
            start_puzzle(std::move(p), clock);
            take_up(clock);
        } else if (!daily_of && is_todays_daily(puzzle, clock)) {
            daily_of = day_number(clock);
        }
        // Set after start_puzzle or restore_solved, both of which clear challenge.
        challenge = link_time;
        // Today's daily puzzle is no detour, however it was opened.
        detour = daily_of != day_number(clock);
    } else if (link_time) {
        // Same puzzle: only the challenge time changes, and the board and its clock stay.
        challenge = link_time;
    }
}

bool GameState::restore_solved(const Puzzle& p, const Clock& clock) {
    // Searches newest first, so the latest solve of the puzzle is the one restored.
    for (std::size_t i = history.size(); i-- > 0;) {
        const Entry& e = history[i];
        // A solve with other blocks on offer is not a solve of this puzzle.
        if (e.is_skipped() || !puzzles_match(e.puzzle, p) || !same_pool(e.puzzle.ops, p.ops)) {
            continue;
        }
        Entry found = e;  // start_puzzle must not see a reference into the history
        start_puzzle(std::move(found.puzzle), clock);
        // Set after start_puzzle, which resets the row, phase, taken and daily_of; taken stays
        // empty for a solve under 2 seconds, whose entry holds no time.
        assign_row(*found.solved);
        phase = Phase::Solved;
        taken = found.time ? std::optional<double>(*found.time) : std::nullopt;
        daily_of = found.daily;
        return true;
    }
    return false;
}

Outcome GameState::share_current() {
    PendingShare share;
    share.puzzle = puzzle;
    // A time under 2 seconds is shared as untimed, as entries keep no time below 2 seconds.
    share.has_time = taken && *taken >= 2.0;
    share.seconds = taken ? share_seconds(*taken) : 0;
    pending_share = std::move(share);
    return Outcome::ShareRequested;
}

Outcome GameState::share_daily_result(const Clock& clock) {
    share_current();
    // share_current has just set pending_share, so it holds a value here.
    pending_share->day = daily_of;
    pending_share->daily_streak = shown_daily_streak(clock);
    return Outcome::ShareRequested;
}

std::optional<PendingShare> GameState::take_pending_share() {
    std::optional<PendingShare> out = std::move(pending_share);
    // Reset after the move, since a moved-from optional stays engaged, so each share is handed out
    // once.
    pending_share.reset();
    return out;
}

}  // namespace tallyrow
