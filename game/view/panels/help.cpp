// The help panel: four sentences, each over a small row of blocks that acts it out on a
// three-second cycle that starts afresh at every opening.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/view/board.hpp"
#include "game/view/frame_clock.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

// No-break spaces (U+00A0) keep the operators, "4 2" and the sum each on one line when a
// sentence wraps; they look like the plain spaces around them.
constexpr std::array<const char*, HELP_ROWS> SENTENCES = {
    tr_mark("Make the row of digits equal the number after the sign."),
    tr_mark("Drag +\u00A0\u2212\u00A0\u00D7\u00A0\u00F7 down into the gaps. "
            "Drag one back up to take it out."),
    tr_mark("Digits side by side join into one number: 4\u00A02 makes 42."),
    tr_mark("When the row adds up, the sign turns green: 42\u00A0\u2212\u00A07\u00A0=\u00A035."),
};

// The moments of the cycle: the blocks move from MOVE_FROM for MOVE_SECONDS, and the last
// example's sign turns green at SOLVED_AT. Between them the picture stands still.
constexpr double MOVE_FROM = 0.4;
constexpr double MOVE_SECONDS = 0.9;
constexpr double SOLVED_AT = 1.5;

struct Illustration {
    std::vector<Element>& out;
    const Theme& theme;
    float left = 0;  // the column's left edge
    float cw = 0;    // the column's width
    float b = 0;     // block edge
    float g = 0;     // gap
    float p = 0;     // pitch
    float top = 0;
};

void digit(const Illustration& il, float x, float y, uint8_t d) {
    draw_digit_block(il.out, x, y, il.b, d, il.theme.digit_block, il.theme.digit_text, il.theme,
                     false);
}

void minus(const Illustration& il, float x, float y, bool raised) {
    if (raised) {
        // Lifted blocks grow around their centre.
        const float s = 1.08f * il.b;
        draw_operator_block(il.out, x - 0.04f * il.b, y - 0.04f * il.b, s, Op::Sub,
                            il.theme.operator_block, il.theme, true);
    } else {
        draw_operator_block(il.out, x, y, il.b, Op::Sub, il.theme.operator_block, il.theme, false);
    }
}

// The sign at `sign_x` and the target 35 after it, in the sign's colour.
void sign_and_target(const Illustration& il, float sign_x, Color colour) {
    draw_sign(il.out, sign_x, il.top, il.b, colour, il.theme);
    draw_target_blocks(il.out, sign_x + il.p, il.top, il.b, il.p, 35, colour, il.theme);
}

// 4 2 7 = 35, still.
void draw_goal(const Illustration& il) {
    const float x0 = il.left + (il.cw - 6 * il.p) / 2;
    digit(il, x0, il.top, 4);
    digit(il, x0 + il.p, il.top, 2);
    digit(il, x0 + 2 * il.p, il.top, 7);
    sign_and_target(il, x0 + 3 * il.p + il.g, il.theme.ink);
}

// 4 2 7 move apart while a minus comes down into the gap between 2 and 7.
void draw_drop(const Illustration& il, float q) {
    const float a = il.left + (il.cw - (3 * il.p - il.g)) / 2;
    const float z = il.left + (il.cw - (4 * il.p - il.g)) / 2;
    digit(il, a + q * (z - a), il.top, 4);
    digit(il, a + il.p + q * (z - a), il.top, 2);
    digit(il, (a + 2 * il.p) + q * ((z + 3 * il.p) - (a + 2 * il.p)), il.top, 7);
    minus(il, z + 2 * il.p, il.top - 0.85f * il.b * (1 - q), q < 1);
}

// 4 and 2 slide together and "(42)" fades in.
void draw_join(const Illustration& il, float q) {
    const float d = q * il.g + 1.2f * il.b * (1 - q);
    const float x2 = il.left + (il.cw - 2 * il.b - d) / 2;
    digit(il, x2, il.top, 4);
    digit(il, x2 + il.b + d, il.top, 2);
    if (!(q > 0)) return;
    TextElement text;
    text.text = "(42)";
    text.size = 0.45f * il.b;
    text.line_height = 1.2f * text.size;
    text.color = Color{il.theme.ink.rgb, il.theme.text_opacity};
    text.h_align = HAlign::Left;
    text.v_align = VAlign::Center;
    text.box = Rect{x2 + 2 * il.b + d + 2 * il.g, il.top, 3 * il.b, il.b};
    il.out.emplace_back(PushOpacity{q});
    il.out.emplace_back(std::move(text));
    il.out.emplace_back(PopOpacity{});
}

// 4 2 − 7 = 35, whose sign and target turn green half-way through the cycle.
void draw_solve(const Illustration& il, bool solved) {
    const float x7 = il.left + (il.cw - 7 * il.p) / 2;
    digit(il, x7, il.top, 4);
    digit(il, x7 + il.p, il.top, 2);
    minus(il, x7 + 2 * il.p, il.top, false);
    digit(il, x7 + 3 * il.p, il.top, 7);
    sign_and_target(il, x7 + 4 * il.p + il.g, solved ? il.theme.solved : il.theme.ink);
}

void draw_title(ScreenFrame& frame) {
    const Layout& lay = frame.layout;
    const float x = lay.side_left + 0.4f * lay.header_size();
    const float room = std::max(lay.header_button(Header::Menu).x - x - lay.gap, 0.0f);
    TextElement title;
    title.text = tr("How to play");
    title.size = std::min(lay.text_unit, room / 6.6f);
    title.line_height = 1.2f * title.size;
    // The measured text may be a hair wider than the room the size was chosen for: never wrap it.
    const float wide = frame.measure.width(title.text, title.size, title.weight);
    title.box = Rect{x, lay.header_y, std::max(room, wide + 2), lay.header_size()};
    title.color = Color{frame.theme.ink.rgb, frame.theme.text_opacity};
    title.h_align = HAlign::Left;
    title.v_align = VAlign::Center;
    frame.out.emplace_back(std::move(title));
}

}  // namespace

void draw_help_panel(ScreenFrame& frame, PanelClocks& clocks) {
    // A clock that went backwards restarts the cycle rather than running it in reverse.
    if (!clocks.help_since || frame.now < *clocks.help_since) clocks.help_since = frame.now;
    const double c = std::fmod(frame.now - *clocks.help_since, HELP_CYCLE_SECONDS);
    double t = std::clamp((c - MOVE_FROM) / MOVE_SECONDS, 0.0, 1.0);
    if (frame.still) t = c < MOVE_FROM ? 0.0 : 1.0;
    const auto q = static_cast<float>((3 - 2 * t) * t * t);
    // Frames only while the blocks move; otherwise a wake-up for the next change of the picture
    // (the move, the green sign, the start of the next cycle), so a still panel costs nothing.
    if (c < MOVE_FROM) {
        frame.wake.schedule_wake(MOVE_FROM - c);
    } else if (c < MOVE_FROM + MOVE_SECONDS && !frame.still) {
        frame.animate = true;
    } else if (c < SOLVED_AT) {
        frame.wake.schedule_wake(SOLVED_AT - c);
    } else {
        frame.wake.schedule_wake(HELP_CYCLE_SECONDS - c);
    }

    const Layout& lay = frame.layout;
    draw_title(frame);
    draw_icon_button(frame.out, lay.header_button(Header::Primary), CLOSE_ICON, frame.theme);

    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        const std::string text(help_sentence(row));
        const auto [band, s] = help_band(lay, row, frame.measure, text);
        TextElement sentence;
        sentence.box = band.sentence;
        sentence.text = text;
        sentence.size = s;
        sentence.line_height = 1.3f * s;
        sentence.color = frame.theme.ink;
        sentence.h_align = HAlign::Center;
        sentence.v_align = VAlign::Top;
        sentence.wrap = true;
        frame.out.emplace_back(std::move(sentence));

        const float b = band.block;
        const Illustration il{frame.out, frame.theme, band.left, band.width,
                              b,         0.14f * b,   1.14f * b, band.blocks_top};
        switch (row) {
            case 0:
                draw_goal(il);
                break;
            case 1:
                draw_drop(il, q);
                break;
            case 2:
                draw_join(il, q);
                break;
            default:
                draw_solve(il, c >= SOLVED_AT);
                break;
        }
    }

    // Under the four sentences, the way to every key: two lines, so that a longer language
    // wraps before it shrinks.
    const Rect hint_box = help_shortcuts_box(lay);
    TextElement hint;
    hint.box = Rect{0.02f * hint_box.w, hint_box.y, 0.96f * hint_box.w, hint_box.h};
    hint.text = std::string(help_shortcuts_line());
    hint.size = size_to_fit_wrapped(frame.measure, hint.text, help_hint_size(lay), hint.weight, 1.3f,
                                    hint.box.w, hint_box.h);
    hint.line_height = 1.3f * hint.size;
    hint.color = Color{frame.theme.ink.rgb, frame.theme.text_opacity};
    hint.h_align = HAlign::Center;
    hint.v_align = VAlign::Top;
    hint.wrap = true;
    frame.out.emplace_back(std::move(hint));
}

Control help_control_at(Point p, const GameState&, const Layout& layout) {
    if (layout.header_button(Header::Primary).contains(p)) return control::HeaderButton{Header::Primary};
    return control::Nothing{};
}

}  // namespace tallyrow

namespace tallyrow {

std::string_view help_sentence(std::size_t row) {
    return row < SENTENCES.size() ? tr(SENTENCES[row]) : std::string_view();
}

std::string_view help_shortcuts_line() {
    // TRANSLATORS: the help panel's last line, under the four sentences about dragging.
    return tr(
        "By keys: type +\u00A0\u2212\u00A0\u00D7\u00A0\u00F7 at the caret. Ctrl+? shows every "
        "key.");
}

Rect help_shortcuts_box(const Layout& layout) {
    // In the strip the bands leave free at the panel's bottom edge.
    const float size = help_hint_size(layout);
    const float h = 2 * 1.3f * size;
    return Rect{0, layout.bottom - h - 0.25f * size, layout.width, h};
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

class HelpScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override { draw_help_panel(f, f.clocks); }
    void keep_clock(const PanelClocks& from, PanelClocks& to) const override {
        to.help_since = from.help_since;
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        return help_control_at(p, q.state, q.layout);
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return help_nodes(q.layout, q.measure);
    }
    bool key(GameView& view, const KeyPress& press, double) const override {
        return view.panel_key(press, true);
    }
};

}  // namespace

const Screen& help_screen() {
    static const HelpScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

std::vector<Node> help_nodes(const Layout& layout, const TextMeasure& measure) {
    NodeList list;
    open_panel(list, layout, std::string(tr("How to play")), top_left_box(layout));
    add_close(list, layout);
    list.next_group();
    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        const std::string sentence(help_sentence(row));
        const Rect box = help_band(layout, row, measure, sentence).band.sentence;
        list.add(NodeRole::Label, sentence, box);
    }
    list.add(NodeRole::Label, std::string(help_shortcuts_line()), help_shortcuts_box(layout));
    return list.take();
}

}  // namespace tallyrow
