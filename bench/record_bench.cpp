// The daily record of ten years: what it costs to read at start, to write with each solve, and to
// merge with another machine's copy.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/history_sample.hpp"
#include "game/state/record.hpp"
#include "game/store/documents.hpp"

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

}  // namespace
}  // namespace tallyrow

BENCHMARK_MAIN();
