// The game-document reader on arbitrary text. A document it accepts writes back to a document
// that reads as the same game, and restoring from it gives a state whose tray offers each kind once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/restore.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto game = read_game(text);
    if (!game) return 0;

    // What is written never carries the history kept inside older documents.
    SavedGame expected = *game;
    expected.history.clear();
    expected.skipped.clear();
    if (expected.phase != Phase::Playing) expected.phase = Phase::Solved;

    const std::string written = write_game(*game);
    FUZZ_CHECK(written.find_first_of(" \t\r\n") == std::string::npos);
    const auto again = read_game(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == expected);
    FUZZ_CHECK(write_game(*again) == written);

    const ManualClock clock(1.7e9);
    const GameState state = build_state(0x5EED, game, clock);
    bool offered[4] = {};
    for (const Slot& slot : state.tray) {
        FUZZ_CHECK(slot.token.is_op());
        const std::size_t k = order_index(slot.token.as_op());
        FUZZ_CHECK(!offered[k]);
        offered[k] = true;
    }
    FUZZ_CHECK(read_game(write_game(state)).has_value());
    return 0;
}
