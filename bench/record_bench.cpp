// The daily record of ten years: what it costs to read at start, to write with each solve, and to
// merge with another machine's copy.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/history_sample.hpp"
#include "game/state/record.hpp"
#include "game/store/documents.hpp"
#include "game/store/merge.hpp"

namespace tallyrow {
namespace {

constexpr uint64_t TODAY = 20800;

void BM_ReadDailyRecordDecade(benchmark::State& state) {
    const std::string text = write_daily_record(decade_of_dailies(TODAY));
    for (auto _ : state) {
        auto record = read_daily_record(text);
        if (!record || record->size() != 3650) state.SkipWithError("not read back");
        benchmark::DoNotOptimize(record);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadDailyRecordDecade)->Unit(benchmark::kMicrosecond);

void BM_WriteDailyRecordDecade(benchmark::State& state) {
    const DailyRecord record = decade_of_dailies(TODAY);
    for (auto _ : state) {
        std::string text = write_daily_record(record);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteDailyRecordDecade)->Unit(benchmark::kMicrosecond);

// Two machines' decades, each with days the other played differently.
void BM_MergeDailyRecordDecade(benchmark::State& state) {
    const DailyRecord a = decade_of_dailies(TODAY);
    DailyRecord b = decade_of_dailies(TODAY + 3);
    for (DailyDay& d : b) {
        if (d.day % 3 == 0) d.state = DayState::Skipped;
    }
    for (auto _ : state) {
        DailyRecord merged = merge_daily_record(a, b);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_MergeDailyRecordDecade)->Unit(benchmark::kMicrosecond);

// Two machines' full histories that share half their entries: what a save costs when a sync tool
// brought the other machine's file in between.
void BM_MergeHistories1000(benchmark::State& state) {
    const ManualClock wall(TODAY * 86400.0);
    const std::vector<Entry> a = game_with_history(1000, wall).history;
    std::vector<Entry> b(a.begin() + 500, a.end());
    for (std::size_t i = 0; i < 500; ++i) {
        Entry e = a[i];
        e.started += 0.5;  // another play of the same puzzles
        b.push_back(e);
    }
    for (auto _ : state) {
        std::vector<Entry> merged = merge_histories(a, b);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(BM_MergeHistories1000)->Unit(benchmark::kMicrosecond);

// Both documents as a save meets them: texts read, merged and written again.
void BM_MergeDocumentsDecade(benchmark::State& state) {
    const ManualClock wall(TODAY * 86400.0);
    const std::string history_a = write_history(game_with_history(1000, wall).history);
    const std::string history_b = write_history(game_with_history(900, wall).history);
    const std::string daily_a = write_daily_record(decade_of_dailies(TODAY));
    const std::string daily_b = write_daily_record(decade_of_dailies(TODAY + 2));
    for (auto _ : state) {
        auto h = merge_history_texts({history_a, 1}, {history_b, 2});
        auto d = merge_daily_texts({daily_a, 1}, {daily_b, 2});
        if (!h || !d) state.SkipWithError("not merged");
        benchmark::DoNotOptimize(h);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_MergeDocumentsDecade)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallyrow

BENCHMARK_MAIN();
