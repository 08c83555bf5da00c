#include "game/store/filestore.hpp"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;

void write_file(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(dir)) names.push_back(file.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataDir, ComesFromXdgDataHomeThenHomeThenTheUserDatabase) {
    ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg");
    ScopedEnv home("HOME", "/tmp/home");
    EXPECT_EQ(default_data_dir(), fs::path("/tmp/xdg/tallyrow"));
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(default_data_dir(), fs::path("/tmp/home/.local/share/tallyrow"));
    }
    {
        ScopedEnv empty("XDG_DATA_HOME", "");
        EXPECT_EQ(default_data_dir(), fs::path("/tmp/home/.local/share/tallyrow"));
    }
    {
        ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
        ScopedEnv empty_home("HOME", "");
        const passwd* user = ::getpwuid(::getuid());
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(default_data_dir(), fs::path(user->pw_dir) / ".local/share/tallyrow");
    }
}

TEST(KeyFile, IsNamedAfterTheLastPartOfTheKey) {
    EXPECT_EQ(key_file("/d", "tallyrow/game"), fs::path("/d/game"));
    EXPECT_EQ(key_file("/d", "a/b/history"), fs::path("/d/history"));
    EXPECT_EQ(key_file("/d", "theme"), fs::path("/d/theme"));
}

TEST(FileStore, FirstStartCreatesTheDirectoryOnFirstSave) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "deeper" / "tallyrow";
    FileStore store = FileStore::open(dir);
    EXPECT_FALSE(store.load("tallyrow/game"));
    EXPECT_FALSE(fs::exists(dir));

    store.save("tallyrow/game", "first");
    store.save("tallyrow/game", "second");
    EXPECT_EQ(read_file(dir / "game"), "second");
    EXPECT_EQ(store.load("tallyrow/game"), "second");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"game"});  // no temporary file left
    EXPECT_FALSE(store.load("tallyrow/history"));

    struct stat info {};
    ASSERT_EQ(::stat((dir / "game").c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(FileStore, LegacyStateFileAnswersUntilAKeyFileExists) {
    TempDir tmp;
    const std::string legacy =
        R"( {"tallyrow/game":"G","tallyrow/history":"[]","tallyrow/theme":"dark"} )";
    write_file(tmp.path() / "state.json", legacy);
    FileStore store = FileStore::open(tmp.path());
    EXPECT_EQ(store.load("tallyrow/game"), "G");
    EXPECT_EQ(store.load("tallyrow/history"), "[]");
    EXPECT_EQ(store.load("tallyrow/theme"), "dark");
    EXPECT_FALSE(store.load("tallyrow/other"));

    store.save("tallyrow/game", "new");
    EXPECT_EQ(store.load("tallyrow/game"), "new");
    EXPECT_EQ(store.load("tallyrow/history"), "[]");
    EXPECT_EQ(read_file(tmp.path() / "state.json"), legacy);
}

TEST(FileStore, UnusableLegacyFilesGiveAnEmptyMap) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"tallyrow/game":"a","tallyrow/game":"b"})", "b"},  // the later value wins
        {R"({"tallyrow/game":"a","n":1})", std::nullopt},
        {R"({"tallyrow/game":"a"} x)", std::nullopt},
        {R"(["tallyrow/game","a"])", std::nullopt},
        {"{\"tallyrow/game\":\"caf\xe9\"}", std::nullopt},
        {"", std::nullopt},
        {R"({"tallyrow/game":"a","deep":)" + std::string(200000, '[') + std::string(200000, ']') +
             "}",
         std::nullopt},
    };
    for (const auto& [text, game] : cases) {
        TempDir tmp;
        write_file(tmp.path() / "state.json", text);
        EXPECT_EQ(FileStore::open(tmp.path()).load("tallyrow/game"), game) << text.substr(0, 60);
    }
}

TEST(FileStore, KeyFileWinsEvenWhenEmptyButNotWhenItIsNotText) {
    TempDir tmp;
    write_file(tmp.path() / "state.json", R"({"tallyrow/game":"old","tallyrow/history":"h"})");
    write_file(tmp.path() / "game", "");
    write_file(tmp.path() / "history", "caf\xe9");
    FileStore store = FileStore::open(tmp.path());
    EXPECT_EQ(store.load("tallyrow/game"), "");
    EXPECT_EQ(store.load("tallyrow/history"), "h");
}

TEST(FileStore, AnythingButARegularFileIsNoDocument) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "game");
    ASSERT_EQ(::mkfifo((tmp.path() / "history").c_str(), 0600), 0);  // would block a plain read
    fs::create_symlink("/dev/zero", tmp.path() / "theme");           // would never end
    FileStore store = FileStore::open(tmp.path());
    EXPECT_FALSE(store.load("tallyrow/game"));
    EXPECT_FALSE(store.load("tallyrow/history"));
    EXPECT_FALSE(store.load("tallyrow/theme"));
}

TEST(FileStore, WithoutADirectoryNothingIsReadOrWritten) {
    FileStore store = FileStore::open(std::nullopt);
    LogCapture log;
    store.save("tallyrow/game", "x");
    EXPECT_FALSE(store.load("tallyrow/game"));
    EXPECT_EQ(log.text(), "");
}

TEST(FileStore, FailedSaveWarnsAndKeepsThePreviousDocument) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    FileStore store = FileStore::open(dir);
    store.save("tallyrow/game", "kept");
    store.save("tallyrow/history", "kept too");

    // A directory where the key file should be: the write succeeds, the rename fails.
    fs::create_directory(dir / "theme");
    {
        LogCapture log;
        store.save("tallyrow/theme", "dark");
        EXPECT_EQ(log.text(),
                  "warning tallyrow_game::store: couldn't save tallyrow/theme: "
                  "Is a directory\n");
    }
    store.save("tallyrow/game", "again");  // a left temporary file does not get in the way
    EXPECT_EQ(store.load("tallyrow/game"), "again");

    // A directory where the temporary file should be: the write fails.
    fs::create_directory(dir / "history.tmp");
    {
        LogCapture log;
        store.save("tallyrow/history", "lost");
        EXPECT_EQ(log.text(),
                  "warning tallyrow_game::store: couldn't save tallyrow/history: "
                  "Is a directory\n");
    }
    EXPECT_EQ(store.load("tallyrow/history"), "kept too");
}

// Caps the size of files this process may write, as a full disk would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_handler_);
    }

  private:
    rlimit old_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(FileStore, WriteCutShortKeepsThePreviousDocument) {
    TempDir tmp;
    FileStore store = FileStore::open(tmp.path());
    store.save("tallyrow/game", "the old game");
    LogCapture log;
    {
        FileSizeLimit limit(16);
        store.save("tallyrow/game", std::string(4096, 'x'));
    }
    EXPECT_EQ(log.text(),
              "warning tallyrow_game::store: couldn't save tallyrow/game: File too large\n");
    EXPECT_EQ(store.load("tallyrow/game"), "the old game");
    store.save("tallyrow/game", "the new game");
    EXPECT_EQ(store.load("tallyrow/game"), "the new game");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"game"});
}

TEST(FileStore, FailedSaveUnderAFileWarnsWithTheSystemError) {
    TempDir tmp;
    // A regular file where the data directory should be, so running as root does not help.
    write_file(tmp.path() / "tallyrow", "not a directory");
    FileStore store = FileStore::open(tmp.path() / "tallyrow");
    LogCapture log;
    store.save("tallyrow/game", "{}");
    store.save("tallyrow/history", "[]");
    EXPECT_EQ(log.text(),
              "warning tallyrow_game::store: couldn't save tallyrow/game: Not a directory\n"
              "warning tallyrow_game::store: couldn't save tallyrow/history: Not a directory\n");
    EXPECT_EQ(read_file(tmp.path() / "tallyrow"), "not a directory");
}

}  // namespace
}  // namespace tallyrow
