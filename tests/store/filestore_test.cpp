/*
 * Exercises FileStore, which keeps each key in its own file inside a data directory. The tests
 * cover where that directory comes from, how a key maps to a file name, and how saves go through a
 * temporary file and a rename so that a failed or cut-short write leaves the previous document in
 * place. An older state.json map answers loads until a key file exists. Further tests cover files
 * that are not regular or are too large, rejected documents kept once as .rejected before being
 * replaced, and what problem() reports after a failed save or once another game holds the
 * directory lock.
 */
#include "game/store/filestore.hpp"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/store/lock.hpp"
#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// Sorted names, so that listings compare equal whatever order the directory returns them in.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(dir)) names.push_back(file.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataDir, ComesFromXdgDataHomeThenHomeThenTheUserDatabase) {
    // Overrides are scoped: each inner block restores the outer value when it ends.
    ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg");
    ScopedEnv home("HOME", "/tmp/home");
    // An absolute XDG_DATA_HOME wins, with the game's folder appended.
    EXPECT_EQ(default_data_dir(), fs::path("/tmp/xdg/tallyrow"));
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        // A relative XDG_DATA_HOME is ignored and HOME is used instead, just as for an empty or
        // unset one below.
        EXPECT_EQ(default_data_dir(), fs::path("/tmp/home/.local/share/tallyrow"));
    }
    {
        ScopedEnv empty("XDG_DATA_HOME", "");
        EXPECT_EQ(default_data_dir(), fs::path("/tmp/home/.local/share/tallyrow"));
    }
    {
        ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
        ScopedEnv empty_home("HOME", "");
        // With HOME empty as well, the home directory comes from the user database entry for the
        // current user.
        const passwd* user = ::getpwuid(::getuid());
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(default_data_dir(), fs::path(user->pw_dir) / ".local/share/tallyrow");
    }
}

TEST(KeyFile, IsNamedAfterTheLastPartOfTheKey) {
    // Only the last slash-separated part of a key names the file, so keys with different prefixes
    // but the same last part share a file.
    EXPECT_EQ(key_file("/d", "tallyrow/game"), fs::path("/d/game"));
    EXPECT_EQ(key_file("/d", "a/b/history"), fs::path("/d/history"));
    EXPECT_EQ(key_file("/d", "theme"), fs::path("/d/theme"));
}

TEST(FileStore, FirstStartCreatesTheDirectoryOnFirstSave) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "deeper" / "tallyrow";
    FileStore store = FileStore::open(dir);
    // Opening and loading create nothing on disk; the directory, parents included, first appears
    // with a save.
    EXPECT_FALSE(store.load("tallyrow/game"));
    EXPECT_FALSE(fs::exists(dir));

    store.save("tallyrow/game", "first");
    store.save("tallyrow/game", "second");
    EXPECT_EQ(read_file(dir / "game"), "second");
    EXPECT_EQ(store.load("tallyrow/game"), "second");
    // Repeated saves leave only the key file, with no temporary file beside it.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"game"});  // no temporary file left
    EXPECT_FALSE(store.load("tallyrow/history"));

    struct stat info {};
    ASSERT_EQ(::stat((dir / "game").c_str(), &info), 0);
    // umask has no read-only form, so it is set and at once restored in order to learn the current
    // mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The new file gets the usual 0666 less the umask, the same as a file created with default
    // permissions.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(FileStore, LegacyStateFileAnswersUntilAKeyFileExists) {
    TempDir tmp;
    // The spaces around the object show that surrounding whitespace is allowed in the legacy map.
    const std::string legacy =
        R"( {"tallyrow/game":"G","tallyrow/history":"[]","tallyrow/theme":"dark"} )";
    write_file(tmp.path() / "state.json", legacy);
    FileStore store = FileStore::open(tmp.path());
    EXPECT_EQ(store.load("tallyrow/game"), "G");
    EXPECT_EQ(store.load("tallyrow/history"), "[]");
    EXPECT_EQ(store.load("tallyrow/theme"), "dark");
    EXPECT_FALSE(store.load("tallyrow/other"));

    store.save("tallyrow/game", "new");
    // Once the key file exists it answers for its key, while other keys still come from the legacy
    // map.
    EXPECT_EQ(store.load("tallyrow/game"), "new");
    EXPECT_EQ(store.load("tallyrow/history"), "[]");
    // Saving never rewrites state.json.
    EXPECT_EQ(read_file(tmp.path() / "state.json"), legacy);
}

TEST(FileStore, UnusableLegacyFilesGiveAnEmptyMap) {
    // Only an object of string values with unique-or-repeated keys is usable; any other shape
    // reads as an empty map, so even the valid-looking game value is lost.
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
    // An empty key file still counts as the document and hides the legacy value.
    EXPECT_EQ(store.load("tallyrow/game"), "");
    // A key file that is not valid UTF-8 is passed over, and the legacy value answers instead.
    EXPECT_EQ(store.load("tallyrow/history"), "h");
}

TEST(FileStore, AnythingButARegularFileIsNoDocument) {
    TempDir tmp;
    // A directory, a FIFO and a link to /dev/zero are each refused before any read, so load
    // neither blocks nor runs forever.
    fs::create_directory(tmp.path() / "game");
    ASSERT_EQ(::mkfifo((tmp.path() / "history").c_str(), 0600), 0);  // would block a plain read
    fs::create_symlink("/dev/zero", tmp.path() / "theme");           // would never end
    FileStore store = FileStore::open(tmp.path());
    EXPECT_FALSE(store.load("tallyrow/game"));
    EXPECT_FALSE(store.load("tallyrow/history"));
    EXPECT_FALSE(store.load("tallyrow/theme"));
}

TEST(FileStore, WithoutADirectoryNothingIsReadOrWritten) {
    // With no directory, save is a silent no-op and load finds nothing.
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
    // The earlier failure left theme.tmp behind, which does not affect saves of other keys.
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
    // The failed write left the previous history untouched.
    EXPECT_EQ(store.load("tallyrow/history"), "kept too");
}

// Caps the size of files this process may write, as a full disk would.
class FileSizeLimit {
  public:
    // Lowers only the soft limit and ignores SIGXFSZ, so a write past the cap fails with EFBIG
    // instead of killing the process. The destructor restores both limit and handler.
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
    // The limits in force before, restored on destruction.
    rlimit old_{};
    // Handler replaced by SIG_IGN, put back on destruction.
    void (*previous_handler_)(int) = nullptr;
};

TEST(FileStore, WriteCutShortKeepsThePreviousDocument) {
    TempDir tmp;
    FileStore store = FileStore::open(tmp.path());
    store.save("tallyrow/game", "the old game");
    LogCapture log;
    {
        // A 16-byte cap against a 4096-byte document cuts the write short; the limit ends with the
        // block, before the checks below.
        FileSizeLimit limit(16);
        store.save("tallyrow/game", std::string(4096, 'x'));
    }
    EXPECT_EQ(log.text(),
              "warning tallyrow_game::store: couldn't save tallyrow/game: File too large\n");
    EXPECT_EQ(store.load("tallyrow/game"), "the old game");
    // The partial temporary file is removed, not left beside the key file.
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"game"});  // no half-written .tmp
    store.save("tallyrow/game", "the new game");
    EXPECT_EQ(store.load("tallyrow/game"), "the new game");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"game"});
}

TEST(FileStore, FailedSaveUnderAFileWarnsWithTheSystemError) {
    TempDir tmp;
    // A regular file where the data directory should be, so running as root does not help.
    write_file(tmp.path() / "tallyrow", "not a directory");
    // A regular file stands where the data directory should be, so every save fails with ENOTDIR
    // and the file is left unchanged.
    FileStore store = FileStore::open(tmp.path() / "tallyrow");
    LogCapture log;
    store.save("tallyrow/game", "{}");
    store.save("tallyrow/history", "[]");
    EXPECT_EQ(log.text(),
              "warning tallyrow_game::store: couldn't save tallyrow/game: Not a directory\n"
              "warning tallyrow_game::store: couldn't save tallyrow/history: Not a directory\n");
    EXPECT_EQ(read_file(tmp.path() / "tallyrow"), "not a directory");
}

// A sparse file of the given size; false when the file system cannot hold one.
bool make_sparse(const fs::path& path, std::uintmax_t bytes) {
    std::error_code error;
    write_file(path, "");
    fs::resize_file(path, bytes, error);
    return !error && fs::file_size(path) == bytes;
}

TEST(FileStore, FilesLargerThanTheBoundAreUnreadableAndNeverExhaustMemory) {
    TempDir tmp;
    // Far larger than memory: reserving room for it would throw.
    if (!make_sparse(tmp.path() / "game", std::uintmax_t{1} << 40) ||
        !make_sparse(tmp.path() / "state.json", std::uintmax_t{1} << 40)) {
        GTEST_SKIP() << "no sparse files here";
    }
    // Just over the bound, and all zero bytes, which would pass for UTF-8 text.
    ASSERT_TRUE(make_sparse(tmp.path() / "history", MAX_DOCUMENT_BYTES + 1));
    std::optional<FileStore> store;
    ASSERT_NO_THROW(store = FileStore::open(tmp.path()));
    // Both oversized files read as no document, without throwing.
    EXPECT_NO_THROW(EXPECT_FALSE(store->load("tallyrow/game")));
    EXPECT_NO_THROW(EXPECT_FALSE(store->load("tallyrow/history")));
    EXPECT_LT(MAX_DOCUMENT_BYTES, std::size_t{64} << 20);
    EXPECT_GT(MAX_DOCUMENT_BYTES, std::size_t{4} << 20);  // ten times the largest history
}

TEST(FileStore, ALinkLeftAsTheTemporaryFileIsReplacedNotWrittenThrough) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    fs::create_directory(dir);
    write_file(tmp.path() / "victim", "precious");
    // Pre-placed links at the temporary names: one to a file outside the directory, one pointing
    // nowhere.
    fs::create_symlink(tmp.path() / "victim", dir / "game.tmp");
    fs::create_symlink(tmp.path() / "absent", dir / "history.tmp");  // a dangling one
    FileStore store = FileStore::open(dir);
    store.save("tallyrow/game", "the game");
    store.save("tallyrow/history", "[]");
    // The link's target keeps its content and the dangling target is never created, so the save
    // replaced the link rather than writing through it.
    EXPECT_EQ(read_file(tmp.path() / "victim"), "precious");
    EXPECT_FALSE(fs::exists(tmp.path() / "absent"));
    // symlink_status does not follow links, so these checks confirm that the key files are now
    // real files.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "game")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "history")));
    EXPECT_EQ(store.load("tallyrow/game"), "the game");
    EXPECT_EQ(store.load("tallyrow/history"), "[]");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"game", "history"}));
}

TEST(FileStore, ARejectedDocumentIsKeptOnceBeforeItIsReplaced) {
    TempDir tmp;
    write_file(tmp.path() / "history", "[{\"broken\":");
    write_file(tmp.path() / "history.rejected", "an older one");
    FileStore store = FileStore::open(tmp.path());
    EXPECT_EQ(store.load("tallyrow/history"), "[{\"broken\":");
    // Marks the loaded document as rejected, so the next save first moves the current file aside.
    store.keep_rejected("tallyrow/history");
    {
        LogCapture log;
        // Two saves but one warning: the rejected file is kept only on the first, and it replaces
        // the older .rejected.
        store.save("tallyrow/history", "[]");
        store.save("tallyrow/history", "[1]");
        const std::string file = (tmp.path() / "history").string();
        EXPECT_EQ(log.text(), "warning tallyrow_game::store: kept the unreadable " + file + " as " +
                                  file + ".rejected\n");
    }
    EXPECT_EQ(read_file(tmp.path() / "history.rejected"), "[{\"broken\":");
    EXPECT_EQ(store.load("tallyrow/history"), "[1]");
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"history", "history.rejected"}));
}

TEST(FileStore, AKeyFileTheStoreCannotReadIsKeptToo) {
    TempDir tmp;
    // A key file that is not valid UTF-8 cannot be read, so it is kept as game.rejected on save
    // without any keep_rejected call.
    write_file(tmp.path() / "game", "\xff\xfe not text");
    // The legacy document answers instead, and may well be accepted; the key file is kept anyway.
    write_file(tmp.path() / "state.json", R"({"tallyrow/game":"legacy"})");
    FileStore store = FileStore::open(tmp.path());
    EXPECT_EQ(store.load("tallyrow/game"), "legacy");
    store.save("tallyrow/game", "new");
    EXPECT_EQ(read_file(tmp.path() / "game.rejected"), "\xff\xfe not text");
    EXPECT_EQ(read_file(tmp.path() / "game"), "new");
    EXPECT_EQ(read_file(tmp.path() / "state.json"), R"({"tallyrow/game":"legacy"})");
}

TEST(FileStore, RejectedLegacyDocumentsAndMissingFilesKeepNothing) {
    TempDir tmp;
    write_file(tmp.path() / "state.json", R"({"tallyrow/game":"bad"})");
    FileStore store = FileStore::open(tmp.path());
    ASSERT_EQ(store.load("tallyrow/game"), "bad");
    // The rejected text came from the legacy map, so no key file exists to keep: no warning and no
    // .rejected file.
    store.keep_rejected("tallyrow/game");
    LogCapture log;
    store.save("tallyrow/game", "new");
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"game", "state.json"}));
}

TEST(FileStore, ARejectedDocumentThatCannotBeKeptIsNotReplaced) {
    TempDir tmp;
    write_file(tmp.path() / "game", "bad");
    // A non-empty directory at the .rejected name stops the keep, and the save then fails rather
    // than overwriting the unkept file.
    fs::create_directories(tmp.path() / "game.rejected" / "occupied");
    FileStore store = FileStore::open(tmp.path());
    store.keep_rejected("tallyrow/game");
    {
        LogCapture log;
        store.save("tallyrow/game", "new");
        EXPECT_EQ(log.text(),
                  "warning tallyrow_game::store: couldn't save tallyrow/game: Is a directory\n");
    }
    EXPECT_EQ(read_file(tmp.path() / "game"), "bad");
    // The failed save leaves no temporary file.
    EXPECT_FALSE(fs::exists(tmp.path() / "game.tmp"));
}

// A failed save shows as the store's problem until the document is written: every later save,
// of any key, writes it again first, and nothing on disk is touched while it fails.
TEST(FileStore, AFailedSaveIsAProblemUntilALaterSaveWritesIt) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    // The store shares a lock taken on the directory; the lock file shows up in the final listing.
    FileStore store = FileStore::open(dir, std::make_shared<DataLock>(DataLock::take(dir)));
    store.save("tallyrow/game", "one");
    store.save("tallyrow/history", "[1]");
    EXPECT_EQ(store.problem(), std::nullopt);

    // A directory at the temporary file's name blocks the save, even as root.
    fs::create_directories(dir / "history.tmp" / "in-the-way");
    store.save("tallyrow/history", "[1,2]");
    // SaveProblem holds the kind and the errno of the failure.
    EXPECT_EQ(store.problem(), (SaveProblem{SaveProblem::Kind::Failed, EISDIR}));
    // Another key still saves, but the failed history stays pending and the problem remains.
    store.save("tallyrow/game", "two");  // saved; the history still is not
    EXPECT_EQ(store.problem(), (SaveProblem{SaveProblem::Kind::Failed, EISDIR}));
    EXPECT_EQ(read_file(dir / "game"), "two");
    EXPECT_EQ(read_file(dir / "history"), "[1]");

    fs::remove_all(dir / "history.tmp");
    // Saving any key first writes the pending history; once that succeeds, the problem clears.
    store.save("tallyrow/game", "three");
    EXPECT_EQ(store.problem(), std::nullopt);
    EXPECT_EQ(read_file(dir / "history"), "[1,2]");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"game", "history", "lock"}));
}

// Once another game holds the directory, nothing is written over its files.
TEST(FileStore, NoSaveAfterAnotherGameTookTheDirectory) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    FileStore store = FileStore::open(dir, std::make_shared<DataLock>(DataLock::take(dir)));
    store.save("tallyrow/game", "mine");
    // Deleting the lock file lets a second lock be taken on the same directory, standing in for
    // another game.
    fs::remove(dir / LOCK_FILE_NAME);
    const DataLock other = DataLock::take(dir);
    ASSERT_EQ(other.state(), DataLock::State::Held);
    write_file(dir / "game", "theirs");
    {
        LogCapture log;
        store.save("tallyrow/game", "mine again");
        EXPECT_THAT(log.text(), HasSubstr("couldn't save tallyrow/game: another game holds"));
    }
    // Taken carries no errno, so the code is 0.
    EXPECT_EQ(store.problem(), (SaveProblem{SaveProblem::Kind::Taken, 0}));
    EXPECT_EQ(read_file(dir / "game"), "theirs");
}

// A directory that cannot be written gives no lock, and says so before the first save.
TEST(FileStore, AReadOnlyLockIsAProblemFromTheStart) {
    TempDir tmp;
    write_file(tmp.path() / "file", "");
    // The lock cannot be taken under a regular file, so problem() reports ENOTDIR before any save
    // and still does after one.
    const fs::path dir = tmp.path() / "file" / "tallyrow";
    FileStore store = FileStore::open(dir, std::make_shared<DataLock>(DataLock::take(dir)));
    EXPECT_EQ(store.problem(), (SaveProblem{SaveProblem::Kind::Failed, ENOTDIR}));
    store.save("tallyrow/game", "x");
    EXPECT_EQ(store.problem(), (SaveProblem{SaveProblem::Kind::Failed, ENOTDIR}));
}

}  // namespace
}  // namespace tallyrow
