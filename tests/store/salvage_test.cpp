// A damaged history document (cut off, overwritten in part, an entry of the wrong shape) gives
// the whole entries that still read, and says that something did not. The fast reading of the
// form the game writes and the general reading of any JSON agree on every entry.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.hpp"
#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/host.hpp"
#include "game/store/restore.hpp"

namespace tallyrow {
namespace {

Puzzle puzzle_of(std::vector<uint8_t> digits, Row solution, int64_t target, std::vector<Op> ops) {
    return Puzzle{std::move(digits), std::move(solution), target, std::move(ops)};
}

// Entries of every shape the writer gives: solved and skipped, with and without a time and a
// day, a negative target, a time in exponent form, an empty pool.
std::vector<Entry> varied_entries() {
    const Row sum = {Token::digit(1), Token::op(Op::Add), Token::digit(2)};
    const Row diff = {Token::digit(4), Token::digit(2), Token::op(Op::Sub), Token::digit(7)};
    std::vector<Entry> entries;
    entries.push_back(Entry{puzzle_of({1, 2}, sum, 3, {Op::Add}), sum, 1, 1.7e9 + 0.25, 20.0f, {}});
    entries.push_back(Entry{puzzle_of({4, 2, 7}, diff, 35, {Op::Sub, Op::Mul}), std::nullopt, 0,
                            -3.75, std::nullopt, 20000});
    entries.push_back(
        Entry{puzzle_of({9, 0}, {}, -9000000000, {}), Row{}, 4294967295u, 0.0, 3e-7f, 0});
    entries.push_back(Entry{puzzle_of({}, sum, 0, {Op::Div}), sum, 2, 1e300, FLT_MAX, 1u << 31});
    return entries;
}

std::string entry_text(const Entry& entry) {
    const std::string one = write_history(std::vector<Entry>{entry});
    return one.substr(1, one.size() - 2);
}

// The same entry with a space after its opening brace: only the general reader takes it.
std::string spaced(const std::string& entry) {
    return entry.substr(0, 1) + " " + entry.substr(1);
}

TEST(HistorySalvage, WholeDocumentsReadUndamaged) {
    const std::vector<Entry> entries = varied_entries();
    const HistoryRead read = salvage_history(write_history(entries));
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.entries, entries);

    std::string general = "[ ";
    for (const Entry& entry : entries) general += spaced(entry_text(entry)) + "\n,";
    general.back() = ']';
    general += "\n";
    EXPECT_EQ(salvage_history(general).entries, entries);
    EXPECT_FALSE(salvage_history(general).damaged);
}

// Every cut keeps exactly the entries that end before it.
TEST(HistorySalvage, ACutOffFileKeepsTheEntriesBeforeTheCut) {
    const std::vector<Entry> entries = varied_entries();
    const std::string text = write_history(entries);
    std::vector<std::size_t> ends;
    std::size_t at = 1;
    for (const Entry& entry : entries) {
        at += entry_text(entry).size();
        ends.push_back(at);
        ++at;  // the comma
    }
    for (std::size_t n = 0; n < text.size(); ++n) {
        const HistoryRead read = salvage_history(text.substr(0, n));
        const auto whole = static_cast<std::size_t>(
            std::count_if(ends.begin(), ends.end(), [&](std::size_t end) { return end <= n; }));
        EXPECT_TRUE(read.damaged) << n;
        EXPECT_EQ(read.entries, std::vector<Entry>(entries.begin(), entries.begin() + whole)) << n;
    }
}

TEST(HistorySalvage, DamageInsideKeepsTheEntriesAroundIt) {
    const std::vector<Entry> e = varied_entries();
    const std::string a = entry_text(e[0]), b = entry_text(e[1]), c = entry_text(e[2]),
                      d = entry_text(e[3]);
    std::string wrong_shape = b;
    wrong_shape.replace(wrong_shape.find("\"streak\":0"), 10, "\"streak\":-1");
    std::string zeroed = b;
    std::fill(zeroed.begin() + 20, zeroed.begin() + 60, '\0');
    const std::string unclosed = b.substr(0, b.size() - 1);  // its closing brace lost
    struct Case {
        const char* what;
        std::string text;
        std::vector<Entry> kept;
    };
    const std::vector<Case> cases = {
        {"an entry of the wrong shape", "[" + a + "," + wrong_shape + "," + c + "]", {e[0], e[2]}},
        {"zeroes over an entry", "[" + a + "," + zeroed + "," + c + "]", {e[0], e[2]}},
        {"an entry that never closes", "[" + a + "," + unclosed + "," + c + "," + d + "]",
         {e[0], e[2], e[3]}},
        {"two commas", "[" + a + ",," + c + "]", {e[0], e[2]}},
        {"a missing comma", "[" + a + c + "]", {e[0], e[2]}},
        {"zeroes before the array", std::string(8, '\0') + a + "," + c + "]", {e[0], e[2]}},
        {"garbage after the end", "[" + a + "," + c + "]x" + d + "]", {e[0], e[2]}},
        {"a trailing comma", "[" + a + "," + c + ",]", {e[0], e[2]}},
        // A file written in place over an older one and cut off on the way: the older file's
        // rest follows, from inside an entry that the new one holds too. Of the rest, only what
        // the new one lacks is taken.
        {"the rest of an older file",
         "[" + b + "," + c + "," + d.substr(0, 25) +
             ("[" + a + "," + b + "," + c + "," + d + "]").substr(1 + a.size() + 1 + 45),
         {e[1], e[2], e[3]}},
        {"nothing readable", std::string(5000, '{'), {}},
        {"a scalar", "[1]", {}},
    };
    for (const Case& c : cases) {
        const HistoryRead read = salvage_history(c.text);
        EXPECT_TRUE(read.damaged) << c.what;
        EXPECT_EQ(read.entries, c.kept) << c.what;
        EXPECT_FALSE(read_history(c.text)) << c.what;
    }
}

// Each byte of each entry replaced (or dropped): whatever the entry then is, the fast reading and
// the general one make the same of it.
TEST(HistorySalvage, TheFastReadingAgreesWithTheGeneralOne) {
    const std::string replacements = "09-+.eE\",:}]{[x \\n";
    for (const Entry& entry : varied_entries()) {
        const std::string text = entry_text(entry);
        for (std::size_t i = 1; i < text.size(); ++i) {
            std::vector<std::string> mutations;
            for (char r : replacements) {
                if (r == text[i]) continue;
                mutations.push_back(text.substr(0, i) + r + text.substr(i + 1));
            }
            mutations.push_back(text.substr(0, i) + text.substr(i + 1));
            for (const std::string& m : mutations) {
                const HistoryRead fast = salvage_history("[" + m + "]");
                const HistoryRead general = salvage_history("[" + spaced(m) + "]");
                ASSERT_EQ(fast.entries, general.entries) << m;
                ASSERT_EQ(fast.damaged, general.damaged) << m;
            }
        }
    }
}

// Of a long history only the last HISTORY_LIMIT entries stay, with the times that a repair of the
// whole list gives them, whichever reader read them.
TEST(HistorySalvage, ALongHistoryKeepsItsLastEntriesWithTheirRepairedTimes) {
    Rng rng(7);
    std::vector<Entry> all;
    for (std::size_t i = 0; i < 3 * HISTORY_LIMIT; ++i) {
        // Few distinct puzzles, so that dropped entries match kept ones.
        const uint8_t a = static_cast<uint8_t>(1 + rng.below(3));
        const uint8_t b = static_cast<uint8_t>(1 + rng.below(3));
        const Row row = {Token::digit(a), Token::op(Op::Add), Token::digit(b)};
        Entry entry{puzzle_of({a, b}, row, a + b, {Op::Add}), row, 1, 1e9 + i, {}, {}};
        if (rng.below(4) != 0) entry.time = 2.0f + static_cast<float>(rng.below(5000)) / 7.0f;
        if (rng.below(5) == 0) entry.solved.reset();
        all.push_back(std::move(entry));
    }
    std::vector<Entry> expected = all;
    repair_times(expected);
    expected.erase(expected.begin(), expected.end() - HISTORY_LIMIT);

    std::string text = write_history(all);
    std::string general = "[";
    for (const Entry& entry : all) general += spaced(entry_text(entry)) + ",";
    general.back() = ']';
    for (const std::string& document : {text, general}) {
        HistoryRead read = salvage_history(document);
        EXPECT_FALSE(read.damaged);
        ASSERT_EQ(read.entries.size(), HISTORY_LIMIT);
        repair_times(read.entries);
        EXPECT_EQ(read.entries, expected);
    }
}

// The start keeps what reads, keeps the file aside and tells the view to say so; a history with
// nothing readable leaves the older game document's history, as a missing one does.
TEST(HistorySalvage, TheStartKeepsWhatReadsAndSaysSo) {
    const ManualClock clock(20000 * 86400.0 + 43200.0);
    const std::vector<Entry> entries = varied_entries();
    const std::string text = write_history(entries);
    const std::string cut = text.substr(0, text.size() - 10);

    MemoryHost host;
    host.documents["tallyrow/history"] = cut;
    const Restored restored = restore_game(host, clock, 1);
    EXPECT_TRUE(restored.history_damaged);
    EXPECT_EQ(host.rejected, std::vector<std::string>{"tallyrow/history"});
    std::vector<Entry> kept(entries.begin(), entries.end() - 1);
    repair_times(kept);
    // The start moves on to today's daily puzzle, which adds an entry only when it skips one.
    ASSERT_GE(restored.state.history.size(), kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), restored.state.history.begin()));

    SavedGame older;
    older.puzzle = entries[0].puzzle;
    older.row = entries[0].puzzle.solution;
    older.daily_day = 20000;
    std::string older_text = write_game(older);
    older_text.insert(older_text.size() - 1, ",\"history\":" + write_history(std::vector<Entry>{entries[0]}));
    MemoryHost unreadable;
    unreadable.documents["tallyrow/game"] = older_text;
    unreadable.documents["tallyrow/history"] = "[{\"puzzle\":";
    const Restored fallback = restore_game(unreadable, clock, 1);
    EXPECT_TRUE(fallback.history_damaged);
    EXPECT_EQ(fallback.state.history, std::vector<Entry>{entries[0]});

    MemoryHost whole;
    whole.documents["tallyrow/history"] = text;
    EXPECT_FALSE(restore_game(whole, clock, 1).history_damaged);
    EXPECT_TRUE(whole.rejected.empty());
}

}  // namespace
}  // namespace tallyrow
