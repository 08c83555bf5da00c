// Sizes and times of the stored documents. Saves go to a fresh directory under
// $TALLYROW_BENCH_DIR when set, otherwise under the system's temporary directory; every save is
// flushed to disk.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/store/json.hpp"
#include "game/store/restore.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t DAY = 20000;

// A full history of generated puzzles: mostly timed solves, every fifth one skipped, a daily
// puzzle now and then.
std::vector<Entry> full_history(std::size_t count = HISTORY_LIMIT) {
    std::vector<Entry> history;
    Rng rng(2024);
    double started = DAY * 86400.0;
    uint32_t streak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Entry e;
        e.puzzle = generate(Settings{}, rng);
        e.started = started + 0.123456 * static_cast<double>(i);
        if (i % 5 == 4) {
            streak = 0;
        } else {
            e.solved = e.puzzle.solution;
            e.streak = ++streak;
            e.time = 2.0f + static_cast<float>(rng.below(6000)) / 37.0f;
        }
        if (i % 7 == 0) e.daily = DAY - (count - i);
        started += 97.25;
        history.push_back(std::move(e));
    }
    return history;
}

SavedGame typical_game() {
    Rng rng(7);
    SavedGame game;
    game.puzzle = generate(Settings{}, rng);
    game.row = game.puzzle.solution;
    game.phase = Phase::Solved;
    game.stats = Stats{812, 14, 77, 9, 31, DAY};
    game.started = DAY * 86400.0 + 3601.5;
    game.taken = 23.418;
    game.daily_day = DAY;
    game.daily_of = DAY;
    return game;
}

// A data directory inside a fresh directory of our own, which the benchmark removes afterwards.
fs::path bench_dir() {
    fs::path base = fs::temp_directory_path();
    if (const char* dir = std::getenv("TALLYROW_BENCH_DIR"); dir != nullptr && dir[0] == '/') {
        base = dir;
    }
    std::string pattern = base / "tallyrow-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern) / "tallyrow";
}

void BM_WriteHistory1000(benchmark::State& state) {
    const auto history = full_history();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = write_history(history);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteHistory1000)->Unit(benchmark::kMicrosecond);

void BM_ReadHistory1000(benchmark::State& state) {
    const std::string text = write_history(full_history());
    for (auto _ : state) {
        auto history = read_history(text);
        if (!history || history->size() != HISTORY_LIMIT) state.SkipWithError("not read back");
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadHistory1000)->Unit(benchmark::kMicrosecond);

// A history file as large as the store reads (MAX_DOCUMENT_BYTES, some 50,000 entries) in the
// form the game writes, and the same entries spaced out (and so a little longer) so that none is
// in that form: of either, the last HISTORY_LIMIT entries are kept.
std::string long_history_text(bool spaced) {
    std::vector<Entry> history = full_history(60'000);
    std::string text = write_history(history);
    while (text.size() > MAX_DOCUMENT_BYTES) {
        history.erase(history.begin(), history.begin() + 1000);
        text = write_history(history);
    }
    if (spaced) {
        std::string wide;
        for (char c : text) {
            wide += c;
            if (c == ',') wide += ' ';
        }
        text = wide;
    }
    return text;
}

void BM_ReadLongHistory(benchmark::State& state) {
    const std::string text = long_history_text(state.range(0) != 0);
    for (auto _ : state) {
        auto history = read_history(text);
        if (!history || history->size() != HISTORY_LIMIT) state.SkipWithError("not read back");
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLongHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the game does after a solve: write the document and save it, flushed, through a rename.
void BM_SaveHistory1000(benchmark::State& state) {
    const auto history = full_history();
    const fs::path dir = bench_dir();
    FileStore store = FileStore::open(dir);
    for (auto _ : state) store.save(HISTORY_KEY, write_history(history));
    state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "history"));
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_SaveHistory1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadAndReadHistory1000(benchmark::State& state) {
    const fs::path dir = bench_dir();
    FileStore writer = FileStore::open(dir);
    writer.save(HISTORY_KEY, write_history(full_history()));
    FileStore store = FileStore::open(dir);
    for (auto _ : state) {
        auto history = read_history(store.load(HISTORY_KEY).value_or(""));
        if (!history || history->size() != HISTORY_LIMIT) state.SkipWithError("not read back");
    }
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_LoadAndReadHistory1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveGame(benchmark::State& state) {
    const SavedGame game = typical_game();
    const fs::path dir = bench_dir();
    FileStore store = FileStore::open(dir);
    for (auto _ : state) store.save(GAME_KEY, write_game(game));
    state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "game"));
    fs::remove_all(dir.parent_path());
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WriteAndReadGame(benchmark::State& state) {
    const SavedGame game = typical_game();
    for (auto _ : state) {
        auto back = read_game(write_game(game));
        if (!back) state.SkipWithError("not read back");
    }
}
BENCHMARK(BM_WriteAndReadGame)->Unit(benchmark::kMicrosecond);

// Start-up with a full history: both documents read, the times repaired, no save.
void BM_RestoreWithFullHistory(benchmark::State& state) {
    MemoryHost host;
    SavedGame game = typical_game();
    host.documents[std::string(GAME_KEY)] = write_game(game);
    host.documents[std::string(HISTORY_KEY)] = write_history(full_history());
    ManualClock clock(DAY * 86400.0 + 7200.0);
    for (auto _ : state) {
        Restored restored = restore_game(host, clock, 1);
        benchmark::DoNotOptimize(restored);
    }
    if (!host.saves.empty()) state.SkipWithError("restore saved");
}
BENCHMARK(BM_RestoreWithFullHistory)->Unit(benchmark::kMicrosecond);

// A million nested brackets in an ignored member: skipped by counting, never recursed into.
void BM_ParseMillionNestedBrackets(benchmark::State& state) {
    std::string text = R"({"puzzle":1,"junk":)";
    text.append(1'000'000, '[');
    text.append(1'000'000, ']');
    text += '}';
    for (auto _ : state) {
        auto doc = parse_json(text, DuplicateKeys::Poison);
        if (!doc) state.SkipWithError("rejected");
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseMillionNestedBrackets)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallyrow

BENCHMARK_MAIN();
