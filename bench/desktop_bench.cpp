// Painting time of one frame with the desktop painter into an image the size of the window:
// the demo scene, the board, the board mid-drag (take-out zone shown, blocks gliding), and the
// history panel, at 430 × 860 and 1920 × 1080. Also the whole frame: GameView::draw and paint.
// In the environment's language, as the game: LANG=de_DE.UTF-8 desktop_bench paints German texts.
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "desktop/demo.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "desktop/language.hpp"
#include "desktop/painter.hpp"
#include "desktop/samples.hpp"
#include "game/store/host.hpp"

namespace {

using namespace tallyrow;

std::unique_ptr<GamePort> sample_game(const char* scene) {
    auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
    auto state = sample_state(scene, *clock);
    return std::make_unique<GamePort>(std::make_unique<MemoryHost>(), std::move(*state),
                                      theme_by_name("autumn"), std::move(clock));
}

void paint_loop(benchmark::State& st, const Frame& frame, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    ScenePainter painter;
    for (auto _ : st) {
        QPainter p(&image);
        painter.paint(p, frame, static_cast<float>(w), static_cast<float>(h));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    st.counters["elements"] = static_cast<double>(frame.elements.size());
}

void BM_PaintDemo(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    paint_loop(st,
               demo_frame(static_cast<float>(w), static_cast<float>(h), theme_by_name("autumn")), w,
               h);
}

template <const char* Scene>
void BM_PaintGame(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    auto game = sample_game(Scene);
    game->draw(static_cast<float>(w), static_cast<float>(h), 100.0);
    paint_loop(st, game->draw(static_cast<float>(w), static_cast<float>(h), 100.016), w, h);
}

// Building the scene and painting it, frame after frame, as the window does while animating.
template <const char* Scene>
void BM_DrawAndPaint(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    auto game = sample_game(Scene);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    ScenePainter painter;
    double now = 100.0;
    for (auto _ : st) {
        now += 1.0 / 60;
        const Frame frame = game->draw(static_cast<float>(w), static_cast<float>(h), now);
        QPainter p(&image);
        painter.paint(p, frame, static_cast<float>(w), static_cast<float>(h));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

constexpr char BOARD[] = "board";
constexpr char DRAG[] = "drag";
constexpr char HISTORY[] = "history";

#define SIZES ->Args({430, 860})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PaintDemo) SIZES;
BENCHMARK(BM_PaintGame<BOARD>) SIZES;
BENCHMARK(BM_PaintGame<DRAG>) SIZES;
BENCHMARK(BM_PaintGame<HISTORY>) SIZES;
BENCHMARK(BM_DrawAndPaint<BOARD>) SIZES;
BENCHMARK(BM_DrawAndPaint<DRAG>) SIZES;

}  // namespace

int main(int argc, char** argv) {
    tallyrow::choose_language(tallyrow::catalogue_dir());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tallyrow::register_fonts_or_log();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
