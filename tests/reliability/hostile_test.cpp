// The game in a hostile environment: a data directory that cannot be written, odd HOME and
// XDG_DATA_HOME values, enormous or broken first arguments, and a wall clock far in the future.
// Play goes on through the real GameView in each case.
#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "core/code.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "tests/reliability/storm.hpp"
#include "tests/reliability/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using reliability::ClockMoves;
using reliability::CountingHost;
using reliability::FixedMeasure;
using reliability::LatestHost;
using reliability::read_file;
using reliability::ScopedEnv;
using reliability::Storm;
using reliability::StormReport;
using reliability::TempDir;
using reliability::write_file;

// Collects the store's log lines for the life of the object.
class StoreLog {
public:
    StoreLog() {
        spdlog::drop(STORE_LOGGER);
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text_);
        sink->set_pattern("%l %v");
        spdlog::register_logger(std::make_shared<spdlog::logger>(STORE_LOGGER, sink));
    }
    StoreLog(const StoreLog&) = delete;
    StoreLog& operator=(const StoreLog&) = delete;
    ~StoreLog() { spdlog::drop(STORE_LOGGER); }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(text_.str());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    std::ostringstream text_;
};

constexpr uint64_t EVENTS = 3000;

// Restores a view on the desktop host of `dir`, storms it, and returns the storm's report with
// the number of saves the game asked for.
std::pair<StormReport, uint64_t> play_on(const std::optional<fs::path>& dir, uint64_t seed) {
    auto counting = std::make_unique<CountingHost>(
        std::make_unique<DesktopHost>(FileStore::open(dir), std::nullopt));
    CountingHost& host = *counting;
    ManualClock wall(1.7e9);
    const FixedMeasure measure;
    GameView view = GameView::restore(std::move(counting), wall, measure);
    Storm storm(view, wall, seed);
    StormReport report = storm.run(EVENTS);
    return {report, host.saves};
}

void expect_one_warning_per_save(const StoreLog& log, uint64_t saves, const char* error) {
    const auto lines = log.lines();
    EXPECT_EQ(lines.size(), saves);
    for (const std::string& line : lines) {
        const bool game = line == std::string("warning couldn't save tallyrow/game: ") + error;
        const bool history = line == std::string("warning couldn't save tallyrow/history: ") + error;
        const bool daily = line == std::string("warning couldn't save tallyrow/daily: ") + error;
        EXPECT_TRUE(game || history || daily) << line;
    }
}

TEST(Hostile, DataDirectoryThatIsARegularFile) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    write_file(dir, "not a directory");
    StoreLog log;

    // A seed whose storm plays on the board: another (11) now spends its events in the statistics
    // panel, whose many texts make a press and a release on its close button rare.
    const auto [report, saves] = play_on(dir, 13);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.events, EVENTS);
    EXPECT_GT(saves, 2u);  // the start-up saves, and more during play
    expect_one_warning_per_save(log, saves, "Not a directory");
    EXPECT_EQ(read_file(dir), "not a directory");
}

TEST(Hostile, DataDirectoryBelowARegularFile) {
    TempDir tmp;
    write_file(tmp.path() / "data", "");
    ScopedEnv xdg("XDG_DATA_HOME", (tmp.path() / "data").string());
    StoreLog log;

    const auto [report, saves] = play_on(default_data_dir(), 12);
    EXPECT_EQ(report.failure, "");
    EXPECT_GT(saves, 2u);
    expect_one_warning_per_save(log, saves, "Not a directory");
}

TEST(Hostile, UnwritableFilesLeaveTheEarlierOnesReadable) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "tallyrow";
    {
        // A seed whose storm plays on the board: another (11) now spends its events in the statistics
    // panel, whose many texts make a press and a release on its close button rare.
    const auto [report, saves] = play_on(dir, 13);
        ASSERT_EQ(report.failure, "");
        ASSERT_GT(saves, 0u);
    }
    const std::string game = read_file(dir / "game");
    const std::string history = read_file(dir / "history");
    ASSERT_TRUE(read_game(game).has_value());
    ASSERT_TRUE(read_history(history).has_value());

    // Directories where the temporary files go: no save can write them, even as root.
    for (const char* name : {"game.tmp", "daily.tmp", "history.tmp"}) {
        fs::create_directory(dir / name);
        write_file(dir / name / "keep", "");
    }
    StoreLog log;
    // A seed whose storm plays on the board: another (11) now spends its events in the statistics
    // panel, whose many texts make a press and a release on its close button rare.
    const auto [report, saves] = play_on(dir, 13);
    EXPECT_EQ(report.failure, "");
    EXPECT_GT(saves, 0u);
    expect_one_warning_per_save(log, saves, "Is a directory");
    EXPECT_EQ(read_file(dir / "game"), game);
    EXPECT_EQ(read_file(dir / "history"), history);
}

std::optional<fs::path> user_database_home() {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') return std::nullopt;
    return fs::path(entry->pw_dir);
}

TEST(Hostile, HomeAndXdgDataHomeUnsetEmptyOrRelative) {
    const auto account = user_database_home();
    ASSERT_TRUE(account.has_value()) << "the test account has no home directory";
    const fs::path from_account = *account / ".local/share/tallyrow";
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"/x/data", std::nullopt, fs::path("/x/data/tallyrow")},
        {"/x/data", "", fs::path("/x/data/tallyrow")},
        {std::nullopt, "/h", fs::path("/h/.local/share/tallyrow")},
        {"", "/h", fs::path("/h/.local/share/tallyrow")},
        {"relative/data", "/h", fs::path("/h/.local/share/tallyrow")},
        {".", "/h", fs::path("/h/.local/share/tallyrow")},
        {std::nullopt, std::nullopt, from_account},
        {"", "", from_account},
        {"relative/data", "", from_account},
        {std::nullopt, "relative-home", fs::path("relative-home/.local/share/tallyrow")},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(default_data_dir(), c.expected)
            << "XDG_DATA_HOME " << c.xdg.value_or("(unset)") << ", HOME " << c.home.value_or("(unset)");
    }
}

TEST(Hostile, RelativeHomeSavesBelowTheWorkingDirectory) {
    TempDir tmp;
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path());
    {
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", "relative-home");
        const auto [report, saves] = play_on(default_data_dir(), 15);
        EXPECT_EQ(report.failure, "");
        EXPECT_GT(saves, 0u);
    }
    fs::current_path(before);
    EXPECT_TRUE(read_game(read_file(tmp.path() / "relative-home/.local/share/tallyrow/game")));
}

std::string base64url(const std::string& bytes) {
    static constexpr char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += ALPHABET[(bits >> count) & 63];
        }
    }
    if (count > 0) out += ALPHABET[(bits << (6 - count)) & 63];
    return out;
}

// Starts the game with `argument` as its first command-line argument.
GameView start_with_argument(const std::string& argument, ManualClock& wall,
                             const FixedMeasure& measure) {
    const char* argv[] = {"tallyrow", argument.c_str(), nullptr};
    auto host = std::make_unique<LatestHost>();
    host->link = DesktopHost::first_argument(2, argv);
    return GameView::restore(std::move(host), wall, measure);
}

TEST(Hostile, FirstArgumentOfMegabytesOrNotUtf8StartsNormally) {
    const std::vector<std::string> arguments = {
        std::string(8 << 20, 'A'),                             // valid alphabet, NUL bytes inside
        std::string(4 << 20, '#'),                             // nothing after the last '#'
        std::string(4 << 20, 'x') + "#" + std::string(1 << 20, '9'),
        base64url(std::string(3 << 20, '1') + "=1"),            // a puzzle text of millions of digits
        base64url("4271=35~" + std::string(1 << 20, '9')),      // a time of a million digits
        base64url("4271=35:" + std::string(1 << 20, '+')),      // an operator part of a million
        std::string("\xff\xfe#NDI3MT0zNQ"),                    // not UTF-8: no link at all
        std::string("\xed\xa0\x80#NDI3MT0zNQ"),                // an encoded surrogate
    };
    for (const std::string& argument : arguments) {
        ManualClock wall(1.7e9);
        const FixedMeasure measure;
        GameView view = start_with_argument(argument, wall, measure);
        EXPECT_EQ(view.state().overlay, Overlay::Menu) << argument.substr(0, 20);
        Storm storm(view, wall, 16);
        EXPECT_EQ(storm.run(200).failure, "");
    }
}

TEST(Hostile, FirstArgumentLinkAfterMegabytesOpensThePuzzle) {
    ManualClock wall(1.7e9);
    const FixedMeasure measure;
    GameView view = start_with_argument(std::string(4 << 20, 'x') + "#NDI3MT0zNQ", wall, measure);
    EXPECT_NE(view.state().overlay, Overlay::Menu);
    EXPECT_EQ(view.state().puzzle.digits, (std::vector<uint8_t>{4, 2, 7, 1}));
    EXPECT_EQ(view.state().puzzle.target, 35);
}

TEST(Hostile, WallClockFarInTheFuture) {
    const double year_3000 = 32503680000.0;
    for (double t : {year_3000, 1e15, 1.6e24, 1e300, std::numeric_limits<double>::max()}) {
        auto owned = std::make_unique<LatestHost>();
        LatestHost& host = *owned;
        ManualClock wall(t);
        const FixedMeasure measure;
        GameView view = GameView::restore(std::move(owned), wall, measure);
        Storm storm(view, wall, 17, ClockMoves::Forward);
        const StormReport report = storm.run(EVENTS);
        EXPECT_EQ(report.failure, "") << "clock " << t;

        // Whatever was saved so far-off reads back on the next start.
        ASSERT_TRUE(host.documents.count(std::string(GAME_KEY))) << "clock " << t;
        const auto game = read_game(host.documents[std::string(GAME_KEY)]);
        ASSERT_TRUE(game.has_value()) << "clock " << t;
        EXPECT_TRUE(read_history(host.documents[std::string(HISTORY_KEY)]).has_value());
        GameView again = GameView::restore(std::make_unique<LatestHost>(host), wall, measure);
        EXPECT_EQ(again.state().stats, view.state().stats) << "clock " << t;
        EXPECT_EQ(again.state().puzzle, view.state().puzzle) << "clock " << t;
    }
}

}  // namespace
}  // namespace tallyrow
