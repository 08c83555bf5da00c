#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/eval.hpp"
#include "core/puzzle.hpp"
#include "core/solve.hpp"

namespace tallyrow {
namespace {

void BM_EvaluateNineBlocks(benchmark::State& state) {
    // 9 − 8 ÷ 7 × 6 + 5: every kind, fractions on the way.
    const Row row{Token::digit(9), Token::op(Op::Sub), Token::digit(8), Token::op(Op::Div),
                  Token::digit(7), Token::op(Op::Mul), Token::digit(6), Token::op(Op::Add),
                  Token::digit(5)};
    for (auto _ : state) benchmark::DoNotOptimize(evaluate(row));
}
BENCHMARK(BM_EvaluateNineBlocks);

void BM_SolveMissFiveDistinct(benchmark::State& state) {
    // No row of 1 2 3 4 5 reaches this, so every arrangement and filling is tried.
    const std::vector<uint8_t> digits{1, 2, 3, 4, 5};
    const std::vector<Op> pool = default_ops();
    for (auto _ : state) benchmark::DoNotOptimize(solve(digits, 99991, pool, true));
}
BENCHMARK(BM_SolveMissFiveDistinct)->Unit(benchmark::kMillisecond);

void BM_DailyPuzzle(benchmark::State& state) {
    uint64_t day = 20000;
    for (auto _ : state) benchmark::DoNotOptimize(daily_puzzle(day++));
}
BENCHMARK(BM_DailyPuzzle);

void run_generate(benchmark::State& state, const Settings& settings) {
    Rng rng(12345);
    for (auto _ : state) benchmark::DoNotOptimize(generate(settings, rng));
}

void BM_GenerateDefault(benchmark::State& state) { run_generate(state, Settings{}); }
BENCHMARK(BM_GenerateDefault);

void BM_GenerateFiveNoTrivial(benchmark::State& state) {
    Settings s;
    s.length = 5;
    s.max_ops = 4;
    s.no_trivial = true;
    run_generate(state, s);
}
BENCHMARK(BM_GenerateFiveNoTrivial)->Unit(benchmark::kMicrosecond);

void BM_GenerateNoTrivialUnreachableRange(benchmark::State& state) {
    // 4 999 failed attempts, each running the spare-1 test when the digits hold a 1.
    Settings s;
    s.length = state.range(0);
    s.max_ops = s.length - 1;
    s.no_trivial = true;
    s.target_min = 1000000000;
    s.target_max = 1000000000;
    run_generate(state, s);
}
BENCHMARK(BM_GenerateNoTrivialUnreachableRange)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallyrow

BENCHMARK_MAIN();
