// Saves survive being killed at any moment: a child process saves the game and history
// documents through the real FileStore in a tight loop, and is killed with SIGKILL at seeded
// random moments. After each kill both key files must read back as whole documents, each the
// one being replaced or the one replacing it, and the temporary files never answer a load.
//
// TALLYROW_KILLS (default 300) and TALLYROW_KILL_SEED (default 1) set the run. The files live in
// memory (/dev/shm) unless TALLYROW_KILL_DIR names another place: a kill is no power cut, so the
// page cache keeps every completed write either way, and the disk's flushes only slow the run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.hpp"
#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/store/restore.hpp"
#include "tests/reliability/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using reliability::env_count;
using reliability::read_file;
using reliability::TempDir;

Puzzle puzzle_427() {
    return Puzzle{{4, 2, 7},
                  {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)},
                  35,
                  {Op::Sub}};
}

// Version v of each document. The versions differ in size as well as content, so a document cut
// short or mixed from two versions cannot pass for a whole one.
std::string game_document(uint64_t v) {
    SavedGame game;
    game.puzzle = puzzle_427();
    game.row = row_from_digits(game.puzzle.digits);
    game.stats.solved = static_cast<uint32_t>(v);
    game.started = 1.7e9 + static_cast<double>(v);
    game.settings.numbers.assign(1 + v % 40, static_cast<uint8_t>(1 + v % 9));
    return write_game(game);
}

std::size_t history_length(uint64_t v) { return 100 + (v * 37) % 300; }

// Written once per version as the history writer writes it: its entries are all alike.
std::string history_document(uint64_t v) {
    Entry entry;
    entry.puzzle = puzzle_427();
    entry.solved = entry.puzzle.solution;
    entry.streak = static_cast<uint32_t>(v);
    entry.started = 1.7e9;
    entry.time = 12.5f;
    const std::string one = write_history(std::vector<Entry>{entry});
    const std::string item = one.substr(1, one.size() - 2);
    std::string text = "[";
    for (std::size_t i = 0; i < history_length(v); ++i) {
        if (i > 0) text += ',';
        text += item;
    }
    return text + "]";
}

// The document as written, less what the store adds to a game for merging (the machine's count,
// the save's time), so that whole documents compare by what the game wrote.
std::string unstamped(const std::string& text) {
    std::optional<SavedGame> game = read_game(text);
    if (!game) return text;
    game->solved_by_machine.clear();
    game->saved = 0;
    game->settings_changed = 0;
    return write_game(*game);
}

// Which of the versions a key file holds, by its exact text; none when it is none of them.
template <class Document>
std::optional<uint64_t> version_of(const std::string& text, const std::set<uint64_t>& versions,
                                   Document document) {
    for (uint64_t v : versions) {
        if (text == document(v) || unstamped(text) == document(v)) return v;
    }
    return std::nullopt;
}

// The child: announce each version on the pipe, then save both documents.
[[noreturn]] void save_forever(const fs::path& dir, uint64_t first, int announce) {
    FileStore store = FileStore::open(dir);
    // As the game does at its start: what it then saves replaces what it read, while a file it
    // never read would be merged with rather than written over.
    store.load(GAME_KEY);
    store.load(HISTORY_KEY);
    for (uint64_t v = first;; ++v) {
        const std::string game = game_document(v);
        const std::string history = history_document(v);
        if (::write(announce, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) ::_exit(2);
        store.save(GAME_KEY, game);
        store.save(HISTORY_KEY, history);
    }
}

struct KillRound {
    std::optional<uint64_t> last_announced;
    bool temp_left = false;
};

// Starts a saver at version `first`, lets it announce `wait_for` versions, spins for `spin`
// iterations and kills it.
KillRound kill_saver(const fs::path& dir, uint64_t first, uint64_t wait_for, uint64_t spin) {
    int fds[2];
    if (::pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        save_forever(dir, first, fds[1]);
    }
    ::close(fds[1]);
    KillRound round;
    uint64_t v = 0;
    for (uint64_t i = 0; i < wait_for && ::read(fds[0], &v, sizeof v) == sizeof v; ++i) {
        round.last_announced = v;
    }
    for (uint64_t i = 0; i < spin; ++i) {
        asm volatile("");  // a busy wait the compiler keeps
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    while (::read(fds[0], &v, sizeof v) == sizeof v) round.last_announced = v;
    ::close(fds[0]);
    round.temp_left = fs::exists(dir / "game.tmp") || fs::exists(dir / "history.tmp");
    return round;
}

// The versions a key file may hold after a round that started at `first`: the newest announced
// one, or the one before it (from this round, or what the file held before the round).
std::set<uint64_t> allowed(const KillRound& round, uint64_t first, uint64_t before) {
    if (!round.last_announced) return {before};
    const uint64_t last = *round.last_announced;
    return {last, last > first ? last - 1 : before};
}

TEST(CrashConsistency, EveryKillLeavesOldOrNewWholeDocuments) {
    const uint64_t kills = env_count("TALLYROW_KILLS", 300);
    Rng rng(env_count("TALLYROW_KILL_SEED", 1));
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    if (const char* chosen = std::getenv("TALLYROW_KILL_DIR")) base = chosen;
    TempDir tmp(base);
    const fs::path dir = tmp.path() / "tallyrow";
    {
        FileStore store = FileStore::open(dir);
        store.save(GAME_KEY, game_document(0));
        store.save(HISTORY_KEY, history_document(0));
    }
    uint64_t game_at = 0;
    uint64_t history_at = 0;
    uint64_t next = 1;
    uint64_t mid_save = 0;
    const std::set<std::string> names = {"game", "history", "game.tmp", "history.tmp"};

    for (uint64_t k = 0; k < kills; ++k) {
        const KillRound round = kill_saver(dir, next, rng.below(4), rng.below(200000));
        mid_save += round.temp_left ? 1 : 0;

        for (const auto& item : fs::directory_iterator(dir)) {
            ASSERT_TRUE(names.count(item.path().filename().string())) << item.path();
        }
        // A fresh store, as the next start of the game would open it.
        const FileStore store = FileStore::open(dir);
        const auto game_text = store.load(GAME_KEY);
        const auto history_text = store.load(HISTORY_KEY);
        ASSERT_TRUE(game_text && history_text) << "kill " << k;
        EXPECT_EQ(*game_text, read_file(dir / "game")) << "kill " << k;
        EXPECT_EQ(*history_text, read_file(dir / "history")) << "kill " << k;

        const auto game_v = version_of(*game_text, allowed(round, next, game_at), game_document);
        const auto history_v =
            version_of(*history_text, allowed(round, next, history_at), history_document);
        ASSERT_TRUE(game_v.has_value())
            << "kill " << k << ": the game file is neither the old nor the new document: "
            << game_text->substr(0, 200);
        ASSERT_TRUE(history_v.has_value())
            << "kill " << k << ": the history file is neither the old nor the new document: "
            << history_text->substr(0, 200);
        EXPECT_GE(*game_v, *history_v) << "the game is saved before the history";
        if (::testing::Test::HasFailure()) return;

        game_at = *game_v;
        history_at = *history_v;
        if (round.last_announced) next = *round.last_announced + 1;
    }

    // The game starts from what the last kill left (both documents read as such), and its next
    // saves replace the leftovers.
    {
        auto host = std::make_unique<DesktopHost>(FileStore::open(dir), std::nullopt);
        ManualClock clock(1.7e9);
        Restored restored = restore_game(*host, clock, 7);
        EXPECT_EQ(restored.state.stats.solved, game_at);
        EXPECT_EQ(restored.state.history.size(), history_length(history_at));
        save_game(*host, restored.state);
        save_history(*host, restored.state);
        EXPECT_FALSE(fs::exists(dir / "game.tmp"));
        EXPECT_FALSE(fs::exists(dir / "history.tmp"));
    }
    std::printf("crash consistency: %llu kills survived, %llu during a save (temporary file left), "
                "%llu versions saved\n",
                static_cast<unsigned long long>(kills), static_cast<unsigned long long>(mid_save),
                static_cast<unsigned long long>(next - 1));
    RecordProperty("kills", static_cast<int>(kills));
    RecordProperty("kills_during_save", static_cast<int>(mid_save));
}

}  // namespace
}  // namespace tallyrow
