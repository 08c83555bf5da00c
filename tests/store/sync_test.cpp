// The file store with a sync tool at work in its folder: changed files and conflict copies are
// merged, never written over; a folder taken again gets every document; a failed save is tried
// again at close.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/store/filestore.hpp"
#include "game/store/lock.hpp"
#include "game/store/merge.hpp"
#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

Entry solve(int64_t target, double started) {
    Entry e;
    e.puzzle.digits = {4, 2};
    e.puzzle.solution = {Token::digit(4), Token::op(Op::Add), Token::digit(2)};
    e.puzzle.target = target;
    e.puzzle.ops = {Op::Add};
    e.solved = e.puzzle.solution;
    e.streak = 1;
    e.started = started;
    return e;
}

std::string history_of(std::initializer_list<Entry> entries) {
    return write_history(std::vector<Entry>(entries));
}

std::size_t entries_in(const fs::path& file) {
    return read_history(read_file(file)).value_or(std::vector<Entry>{}).size();
}

// Replaces a file the way a sync tool does: a new file renamed over the old one.
void replace_from_outside(const fs::path& file, std::string_view text) {
    fs::path temp = file;
    temp += ".syncing";
    write_file(temp, text);
    fs::rename(temp, file);
}

class SyncedStore : public ::testing::Test {
  protected:
    TempDir temp;
    fs::path dir = temp.path() / "tallyrow";
    FileStore store = [this] {
        FileStore s = FileStore::open(dir);
        s.sync_as("aaaa", [] { return 1000.0; });
        return s;
    }();
};

// The other machine's history arrives while the game runs: the next save keeps both.
TEST_F(SyncedStore, AFileChangedSinceTheLastSaveIsMergedNotOverwritten) {
    store.save("tallyrow/history", history_of({solve(1, 10)}));
    replace_from_outside(dir / "history", history_of({solve(2, 20), solve(3, 30), solve(4, 40)}));
    store.save("tallyrow/history", history_of({solve(1, 10), solve(5, 50)}));
    EXPECT_EQ(entries_in(dir / "history"), 5u);
    // The game is told, so that its next save holds them too.
    const auto changes = store.take_changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, "tallyrow/history");
    EXPECT_EQ(read_history(changes[0].second)->size(), 5u);
    EXPECT_TRUE(store.take_changes().empty());
    // Written in place (same inode, new size) counts as a change too.
    std::ofstream(dir / "history", std::ios::trunc) << history_of({solve(6, 60)});
    store.save("tallyrow/history", changes[0].second);
    EXPECT_EQ(entries_in(dir / "history"), 6u);
}

TEST_F(SyncedStore, ConflictCopiesOfEachToolAreMergedAndRemoved) {
    store.save("tallyrow/history", history_of({solve(1, 10)}));
    write_file(dir / "history.sync-conflict-20261217-101010-ABCDEFG", history_of({solve(2, 20)}));
    write_file(dir / "history (conflicted copy 2026-12-17 101010)", history_of({solve(3, 30)}));
    write_file(dir / "history (Laptop's conflicted copy 2026-12-17)", history_of({solve(4, 40)}));
    write_file(dir / "history (conflicted copy 2026-12-18 101010)", "[{\"puzzle\"");
    store.refresh();
    EXPECT_EQ(entries_in(dir / "history"), 4u);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(dir)) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"history", "history.conflict.rejected"}));
    EXPECT_EQ(store.take_changes().size(), 1u);
    // Nothing new: a look changes nothing and writes nothing.
    struct stat before {};
    ::stat((dir / "history").c_str(), &before);
    store.refresh();
    struct stat after {};
    ::stat((dir / "history").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_TRUE(store.take_changes().empty());
}

TEST_F(SyncedStore, AChangedFileThatCannotBeReadIsKeptAsideAndOursStands) {
    store.save("tallyrow/history", history_of({solve(1, 10)}));
    replace_from_outside(dir / "history", "[{\"puzzle\":{\"digits\"");  // cut short
    store.save("tallyrow/history", history_of({solve(1, 10), solve(2, 20)}));
    EXPECT_EQ(entries_in(dir / "history"), 2u);
    EXPECT_EQ(read_file(dir / "history.rejected"), "[{\"puzzle\":{\"digits\"");
}

// Solves counted on two machines add up once each, whoever saves last.
TEST_F(SyncedStore, GameDocumentsOfTwoMachinesKeepEverySolve) {
    SavedGame game;
    game.puzzle = solve(6, 0).puzzle;
    game.stats.solved = 3;
    store.save("tallyrow/game", write_game(game));
    FileStore laptop = FileStore::open(dir);
    laptop.sync_as("bbbb", [] { return 2000.0; });
    SavedGame seen = *read_game(*laptop.load("tallyrow/game"));
    seen.stats.solved += 2;  // two solves on the laptop
    laptop.save("tallyrow/game", write_game(seen));
    game.stats.solved = 4;  // one more on the desktop, which has not seen the laptop's
    store.save("tallyrow/game", write_game(game));
    EXPECT_EQ(read_game(read_file(dir / "game"))->stats.solved, 6u);
    const auto changes = store.take_changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(read_game(changes[0].second)->stats.solved, 6u);
}

// The folder moved aside while the game runs: the folder taken again gets every document.
TEST_F(SyncedStore, AFolderTakenAgainGetsEveryDocument) {
    auto lock = std::make_shared<DataLock>(DataLock::take(dir));
    FileStore locked = FileStore::open(dir, lock);
    locked.save("tallyrow/history", history_of({solve(1, 10)}));
    locked.save("tallyrow/theme", "dark");
    locked.save("tallyrow/game", "{}");
    fs::rename(dir, temp.path() / "aside");
    locked.save("tallyrow/game", "{\"x\":1}");
    EXPECT_EQ(entries_in(dir / "history"), 1u);
    EXPECT_EQ(read_file(dir / "theme"), "dark");
    EXPECT_EQ(read_file(dir / "game"), "{\"x\":1}");
}

// Disk full, a solve, the disk freed: at close the unsaved document is written.
TEST_F(SyncedStore, WhatCouldNotBeSavedIsSavedAtClose) {
    store.save("tallyrow/history", history_of({solve(1, 10)}));
    // A full directory where the temporary file goes fails every save of the key, even root's.
    fs::create_directories(dir / "history.tmp" / "full");
    store.save("tallyrow/history", history_of({solve(1, 10), solve(2, 20)}));
    ASSERT_TRUE(store.problem());
    EXPECT_FALSE(store.save_unsaved());
    fs::remove_all(dir / "history.tmp");
    EXPECT_TRUE(store.save_unsaved());
    EXPECT_FALSE(store.problem());
    EXPECT_EQ(entries_in(dir / "history"), 2u);
}

}  // namespace
}  // namespace tallyrow
