// Two copies of the game saving at once share the same files without coordination. The last
// completed save wins, but every file must always be some whole document.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "tests/reliability/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using reliability::TempDir;

// Copy `who` saves documents made only of its own letter, each of a different length, so a file
// mixed from two saves, or cut short, matches neither copy's document.
std::string document(char who, uint64_t n) {
    return "[\"" + std::string(200 + (n * 7919) % 20000, who) + "\"]";
}

bool whole(const std::string& text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
    const char who = text[2];
    if (who != 'a' && who != 'b') return false;
    return text == "[\"" + std::string(text.size() - 4, who) + "\"]";
}

[[noreturn]] void save_forever(const fs::path& dir, char who) {
    FileStore store = FileStore::open(dir);
    for (uint64_t n = 0;; ++n) store.save(GAME_KEY, document(who, n));
}

TEST(ConcurrentSaves, EveryReadIsAWholeDocument) {
    TempDir tmp(fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
    const fs::path dir = tmp.path() / "tallyrow";
    FileStore::open(dir).save(GAME_KEY, document('a', 0));

    pid_t copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = ::fork();
        if (copies[i] == 0) save_forever(dir, i == 0 ? 'a' : 'b');
    }
    const FileStore reader = FileStore::open(dir);
    int torn = 0;
    std::string example;
    for (int i = 0; i < 20000 && torn < 5; ++i) {
        const auto text = reader.load(GAME_KEY);
        if (!text || !whole(*text)) {
            ++torn;
            if (example.empty()) example = text ? text->substr(0, 60) + "…" : "(none)";
        }
    }
    for (pid_t pid : copies) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(torn, 0) << "a read found a damaged document, for example " << example;
    const auto last = FileStore::open(dir).load(GAME_KEY);
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(whole(*last));
}

}  // namespace
}  // namespace tallyrow
