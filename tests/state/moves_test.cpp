#include <gtest/gtest.h>

#include "game/state/state.hpp"
#include "tests/state/fixtures.hpp"

namespace tallyrow::test {
namespace {

struct TrayCase {
    const char* name;
    std::vector<uint8_t> digits;
    std::vector<Op> pool;
    std::vector<Op> placed;  // operators put into the row, in order
    std::vector<Op> offered;
};

TEST(Tray, OffersAKindWhileUsesRemain) {
    const std::vector<TrayCase> cases = {
        {"full pool in fixed order",
         {1, 2, 3, 4},
         default_ops(),
         {},
         {Op::Mul, Op::Div, Op::Add, Op::Sub}},
        {"one Add leaves after one use", {1, 2, 3, 4}, {Op::Add, Op::Sub}, {Op::Add}, {Op::Sub}},
        {"five Mul, two gaps", {1, 2, 3}, std::vector<Op>(5, Op::Mul), {Op::Mul}, {Op::Mul}},
        {"five Mul, two gaps, both used",
         {1, 2, 3},
         std::vector<Op>(5, Op::Mul),
         {Op::Mul, Op::Mul},
         {}},
        {"empty pool", {1, 2, 3}, {}, {}, {}},
        {"one digit has no gaps", {5}, default_ops(), {}, {}},
    };
    ManualClock clock(1000.0);
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = game_on(make_puzzle(c.digits, {}, 0, c.pool), clock);
        for (Op op : c.placed) ASSERT_NE(place(s, op, 1, clock), Outcome::Ignored);
        EXPECT_EQ(tray_kinds(s), c.offered);
        EXPECT_EQ(s.can_place(), !c.offered.empty());
    }
}

TEST(Tray, IdsAreFreshConsecutiveAndKept) {
    ManualClock clock(1000.0);
    GameState s;
    s.next_slot_id = 10;
    s.start_puzzle(p1234(), clock);
    ASSERT_EQ(s.row.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.row[i].id, 11 + i);
    ASSERT_EQ(s.tray.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.tray[i].id, 15 + i);

    // Dragging + out of the tray: it keeps its id in the row, the tray shows a new + block.
    const uint64_t plus_id = s.tray[2].id;
    EXPECT_EQ(s.begin_drag_from_tray(2, 1, {5, 6}, {100, 200}), Outcome::DragStarted);
    EXPECT_EQ(s.row[1].id, plus_id);
    ASSERT_TRUE(s.drag);
    EXPECT_EQ(*s.drag, (DragState{plus_id, 5, 6, 100, 200}));
    ASSERT_EQ(tray_kinds(s), (std::vector<Op>{Op::Mul, Op::Div, Op::Add, Op::Sub}));
    const uint64_t new_plus = s.tray[2].id;
    EXPECT_EQ(new_plus, 19u);

    // Taking it out again: the tray keeps the new block, not the removed one.
    EXPECT_EQ(s.drop_drag(true, clock), Outcome::OperatorRemoved);
    EXPECT_EQ(s.row.size(), 4u);
    EXPECT_EQ(s.tray[2].id, new_plus);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.tray[i].token.as_op(), OPERATOR_ORDER[i]);
}

struct DropCase {
    const char* name;
    bool operator_block;
    bool take_out;
    Outcome outcome;
    std::size_t row_size;
};

TEST(Drop, TakeOutRemovesOperatorsOnly) {
    const std::vector<DropCase> cases = {
        {"operator into the take-out zone", true, true, Outcome::OperatorRemoved, 4},
        {"operator dropped in the row", true, false, Outcome::Dropped, 5},
        {"digit into the take-out zone stays", false, true, Outcome::Dropped, 5},
        {"digit dropped in the row", false, false, Outcome::Dropped, 5},
    };
    ManualClock clock(1000.0);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameState s = game_on(p1234(), clock);
        ASSERT_EQ(place(s, Op::Sub, 1, clock), Outcome::Dropped);  // 1 − 2 3 4
        const std::size_t grabbed = c.operator_block ? 1 : 3;
        const uint64_t id = s.row[grabbed].id;
        s.begin_drag_from_row(grabbed, {}, {});
        s.move_drag({7, 8}, 4);
        EXPECT_EQ(s.drag->pointer_x, 7);
        EXPECT_EQ(s.row[4].id, id);
        EXPECT_EQ(s.drop_drag(c.take_out, clock), c.outcome);
        EXPECT_FALSE(s.drag);
        EXPECT_EQ(s.row.size(), c.row_size);
        if (!c.operator_block) {
            EXPECT_EQ(s.row[4].id, id);  // where it was last moved to
        }
        EXPECT_EQ(tray_kinds(s).size(), 4u);
    }
}

TEST(Drop, WithoutDragIsIgnoredAndMoveDoesNothing) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    const GameState before = s;
    s.move_drag({1, 1}, 2);
    EXPECT_EQ(s, before);
    EXPECT_EQ(s.drop_drag(true, clock), Outcome::Ignored);
}

TEST(Solve, RearrangingDigitsOnlySolves) {
    ManualClock clock(1000.0);
    GameState s = game_on(p21(), clock);
    clock.advance(5.0);
    EXPECT_EQ(move_block(s, 1, 0, clock), Outcome::PuzzleSolved);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.stats.solved, 1u);
    EXPECT_EQ(s.stats.streak, 1u);
    ASSERT_EQ(s.history.size(), 1u);
    EXPECT_EQ(s.history[0].solved, (Row{D(1), D(2)}));
    EXPECT_EQ(s.history[0].started, 1000.0);
    EXPECT_EQ(s.history[0].time, 5.0f);
    EXPECT_FALSE(s.can_place());
    // Once solved, a further drop records nothing.
    EXPECT_EQ(move_block(s, 0, 1, clock), Outcome::Dropped);
    EXPECT_EQ(s.history.size(), 1u);
}

TEST(Solve, PlacingTheOperatorSolves) {
    ManualClock clock(1000.0);
    GameState s = game_on(p427(), clock);
    EXPECT_EQ(place(s, Op::Sub, 2, clock), Outcome::PuzzleSolved);
    EXPECT_EQ(s.row_tokens(), (Row{D(4), D(2), O(Op::Sub), D(7)}));
}

struct TimeCase {
    const char* name;
    std::optional<float> earlier;  // time of an earlier solve of the same puzzle
    double seconds;                // this solve
    double taken;
    std::optional<float> entry_time;
};

TEST(Solve, ReplayTimesNeverImprove) {
    const std::vector<TimeCase> cases = {
        {"quick solve has no entry time", {}, 1.5, 1.5, {}},
        {"plain solve", {}, 12.0, 12.0, 12.0f},
        {"replay faster keeps old time", 30.0f, 10.0, 30.0, 30.0f},
        {"replay slower keeps its own", 30.0f, 40.0, 40.0, 40.0f},
        {"old quick solve had no time", {}, 0.5, 0.5, {}},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(5000.0);
        GameState s = game_on(p21(), clock);
        if (c.earlier) {
            Entry e = solved_entry(make_puzzle({1, 2}, {D(1), D(2)}, 12, {}), 1);  // other order
            e.time = c.earlier;
            s.history.push_back(e);
        }
        clock.advance(c.seconds);
        ASSERT_EQ(move_block(s, 1, 0, clock), Outcome::PuzzleSolved);
        EXPECT_EQ(s.taken, c.taken);
        EXPECT_EQ(s.history.back().time, c.entry_time);
    }
}

TEST(Solve, ClockBehindStartGivesZeroTime) {
    ManualClock clock(5000.0);
    GameState s = game_on(p21(), clock);
    clock.set(-10.0);  // before the epoch reads as 0
    ASSERT_EQ(move_block(s, 1, 0, clock), Outcome::PuzzleSolved);
    EXPECT_EQ(s.taken, 0.0);
    EXPECT_FALSE(s.history.back().time);
}

TEST(Cancel, RestoresEveryField) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    const GameState snapshot = s;
    s.begin_drag_from_tray(0, 2, {1, 2}, {3, 4});
    s.move_drag({9, 9}, 0);
    ASSERT_NE(s, snapshot);
    s.cancel_drag(snapshot);
    EXPECT_EQ(s, snapshot);
}

TEST(Skip, RecordsAndBreaksStreak) {
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "untouched");
        ManualClock clock(1000.0);
        GameState s = game_on(p1234(), clock);
        s.stats.streak = 3;
        s.stats.best_streak = 3;
        if (touched) place(s, Op::Mul, 1, clock);
        EXPECT_EQ(s.skip_puzzle(clock), Outcome::Skipped);
        ASSERT_EQ(s.history.size(), 1u);
        EXPECT_TRUE(s.history[0].is_skipped());
        EXPECT_EQ(s.history[0].puzzle, p1234());
        EXPECT_EQ(s.history[0].started, 1000.0);
        EXPECT_EQ(s.stats.streak, 0u);
        EXPECT_EQ(s.stats.best_streak, 3u);
        EXPECT_NE(s.puzzle, p1234());
        EXPECT_EQ(s.phase, Phase::Playing);
    }
}

struct LoadCase {
    const char* name;
    bool touched;
    bool solved;
    std::optional<uint32_t> link_time;
    std::size_t skipped_entries;
    std::optional<uint32_t> challenge;
};

TEST(LoadPuzzle, SkippedEntryAndStreakRules) {
    const std::vector<LoadCase> cases = {
        {"untouched row records nothing", false, false, {}, 0, {}},
        {"touched row is recorded as skipped", true, false, {}, 1, {}},
        {"solved puzzle is not recorded again", true, true, 7, 0, 7},
        {"link time 1 is no challenge", false, false, 1, 0, {}},
        {"link time 0 is no challenge", false, false, 0, 0, {}},
        {"link time 2 is a challenge", true, false, 2, 1, 2},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(1000.0);
        GameState s = game_on(p1234(), clock);
        s.stats.streak = 4;
        s.open_overlay(Overlay::Menu);
        s.open_overlay(Overlay::History);
        if (c.touched) {
            place(s, Op::Mul, 1, clock);
            place(s, Op::Add, 3, clock);
        }
        if (c.solved) s.phase = Phase::Solved;
        const std::size_t before = s.history.size();
        s.load_puzzle(p427(), c.link_time, clock);
        EXPECT_EQ(s.history.size() - before, c.skipped_entries);
        EXPECT_EQ(s.stats.streak, 4u);
        EXPECT_EQ(s.puzzle, p427());
        EXPECT_EQ(s.phase, Phase::Playing);
        EXPECT_EQ(s.challenge, c.challenge);
        EXPECT_NE(s.overlay, Overlay::Menu);
        EXPECT_NE(s.overlay, Overlay::History);
    }
}

TEST(LoadPuzzle, SamePuzzleOnlyTakesTheChallenge) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    place(s, Op::Mul, 1, clock);
    s.open_overlay(Overlay::History);
    s.challenge = 9;
    GameState expected = s;
    s.load_puzzle(p1234(), std::nullopt, clock);
    expected.menu_beneath = false;
    EXPECT_EQ(s, expected);  // no link time: the old challenge stays, the panel stays
    s.load_puzzle(p1234(), 40, clock);
    EXPECT_EQ(s.challenge, 40u);
    EXPECT_EQ(s.row.size(), 5u);
}

TEST(LoadPuzzle, MatchingSolvedEntryIsRestored) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    Puzzle other_order = make_puzzle({7, 4, 2}, {D(4), D(2), O(Op::Sub), D(7)}, 35, {Op::Sub});
    Entry e = solved_entry(other_order, 1, 55);
    e.time = 12.5f;
    s.history.push_back(e);
    s.load_puzzle(p427(), 90, clock);
    EXPECT_EQ(s.phase, Phase::Solved);
    EXPECT_EQ(s.puzzle.digits, (std::vector<uint8_t>{7, 4, 2}));  // the entry's order
    EXPECT_EQ(s.row_tokens(), other_order.solution);
    EXPECT_EQ(s.taken, 12.5);
    EXPECT_EQ(s.daily_of, 55u);
    EXPECT_EQ(s.challenge, 90u);
    EXPECT_EQ(s.history.size(), 1u);
}

TEST(LoadPuzzle, OtherOperatorBlocksMakeAnotherPuzzle) {
    ManualClock clock(1000.0);
    Puzzle more_blocks = p427();
    more_blocks.ops = {Op::Add, Op::Sub};
    // Playing the same digits and target, and having solved them: either way the link's own
    // blocks come on the board, fresh, with its time to beat.
    for (const bool solved : {false, true}) {
        GameState s = game_on(p427(), clock);
        if (solved) {
            ASSERT_EQ(place(s, Op::Sub, 2, clock), Outcome::PuzzleSolved);
        }
        const std::size_t entries = s.history.size();
        s.load_puzzle(more_blocks, 30, clock);
        EXPECT_EQ(s.puzzle, more_blocks) << solved;
        EXPECT_EQ(s.phase, Phase::Playing) << solved;
        EXPECT_EQ(tray_kinds(s), (std::vector<Op>{Op::Add, Op::Sub})) << solved;
        EXPECT_EQ(s.challenge, 30u) << solved;
        EXPECT_EQ(s.history.size(), entries) << solved;
    }
}

TEST(History, NeverExceedsTheLimitAfterAnAppend) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    for (std::size_t i = 0; i < HISTORY_LIMIT + 5; ++i) {
        Entry e = skipped_entry(p427());
        e.started = static_cast<double>(i);
        s.history.push_back(e);
    }
    s.record_skipped();
    ASSERT_EQ(s.history.size(), HISTORY_LIMIT);
    EXPECT_EQ(s.history.front().started, 6.0);
    EXPECT_EQ(s.history.back().puzzle, p1234());

    GameState t = game_on(p21(), clock);
    t.history = std::vector<Entry>(HISTORY_LIMIT, skipped_entry(p427()));
    ASSERT_EQ(move_block(t, 1, 0, clock), Outcome::PuzzleSolved);
    ASSERT_EQ(t.history.size(), HISTORY_LIMIT);
    EXPECT_FALSE(t.history.back().is_skipped());
}

TEST(NextPuzzle, GivesUpAvoidingSolvedPuzzlesAfterTwentyReplacements) {
    // Two 7s and no operator: every generated puzzle is 77 = 77.
    ManualClock clock(1000.0);
    GameState s = game_on(p427(), clock);
    s.settings.length = 2;
    s.settings.min_ops = 0;
    s.settings.max_ops = 0;
    s.settings.numbers = {7};
    Rng reference = s.rng;
    const Puzzle seventy_seven = generate(s.settings, reference);
    ASSERT_EQ(seventy_seven.target, 77);
    s.history.push_back(solved_entry(seventy_seven, 1));
    reference = s.rng;
    for (int i = 0; i < 21; ++i) generate(s.settings, reference);

    EXPECT_EQ(s.next_puzzle(clock), Outcome::PuzzleChanged);
    EXPECT_EQ(s.rng, reference);  // 1 + 20 generations
    EXPECT_TRUE(puzzles_match(s.puzzle, seventy_seven));
    EXPECT_EQ(s.phase, Phase::Playing);
}

TEST(NextPuzzle, AvoidsAPuzzleSolvedBefore) {
    ManualClock clock(1000.0);
    GameState s = game_on(p427(), clock);
    Rng probe = s.rng;
    const Puzzle first = generate(s.settings, probe);
    s.history.push_back(solved_entry(first, 1));
    s.next_puzzle(clock);
    EXPECT_FALSE(puzzles_match(s.puzzle, first));
}

TEST(Match, DigitsAsMultisetAndTarget) {
    const Puzzle a = make_puzzle({1, 2, 2}, {}, 5, {});
    EXPECT_TRUE(puzzles_match(a, make_puzzle({2, 1, 2}, {D(9)}, 5, {Op::Mul})));
    EXPECT_FALSE(puzzles_match(a, make_puzzle({1, 1, 2}, {}, 5, {})));
    EXPECT_FALSE(puzzles_match(a, make_puzzle({1, 2, 2}, {}, 6, {})));
    EXPECT_FALSE(puzzles_match(a, make_puzzle({1, 2}, {}, 5, {})));
}

TEST(Share, CurrentPuzzleRoundsHalfAwayFromZero) {
    ManualClock clock(1000.0);
    GameState s = game_on(p427(), clock);
    EXPECT_EQ(s.share_current(), Outcome::ShareRequested);
    EXPECT_EQ(s.pending_share, (PendingShare{p427(), false, 0}));
    s.taken = 1.9;
    s.share_current();
    EXPECT_EQ(s.pending_share, (PendingShare{p427(), false, 2}));
    s.taken = 2.5;
    s.share_current();
    EXPECT_EQ(s.pending_share, (PendingShare{p427(), true, 3}));
    s.taken = 1e12;
    s.share_current();
    EXPECT_EQ(s.take_pending_share(), (PendingShare{p427(), true, 4294967295u}));
    EXPECT_FALSE(s.pending_share);
}

TEST(Fresh, StartsAGeneratedPuzzle) {
    ManualClock clock(1000.0);
    GameState s = GameState::fresh(Rng(7), clock);
    EXPECT_EQ(s.puzzle.digits.size(), 4u);
    EXPECT_TRUE(s.row_untouched());
    EXPECT_EQ(s.started, 1000.0);
    EXPECT_EQ(s.daily_day, 0u);
    EXPECT_EQ(s.stats, Stats{});
    EXPECT_EQ(s.elapsed(clock), 0.0);
    clock.advance(3.0);
    EXPECT_EQ(s.elapsed(clock), 3.0);
}

}  // namespace
}  // namespace tallyrow::test

namespace tallyrow::test {
namespace {

TEST(LoadPuzzle, APuzzleFromTheHistoryItselfIsSafe) {
    ManualClock clock(1000.0);
    GameState s = game_on(p1234(), clock);
    place(s, Op::Mul, 1, clock);
    s.history.push_back(skipped_entry(p427()));
    s.history.shrink_to_fit();  // recording the skip must reallocate
    s.load_puzzle(s.history[0].puzzle, std::nullopt, clock);
    EXPECT_EQ(s.puzzle, p427());
    // The board filed; the skip of the puzzle come back to stays until it is solved.
    ASSERT_EQ(s.history.size(), 2u);
    EXPECT_EQ(s.history[0].puzzle, p427());
    EXPECT_EQ(s.history[1].puzzle, p1234());
}

}  // namespace
}  // namespace tallyrow::test
