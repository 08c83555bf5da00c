// A GameView on an in-memory host, driven by taps, for the help and settings panel tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "game/store/host.hpp"
#include "game/view/layout.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"
#include "tests/view/four_digits.hpp"

namespace tallyrow::panel_test {

inline Point centre_of(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The opacity the element at `index` is drawn with: the product of the groups open around it.
inline float opacity_at(const Frame& frame, std::size_t index) {
    std::vector<float> stack;
    for (std::size_t i = 0; i < index && i < frame.elements.size(); ++i) {
        if (const auto* push = std::get_if<PushOpacity>(&frame.elements[i]))
            stack.push_back(push->opacity);
        if (std::holds_alternative<PopOpacity>(frame.elements[i]) && !stack.empty())
            stack.pop_back();
    }
    float product = 1;
    for (float o : stack) product *= o;
    return product;
}

// Index of the first polygon whose first corner is `at` (a block's silhouette starts at its
// top-left cut corner), or -1.
inline long polygon_starting_at(const Frame& frame, Point at, float tolerance = 0.01f) {
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const auto* poly = std::get_if<PolygonElement>(&frame.elements[i]);
        if (poly && !poly->points.empty() && std::fabs(poly->points[0].x - at.x) < tolerance &&
            std::fabs(poly->points[0].y - at.y) < tolerance) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Where the silhouette of a block of edge s drawn at (x, y) starts.
inline Point silhouette_start(float x, float y, float s) {
    return {x + 2.4f * s / 27.4f, y};
}

// True when some filled shape of the frame uses the colour.
inline bool fills_with(const Frame& frame, Color colour) {
    for (const Element& e : frame.elements) {
        if (const auto* box = std::get_if<BoxElement>(&e); box && box->fill.rgb == colour.rgb)
            return true;
        if (const auto* poly = std::get_if<PolygonElement>(&e);
            poly && poly->fill.rgb == colour.rgb)
            return true;
    }
    return false;
}

inline const TextElement* find_text(const Frame& frame, std::string_view text) {
    for (const Element& e : frame.elements) {
        if (const auto* t = std::get_if<TextElement>(&e); t && t->text == text) return t;
    }
    return nullptr;
}

class PanelTest : public ::testing::Test {
  protected:
    PanelTest() : wall(1.8e9) {}

    // Builds the view once the test has had its say about the state and the window.
    void start(GameState state) {
        auto h = std::make_unique<MemoryHost>();
        host = h.get();
        view = std::make_unique<GameView>(std::move(h), std::move(state), theme_by_name("autumn"),
                                          wall, measure);
        draw();
    }
    void start() { start(GameState::fresh(Rng(11), wall)); }

    Frame draw() { return view->draw(width, height, now); }
    Layout layout() const {
        const GameState& s = view->state();
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        return compute_layout({}, target_cells_for(s.puzzle.target), digits, width, height);
    }
    // A press and release on the spot, then a draw, as a player's tap would be followed.
    void tap(Point p) {
        view->press(p, now);
        view->release(p, now);
        draw();
    }
    void tap_header(std::size_t index) { tap(centre_of(layout().header_buttons[index])); }
    // A key, then a draw, as the window follows each key with a frame.
    void key(KeyPress k) {
        view->key(k, now);
        draw();
    }
    void key(Key k) { key(KeyPress::of(k)); }
    void key(char32_t c) { key(KeyPress::typed(c)); }
    // 42 − 7 × 1 by keys on four_digits(), the last operator `seconds` of wall time later.
    void solve_by_keys(double seconds = 0) {
        key(Key::Right);
        key(Key::Right);
        key(U'-');
        key(Key::Right);
        wall.advance(seconds);
        key(U'*');
        ASSERT_EQ(view->state().phase, Phase::Solved);
    }
    const Node* node_named(std::string_view name) {
        for (const Node& n : view->nodes()) {
            if (n.name == name) return &n;
        }
        return nullptr;
    }
    // From the board: the menu, then one of its three items.
    void open_from_menu(std::size_t item) {
        tap_header(3);
        ASSERT_EQ(view->state().overlay, Overlay::Menu);
        tap(centre_of(menu_geometry(layout()).items[item]));
    }

    ManualClock wall;
    FixedMeasure measure;
    MemoryHost* host = nullptr;
    std::unique_ptr<GameView> view;
    float width = 430;
    float height = 860;
    double now = 100.0;
};

}  // namespace tallyrow::panel_test
