/*
 * Tests restore_game, which builds a GameState from the host's stored game, history, daily and
 * theme documents, its launch link, a clock and a seed. A missing, damaged or inconsistent
 * document counts as absent; a game from an earlier day moves to today's daily puzzle and a
 * readable link loads its puzzle, and in those cases the game, daily and history documents are
 * written again, while a start that changes nothing saves nothing. It also checks repair_times,
 * which raises each time to the largest earlier time of a matching puzzle, seed_from_clock, and
 * reading and writing the daily record.
 */
#include "game/store/restore.hpp"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/code.hpp"
#include "game/store/host.hpp"

namespace tallyrow {
namespace {

// Day 20000 counted from the epoch; NOON is its midday in seconds: 20000 × 86400 + 43200 =
// 1728043200.
constexpr uint64_t TODAY = 20000;
constexpr double NOON = TODAY * 86400.0 + 43200.0;
// The seed every restore here gets, so generated puzzles and the generator state can be compared.
constexpr uint64_t SEED = 42;

// The blocks 4 and 2 side by side read as 42, and 42 − 7 = 35 meets the target.
Puzzle help_puzzle() {
    return Puzzle{{4, 2, 7},
                  {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)},
                  35,
                  {Op::Sub}};
}

// A saved game from today, already past the day's check, with a touched row.
SavedGame todays_game() {
    SavedGame game;
    game.puzzle = help_puzzle();
    // The row holds the same blocks in another order, so the puzzle counts as touched without
    // being solved.
    game.row = {Token::digit(4), Token::op(Op::Sub), Token::digit(2), Token::digit(7)};
    game.stats = Stats{7, 2, 5, 1, 3, TODAY - 1};
    game.started = NOON - 60;
    game.challenge = 40;
    // A daily_day of TODAY means today's check has already run, so restore keeps the saved puzzle.
    game.daily_day = TODAY;
    game.settings.length = 3;
    game.show_total = true;
    return game;
}

// A solved entry with streak 1 and start 0, its optional last field left empty; time may be empty
// too.
Entry timed(const Puzzle& puzzle, std::optional<float> time) {
    return Entry{puzzle, puzzle.solution, 1, 0.0, time, std::nullopt};
}

std::vector<std::string> saved_keys(const MemoryHost& host) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : host.saves) keys.push_back(key);
    return keys;
}

// The keys a start that writes must save, in this order, since saved_keys keeps the order of
// saves.
const std::vector<std::string> BOTH = {"tallyrow/game", "tallyrow/daily", "tallyrow/history"};

TEST(Restore, NothingStoredStartsOnTodaysDailyPuzzleAndSavesIt) {
    MemoryHost host;
    ManualClock clock(NOON);
    Restored restored = restore_game(host, clock, SEED);
    const GameState& state = restored.state;
    // autumn is the theme when no theme document is stored.
    EXPECT_EQ(restored.theme, "autumn");
    EXPECT_EQ(state.puzzle, daily_puzzle(TODAY));
    EXPECT_EQ(state.daily_of, TODAY);
    EXPECT_EQ(state.daily_day, TODAY);
    EXPECT_EQ(state.stats, Stats{});
    EXPECT_TRUE(state.history.empty());  // the untouched first puzzle is not recorded
    EXPECT_EQ(state.overlay, Overlay::Menu);
    // Even a start with nothing stored writes all three documents, the history as an empty array.
    EXPECT_EQ(saved_keys(host), BOTH);
    EXPECT_EQ(read_game(host.documents["tallyrow/game"])->puzzle, daily_puzzle(TODAY));
    EXPECT_EQ(host.documents["tallyrow/history"], "[]");
}

TEST(Restore, TodaysSavedGameComesBackAsItWasWithoutSaving) {
    MemoryHost host;
    const SavedGame saved = todays_game();
    host.documents["tallyrow/game"] = write_game(saved);
    ManualClock clock(NOON);
    Restored restored = restore_game(host, clock, SEED);
    const GameState& state = restored.state;

    // Turning the state back into a SavedGame gives the stored one, so every saved field survived
    // the round trip.
    EXPECT_EQ(saved_game(state), saved);
    EXPECT_TRUE(host.saves.empty());
    EXPECT_EQ(state.overlay, Overlay::Menu);
    // The row has fresh, consecutive ids; the tray offers what is left of the pool.
    ASSERT_EQ(state.row.size(), 4u);
    // Ids are assigned afresh on restore, so they follow each other by one whatever the stored row
    // was.
    for (std::size_t i = 1; i < state.row.size(); ++i) {
        EXPECT_EQ(state.row[i].id, state.row[i - 1].id + 1);
    }
    EXPECT_TRUE(state.tray.empty());  // the single minus block is in the row
    // The generator went on from where the first fresh puzzle left it.
    Rng rng(SEED);
    generate(Settings{}, rng);
    EXPECT_EQ(state.rng, rng);
}

TEST(Restore, StartedOfZeroOrLessRestartsTheTimer) {
    // Zero and negative starts both count as unset, so the timer starts again at the clock's time.
    for (double started : {0.0, -5.0}) {
        MemoryHost host;
        SavedGame saved = todays_game();
        saved.started = started;
        host.documents["tallyrow/game"] = write_game(saved);
        ManualClock clock(NOON);
        EXPECT_EQ(restore_game(host, clock, SEED).state.started, NOON);
    }
}

TEST(Restore, EarlierDaySwitchesToTodayAndRecordsATouchedPuzzle) {
    MemoryHost host;
    SavedGame saved = todays_game();
    // Three days back the check runs: the touched saved puzzle goes into history unsolved and
    // today's daily takes the board.
    saved.daily_day = TODAY - 3;
    host.documents["tallyrow/game"] = write_game(saved);
    ManualClock clock(NOON);
    Restored restored = restore_game(host, clock, SEED);
    const GameState& state = restored.state;

    EXPECT_EQ(state.puzzle, daily_puzzle(TODAY));
    EXPECT_EQ(state.daily_of, TODAY);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].puzzle, help_puzzle());
    EXPECT_FALSE(state.history[0].solved);
    EXPECT_EQ(state.stats.streak, 2u);  // left for the daily puzzle: the streak stays
    EXPECT_EQ(state.overlay, Overlay::Menu);
    EXPECT_EQ(saved_keys(host), BOTH);
    // The history written to the host is exactly the history the state holds.
    EXPECT_EQ(read_history(host.documents["tallyrow/history"]), state.history);
}

TEST(Restore, TodaysPuzzleAlreadySolvedKeepsTheSavedPuzzle) {
    MemoryHost host;
    SavedGame saved = todays_game();
    // Yesterday's day would move the board on, but history already holds today's daily puzzle
    // solved, so the saved puzzle stays and only daily_day becomes TODAY, with nothing saved.
    saved.daily_day = TODAY - 1;
    host.documents["tallyrow/game"] = write_game(saved);
    const Puzzle daily = daily_puzzle(TODAY);
    host.documents["tallyrow/history"] = write_history(std::vector<Entry>{timed(daily, 5.0f)});
    ManualClock clock(NOON);
    Restored restored = restore_game(host, clock, SEED);
    EXPECT_EQ(restored.state.puzzle, help_puzzle());
    EXPECT_EQ(restored.state.daily_day, TODAY);
    EXPECT_TRUE(host.saves.empty());
}

TEST(Restore, InconsistentSavedGameIsDroppedWhole) {
    SavedGame broken = todays_game();
    broken.puzzle.target = 36;  // its own solution no longer solves it
    broken.history = {timed(help_puzzle(), 3.0f)};

    MemoryHost damaged;
    damaged.documents["tallyrow/game"] = write_game(broken);
    MemoryHost empty;
    ManualClock clock(NOON);
    const GameState a = restore_game(damaged, clock, SEED).state;
    const GameState b = restore_game(empty, clock, SEED).state;
    // A document whose puzzle fails its own solution gives the same state as no document at all,
    // history and generator included, so nothing in it is partly taken.
    EXPECT_EQ(saved_game(a), saved_game(b));
    EXPECT_EQ(a.history, b.history);
    EXPECT_EQ(a.stats, Stats{});
    EXPECT_EQ(a.settings, Settings{});
    EXPECT_EQ(a.rng, b.rng);
}

TEST(Restore, StoredLengthBeyondThePanelsRangeIsCappedSoPlayGoesOn) {
    MemoryHost host;
    SavedGame saved = todays_game();
    // Far above anything the panel offers; restore caps it to MAX_LENGTH rather than rejecting the
    // document.
    saved.settings.length = 1'000'000'000'000;
    host.documents["tallyrow/game"] = write_game(saved);
    ManualClock clock(NOON);
    GameState state = restore_game(host, clock, SEED).state;
    EXPECT_EQ(state.settings.length, MAX_LENGTH);
    // Moving on generates a puzzle from the stored settings; uncapped it never returns.
    EXPECT_EQ(state.next_puzzle(clock), Outcome::PuzzleChanged);
    EXPECT_LE(state.puzzle.digits.size(), MAX_LENGTH);

    // Lengths the panel can produce are kept as they are.
    saved.settings.length = 2;
    host.documents["tallyrow/game"] = write_game(saved);
    EXPECT_EQ(restore_game(host, clock, SEED).state.settings.length, 2u);
}

TEST(Restore, OddRowsAreKeptAsStored) {
    // The row is not checked against the puzzle; restoring must still cope.
    const Row rows[] = {
        {},
        {Token::op(Op::Add), Token::op(Op::Add), Token::op(Op::Add), Token::op(Op::Add),
         Token::op(Op::Mul)},
        {Token::digit(9), Token::digit(255), Token::digit(0)},
    };
    ManualClock clock(NOON);
    // Each odd row, empty, all operators, or with a digit block of 255, comes back token for
    // token, and moving on must still change the puzzle.
    for (const Row& row : rows) {
        MemoryHost host;
        SavedGame saved = todays_game();
        saved.row = row;
        host.documents["tallyrow/game"] = write_game(saved);
        GameState state = restore_game(host, clock, SEED).state;
        EXPECT_EQ(state.row_tokens(), row);
        EXPECT_EQ(state.next_puzzle(clock), Outcome::PuzzleChanged);
    }
}

TEST(Restore, DamagedDocumentsCountAsMissing) {
    ManualClock clock(NOON);
    MemoryHost empty;
    const GameState fresh = restore_game(empty, clock, SEED).state;
    // Empty, unclosed, non-JSON, invalid bytes and JSON of the wrong shape each act as no
    // document, in all three keys at once.
    for (const char* text : {"", "{", "garbage", "\xff\xfe", "[]", "null"}) {
        MemoryHost host;
        host.documents["tallyrow/game"] = text;
        host.documents["tallyrow/history"] = text;
        host.documents["tallyrow/theme"] = text;
        Restored restored = restore_game(host, clock, SEED);
        EXPECT_EQ(saved_game(restored.state), saved_game(fresh)) << text;
        EXPECT_EQ(restored.state.history, fresh.history) << text;
        EXPECT_EQ(restored.theme, "autumn");
    }
}

TEST(Restore, OlderHistoryKeysBecomeEntriesWithoutTimeRepair) {
    SavedGame saved = todays_game();
    const Puzzle other{{1, 2}, {Token::digit(1), Token::op(Op::Add), Token::digit(2)}, 3, {}};
    saved.history = {timed(help_puzzle(), 30.0f), timed(help_puzzle(), 10.0f)};
    saved.skipped = {other, help_puzzle()};
    // write_game never writes the older keys, so splice them in by hand.
    std::string text = write_game(saved);
    // pop_back drops the object's closing brace so the older keys can be appended; the last
    // spliced line closes it again.
    text.pop_back();
    text += R"(,"history":)" + write_history(saved.history) + R"(,"skipped":[)";
    text +=
        R"({"digits":[1,2],"solution":[{"Digit":1},{"Op":"Add"},{"Digit":2}],"target":3,"ops":[]},)";
    text +=
        R"({"digits":[4,2,7],"solution":[{"Digit":4},{"Digit":2},{"Op":"Sub"},{"Digit":7}],"target":35,"ops":["Sub"]}]})";

    MemoryHost host;
    host.documents["tallyrow/game"] = text;
    ManualClock clock(NOON);
    const GameState state = restore_game(host, clock, SEED).state;
    // Older skipped puzzles become entries with no solve, streak 0 and start 0, placed after the
    // older history, whose second time stays 10 because this path does no time repair.
    const Entry skipped_other{other, std::nullopt, 0, 0.0, std::nullopt, std::nullopt};
    const Entry skipped_help{help_puzzle(), std::nullopt, 0, 0.0, std::nullopt, std::nullopt};
    EXPECT_EQ(state.history, (std::vector<Entry>{saved.history[0], saved.history[1], skipped_other,
                                                 skipped_help}));

    // With a readable history document, that document is the history, repaired.
    host.documents["tallyrow/history"] = write_history(saved.history);
    const GameState with_document = restore_game(host, clock, SEED).state;
    // A readable history document replaces the older keys and goes through repair_times, so the
    // second entry's 10 is raised to the earlier 30.
    EXPECT_EQ(with_document.history,
              (std::vector<Entry>{timed(help_puzzle(), 30.0f), timed(help_puzzle(), 30.0f)}));

    // A rejected history document leaves the older history in place.
    host.documents["tallyrow/history"] = "[{}]";
    EXPECT_EQ(restore_game(host, clock, SEED).state.history, state.history);
}

// The game keeps no more than the last 1000 entries, so it reads no more either.
TEST(Restore, LongHistoryDocumentKeepsItsLastEntries) {
    MemoryHost host;
    host.documents["tallyrow/game"] = write_game(todays_game());
    // 1200 entries started at 0 to 1199; keeping the last 1000 drops the first 200.
    std::vector<Entry> long_history(1200, timed(help_puzzle(), std::nullopt));
    for (std::size_t i = 0; i < long_history.size(); ++i) long_history[i].started = double(i);
    host.documents["tallyrow/history"] = write_history(long_history);
    ManualClock clock(NOON);
    const std::vector<Entry> history = restore_game(host, clock, SEED).state.history;
    ASSERT_EQ(history.size(), HISTORY_LIMIT);
    EXPECT_EQ(history.front().started, 200.0);
    EXPECT_EQ(history.back().started, 1199.0);
}

TEST(RepairTimes, TimesAlongMatchingPuzzlesNeverDecrease) {
    const Puzzle p = help_puzzle();
    // Matching ignores the order of the digits, so this is the same puzzle for repair_times.
    Puzzle reordered = p;  // same digits in another order and the same target: a match
    reordered.digits = {7, 4, 2};
    const Puzzle other{{1, 2}, {Token::digit(1), Token::op(Op::Add), Token::digit(2)}, 3, {}};

    // 30 stays; the 10 and the 20 each rise to the earlier 30, the largest time before them.
    std::vector<Entry> a = {timed(p, 30.0f), timed(reordered, 10.0f), timed(p, 20.0f)};
    repair_times(a);
    EXPECT_EQ(a[1].time, 30.0f);
    EXPECT_EQ(a[2].time, 30.0f);

    // Entry 0 has nothing earlier and entry 1 is already the larger; the other puzzle is left
    // alone, the untimed entry gains no time, and the last 20 rises to 30 from entry 1.
    std::vector<Entry> b = {timed(p, 10.0f), timed(p, 30.0f), timed(other, 1.0f),
                            timed(p, std::nullopt), timed(p, 20.0f)};
    repair_times(b);
    EXPECT_EQ(b[0].time, 10.0f);
    EXPECT_EQ(b[1].time, 30.0f);
    EXPECT_EQ(b[2].time, 1.0f);
    EXPECT_EQ(b[3].time, std::nullopt);  // never gains a time
    EXPECT_EQ(b[4].time, 30.0f);
}

TEST(RepairTimes, AgreesWithComparingEveryEarlierEntry) {
    // Six puzzles from two digits in 0..2 and a target of 0 or 1 make matches frequent; about a
    // third of the entries have no time.
    std::mt19937 bits(7);
    std::vector<Puzzle> puzzles;
    for (int i = 0; i < 6; ++i) {
        Puzzle p;
        p.digits = {static_cast<uint8_t>(bits() % 3), static_cast<uint8_t>(bits() % 3)};
        p.target = bits() % 2;
        puzzles.push_back(p);
    }
    std::vector<Entry> history;
    for (int i = 0; i < 300; ++i) {
        std::optional<float> time;
        if (bits() % 3 != 0) time = static_cast<float>(bits() % 100);
        history.push_back(timed(puzzles[bits() % puzzles.size()], time));
    }
    std::vector<Entry> expected = history;
    // The reference compares each timed entry with every earlier one, raising it to the largest
    // matching earlier time; repair_times must give the same history.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        if (!expected[i].time) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (expected[j].time && puzzles_match(expected[j].puzzle, expected[i].puzzle)) {
                expected[i].time = std::max(*expected[i].time, *expected[j].time);
            }
        }
    }
    repair_times(history);
    EXPECT_EQ(history, expected);
}

TEST(Restore, SharedLinkOpensThePuzzleWithTheMenuClosed) {
    MemoryHost host;
    host.documents["tallyrow/game"] = write_game(todays_game());
    // 3 × 5 = 15, with the default operator set.
    const Puzzle shared{
        {3, 5}, {Token::digit(3), Token::op(Op::Mul), Token::digit(5)}, 15, default_ops()};
    // The code after "#" is the puzzle; the second argument to encode_code comes back as the
    // state's challenge.
    host.link = "https://tallyrow.github.io/#" + encode_code(shared, 42);
    ManualClock clock(NOON);
    Restored restored = restore_game(host, clock, SEED);
    const GameState& state = restored.state;
    EXPECT_EQ(state.puzzle.digits, shared.digits);
    EXPECT_EQ(state.puzzle.target, 15);
    EXPECT_EQ(state.challenge, 42u);
    // A link opens its puzzle directly, so the menu is not shown, and all three documents are
    // saved.
    EXPECT_NE(state.overlay, Overlay::Menu);
    EXPECT_EQ(saved_keys(host), BOTH);

    // The same start with an old daily_day: the link still wins over the day's puzzle.
    SavedGame old = todays_game();
    old.daily_day = 1;
    MemoryHost old_host;
    old_host.documents["tallyrow/game"] = write_game(old);
    old_host.link = host.link;
    // With a link the day's check leaves daily_day as stored.
    EXPECT_EQ(restore_game(old_host, clock, SEED).state.daily_day, 1u);
}

TEST(Restore, LinkToTheSavedPuzzleWithOtherBlocksOpensItsOwn) {
    MemoryHost host;
    host.documents["tallyrow/game"] = write_game(todays_game());
    // Same digits and target but another operator set counts as a different puzzle, so the link
    // loads it with a fresh row of the digits in order instead of keeping the saved row.
    Puzzle times_only = help_puzzle();
    times_only.ops = {Op::Mul, Op::Sub};
    host.link = "https://tallyrow.github.io/#" + encode_code(times_only, 42);
    ManualClock clock(NOON);
    const GameState state = restore_game(host, clock, SEED).state;
    EXPECT_EQ(state.puzzle.ops, times_only.ops);
    EXPECT_EQ(state.row_tokens(), (Row{Token::digit(4), Token::digit(2), Token::digit(7)}));
    EXPECT_EQ(state.challenge, 42u);
    EXPECT_EQ(saved_keys(host), BOTH);
}

TEST(Restore, UnreadableLinkIsLikeNoLink) {
    ManualClock clock(NOON);
    // Empty text, text without "#" and a code that does not decode each leave the saved puzzle,
    // the menu and the documents as they were.
    for (const char* link : {"", "not a link", "https://tallyrow.github.io/#@@@"}) {
        MemoryHost with_link;
        with_link.documents["tallyrow/game"] = write_game(todays_game());
        with_link.link = link;
        Restored restored = restore_game(with_link, clock, SEED);
        EXPECT_EQ(restored.state.puzzle, help_puzzle()) << link;
        EXPECT_EQ(restored.state.overlay, Overlay::Menu);
        EXPECT_TRUE(with_link.saves.empty());
    }
}

TEST(Restore, ThemeNameIsTakenExactly) {
    ManualClock clock(NOON);
    const std::pair<const char*, const char*> cases[] = {
        {"white", "white"}, {"White", "autumn"}, {"dark", "dark"}, {"dark\n", "autumn"}};
    // Only an exact name is taken: a capital letter or a trailing newline falls back to autumn.
    for (const auto& [text, theme] : cases) {
        MemoryHost host;
        host.documents["tallyrow/theme"] = text;
        EXPECT_EQ(restore_game(host, clock, SEED).theme, theme);
    }
}

TEST(Restore, SeedIsTheClockInNanoseconds) {
    // 1.5 s × 10^9 = 1,500,000,000 ns.
    EXPECT_EQ(seed_from_clock(ManualClock(1.5)), 1'500'000'000u);
    EXPECT_EQ(seed_from_clock(ManualClock(0.0)), 0u);
    // A negative or NaN clock gives the fixed seed 0x5EED; the last case wraps, since 18446744074
    // × 10^9 − 2^64 = 290,448,384.
    EXPECT_EQ(seed_from_clock(ManualClock(-1.0)), 0x5EEDu);
    EXPECT_EQ(seed_from_clock(ManualClock(std::nan(""))), 0x5EEDu);
    // 2^64 / 10^9 seconds and a bit: the product wraps.
    EXPECT_EQ(seed_from_clock(ManualClock(18446744074.0)), 290'448'384u);
}

TEST(Restore, ClockBeforeTheEpochNeverRollsOver) {
    MemoryHost host;
    // Before the epoch the day is 0 and never counts as a new day, so nothing is saved and the
    // menu stays.
    ManualClock clock(-1000.0);
    Restored restored = restore_game(host, clock, SEED);
    EXPECT_TRUE(host.saves.empty());
    EXPECT_EQ(restored.state.overlay, Overlay::Menu);
    EXPECT_EQ(restored.state.daily_day, 0u);
}

}  // namespace
}  // namespace tallyrow

namespace tallyrow {
namespace {

// A player of ten puzzles a day: dailies spread over a history far longer than the game keeps.
TEST(Restore, TheFirstStartFillsTheDailyRecordFromTheWholeHistory) {
    MemoryHost host;
    SavedGame game = todays_game();
    game.stats = Stats{1500, 3, 9, 0, 4, TODAY - 10};
    host.documents["tallyrow/game"] = write_game(game);
    std::vector<Entry> history;
    // 150 days of one daily each, solved 600 s into its own day and tagged with that day in the
    // last field, plus nine other solves, give 1500 entries, more than HISTORY_LIMIT.
    for (uint64_t day = TODAY - 150; day < TODAY; ++day) {
        Entry daily{daily_puzzle(day), daily_puzzle(day).solution, 1, day * 86400.0 + 600, 50.0f,
                    day};
        history.push_back(daily);
        for (int i = 0; i < 9; ++i) history.push_back(timed(help_puzzle(), 20.0f));
    }
    ASSERT_GT(history.size(), HISTORY_LIMIT);
    host.documents["tallyrow/history"] = write_history(history);
    ManualClock clock(NOON);
    GameState state = restore_game(host, clock, SEED).state;
    ASSERT_EQ(state.history.size(), HISTORY_LIMIT);
    // History keeps only its newest 1000 entries, yet the record has all 150 days because it is
    // built from the whole document before trimming.
    ASSERT_EQ(state.daily_record.size(), 150u);
    EXPECT_EQ(state.daily_record.front().day, TODAY - 150);
    EXPECT_EQ(state.daily_record.front().state, DayState::SolvedOnDay);
    EXPECT_EQ(state.daily_record.front().time, 50.0f);
    // The whole run is one streak now that every day of it is known.
    EXPECT_EQ(state.stats.daily_streak, 150u);
    EXPECT_EQ(state.stats.best_daily_streak, 150u);

    // Saved with the history, it is read back as it was, and the next start needs no history
    // to know it.
    save_history(host, state);
    host.documents["tallyrow/history"] = "[]";
    const GameState again = restore_game(host, clock, SEED).state;
    EXPECT_EQ(again.daily_record, state.daily_record);
}

TEST(Restore, TheRecordAndTheWayBackSurviveARestart) {
    MemoryHost host;
    ManualClock clock(NOON);
    GameState state = restore_game(host, clock, SEED).state;  // today's daily on the board
    state.close_overlays();
    // Loading another puzzle while today's daily is on the board sets it aside as paused_daily.
    state.load_puzzle(help_puzzle(), std::nullopt, clock);  // looked away, by a link
    state.assign_row(help_puzzle().solution);
    state.record_solve(clock);
    // today_offered now holds, so the way back to the paused daily is offered.
    ASSERT_TRUE(state.today_offered(clock));
    save_game(host, state);
    save_history(host, state);

    // Ten minutes pass before the restart; resuming must not take the restart's time as the start.
    clock.advance(600);
    GameState again = restore_game(host, clock, SEED).state;
    EXPECT_EQ(again.paused_daily, state.paused_daily);
    EXPECT_TRUE(again.today_offered(clock));
    again.close_overlays();
    again.play_today(clock);
    // Today's clock ran on from its first start, not from the restart.
    EXPECT_EQ(again.started, NOON);
    EXPECT_EQ(again.daily_of, TODAY);
}

TEST(Documents, DailyRecordReadsBackAndPassesOverStatesItDoesNotKnow) {
    // One day in each known state, with and without a time, start and code, for a round trip.
    const DailyRecord record = {
        {100, DayState::Skipped, std::nullopt, 0, "4577"},
        {101, DayState::SolvedLater, 31.5f, 101 * 86400.0 + 90000, "1234"},
        {102, DayState::SolvedOnDay, std::nullopt, 102 * 86400.0 + 5, ""},
    };
    const std::string text = write_daily_record(record);
    EXPECT_EQ(read_daily_record(text), record);
    // An entry with an unknown state is passed over; the short array and the object form are read,
    // their missing fields taking the defaults.
    EXPECT_EQ(read_daily_record(
                  R"([[5,"solved_twice",1,2,"1"],[6,"on_day"],{"day":7,"state":"skipped"}])"),
              (DailyRecord{{6, DayState::SolvedOnDay, std::nullopt, 0, ""},
                           {7, DayState::Skipped, std::nullopt, 0, ""}}));
    // Not an array, a day without a state, a day as text, a code with a letter, or an unclosed
    // array: any of these rejects the whole record.
    for (const char* bad : {"{}", "[[5]]", R"([["5","on_day"]])", R"([[5,"on_day",1,2,"12a"]])",
                            "[[5,\"on_day\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(read_daily_record(bad), std::nullopt);
    }
}

}  // namespace
}  // namespace tallyrow
