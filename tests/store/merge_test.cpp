#include "game/store/merge.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

Puzzle puzzle_of(int64_t target) {
    // 4 + 2 = 6 shaped puzzles, told apart by their target (the solution need not solve here).
    Puzzle p;
    p.digits = {4, 2};
    p.solution = {Token::digit(4), Token::op(Op::Add), Token::digit(2)};
    p.target = target;
    p.ops = {Op::Add};
    return p;
}

Entry solve(int64_t target, double started, std::optional<float> time = 5.0f) {
    Entry e;
    e.puzzle = puzzle_of(target);
    e.solved = e.puzzle.solution;
    e.streak = 1;
    e.started = started;
    e.time = time;
    return e;
}

Entry skip(int64_t target, double started) {
    Entry e;
    e.puzzle = puzzle_of(target);
    e.started = started;
    return e;
}

using Identity = std::pair<double, int64_t>;
std::set<Identity> identities(std::span<const Entry> history) {
    std::set<Identity> ids;
    for (const Entry& e : history) ids.emplace(e.started, e.puzzle.target);
    return ids;
}

// Order-free, idempotent, nothing lost and nothing twice, for every pair in the table.
TEST(MergeHistories, IsASetUnionKeyedByPuzzleAndStart) {
    struct Case {
        const char* name;
        std::vector<Entry> a;
        std::vector<Entry> b;
    };
    const std::vector<Case> cases = {
        {"disjoint, interleaved in time", {solve(1, 10), solve(2, 30)}, {solve(3, 20), skip(4, 40)}},
        {"one holds the other", {solve(1, 10), solve(2, 20)}, {solve(1, 10)}},
        {"the same play solved on one side, skipped on the other",
         {skip(1, 10), solve(2, 20)},
         {solve(1, 10), solve(2, 20)}},
        {"the same play with a repaired time", {solve(1, 10, 3.0f)}, {solve(1, 10, 8.0f)}},
        {"one side empty", {}, {solve(1, 10), skip(2, 20)}},
        {"same moment, two puzzles", {solve(1, 10)}, {solve(2, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Entry> ab = merge_histories(c.a, c.b);
        EXPECT_EQ(ab, merge_histories(c.b, c.a));
        EXPECT_EQ(merge_histories(ab, ab), ab);
        EXPECT_EQ(merge_histories(ab, c.a), ab);
        std::set<Identity> all = identities(c.a);
        all.merge(identities(c.b));
        EXPECT_EQ(identities(ab), all);
        EXPECT_EQ(ab.size(), all.size());
        EXPECT_TRUE(std::is_sorted(ab.begin(), ab.end(), [](const Entry& x, const Entry& y) {
            return x.started < y.started;
        }));
    }
}

// One machine retried a skip and solved it, which took the skip out; the other still holds the
// skip. It stays out, whichever side comes first; a skip after the solve is another play and stays.
TEST(MergeHistories, ASkipRetriedAndSolvedElsewhereStaysOut) {
    const std::vector<Entry> solver = {solve(2, 5), solve(1, 50)};
    const std::vector<Entry> holder = {solve(2, 5), skip(1, 10), skip(1, 60)};
    const std::vector<Entry> merged = merge_histories(solver, holder);
    EXPECT_EQ(merged, merge_histories(holder, solver));
    EXPECT_EQ(merge_histories(merged, merged), merged);
    EXPECT_EQ(identities(merged), (std::set<Identity>{{5, 2}, {50, 1}, {60, 1}}));
}

TEST(MergeHistories, KeepsTheSolveAndTheLongerTimeOfOnePlay) {
    const auto merged = merge_histories(std::vector{skip(1, 10), solve(2, 20, 3.0f)},
                                        std::vector{solve(1, 10), solve(2, 20, 8.0f)});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_FALSE(merged[0].is_skipped());
    EXPECT_EQ(merged[1].time, 8.0f);
}

TEST(MergeHistories, KeepsTheNewestThousandPlays) {
    std::vector<Entry> a, b;
    for (int i = 0; i < 1000; ++i) {
        a.push_back(solve(i, 2.0 * i));
        b.push_back(solve(i, 2.0 * i + 1));
    }
    const auto merged = merge_histories(a, b);
    ASSERT_EQ(merged.size(), HISTORY_LIMIT);
    EXPECT_EQ(merged.front().started, 1000.0);
    EXPECT_EQ(merged.back().started, 1999.0);
    EXPECT_EQ(merge_histories(b, a), merged);
}

SavedGame game_on(std::string_view machine, uint32_t solved, double saved,
                  const std::optional<SavedGame>& previous = std::nullopt) {
    SavedGame fresh;
    fresh.puzzle = puzzle_of(6);
    fresh.stats.solved = solved;
    return stamp_game(fresh, previous, machine, saved);
}

// Each machine counts its own solves; merging adds each machine's once, however often or in
// whichever order the documents meet.
TEST(MergeGames, SolvesOfEachMachineAreSummedAndNeverCountedTwice) {
    // Both start from a document that an older version wrote, with 10 solves nobody claims.
    SavedGame old;
    old.puzzle = puzzle_of(6);
    old.stats.solved = 10;
    SavedGame desk = game_on("aaaa", 13, 100, old);  // 3 solves on the desktop
    SavedGame laptop = game_on("bbbb", 15, 90, old);  // 5 on the laptop
    const SavedGame merged = merge_games(desk, laptop);
    EXPECT_EQ(merged.stats.solved, 18u);
    EXPECT_EQ(merge_games(laptop, desk), merged);
    EXPECT_EQ(merge_games(merged, merged), merged);
    EXPECT_EQ(merge_games(merged, desk), merged);
    EXPECT_EQ(merge_games(merge_games(merged, laptop), desk).stats.solved, 18u);
    // The desktop takes the merge in and solves once more: 19, and still 19 after meeting the
    // laptop's document again.
    const SavedGame later = game_on("aaaa", merged.stats.solved + 1, 120, merged);
    EXPECT_EQ(later.stats.solved, 19u);
    EXPECT_EQ(merge_games(later, laptop).stats.solved, 19u);
    // An older version on a third machine writes the total it read plus 2, without the counts.
    SavedGame older = later;
    older.solved_by_machine.clear();
    older.stats.solved += 2;
    EXPECT_EQ(merge_games(later, older).stats.solved, 21u);
    // Written and read back, the counts are the same: older versions skip the key.
    EXPECT_EQ(read_game(write_game(later)), later);
}

TEST(MergeGames, BoardOfTheLaterSaveSettingsOfTheLaterChange) {
    SavedGame a = game_on("aaaa", 0, 100);
    a.puzzle = puzzle_of(7);
    a.settings.length = 5;
    a.settings_changed = 50;
    SavedGame b = game_on("bbbb", 0, 200);
    b.puzzle = puzzle_of(8);
    b.settings.length = 3;
    b.settings_changed = 20;
    b.daily_day = 9;
    const SavedGame merged = merge_games(a, b);
    EXPECT_EQ(merged.puzzle, b.puzzle);
    EXPECT_EQ(merged.settings.length, 5u);
    EXPECT_EQ(merged.daily_day, 9u);
    EXPECT_EQ(merge_games(b, a), merged);
    // The time of a settings change moves only when they change.
    const SavedGame same = stamp_game(a, a, "aaaa", 300);
    EXPECT_EQ(same.settings_changed, 50);
    SavedGame edited = a;
    edited.show_total = true;
    EXPECT_EQ(stamp_game(edited, a, "aaaa", 300).settings_changed, 300);
}

TEST(MergeGames, DailyStreaksThatMeetJoinIntoOne) {
    struct Case {
        uint32_t a_streak;
        uint64_t a_last;
        uint32_t b_streak;
        uint64_t b_last;
        uint32_t streak;
        uint64_t last;
    };
    const Case cases[] = {
        {5, 100, 1, 101, 6, 101},  // the other machine solved the next day
        {5, 100, 2, 100, 5, 100},  // the same days, seen in part
        {3, 100, 1, 102, 1, 102},  // a day missed between them
        {0, 0, 4, 50, 4, 50},      // one never solved a daily
    };
    for (const Case& c : cases) {
        SavedGame a = game_on("aaaa", 0, 1);
        a.stats.daily_streak = c.a_streak;
        a.stats.last_daily = c.a_last;
        SavedGame b = game_on("bbbb", 0, 2);
        b.stats.daily_streak = c.b_streak;
        b.stats.last_daily = c.b_last;
        const SavedGame merged = merge_games(a, b);
        EXPECT_EQ(merged.stats.daily_streak, c.streak) << c.a_streak << " " << c.b_streak;
        EXPECT_EQ(merged.stats.last_daily, c.last);
        EXPECT_GE(merged.stats.best_daily_streak, c.streak);
        EXPECT_EQ(merge_games(b, a).stats, merged.stats);
    }
}

TEST(MergeTexts, AnUnreadableSideGivesTheOtherOrNothing) {
    const std::string history = write_history(std::vector{solve(1, 10)});
    EXPECT_EQ(merge_history_texts({history}, {"[{\"puzzle\":"}), std::nullopt);
    EXPECT_EQ(merge_history_texts({"garbage"}, {history}), history);
    EXPECT_EQ(merge_game_texts({"{}"}, {"nope"}), std::nullopt);
    // The theme of the later change; a tie goes the same way from either side.
    EXPECT_EQ(merge_theme_texts({"dark", 5}, {"white", 9}), "white");
    EXPECT_EQ(merge_theme_texts({"dark", 9}, {"white", 5}), "dark");
    EXPECT_EQ(merge_theme_texts({"dark", 5}, {"white", 5}), merge_theme_texts({"white", 5}, {"dark", 5}));
    EXPECT_EQ(merge_theme_texts({"dark"}, {"Dark"}), std::nullopt);
}

TEST(ConflictCopies, EachSyncToolsNameLeadsBackToItsDocument) {
    struct Case {
        const char* name;
        std::optional<std::string_view> of;
    };
    const Case cases[] = {
        {"history.sync-conflict-20261217-101010-ABCDEFG", "history"},
        {"game.sync-conflict-20261217-101010-7QXYZ12", "game"},
        {"history (conflicted copy 2026-12-17 101010)", "history"},
        {"history (Laptop's conflicted copy 2026-12-17)", "history"},
        {"theme (Anna's Laptop's conflicted copy 2026-01-02)", "theme"},
        {"history", std::nullopt},
        {"history.tmp", std::nullopt},
        {"history.rejected", std::nullopt},
        {"history.sync-conflict-2026-101010-ABC", std::nullopt},
        {"history (conflicted copy 2026-12-17)", std::nullopt},
        {"history (Laptop's copy 2026-12-17)", std::nullopt},
        {".sync-conflict-20261217-101010-ABCDEFG", std::nullopt},
        {"lock.sync-conflict-20261217-101010-ABCDEFG", "lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conflict_copy_of(c.name), c.of) << c.name;
    }
}

TEST(AbsorbDocument, TakesTheFiguresAndHistoryButKeepsTheBoard) {
    const ManualClock clock(1000.0);
    GameState state = GameState::fresh(Rng(7), clock);
    const Puzzle board = state.puzzle;
    SavedGame other = game_on("bbbb", 42, 5);
    other.puzzle = puzzle_of(99);
    other.settings.length = 3;
    other.daily_day = 3;
    state.daily_day = 7;
    ASSERT_TRUE(absorb_document(state, GAME_KEY, write_game(other)));
    EXPECT_EQ(state.puzzle, board);
    EXPECT_EQ(state.stats.solved, 42u);
    EXPECT_EQ(state.settings.length, 3u);
    EXPECT_EQ(state.daily_day, 7u);
    ASSERT_TRUE(absorb_document(state, HISTORY_KEY, write_history(std::vector{solve(1, 10)})));
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_FALSE(absorb_document(state, HISTORY_KEY, "[1"));
    EXPECT_FALSE(absorb_document(state, THEME_KEY, "dark"));
}

}  // namespace
}  // namespace tallyrow
