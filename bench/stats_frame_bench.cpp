// Frame time of the statistics panel with a 1000-entry history: its figures, chart and calendar
// are computed from the history and the daily record on every draw, so building the scene is the
// cost to watch.
//
//   stats_frame_bench [benchmark flags]
//   stats_frame_bench --png DIR   writes the panel for an empty, a short and a full history, in
//                                 the three themes, tall, wide, smallest and full HD
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bench/history_sample.hpp"
#include "desktop/fonts.hpp"
#include "desktop/painter.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/view.hpp"

namespace tallyrow {
namespace {

// Every load finds nothing, every save is dropped, and the insets are empty. Sharing and links
// report failure, so the view runs without touching storage or the platform.
class QuietHost final : public Host {
  public:
    std::optional<std::string> load(std::string_view) override { return std::nullopt; }
    void save(std::string_view, std::string_view) override {}
    Insets insets() const override { return {}; }
    void feedback(uint8_t) override {}
    bool share(std::string_view) override { return false; }
    std::optional<std::string> launch_link() override { return std::nullopt; }
};

struct Bench {
    // The view is declared after wall and measure, so it is built after them and destroyed before
    // them.
    ManualClock wall{1.8e9};
    FontTextMeasure measure;
    std::unique_ptr<GameView> view;
    // The view's time, which starts at 10; each benchmark iteration adds 1/60.
    double now = 10;

    Bench(const Theme& theme, std::size_t entries, bool decade = false) {
        // The state is moved into the view, so all later reads go through view->state().
        GameState state = game_with_history(entries, wall);
        if (decade) state.daily_record = decade_of_dailies(day_number(wall));
        state.file_history_days();
        view = std::make_unique<GameView>(std::make_unique<QuietHost>(), std::move(state), theme,
                                          wall, measure);
    }

    void tap(Point p) {
        // Press and release happen at the same point and time. The draw uses the size stored by
        // open, so a tap before open would draw at 0 × 0.
        view->press(p, now);
        view->release(p, now);
        view->draw(width_, height_, now);
    }

    // Opens the panel through the menu, at its top.
    void open(float width, float height) {
        // The stored size lets tap redraw at the same size as this first draw.
        width_ = width;
        height_ = height;
        view->draw(width, height, now);
        const GameState& s = view->state();
        // The layout is sized for the larger of the two digit counts: a settings length of 4 and a
        // puzzle of 5 digits give 5.
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        const Layout layout =
            compute_layout({}, target_cells_for(s.puzzle.target), digits, width, height);
        const Rect menu = layout.header_button(Header::Menu);
        // This tap draws, so the menu is open before its item geometry is used.
        tap({menu.x + menu.w / 2, menu.y + menu.h / 2});
        // The fourth entry of the menu; it is taken here as the statistics panel.
        const Rect item = menu_geometry(layout).items[3];
        tap({item.x + item.w / 2, item.y + item.h / 2});
    }

    // Set only by open; both are zero until open is called.
    float width_ = 0, height_ = 0;
};

constexpr float TALL_W = 430, TALL_H = 860, HD_W = 1920, HD_H = 1080;

void run_draw(benchmark::State& st, Bench& b, float w, float h) {
    // Each iteration advances the clock by one 60 Hz frame and only builds the scene. The elements
    // counter is overwritten on every pass, so it reports the last frame's count.
    for (auto _ : st) {
        b.now += 1.0 / 60;
        Frame frame = b.view->draw(w, h, b.now);
        benchmark::DoNotOptimize(frame.elements.data());
        st.counters["elements"] = static_cast<double>(frame.elements.size());
    }
}

void run_paint(benchmark::State& st, Bench& b, float w, float h) {
    // The image is allocated once. A new QPainter is opened on it in each iteration and ends when
    // it goes out of scope, so the timed cost is draw plus paint.
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    ScenePainter painter;
    for (auto _ : st) {
        b.now += 1.0 / 60;
        const Frame frame = b.view->draw(w, h, b.now);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        painter.paint(p, frame, w, h);
    }
}

void BM_StatsDraw(benchmark::State& st) {
    // The history length comes from the Arg values registered below: 100 or 1000.
    Bench b(THEMES[0], static_cast<std::size_t>(st.range(0)));
    b.open(TALL_W, TALL_H);
    run_draw(st, b, TALL_W, TALL_H);
}
// The same with ten years of daily puzzles in the record beside the full history.
void BM_StatsDrawDecade(benchmark::State& st) {
    Bench b(THEMES[0], 1000, true);
    b.open(TALL_W, TALL_H);
    run_draw(st, b, TALL_W, TALL_H);
}
void BM_StatsPaint(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    b.open(TALL_W, TALL_H);
    run_paint(st, b, TALL_W, TALL_H);
}
void BM_StatsPaintFullHd(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    // The panel is opened at full HD too, so the menu taps hit the layout of that size.
    b.open(HD_W, HD_H);
    run_paint(st, b, HD_W, HD_H);
}
// The nodes a screen reader asks for after a change, rebuilt from the same figures.
void BM_StatsNodes(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    b.open(TALL_W, TALL_H);
    for (auto _ : st) {
        b.now += 1.0 / 60;
        // The nodes are read after a draw, and this draw is part of the timed cost.
        b.view->draw(TALL_W, TALL_H, b.now);
        benchmark::DoNotOptimize(b.view->nodes().data());
    }
}

// Arg values reach BM_StatsDraw as st.range(0).
BENCHMARK(BM_StatsDraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsDrawDecade)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsNodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsPaintFullHd)->Unit(benchmark::kMicrosecond);

// Writes 12 images per theme (4 sizes × 3 histories) to files named stats-THEME-SIZE-HISTORY.png.
// It stops and returns 1 at the first failed save.
int write_pngs(const std::string& dir) {
    struct Size {
        const char* name;
        float w, h;
    };
    const Size sizes[] = {
        {"tall", TALL_W, TALL_H}, {"wide", 1280, 800}, {"small", 320, 400}, {"hd", HD_W, HD_H}};
    const std::pair<const char*, std::size_t> histories[] = {
        {"empty", 0}, {"short", 12}, {"full", 1000}};
    for (const Theme& theme : THEMES) {
        for (const Size& s : sizes) {
            for (const auto& [name, entries] : histories) {
                // A fresh Bench for each image, so every image starts from a new state with the
                // panel just opened.
                Bench b(theme, entries);
                b.open(s.w, s.h);
                const std::string path =
                    dir + "/stats-" + std::string(theme.name) + "-" + s.name + "-" + name + ".png";
                // One more draw at the same time as open, without advancing the clock.
                const QImage image = render_frame(b.view->draw(s.w, s.h, b.now),
                                                  static_cast<int>(s.w), static_cast<int>(s.h));
                if (!image.save(QString::fromStdString(path), "PNG")) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}

}  // namespace
}  // namespace tallyrow

int main(int argc, char** argv) {
    // The offscreen platform is set before QGuiApplication exists, unless the caller chose one, so
    // the program runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Fonts are registered before either path, so both the PNGs and the benchmarks use them.
    tallyrow::register_fonts_or_log();
    // The --png form is handled before the benchmark library sees the arguments, where it would
    // count as unrecognized.
    if (argc == 3 && std::string_view(argv[1]) == "--png") return tallyrow::write_pngs(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
