/*
 * Checks the two hosts the game stores through: MemoryHost keeps documents in memory and records
 * each save, feedback and share request it gets, while DesktopHost takes its launch link from the
 * command line and, opened without a directory, neither loads, stores nor shares anything.
 */
#include "game/store/host.hpp"

#include <gtest/gtest.h>

namespace tallyrow {
namespace {

TEST(MemoryHost, StoresAndRecords) {
    MemoryHost host;
    EXPECT_FALSE(host.load("tallyrow/game"));
    // The second save replaces the stored text, yet both calls stay in the saves record, so the
    // count is 2.
    host.save("tallyrow/game", "a");
    host.save("tallyrow/game", "b");
    EXPECT_EQ(host.load("tallyrow/game"), "b");
    EXPECT_EQ(host.saves.size(), 2u);
    host.feedback(2);
    EXPECT_EQ(host.feedbacks, std::vector<uint8_t>{2});
    EXPECT_FALSE(host.share("text"));
    // Share fails until share_accepts is set, so a test can choose either outcome.
    host.share_accepts = true;
    EXPECT_TRUE(host.share("text"));
}

TEST(DesktopHost, LaunchLinkIsTheFirstArgumentWhenItIsText) {
    const char* none[] = {"tallyrow"};
    // Argument zero is the program name, so with one argument there is no link; a zero count with
    // a null array likewise gives none.
    EXPECT_FALSE(DesktopHost::first_argument(1, none));
    const char* two[] = {"tallyrow", "https://example.org/#NDI3PTM1", "ignored"};
    EXPECT_EQ(DesktopHost::first_argument(3, two), "https://example.org/#NDI3PTM1");
    const char* empty[] = {"tallyrow", ""};
    EXPECT_EQ(DesktopHost::first_argument(2, empty), "");
    const char* bad[] = {"tallyrow", "\xff\xfe#abc"};
    // Bytes that are not valid text make the argument count as absent, while an empty argument is
    // kept as empty text.
    EXPECT_FALSE(DesktopHost::first_argument(2, bad));
    EXPECT_FALSE(DesktopHost::first_argument(0, nullptr));

    DesktopHost host(FileStore::open(std::nullopt), "link");
    EXPECT_EQ(host.launch_link(), "link");
    EXPECT_EQ(host.insets(), Insets{});
    EXPECT_FALSE(host.share("anything"));
    EXPECT_FALSE(host.load("tallyrow/game"));
    host.save("tallyrow/game", "x");  // no directory: nothing happens
    EXPECT_FALSE(host.load("tallyrow/game"));
}

}  // namespace
}  // namespace tallyrow
