// The time GameView::draw takes to build the board's scene, at the window's initial size and at
// 1920 × 1080: resting, and mid-animation (every block gliding to a new place); with the keyboard
// focus shown (the nodes are built for every frame then); and the nodes of a history of 1000.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/history_sample.hpp"
#include "game/store/host.hpp"
#include "game/view/board.hpp"
#include "game/view/view.hpp"

namespace {

using namespace tallyrow;

class FixedMeasure final : public TextMeasure {
  public:
    float width(std::string_view text, float size, uint16_t) const override {
        return 0.6f * size * static_cast<float>(text.size());
    }
};

struct Bench {
    ManualClock wall{1.8e9};
    FixedMeasure measure;
    std::unique_ptr<GameView> view;

    Bench() {
        GameState state = GameState::fresh(Rng(11), wall);
        state.stats.solved = 5;
        state.stats.streak = 3;
        state.show_total = true;
        state.challenge = 95;
        view = std::make_unique<GameView>(std::make_unique<MemoryHost>(), std::move(state),
                                          theme_by_name("autumn"), wall, measure);
    }
};

void BM_DrawBoard(benchmark::State& st) {
    Bench b;
    const auto w = static_cast<float>(st.range(0)), h = static_cast<float>(st.range(1));
    double now = 1;
    for (auto _ : st) {
        now += 0.016;
        benchmark::DoNotOptimize(b.view->draw(w, h, now));
    }
}

// Before each frame the row's first digit is dragged to its far end, so the blocks glide.
void BM_DrawBoardGliding(benchmark::State& st) {
    Bench b;
    const auto w = static_cast<float>(st.range(0)), h = static_cast<float>(st.range(1));
    double now = 1;
    b.view->draw(w, h, now);
    bool moving = true;
    for (auto _ : st) {
        st.PauseTiming();
        // Pick a block up and put it back elsewhere so the row rearranges.
        const Layout lay =
            compute_layout({}, target_cells_for(b.view->state().puzzle.target), 4, w, h);
        const auto placed = block_targets(b.view->state(), lay);
        const PlacedSlot& first = placed[placed.size() - b.view->state().row.size()];
        const Point from{first.at.x + lay.block / 2, first.at.y + lay.block / 2};
        b.view->press(from, now);
        b.view->move({w, from.y}, now);
        b.view->release({w, from.y}, now);
        st.ResumeTiming();
        now += 0.016;
        const Frame f = b.view->draw(w, h, now);
        moving = moving && f.wants_animation_frame;
        benchmark::DoNotOptimize(f);
    }
    st.counters["moving"] = moving ? 1 : 0;
}

// A key has shown the focus: each frame builds the board's nodes and draws the caret.
void BM_DrawBoardFocused(benchmark::State& st) {
    Bench b;
    const auto w = static_cast<float>(st.range(0)), h = static_cast<float>(st.range(1));
    double now = 1;
    b.view->draw(w, h, now);
    b.view->key(KeyPress::of(Key::Right), now);
    for (auto _ : st) {
        now += 0.016;
        benchmark::DoNotOptimize(b.view->draw(w, h, now));
    }
}

// The nodes of the history panel with 1000 entries, rebuilt after a draw: what a key press or a
// screen reader pays there.
void BM_HistoryNodes(benchmark::State& st) {
    ManualClock wall{1.8e9};
    FixedMeasure measure;
    GameState state = game_with_history(1000, wall);
    state.overlay = Overlay::History;
    GameView view(std::make_unique<MemoryHost>(), std::move(state), theme_by_name("autumn"), wall,
                  measure);
    double now = 1;
    for (auto _ : st) {
        st.PauseTiming();
        now += 0.016;
        view.draw(430, 860, now);
        st.ResumeTiming();
        benchmark::DoNotOptimize(view.nodes().data());
    }
    st.counters["nodes"] = static_cast<double>(view.nodes().size());
}

#define SIZES Args({430, 860})->Args({1920, 1080})
BENCHMARK(BM_DrawBoard)->SIZES;
BENCHMARK(BM_DrawBoardGliding)->SIZES;
BENCHMARK(BM_DrawBoardFocused)->SIZES;
BENCHMARK(BM_HistoryNodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
