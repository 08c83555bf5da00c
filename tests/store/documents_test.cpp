/*
 * Checks the game's document format end to end. write_game and write_history must produce exactly
 * the compact text of the fixtures, and read_game and read_history must turn written text back
 * into equal values. Both readers must accept every accept_* fixture and reject every reject_*
 * one, and must refuse truncated, malformed or huge input without failing hard. Helpers build one
 * known puzzle, a filled-in saved game and a two-entry history, which most tests start from or
 * compare against. A last test checks that read_theme picks a theme only for an exact name.
 */
#include "game/store/documents.hpp"

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/store/restore.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;

// The fixture root comes from a build-time macro; each test joins a "game" or "history" folder and
// a file name to it.
const fs::path FIXTURES = TALLYROW_STORE_FIXTURES;

// Binary mode keeps the bytes exactly as stored, so comparisons against written text see every
// character, including any trailing newline.
std::string read_fixture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The puzzle of the help text: 4 2 − 7 = 35 with a single minus block.
Puzzle help_puzzle() {
    // Fields are given in the same order as the keys of HELP_PUZZLE_TEXT: digits, solution tokens,
    // target, then the allowed operators.
    return Puzzle{{4, 2, 7},
                  {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)},
                  35,
                  {Op::Sub}};
}

// The written form of help_puzzle(). The two raw strings concatenate into one, and each token is
// written as a one-key object naming its kind.
const char* HELP_PUZZLE_TEXT =
    R"({"digits":[4,2,7],"solution":[{"Digit":4},{"Digit":2},{"Op":"Sub"},{"Digit":7}],)"
    R"("target":35,"ops":["Sub"]})";

// Moves every field away from its default so that a written game exercises each key. The row
// equals the solution and the phase is Solved, matching the game fixture.
SavedGame sample_game() {
    SavedGame game;
    game.puzzle = help_puzzle();
    game.row = game.puzzle.solution;
    game.phase = Phase::Solved;
    game.stats = Stats{3, 2, 3, 1, 1, 20000};
    game.started = 1700000000.25;
    game.taken = 12.5;
    game.challenge = 30;
    game.daily_day = 20000;
    game.daily_of = 20000;
    game.settings.length = 3;
    game.settings.max_ops = 2;
    // Two of the four limits are left unset, so the written settings hold both null and a number
    // in one array.
    game.settings.limits = {std::nullopt, 2, std::nullopt, 1};
    game.settings.numbers = {1, 2, 4, 7};
    game.settings.no_trivial = true;
    game.settings.target_min = -9;
    game.settings.target_max = 99;
    game.show_total = true;
    return game;
}

// One solved entry with every optional field set and one skipped entry with all of them empty, so
// both written forms of each field appear in the history fixture.
std::vector<Entry> sample_history() {
    Entry solved{help_puzzle(), help_puzzle().solution, 1, 1700000000.5, 12.5f, 20000};
    Entry skipped{help_puzzle(), std::nullopt, 0, 0.0, std::nullopt, std::nullopt};
    return {solved, skipped};
}

TEST(GameDocument, IsWrittenCompactWithKeysInOrder) {
    // The fixture holds exactly what the game writes.
    EXPECT_EQ(write_game(sample_game()), read_fixture(FIXTURES / "game" / "accept_written.json"));
    EXPECT_EQ(write_history(sample_history()),
              read_fixture(FIXTURES / "history" / "accept_written.json"));
    // Even an all-default game writes the puzzle key first, with an empty digits array.
    EXPECT_THAT(write_game(SavedGame{}), ::testing::StartsWith(R"({"puzzle":{"digits":[])"));
    // An entry with empty optionals writes each of them as null, and a zero started time is
    // written as 0.0 rather than 0.
    EXPECT_EQ(write_history(std::vector<Entry>{{help_puzzle(), {}, 0, 0.0, {}, {}}}),
              std::string(R"([{"puzzle":)") + HELP_PUZZLE_TEXT +
                  R"(,"solved":null,"streak":0,"started":0.0,"time":null,"daily":null}])");
}

TEST(GameDocument, NonFiniteNumbersAreWrittenAsNull) {
    SavedGame game = sample_game();
    // An infinite double and, below, a NaN float both come out as null, since JSON has no literal
    // for either.
    game.taken = std::numeric_limits<double>::infinity();
    EXPECT_THAT(write_game(game), ::testing::HasSubstr(R"("taken":null,)"));
    Entry entry = sample_history()[0];
    entry.time = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THAT(write_history(std::span(&entry, 1)), ::testing::HasSubstr(R"("time":null,)"));
}

TEST(GameDocument, WrittenDocumentsReadBackToTheSameValues) {
    SavedGame game = sample_game();
    // These values need full precision to survive: a fractional timestamp, 0.1 with no exact
    // binary form, and the extreme value of each integer field. The full default operator pool is
    // added as well.
    game.started = 1733011200.123456;
    game.taken = 0.1;
    game.settings.target_min = std::numeric_limits<int64_t>::min();
    game.settings.target_max = std::numeric_limits<int64_t>::max();
    game.daily_day = std::numeric_limits<uint64_t>::max();
    game.challenge = std::numeric_limits<uint32_t>::max();
    game.puzzle.ops = default_ops();
    const std::string text = write_game(game);
    // Compact output means no space, tab or newline anywhere in the text.
    EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos);
    EXPECT_EQ(read_game(text), game);

    std::vector<Entry> history = sample_history();
    history[0].time = 0.1f;
    history[1].started = -3.75;
    const std::string history_text = write_history(history);
    EXPECT_EQ(history_text.find_first_of(" \t\r\n"), std::string::npos);
    EXPECT_EQ(read_history(history_text), history);
    // An empty history writes as [] and reads back as an empty list rather than as a failure.
    EXPECT_EQ(write_history({}), "[]");
    EXPECT_EQ(read_history("[]"), std::vector<Entry>{});
}

// A history longer than the game keeps reads as its last entries, with the times a repair of the
// whole list would give them; a bad entry anywhere still rejects it.
TEST(HistoryDocument, KeepsTheLastEntriesOfALongerHistory) {
    const Entry solved{help_puzzle(), help_puzzle().solution, 1, 1.0, 30.0f, std::nullopt};
    Entry skipped;
    skipped.puzzle =
        Puzzle{{1, 2}, {Token::digit(1), Token::op(Op::Add), Token::digit(2)}, 3, {Op::Add}};
    // With HISTORY_LIMIT + 500 entries, the first 500 fall outside what the reader keeps, and that
    // range includes the solved entry at the front.
    std::vector<Entry> history(HISTORY_LIMIT + 500, skipped);
    history.front() = solved;  // dropped, and the slowest solve of its puzzle
    history.back() = solved;   // kept, faster
    history.back().time = 10.0f;
    history.back().started = 2.0;
    auto read = read_history(write_history(history));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), HISTORY_LIMIT);
    // Once the first 500 are gone, the kept list starts with a skipped entry.
    EXPECT_EQ(read->front(), skipped);
    repair_times(*read);
    // Repair gives 30, the time of the dropped front entry, rather than the kept entry's own 10,
    // while started stays as written.
    EXPECT_EQ(read->back().time, 30.0f);
    EXPECT_EQ(read->back().started, 2.0);

    std::string text = write_history(history);
    // find hits the first "streak" key, which belongs to the front entry. Replacing its 8
    // characters misspells it, and the read fails even though that entry would be dropped.
    text.replace(text.find("\"streak\""), 8, "\"streek\"");  // the first entry, long dropped
    EXPECT_FALSE(read_history(text));
    // Rejected here: a non-array root, a non-object entry, and entries missing their fields.
    for (const char* other : {"{}", "1", "[1]", "[[]]", "[{}]"}) EXPECT_FALSE(read_history(other));
}

TEST(GameDocument, OnlyPuzzleRowAndPhaseAreRequired) {
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_minimal.json"));
    ASSERT_TRUE(game);
    SavedGame expected;
    expected.puzzle = help_puzzle();
    // The row holds only the three digits, so it differs from the puzzle's solution.
    expected.row = {Token::digit(4), Token::digit(2), Token::digit(7)};
    EXPECT_EQ(*game, expected);  // zero stats, default settings, started 0, no optional values
}

TEST(GameDocument, GaveUpReadsAsSolvedAndIsWrittenAsSolved) {
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_gave_up.json"));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->phase, Phase::Solved);
    // The fixture's phase reads as Solved, and writing the game again stores Solved.
    EXPECT_THAT(write_game(*game), ::testing::HasSubstr(R"("phase":"Solved")"));
}

TEST(GameDocument, OlderHistoryKeysAreReadButNeverWritten) {
    // Older history and skipped keys inside the game document still fill those fields. The second
    // skipped puzzle, which gives no ops, gets the default pool.
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_legacy_history.json"));
    ASSERT_TRUE(game);
    ASSERT_EQ(game->history.size(), 1u);
    EXPECT_EQ(game->history[0], sample_history()[0]);
    ASSERT_EQ(game->skipped.size(), 2u);
    EXPECT_EQ(game->skipped[0], help_puzzle());
    EXPECT_EQ(game->skipped[1].ops, default_ops());

    const std::string written = write_game(*game);
    // Neither older key reaches the written text, so one save moves a game off the older layout.
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("history")));
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("skipped")));
}

TEST(GameDocument, PuzzleWithoutOpsGetsTheDefaultPool) {
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_no_ops.json"));
    ASSERT_TRUE(game);
    // The default pool holds 16 operators, from Mul at the front to Sub at the back.
    ASSERT_EQ(game->puzzle.ops.size(), 16u);
    EXPECT_EQ(game->puzzle.ops, default_ops());
    EXPECT_EQ(game->puzzle.ops.front(), Op::Mul);
    EXPECT_EQ(game->puzzle.ops.back(), Op::Sub);
}

TEST(GameDocument, UnknownKeysAnywhereAreIgnored) {
    // Unknown keys at any depth are passed over while the known values around them still read.
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_unknown_keys.json"));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->puzzle, help_puzzle());
    EXPECT_EQ(game->stats.solved, 1u);
    EXPECT_EQ(game->settings.length, 5u);
}

TEST(GameDocument, EveryRecordMayBeAnArrayOfItsFields) {
    // Records written as arrays are read by position. Fields left off the end take their defaults,
    // as settings.numbers shows below.
    auto game = read_game(read_fixture(FIXTURES / "game" / "accept_array_form.json"));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->puzzle.target, 35);
    EXPECT_EQ(game->puzzle.ops, default_ops());
    EXPECT_EQ(game->stats, (Stats{5, 4, 3, 2, 1, 19000}));
    ASSERT_EQ(game->history.size(), 1u);
    EXPECT_EQ(game->history[0].puzzle, help_puzzle());
    EXPECT_FALSE(game->history[0].solved);
    EXPECT_EQ(game->started, 100.0);
    EXPECT_EQ(game->daily_day, 7u);
    EXPECT_EQ(game->settings.length, 3u);
    EXPECT_EQ(game->settings.numbers, Settings{}.numbers);  // left off the end: default
    EXPECT_FALSE(game->show_total);

    // History entries take the array form too; the second entry's streak and time are read from
    // their positions.
    auto history =
        read_history(read_fixture(FIXTURES / "history" / "accept_array_form_entry.json"));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ((*history)[1].streak, 2u);
    EXPECT_EQ((*history)[1].time, 3.0f);
}

TEST(HistoryDocument, EntryWithoutSolvedIsSkipped) {
    auto history = read_history(read_fixture(FIXTURES / "history" / "accept_minimal_entry.json"));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    // An entry that gives only its puzzle reads with solved, time and daily empty, and with streak
    // and started at zero.
    EXPECT_EQ((*history)[0],
              (Entry{help_puzzle(), std::nullopt, 0, 0.0, std::nullopt, std::nullopt}));
}

// Every accepted time writes back to a document that reads back the same; the float range's edge
// rounds to the largest float, anything beyond reads as no time, like null.
TEST(HistoryDocument, TimesReadBackAsThemselvesOrAsNoTime) {
    const std::string entry = read_fixture(FIXTURES / "history" / "accept_minimal_entry.json");
    // Drops the fixture's last two characters so a time member can be appended; the appended text
    // then closes the entry and the array again with }].
    const std::string head = entry.substr(0, entry.size() - 2);
    // Each case pairs the written time with the float it should read as, and std::nullopt means it
    // reads as no time. 1e-50 underflows to zero rather than being refused.
    const std::vector<std::pair<std::string, std::optional<float>>> cases = {
        {"3.4028235e38", FLT_MAX},
        {"-3.4028235e38", -FLT_MAX},
        {"3.40282356e38", FLT_MAX},      // just below the rounding edge
        {"3.4028236e38", std::nullopt},  // just above it
        {"1.2e41", std::nullopt},
        {"-1.2e41", std::nullopt},
        {"1e308", std::nullopt},
        {"12.5", 12.5f},
        {"1e-50", 0.0f},
        {"null", std::nullopt},
    };
    for (const auto& [text, time] : cases) {
        SCOPED_TRACE(text);
        const auto history = read_history(head + R"(,"time":)" + text + "}]");
        ASSERT_TRUE(history);
        EXPECT_EQ(history->at(0).time, time);
        // Each read is written and read again, so any accepted time must survive a full round
        // trip.
        const std::string written = write_history(*history);
        const auto again = read_history(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *history) << written;
    }
}

// The time the history fuzzer found, read back through the whole round trip.
TEST(HistoryDocument, FuzzedTimeBeyondTheFloatRangeRoundTrips) {
    const auto history =
        read_history(read_fixture(FIXTURES / "history" / "accept_time_beyond_float.json"));
    ASSERT_TRUE(history);
    // The time lies beyond float range, so it reads as no time, and the round trip keeps it that
    // way.
    EXPECT_FALSE(history->at(0).time);
    EXPECT_EQ(read_history(write_history(*history)), history);
}

// Every fixture named accept_* reads, every reject_* is rejected.
void check_fixtures(const char* folder, bool (*reads)(std::string_view)) {
    // Counting the files makes the test fail on an empty folder instead of passing with nothing
    // checked. The function pointer takes the tests' lambdas because they capture nothing.
    int count = 0;
    for (const auto& file : fs::directory_iterator(FIXTURES / folder)) {
        const std::string name = file.path().filename().string();
        const bool accept = name.starts_with("accept_");
        // A file named with neither prefix fails the test, so no fixture goes unchecked by
        // accident.
        ASSERT_TRUE(accept || name.starts_with("reject_")) << name;
        EXPECT_EQ(reads(read_fixture(file.path())), accept) << folder << "/" << name;
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST(GameDocument, FixturesAreAcceptedOrRejected) {
    check_fixtures("game", [](std::string_view text) { return read_game(text).has_value(); });
}

TEST(HistoryDocument, FixturesAreAcceptedOrRejected) {
    check_fixtures("history", [](std::string_view text) { return read_history(text).has_value(); });
}

TEST(GameDocument, EveryTruncationIsRejected) {
    const std::string text = write_game(sample_game());
    // Every strict prefix, including the empty text, must be rejected, so no partial save can read
    // as a valid document.
    for (std::size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(read_game(text.substr(0, n))) << n;
    }
    const std::string history = write_history(sample_history());
    for (std::size_t n = 0; n < history.size(); ++n) {
        EXPECT_FALSE(read_history(history.substr(0, n))) << n;
    }
}

TEST(GameDocument, HostileInputIsRejectedOrSkipped) {
    const std::string valid = read_fixture(FIXTURES / "game" / "accept_minimal.json");
    // Drops the closing brace so extra members can be appended to the top-level object before a
    // new } closes it.
    const std::string head = valid.substr(0, valid.size() - 1);

    // A million nested brackets in an unknown member are skipped; in a known one they reject.
    std::string deep(1'000'000, '[');
    deep.append(1'000'000, ']');
    // Balanced nesting under an unknown key is skipped. Under stats, a known key, the same text
    // rejects the whole document.
    EXPECT_TRUE(read_game(head + R"(,"junk":)" + deep + "}"));
    EXPECT_FALSE(read_game(head + R"(,"stats":)" + deep + "}"));
    EXPECT_FALSE(read_history(deep));
    // Brackets that never close reject, even under an unknown key.
    EXPECT_FALSE(read_game(head + R"(,"junk":)" + std::string(1'000'000, '[') + "}"));

    // Megabytes of garbage, and a huge but well-formed unknown member.
    std::string garbage;
    // A fixed linear congruential sequence seeded with 1; keeping the top byte of each step gives
    // the same four million bytes on every run.
    uint32_t x = 1;
    for (int i = 0; i < 4'000'000; ++i) {
        x = x * 1664525u + 1013904223u;
        garbage += static_cast<char>(x >> 24);
    }
    EXPECT_FALSE(read_game(garbage));
    EXPECT_FALSE(read_history(garbage));
    EXPECT_FALSE(read_game(std::string(3'000'000, '{')));
    // A three-million-character string under an unknown key is well formed, so the document still
    // reads.
    EXPECT_TRUE(read_game(head + R"(,"big":")" + std::string(3'000'000, 'a') + "\"}"));
}

TEST(ThemeDocument, OnlyExactNamesSelectATheme) {
    const std::pair<const char*, const char*> cases[] = {
        {"dark", "dark"},       {"white", "white"},  {"autumn", "autumn"},
        {"dark\n", "autumn"},   {"White", "autumn"}, {" dark", "autumn"},
        {"\"dark\"", "autumn"}, {"", "autumn"},      {"sepia", "autumn"},
    };
    // Only the exact lowercase names select their theme. Case changes, whitespace, quotes, the
    // empty string and unknown names all fall back to autumn.
    for (const auto& [text, theme] : cases) EXPECT_EQ(read_theme(text), theme) << text;
}

}  // namespace
}  // namespace tallyrow
