#include "game/store/lock.hpp"

#include <sys/stat.h>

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

TEST(DataLock, NoLockWhereNoRegularFileCanBeOpened) {
    TempDir temp;
    const fs::path dir = temp.path() / "tallyrow";
    fs::create_directories(dir);
    // A pipe in the lock file's place would block an ordinary open.
    ASSERT_EQ(::mkfifo((dir / LOCK_FILE_NAME).c_str(), 0600), 0);
    const DataLock fifo = DataLock::take(dir);
    EXPECT_EQ(fifo.state(), DataLock::State::Unavailable);
    EXPECT_NE(fifo.error(), 0);
    // A file where the directory should be.
    const fs::path file = temp.path() / "plain";
    testing::write_file(file, "x");
    EXPECT_EQ(DataLock::take(file).state(), DataLock::State::Unavailable);
}

}  // namespace
}  // namespace tallyrow
