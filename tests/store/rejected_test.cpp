// A stored document that is not accepted: the game starts without it, and the first save that
// replaces it keeps it beside the new one as "<name>.rejected".
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/code.hpp"
#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/store/restore.hpp"
#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr uint64_t TODAY = 20000;
constexpr double NOON = TODAY * 86400.0 + 43200.0;

Puzzle puzzle_427() {
    return Puzzle{{4, 2, 7},
                  {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)},
                  35,
                  {Op::Sub}};
}

// A history of `n` solved entries, written as the game writes it.
std::string history_of(std::size_t n) {
    std::vector<Entry> history;
    for (std::size_t i = 0; i < n; ++i) {
        history.push_back(Entry{puzzle_427(), puzzle_427().solution, 1, 1.7e9 + i, 20.0f, {}});
    }
    return write_history(history);
}

// Yesterday's game, so that the start moves on to today's puzzle and saves both documents.
std::string yesterdays_game() {
    SavedGame game;
    game.puzzle = puzzle_427();
    game.row = row_from_digits(game.puzzle.digits);
    game.stats.solved = 321;
    game.daily_day = TODAY - 1;
    return write_game(game);
}

TEST(Restore, RejectedDocumentsAreHandedBackAndAcceptedOnesAreNot) {
    const ManualClock clock(NOON);
    const std::string history = history_of(3);
    std::string unsolvable = yesterdays_game();
    unsolvable.replace(unsolvable.find("\"target\":35"), 11, "\"target\":36");
    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> cases = {
        {yesterdays_game(), history, {}},
        {yesterdays_game() + " ,", history, {"tallyrow/game"}},
        {unsolvable, history, {"tallyrow/game"}},
        {yesterdays_game(), history.substr(0, history.size() - 1) + ",]", {"tallyrow/history"}},
        {"", "[", {"tallyrow/game", "tallyrow/history"}},
    };
    for (const auto& [game, entries, rejected] : cases) {
        SCOPED_TRACE(game + " / " + entries.substr(0, 40));
        MemoryHost host;
        host.documents["tallyrow/game"] = game;
        host.documents["tallyrow/history"] = entries;
        restore_game(host, clock, 1);
        EXPECT_EQ(host.rejected, rejected);
    }
    MemoryHost empty;
    restore_game(empty, clock, 1);
    EXPECT_TRUE(empty.rejected.empty());
}

// One bad entry in a long history (the others are kept), and a game document followed by a NUL byte and more: the
// start-up save keeps both as they were, with one warning each.
TEST(Restore, TheStartUpSaveKeepsRejectedFilesBesideTheNewOnes) {
    TempDir tmp;
    const std::string good = history_of(1000);
    std::string bad_history = good;
    bad_history.replace(bad_history.find("\"streak\":1"), 10, "\"streak\":-1");
    ASSERT_FALSE(read_history(bad_history));
    const std::string bad_game = yesterdays_game() + std::string(1, '\0') + "and more";
    write_file(tmp.path() / "history", bad_history);
    write_file(tmp.path() / "game", bad_game);

    const ManualClock clock(NOON);
    LogCapture log;
    DesktopHost host(FileStore::open(tmp.path()), std::nullopt);
    const Restored restored = restore_game(host, clock, 1);
    EXPECT_EQ(restored.state.history.size(), 999u);  // all but the bad entry
    EXPECT_EQ(restored.state.stats.solved, 0u);  // the game after the NUL byte was not accepted

    EXPECT_EQ(read_file(tmp.path() / "history.rejected"), bad_history);
    EXPECT_EQ(read_file(tmp.path() / "game.rejected"), bad_game);
    EXPECT_TRUE(read_game(read_file(tmp.path() / "game")));
    EXPECT_TRUE(read_history(read_file(tmp.path() / "history")));
    const std::string dir = tmp.path().string();
    EXPECT_EQ(log.text(), "warning tallyrow_game::store: kept the unreadable " + dir + "/game as " +
                              dir +
                              "/game.rejected\n"
                              "warning tallyrow_game::store: kept the unreadable " +
                              dir + "/history as " + dir + "/history.rejected\n");

    // The next start reads the new documents and keeps nothing more.
    const std::string kept_history = read_file(tmp.path() / "history.rejected");
    DesktopHost again(FileStore::open(tmp.path()), std::nullopt);
    restore_game(again, clock, 2);
    again.save(GAME_KEY, write_game(restored.state));
    EXPECT_EQ(read_file(tmp.path() / "history.rejected"), kept_history);
    EXPECT_EQ(read_file(tmp.path() / "game.rejected"), bad_game);
}

}  // namespace
}  // namespace tallyrow
