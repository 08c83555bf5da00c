// A GameView on an in-memory host with a history to look at, for the history panel and share tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/store/host.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow::history_test {

inline Puzzle puzzle_of(std::vector<uint8_t> digits, int64_t target) {
    Puzzle p;
    p.digits = std::move(digits);
    p.target = target;
    p.ops = default_ops();
    for (std::size_t i = 0; i < p.digits.size(); ++i) {
        if (i > 0) p.solution.push_back(Token::op(Op::Add));
        p.solution.push_back(Token::digit(p.digits[i]));
    }
    return p;
}

inline Entry solved_entry(Puzzle puzzle, uint32_t streak, std::optional<float> time = std::nullopt) {
    Entry e;
    e.solved = puzzle.solution;
    e.puzzle = std::move(puzzle);
    e.streak = streak;
    e.started = 1.7e9;
    e.time = time;
    return e;
}

inline Entry skipped_entry(Puzzle puzzle, double started = 1.7e9) {
    Entry e;
    e.puzzle = std::move(puzzle);
    e.started = started;
    return e;
}

// The day of the wall clock below.
inline constexpr uint64_t TODAY = 20833;

class HistoryPanelTest : public ::testing::Test {
protected:
    HistoryPanelTest() : wall(static_cast<double>(TODAY) * 86400 + 3600) {}

    // Builds the view from `state` (a fresh game with the given history) and draws it once.
    void make_view(std::vector<Entry> history, float width = 430, float height = 860) {
        GameState state = GameState::fresh(Rng(11), wall);
        state.start_puzzle(puzzle_of({1, 2, 3, 4}, 10), wall);
        state.history = std::move(history);
        state.stats = stats;
        auto h = std::make_unique<MemoryHost>();
        host = h.get();
        view = std::make_unique<GameView>(std::move(h), std::move(state), theme_by_name("autumn"), wall, measure);
        W = width;
        H = height;
        draw();
    }

    Frame draw() { return view->draw(W, H, now); }
    Layout layout() const {
        const GameState& s = view->state();
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        return compute_layout({}, target_cells_for(s.puzzle.target), digits, W, H);
    }
    HistoryGeometry geometry() const { return history_geometry(layout()); }

    // A full tap: press and release at the same point, then a redraw.
    void tap(Point p) {
        view->press(p, now);
        view->release(p, now);
        draw();
    }
    static Point centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    void open_panel() {
        tap(centre(layout().header_button(Header::Second)));  // the board's history button
        ASSERT_EQ(view->state().overlay, Overlay::History);
    }

    // Where the list item for history entry `index` is drawn now (none when it is not visible).
    std::optional<Rect> row_of(std::size_t index) const {
        for (const PlacedHistoryItem& p : history_list(view->state(), layout(), geometry(), wall).visible) {
            if (p.item == HistoryItem::entry_row(index)) return p.rect;
        }
        return std::nullopt;
    }

    // Every text drawn in a frame, in drawing order.
    static std::vector<std::string> texts(const Frame& frame) {
        std::vector<std::string> out;
        for (const Element& e : frame.elements) {
            if (const auto* t = std::get_if<TextElement>(&e)) out.push_back(t->text);
        }
        return out;
    }
    static bool shows(const Frame& frame, std::string_view text) {
        for (const std::string& t : texts(frame)) {
            if (t == text) return true;
        }
        return false;
    }

    ManualClock wall;
    FixedMeasure measure;
    Stats stats;
    MemoryHost* host = nullptr;
    std::unique_ptr<GameView> view;
    float W = 430;
    float H = 860;
    double now = 50.0;
};

}  // namespace tallyrow::history_test
