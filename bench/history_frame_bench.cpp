// Frame time of the history panel with 1000 entries scrolled to the middle, beside the board's:
// building the scene (GameView::draw) and painting it with the desktop painter into an image.
//
//   history_frame_bench [benchmark flags]
//   history_frame_bench --png DIR   writes the measured screens, three themes, tall, wide and smallest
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
#include "game/view/view.hpp"

namespace tallyrow {
namespace {

// Stores and loads nothing, shares nothing and has no launch link, so every view starts only from
// the generated history and no frame writes to disk.
class QuietHost final : public Host {
public:
    std::optional<std::string> load(std::string_view) override { return std::nullopt; }
    void save(std::string_view, std::string_view) override {}
    Insets insets() const override { return {}; }
    void feedback(uint8_t) override {}
    bool share(std::string_view) override { return false; }
    std::optional<std::string> launch_link() override { return std::nullopt; }
};

// The clock and text measure are declared before the view, so they are built before it and
// destroyed after it.
struct Bench {
    // A fixed wall time: game_with_history takes today's day number from it, so the dates in the
    // history come out the same on every run.
    ManualClock wall{1.8e9};
    FontTextMeasure measure;
    std::unique_ptr<GameView> view;
    // Animation time handed to the view; the frame loops advance it by 1/60 per frame, as a 60 Hz
    // window would.
    double now = 10;

    explicit Bench(const Theme& theme, std::size_t entries) {
        view = std::make_unique<GameView>(std::make_unique<QuietHost>(), game_with_history(entries, wall), theme,
                                          wall, measure);
    }

    // Rebuilds the board layout from the state to find the header button's rectangle; the digit
    // count is the larger of the settings' length and the puzzle's digits.
    Layout layout(float width, float height) const {
        const GameState& s = view->state();
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        return compute_layout({}, target_cells_for(s.puzzle.target), digits, width, height);
    }

    // A click: press and release at the same point and the same moment.
    void tap(Point p) {
        view->press(p, now);
        view->release(p, now);
    }

    // Opens the history panel through the board's history button and scrolls it: `where` 0 is
    // the top of the list, 1 its end.
    void open_history(float width, float height, float where) {
        view->draw(width, height, now);
        // The button is tapped only while the panel is closed, so a later call just scrolls again;
        // write_pngs relies on this when it moves from top to middle and back.
        if (view->state().overlay != Overlay::History) {
            const Rect b = layout(width, height).header_button(Header::Second);
            tap({b.x + b.w / 2, b.y + b.h / 2});
            view->draw(width, height, now);
        }
        // The huge upward step reaches the end of the list, and the offset read there is the whole
        // range. The second step moves back by end × (1 − where): with end 4000 and where 0.5 it
        // moves 2000, to the middle; with where 1 it stays at the end; with where 0 it returns to
        // the top.
        view->wheel({width / 2, height / 2}, -1e9f, ScrollUnit::Pixels, now);
        const float end = view->state().history_scroll;
        view->wheel({width / 2, height / 2}, end * (1 - where), ScrollUnit::Pixels, now);
    }
};

// The tall size is the one every benchmark uses; the wide size is used only by the …Wide pair.
constexpr float TALL_W = 430, TALL_H = 860, WIDE_W = 1280, WIDE_H = 800;

// Measures building the scene only, with no painting. The element counter is overwritten on each
// iteration and reports the last frame.
void run_draw(benchmark::State& st, Bench& b, float w, float h) {
    for (auto _ : st) {
        b.now += 1.0 / 60;
        Frame frame = b.view->draw(w, h, b.now);
        benchmark::DoNotOptimize(frame.elements.data());
        st.counters["elements"] = static_cast<double>(frame.elements.size());
    }
}

// Builds and paints each frame. The QPainter ends when it goes out of scope at the end of each
// iteration, so every pass finishes its painting into the image.
void run_paint(benchmark::State& st, Bench& b, float w, float h) {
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

void BM_BoardDraw(benchmark::State& st) {
    // The board also holds 1000 entries, so the only difference from the history benchmarks is the
    // open panel.
    Bench b(THEMES[0], 1000);
    run_draw(st, b, TALL_W, TALL_H);
}
void BM_HistoryMiddleDraw(benchmark::State& st) {
    // The argument is the number of history entries: 100 and 1000 are registered.
    Bench b(THEMES[0], static_cast<std::size_t>(st.range(0)));
    b.open_history(TALL_W, TALL_H, 0.5f);
    run_draw(st, b, TALL_W, TALL_H);
}
void BM_BoardPaint(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    run_paint(st, b, TALL_W, TALL_H);
}
void BM_HistoryMiddlePaint(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    b.open_history(TALL_W, TALL_H, 0.5f);
    run_paint(st, b, TALL_W, TALL_H);
}
void BM_BoardPaintWide(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    run_paint(st, b, WIDE_W, WIDE_H);
}
void BM_HistoryMiddlePaintWide(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    b.open_history(WIDE_W, WIDE_H, 0.5f);
    run_paint(st, b, WIDE_W, WIDE_H);
}
// One wheel step and the frame it causes: hit-testing ranges and the list are rebuilt each time.
void BM_HistoryWheelStep(benchmark::State& st) {
    Bench b(THEMES[0], 1000);
    b.open_history(TALL_W, TALL_H, 0.5f);
    // The direction flips on every step, so the list moves one line up and one line down and stays
    // near the middle, never stopping at an end.
    float dir = -1;
    for (auto _ : st) {
        b.now += 1.0 / 60;
        b.view->wheel({200, 400}, dir, ScrollUnit::Lines, b.now);
        dir = -dir;
        Frame frame = b.view->draw(TALL_W, TALL_H, b.now);
        benchmark::DoNotOptimize(frame.elements.data());
    }
}

BENCHMARK(BM_BoardDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMiddleDraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryWheelStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMiddlePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardPaintWide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMiddlePaintWide)->Unit(benchmark::kMicrosecond);

// Writes the frame as a PNG; on failure it names the path on standard error and returns false,
// which stops write_pngs.
bool save(const Frame& frame, float w, float h, const std::string& path) {
    const QImage image = render_frame(frame, static_cast<int>(w), static_cast<int>(h));
    if (image.save(QString::fromStdString(path), "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

// The panel at its top, in the middle of 1000 entries, and asking to clear, per theme and size.
int write_pngs(const std::string& dir) {
    struct Size {
        const char* name;
        float w, h;
    };
    const Size sizes[] = {{"tall", TALL_W, TALL_H}, {"wide", WIDE_W, WIDE_H}, {"small", 320, 480}};
    for (const Theme& theme : THEMES) {
        for (const Size& s : sizes) {
            const std::string stem = dir + "/history-" + std::string(theme.name) + "-" + s.name;
            Bench b(theme, 1000);
            // Top and middle are saved, then the panel goes back to the top and its second header
            // button is tapped, which gives the clear request.
            b.open_history(s.w, s.h, 0.0f);
            if (!save(b.view->draw(s.w, s.h, b.now), s.w, s.h, stem + "-top.png")) return 1;
            b.open_history(s.w, s.h, 0.5f);
            if (!save(b.view->draw(s.w, s.h, b.now), s.w, s.h, stem + "-middle.png")) return 1;
            b.open_history(s.w, s.h, 0.0f);
            const Rect clear = b.layout(s.w, s.h).header_button(Header::Second);
            b.tap({clear.x + clear.w / 2, clear.y + clear.h / 2});
            if (!save(b.view->draw(s.w, s.h, b.now), s.w, s.h, stem + "-clear.png")) return 1;

            // A fresh game with no entries, for the panel's empty state.
            Bench empty(theme, 0);
            empty.open_history(s.w, s.h, 0.0f);
            if (!save(empty.view->draw(s.w, s.h, empty.now), s.w, s.h, stem + "-empty.png")) return 1;
        }
    }
    return 0;
}

}  // namespace
}  // namespace tallyrow

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is set, so the benchmark runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tallyrow::register_fonts_or_log();
    // Checked before benchmark::Initialize, and only with exactly two arguments, so the benchmark
    // library never sees --png.
    if (argc == 3 && std::string_view(argv[1]) == "--png") return tallyrow::write_pngs(argv[2]);
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
