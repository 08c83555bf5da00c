#include "game/store/lock.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// flock belongs to an open file, so a second take in this same process meets the first one
// exactly as another game would.
TEST(DataLock, OneHolderAtATimeAndFreeAgainWhenItEnds) {
    TempDir temp;
    const fs::path dir = temp.path() / "new" / "tallyrow";
    {
        DataLock first = DataLock::take(dir);
        EXPECT_EQ(first.state(), DataLock::State::Held);
        EXPECT_TRUE(fs::is_regular_file(dir / LOCK_FILE_NAME));
        DataLock second = DataLock::take(dir);
        EXPECT_EQ(second.state(), DataLock::State::Busy);
        // Moving the holder keeps the lock held.
        DataLock moved = std::move(first);
        EXPECT_EQ(DataLock::take(dir).state(), DataLock::State::Busy);
    }
    EXPECT_EQ(DataLock::take(dir).state(), DataLock::State::Held);
}

// Whatever else stands at the lock's name is kept aside as "lock.rejected" and a fresh file is
// locked; a link's target is never created or written.
TEST(DataLock, AnythingButARegularFileIsSetAsideAndTheLockMadeAfresh) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock, const fs::path& outside);
    };
    const Case cases[] = {
        {"dangling link",
         [](const fs::path& lock, const fs::path& outside) {
             fs::create_symlink(outside / "missing", lock);
         }},
        {"link to a file",
         [](const fs::path& lock, const fs::path& outside) {
             testing::write_file(outside / "precious", "keep me");
             fs::create_symlink(outside / "precious", lock);
         }},
        {"pipe", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0600); }},
        {"directory",
         [](const fs::path& lock, const fs::path&) {
             fs::create_directory(lock);
             testing::write_file(lock / "inside", "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path dir = temp.path() / "tallyrow";
        const fs::path outside = temp.path() / "outside";
        fs::create_directories(dir);
        fs::create_directories(outside);
        const fs::path lock = dir / LOCK_FILE_NAME;
        c.make(lock, outside);
        const auto kind = fs::symlink_status(lock).type();

        DataLock first = DataLock::take(dir);
        EXPECT_EQ(first.state(), DataLock::State::Held);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_EQ(fs::symlink_status(dir / "lock.rejected").type(), kind);
        EXPECT_FALSE(fs::exists(outside / "missing"));
        if (fs::exists(outside / "precious")) {
            EXPECT_EQ(testing::read_file(outside / "precious"), "keep me");
        }
        EXPECT_EQ(DataLock::take(dir).state(), DataLock::State::Busy);
    }
}

TEST(DataLock, WithoutALockAWritableDirectoryIsUnavailableAndAnUnwritableOneReadOnly) {
    TempDir temp;
    // The odd thing cannot be kept aside: a full directory already stands at its other name.
    const fs::path dir = temp.path() / "tallyrow";
    fs::create_directories(dir / LOCK_FILE_NAME);
    fs::create_directories(dir / "lock.rejected" / "full");
    const DataLock blocked = DataLock::take(dir);
    EXPECT_EQ(blocked.state(), DataLock::State::Unavailable);
    EXPECT_NE(blocked.error(), 0);
    EXPECT_TRUE(fs::is_directory(dir / LOCK_FILE_NAME));
    // A file where the directory should be: nothing can be made there.
    const fs::path file = temp.path() / "plain";
    testing::write_file(file, "x");
    const DataLock below = DataLock::take(file / "tallyrow");
    EXPECT_EQ(below.state(), DataLock::State::ReadOnly);
    EXPECT_EQ(below.error(), ENOTDIR);
    EXPECT_EQ(testing::read_file(file), "x");
}

// A lock file removed while the game runs is taken again; a directory moved aside and made anew
// by another game is that game's from then on, even after it ends.
TEST(DataLock, ConfirmRetakesAMissingLockAndGivesUpToAnotherGame) {
    TempDir temp;
    const fs::path dir = temp.path() / "tallyrow";
    DataLock game = DataLock::take(dir);
    ASSERT_EQ(game.state(), DataLock::State::Held);
    EXPECT_EQ(game.confirm(), DataLock::State::Held);

    fs::remove(dir / LOCK_FILE_NAME);
    EXPECT_EQ(game.confirm(), DataLock::State::Held);
    EXPECT_TRUE(fs::is_regular_file(dir / LOCK_FILE_NAME));
    EXPECT_EQ(DataLock::take(dir).state(), DataLock::State::Busy);

    fs::rename(dir, temp.path() / "aside");
    {
        DataLock other = DataLock::take(dir);
        ASSERT_EQ(other.state(), DataLock::State::Held);
        EXPECT_EQ(game.confirm(), DataLock::State::Busy);
    }
    EXPECT_EQ(game.confirm(), DataLock::State::Busy);
}

}  // namespace
}  // namespace tallyrow
