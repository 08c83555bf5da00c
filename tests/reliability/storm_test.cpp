// Pointer storms through the real GameView: seeded random presses, moves, releases,
// cancellations and wheel turns over every screen, with the wall clock jumping across midnight
// UTC and before 1970. The game's invariants must hold after every single event.
//
// TALLYROW_STORM_EVENTS (default 100000, split over the starts below; 30000 under AddressSanitizer,
// which makes every event several times slower) and TALLYROW_STORM_SEED (default 1) set the run.
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "game/store/documents.hpp"
#include "tests/reliability/storm.hpp"
#include "tests/reliability/support.hpp"

namespace tallyrow {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Enough for a storm that starts with a full history to find its way out to every screen, now
// that a press on a list row only taps once the pointer comes up close by.
constexpr uint64_t DEFAULT_EVENTS = 60000;
#else
constexpr uint64_t DEFAULT_EVENTS = 100000;
#endif

using reliability::env_count;
using reliability::FixedMeasure;
using reliability::LatestHost;
using reliability::Shown;
using reliability::Storm;
using reliability::StormReport;

Puzzle puzzle_427() {
    return Puzzle{{4, 2, 7},
                  {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)},
                  35,
                  {Op::Sub}};
}

// A history one entry short of full, so the storm's first skips and solves trim it.
std::string nearly_full_history() {
    std::vector<Entry> history;
    for (std::size_t i = 0; i + 1 < HISTORY_LIMIT; ++i) {
        Entry entry;
        entry.puzzle = puzzle_427();
        if (i % 3 != 0) {
            entry.solved = entry.puzzle.solution;
            entry.time = 4.0f + static_cast<float>(i % 50);
            entry.streak = static_cast<uint32_t>(i % 7);
        }
        entry.started = 1.6e9 + 60.0 * static_cast<double>(i);
        if (i % 5 == 0) entry.daily = 18500 + i;
        history.push_back(entry);
    }
    return write_history(history);
}

struct Start {
    const char* name;
    bool full_history;

    friend void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }
};

class PointerStorm : public ::testing::TestWithParam<Start> {};

TEST_P(PointerStorm, InvariantsHoldAfterEveryEvent) {
    const uint64_t events = env_count("TALLYROW_STORM_EVENTS", DEFAULT_EVENTS) / 2;
    const uint64_t seed = env_count("TALLYROW_STORM_SEED", 1) + (GetParam().full_history ? 1000 : 0);

    auto owned = std::make_unique<LatestHost>();
    LatestHost& host = *owned;
    if (GetParam().full_history) host.documents[std::string(HISTORY_KEY)] = nearly_full_history();
    ManualClock wall(1.7e9);
    const FixedMeasure measure;
    GameView view = GameView::restore(std::move(owned), wall, measure);

    Storm storm(view, wall, seed);
    const StormReport report = storm.run(events);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.events, events);

    // The storm went everywhere.
    for (Shown screen : {Shown::Menu, Shown::Help, Shown::Settings, Shown::History, Shown::Board}) {
        EXPECT_TRUE(report.screens.count(screen)) << "screen " << static_cast<int>(screen);
    }
    // What it saved last reads back.
    ASSERT_TRUE(host.documents.count(std::string(GAME_KEY)));
    EXPECT_TRUE(read_game(host.documents[std::string(GAME_KEY)]).has_value());
    if (host.documents.count(std::string(HISTORY_KEY))) {
        const auto history = read_history(host.documents[std::string(HISTORY_KEY)]);
        ASSERT_TRUE(history.has_value());
        EXPECT_LE(history->size(), HISTORY_LIMIT);
    }
    std::printf("pointer storm (%s, seed %llu): %llu events, %llu draws, %llu saves, %llu puzzle "
                "changes, %llu solves, largest history %zu\n",
                GetParam().name, static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(report.events),
                static_cast<unsigned long long>(report.draws),
                static_cast<unsigned long long>(host.saves),
                static_cast<unsigned long long>(report.puzzles),
                static_cast<unsigned long long>(report.solves), report.most_history);
}

INSTANTIATE_TEST_SUITE_P(Starts, PointerStorm,
                         ::testing::Values(Start{"fresh", false}, Start{"full_history", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallyrow
