// Fast and literal (reference) side by side; compare the pairs named …/fast and …/literal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "core/reference.hpp"
#include "core/solve.hpp"

namespace tallyrow {
namespace {

using GenerateFn = Puzzle (*)(const Settings&, Rng&);
using SolveFn = std::optional<Row> (*)(std::span<const uint8_t>, int64_t, std::span<const Op>,
                                       bool);

void BM_EvaluateNineBlocks(benchmark::State& state) {
    // 9 − 8 ÷ 7 × 6 + 5: every kind, fractions on the way.
    const Row row{Token::digit(9),    Token::op(Op::Sub), Token::digit(8),
                  Token::op(Op::Div), Token::digit(7),    Token::op(Op::Mul),
                  Token::digit(6),    Token::op(Op::Add), Token::digit(5)};
    for (auto _ : state) benchmark::DoNotOptimize(evaluate(row));
}
BENCHMARK(BM_EvaluateNineBlocks);

void BM_SolveMissFiveDistinct(benchmark::State& state, SolveFn solve_fn) {
    // No row of 1 2 3 4 5 reaches this, so every arrangement and filling is tried.
    const std::vector<uint8_t> digits{1, 2, 3, 4, 5};
    const std::vector<Op> pool = default_ops();
    for (auto _ : state) benchmark::DoNotOptimize(solve_fn(digits, 99991, pool, true));
}
BENCHMARK_CAPTURE(BM_SolveMissFiveDistinct, fast, &solve)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveMissFiveDistinct, literal, &reference::solve)
    ->Unit(benchmark::kMicrosecond);

void BM_SolveHitFiveDistinct(benchmark::State& state, SolveFn solve_fn) {
    // 56 − 7 × 9 + 8 = 1, found in the 24th arrangement of 5 6 7 8 9.
    const std::vector<uint8_t> digits{9, 8, 7, 6, 5};
    const std::vector<Op> pool = default_ops();
    for (auto _ : state) benchmark::DoNotOptimize(solve_fn(digits, 1, pool, true));
}
BENCHMARK_CAPTURE(BM_SolveHitFiveDistinct, fast, &solve)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveHitFiveDistinct, literal, &reference::solve)
    ->Unit(benchmark::kMicrosecond);

void BM_DailyPuzzle(benchmark::State& state) {
    uint64_t day = 20000;
    for (auto _ : state) benchmark::DoNotOptimize(daily_puzzle(day++));
}
BENCHMARK(BM_DailyPuzzle);

void run_generate(benchmark::State& state, GenerateFn generate_fn, const Settings& settings) {
    Rng rng(12345);
    for (auto _ : state) benchmark::DoNotOptimize(generate_fn(settings, rng));
}

void BM_GenerateDefault(benchmark::State& state, GenerateFn fn) {
    run_generate(state, fn, Settings{});
}
BENCHMARK_CAPTURE(BM_GenerateDefault, fast, &generate);
BENCHMARK_CAPTURE(BM_GenerateDefault, literal, &reference::generate);

void BM_GenerateFiveNoTrivial(benchmark::State& state, GenerateFn fn) {
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.no_trivial = true;
    run_generate(state, fn, s);
}
BENCHMARK_CAPTURE(BM_GenerateFiveNoTrivial, fast, &generate)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GenerateFiveNoTrivial, literal, &reference::generate)
    ->Unit(benchmark::kMicrosecond);

void BM_GenerateNoTrivialUnreachable(benchmark::State& state, GenerateFn fn) {
    // 4 999 failed attempts; the literal runs the spare-1 test in each whose digits hold a 1.
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.no_trivial = true;
    s.target_min = 1000000000;
    s.target_max = 1000000000;
    run_generate(state, fn, s);
}
BENCHMARK_CAPTURE(BM_GenerateNoTrivialUnreachable, fast, &generate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateNoTrivialUnreachable, literal, &reference::generate)
    ->Unit(benchmark::kMillisecond);

void BM_GeneratePanelSpareOnes(benchmark::State& state, GenerateFn fn) {
    // One of the slowest settings the panel can produce (found by sampling): only ones, a small
    // range, so most candidates in range have a spare 1 and the spare-1 test runs thousands of
    // times.
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.limits = {2, 3, 1, 0};
    s.numbers = {1};
    s.no_trivial = true;
    s.target_min = -99;
    s.target_max = 9;
    run_generate(state, fn, s);
}
BENCHMARK_CAPTURE(BM_GeneratePanelSpareOnes, fast, &generate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratePanelSpareOnes, literal, &reference::generate)
    ->Unit(benchmark::kMillisecond);

void BM_GeneratePanelNoZero(benchmark::State& state, GenerateFn fn) {
    // Without − nothing is negative, and without 0 digits nothing is 0: the range −999…0 is never
    // met, so all 4 999 attempts fail before the range is dropped.
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.limits = {std::nullopt, std::nullopt, 1, 0};
    s.numbers = {3, 5, 7, 8};
    s.target_min = -999;
    s.target_max = 0;
    run_generate(state, fn, s);
}
BENCHMARK_CAPTURE(BM_GeneratePanelNoZero, fast, &generate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratePanelNoZero, literal, &reference::generate)
    ->Unit(benchmark::kMillisecond);

void BM_GenerateNeverWhole(benchmark::State& state, GenerateFn fn) {
    // Stored settings with no whole-number candidate: 10 000 attempts, then a default puzzle.
    Settings s;
    s.length = 3;
    s.min_ops = 2;
    s.limits = {0, std::nullopt, 0, 0};
    s.numbers = {7};
    run_generate(state, fn, s);
}
BENCHMARK_CAPTURE(BM_GenerateNeverWhole, fast, &generate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateNeverWhole, literal, &reference::generate)
    ->Unit(benchmark::kMillisecond);


// Thread CPU time, so that other processes on a shared machine do not count.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Settings the panel can produce: 2 to 5 digits (5 half the time) with max_ops = digits − 1,
// per-operator caps, any non-empty digit set (often with a 1), spare ones refused three times in
// four, and the fixed target bound choices.
Settings panel_sample(Rng& pick) {
    static constexpr std::array<std::optional<int64_t>, 9> kMin = {std::nullopt, -999, -99, -9, 0,
                                                                    1, 10, 100, 1000};
    static constexpr std::array<std::optional<int64_t>, 6> kMax = {0, 9, 99, 999, 9999,
                                                                   std::nullopt};
    Settings s;
    s.length = pick.below(2) == 0 ? 5 : 2 + pick.below(4);
    s.max_ops = s.length - 1;
    const uint64_t gaps = s.length - 1;
    do {
        for (auto& limit : s.limits) {
            uint64_t v = pick.below(gaps + 2);
            limit = v > gaps ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(v));
        }
    } while (std::all_of(s.limits.begin(), s.limits.end(), [](auto l) { return l && *l == 0; }));
    uint64_t mask = 1 + pick.below(511);
    if (pick.below(3) == 0) mask = 1 | (uint64_t{1} << pick.below(9));
    s.numbers.clear();
    for (uint8_t d = 1; d <= 9; ++d) {
        if (mask >> (d - 1) & 1) s.numbers.push_back(d);
    }
    s.no_trivial = pick.below(4) != 0;
    do {
        s.target_min = kMin[pick.below(kMin.size())];
        s.target_max = kMax[pick.below(kMax.size())];
    } while (s.target_min && s.target_max && *s.target_min > *s.target_max);
    return s;
}

void BM_GeneratePanelSample(benchmark::State& state, GenerateFn fn) {
    // One puzzle each for a fixed sample of panel settings; the counters give the slowest and the
    // mean single call in thread CPU milliseconds.
    const int count = static_cast<int>(state.range(0));
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        Rng pick(2026);
        for (int i = 0; i < count; ++i) {
            Settings s = panel_sample(pick);
            Rng rng(pick.next_u64());
            double start = cpu_ms();
            benchmark::DoNotOptimize(fn(s, rng));
            double took = cpu_ms() - start;
            worst = std::max(worst, took);
            total += took;
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / (static_cast<double>(count) * state.iterations());
}
BENCHMARK_CAPTURE(BM_GeneratePanelSample, fast, &generate)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratePanelSample, literal, &reference::generate)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallyrow

BENCHMARK_MAIN();
