/*
 * Builds still frames for showing a board without a game. demo_frame lays out header buttons and
 * labels, a tray of plus blocks, a row of four digits, an equals sign and a two-digit target.
 * While a point is dragged, it also draws a drop zone and a raised plus block under the pointer.
 * icon_sheet draws every icon, the share glyph, the chevron, sample blocks and a dialog on a
 * five-column grid. DemoView counts each pointer event and keeps the latest point; press sets the
 * dragged point that draw hands to demo_frame, and release or cancel clears it.
 */
#include "desktop/demo.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "game/view/shapes.hpp"

namespace tallyrow {

namespace {

// Radius, border width and border colour default to zero or a default Color, so a call with only
// rect and fill gives a plain rectangle.
BoxElement box(Rect rect, Color fill, float radius = 0, float border_width = 0, Color border = {}) {
    BoxElement out;
    out.rect = rect;
    out.fill = fill;
    out.radius = radius;
    out.border_width = border_width;
    out.border = border;
    return out;
}

void digit_block(std::vector<Element>& out, const Theme& theme, float x, float y, float n,
                 int digit, bool raised = false) {
    // u scales the face to the block size n: at n = 27.4, u = 1, so the face is a 19 by 19 square
    // inset 5.4 from the left and 3 from the top. The text box reuses that rect so the digit sits
    // on the face.
    const float u = n / 27.4f;
    paint_block(out, x, y, n, theme.digit_block, theme.light, raised);
    out.emplace_back(box(Rect{x + 5.4f * u, y + 3 * u, 19 * u, 19 * u}, theme.light));
    TextElement text;
    text.box = Rect{x + 5.4f * u, y + 3 * u, 19 * u, 19 * u};
    text.text = std::to_string(digit);
    text.size = 17 * u;
    text.line_height = 19 * u;
    text.weight = 700;
    text.color = theme.digit_text;
    out.emplace_back(std::move(text));
}

void plus_block(std::vector<Element>& out, const Theme& theme, float x, float y, float n,
                bool raised = false) {
    const float u = n / 27.4f;
    paint_block(out, x, y, n, theme.operator_block, theme.light, raised);
    // The plus is two 20u strokes, each 2.5u wide, crossing at the face centre.
    const Point c = block_face_centre(x, y, n);
    paint_stroke(out, {c.x - 10 * u, c.y}, {c.x + 10 * u, c.y}, 2.5f * u, theme.light);
    paint_stroke(out, {c.x, c.y - 10 * u}, {c.x, c.y + 10 * u}, 2.5f * u, theme.light);
}

}  // namespace

Frame demo_frame(float width, float height, const Theme& theme, std::optional<Point> dragged) {
    Frame frame;
    frame.background = theme.window;
    auto& out = frame.elements;
    // Flooring at 1 keeps every size derived from short_side positive when the window is zero or
    // negative in size.
    const float short_side = std::max(std::min(width, height), 1.0f);
    // The block size n is the smallest of four limits: seven blocks and six 0.14n gaps across 88%
    // of the width, a sixth of the short side, an eighth of the height, and 110. For 800 by 600,
    // these are about 89.8, 100, 75 and 110, so n = 75 and g = 10.5.
    const float n =
        std::min({0.88f * width / (7 + 0.14f * 6), short_side / 6, height * 0.125f, 110.0f});
    const float g = 0.14f * n;
    // s is the header button side and t the info text size. For 800 by 600, s is 60 clamped down
    // to 56, and t is 30.
    const float s = std::clamp(short_side / 10, 44.0f, 56.0f);
    const float t = std::max(short_side / 20, 14.0f);

    // Header buttons: menu, share, history, skip.
    const float hy = 0.4f * s;
    // Buttons are placed from the right, 1.3s apart, which leaves 0.3s between them; i = 0 is the
    // rightmost.
    const float x0 = width - 1.4f * s;
    for (int i = 0; i < 4; ++i) {
        const float bx = x0 - 1.3f * s * static_cast<float>(i);
        out.emplace_back(box(Rect{bx, hy, s, s}, theme.digit_block, 0.18f * s));
        if (i == 0) paint_icon(out, 3, bx + 0.2f * s, hy + 0.2f * s, 0.6f * s, theme.button_icon);
        // The second button gets three bars and a round badge showing "3". The badge's side d is
        // 0.42s, and it overhangs the button's top-right corner: it starts 0.65d left of the right
        // edge and 0.35d above the top.
        if (i == 1) {
            for (float top : {0.30f, 0.48f, 0.66f}) {
                out.emplace_back(box(Rect{bx + 0.27f * s, hy + top * s, 0.46f * s, 0.08f * s},
                                     theme.button_icon, 0.04f * s));
            }
            const float d = 0.42f * s;
            out.emplace_back(box(Rect{bx + s - 0.65f * d, hy - 0.35f * d, d, d},
                                 theme.operator_block, d / 2, 0.08f * d, theme.window));
            out.emplace_back(TextElement{Rect{bx + s - 0.65f * d, hy - 0.35f * d, d, d}, "3",
                                         0.6f * d, 0, 700, theme.window});
        }
        if (i == 2)
            paint_share_glyph(out, bx + 0.2f * s, hy + 0.18f * s, 0.6f * s, theme.button_icon);
        if (i == 3) paint_icon(out, 13, bx + 0.2f * s, hy + 0.2f * s, 0.6f * s, theme.button_icon);
    }
    // The two labels sit between PushOpacity and PopOpacity, with the theme's text opacity.
    out.emplace_back(PushOpacity{theme.text_opacity});
    out.emplace_back(TextElement{Rect{0.4f * s, hy, 200, s * 0.55f}, "12 solved", 0.45f * s, 0, 700,
                                 theme.ink, HAlign::Left});
    out.emplace_back(TextElement{Rect{0.4f * s, hy + 0.55f * s, 200, s * 0.45f}, "streak of 4",
                                 0.38f * s, 0, 500, theme.ink, HAlign::Left});
    out.emplace_back(PopOpacity{});

    // Tray, row, sign and target.
    const float u_line = height * 0.5f;
    // Both rows are placed relative to half the height: the tray top is 1.35n above it and the row
    // top 0.35n below. With height 600 and n = 75, tray_y = 198.75 and row_y = 326.25.
    const float tray_y = u_line - 1.35f * n;
    const float row_y = u_line + 0.35f * n;
    // The tray centres three blocks and the two gaps between them.
    const float tray_left = (width - (2 * g + 3 * n)) / 2;
    for (int i = 0; i < 3; ++i)
        plus_block(out, theme, tray_left + static_cast<float>(i) * (n + g), tray_y, n);
    const std::array<int, 4> digits{4, 2, 7, 1};
    // Seven slots: four digits, the sign and two target digits. With width 800, n = 75 and g =
    // 10.5, row_left = (800 - 598.5) / 2 = 100.75.
    const float cells = 4 + 3;
    const float row_left = (width - cells * (g + n)) / 2;
    for (int i = 0; i < 4; ++i) {
        digit_block(out, theme, row_left + static_cast<float>(i) * (n + g), row_y, n,
                    digits[static_cast<size_t>(i)]);
    }
    // The extra g sets the sign apart from the digits. The last target block then ends at row_left
    // + 7(n + g), the width the centring assumed.
    const float sign_x = row_left + 4 * (n + g) + g;
    paint_block(out, sign_x, row_y, n, theme.ink, theme.light, false);
    const Point c = block_face_centre(sign_x, row_y, n);
    const float u = n / 27.4f;
    // Two strokes 9u apart form the equals sign, drawn in the window colour on an ink block.
    for (float dy : {-4.5f * u, 4.5f * u}) {
        paint_stroke(out, {c.x - 10 * u, c.y + dy}, {c.x + 10 * u, c.y + dy}, 2.5f * u,
                     theme.window);
    }
    // This copy of the theme gives the target blocks an ink body and ink digits, drawn on the
    // light face.
    Theme target = theme;
    target.digit_block = theme.ink;
    target.light = theme.light;
    target.digit_text = theme.ink;
    digit_block(out, target, sign_x + (n + g), row_y, n, 2);
    digit_block(out, target, sign_x + 2 * (n + g), row_y, n, 4);

    // The information line: daily badge, challenge marker and time.
    const float info_y = row_y + 1.3f * n + 0.5f * g;
    out.emplace_back(PushOpacity{theme.label_opacity(0.6f)});
    const float badge = 1.7f * t;
    // The badge (side 1.7t) and the smaller icon (side 0.75t, so half is 0.375t) are both centred
    // on info_y + 0.6t, the middle of the 1.2t-high text box.
    paint_icon(out, 6, width / 2 - 2.6f * t, info_y + 0.6f * t - badge / 2, badge, theme.ink);
    paint_icon(out, 9, width / 2 - 0.6f * t, info_y + 0.6f * t - 0.375f * t, 0.75f * t, theme.ink);
    out.emplace_back(TextElement{Rect{width / 2 + 0.2f * t, info_y, 3 * t, 1.2f * t}, "1:05", t, 0,
                                 500, theme.ink, HAlign::Left});
    out.emplace_back(PopOpacity{});

    if (dragged) {
        // The drop zone is the bottom sixth of the window, in the operator colour at 0.75 alpha.
        // For 800 by 600, it is 100 high starting at 500, and the ring side gz = 100 / 1.5 ≈ 66.7.
        const float zone_y = height - height / 6;
        out.emplace_back(
            box(Rect{0, zone_y, width, height / 6}, Color{theme.operator_block.rgb, 0.75f}));
        const float gz = std::min(width, height / 6) / 1.5f;
        const Point zc{width / 2, zone_y + height / 12};
        // The ring has a transparent fill and a border of gz / 30, with the chevron drawn inside
        // it.
        out.emplace_back(box(Rect{zc.x - gz / 2, zc.y - gz / 2, gz, gz}, Color{0, 0}, gz / 2,
                             gz / 30, theme.window));
        paint_take_out_chevron(out, zc, gz, theme.window);
        // The raised block is 1.08n on a side; its top-left is offset by half that side, so the
        // pointer lands at the block's centre.
        plus_block(out, theme, dragged->x - 0.54f * n, dragged->y - 0.54f * n, 1.08f * n, true);
    }
    return frame;
}

Frame icon_sheet(float width, float height, const Theme& theme) {
    Frame frame;
    frame.background = theme.window;
    auto& out = frame.elements;
    const int columns = 5;
    // Each cell fits both five columns across and six rows down.
    const float cell = std::min(width / columns, height / 6);
    const float size = 0.6f * cell;
    // Two extra cells follow the icons: first the share glyph, then the ring with the chevron.
    // Each cell is captioned below with its index or name.
    for (int i = 0; i < ICON_COUNT + 2; ++i) {
        const float x = static_cast<float>(i % columns) * cell + 0.2f * cell;
        const float y = static_cast<float>(i / columns) * cell + 0.15f * cell;
        if (i < ICON_COUNT) {
            paint_icon(out, i, x, y, size, theme.ink);
        } else if (i == ICON_COUNT) {
            paint_share_glyph(out, x, y, size, theme.ink);
        } else {
            paint_ring(out, {x + size / 2, y + size / 2}, size / 2, size / 30, theme.ink);
            paint_take_out_chevron(out, {x + size / 2, y + size / 2}, size, theme.ink);
        }
        out.emplace_back(TextElement{
            Rect{x, y + size + 0.02f * cell, size, 0.15f * cell},
            i < ICON_COUNT ? std::to_string(i) : (i == ICON_COUNT ? "share" : "chevron"),
            0.1f * cell, 0, 500, theme.ink});
    }
    // Block samples take the fifth row: a digit, a plain plus, a raised plus, then accent and
    // solved blocks. The dialog sits at 5.1 cells.
    const float y = 4.0f * cell;
    digit_block(out, theme, 0.2f * cell, y, 0.8f * cell, 7);
    plus_block(out, theme, 1.2f * cell, y, 0.8f * cell);
    plus_block(out, theme, 2.2f * cell, y, 0.8f * cell, true);
    paint_block(out, 3.2f * cell, y, 0.8f * cell, theme.accent, theme.light, false);
    paint_block(out, 4.2f * cell, y, 0.8f * cell, theme.solved, theme.light, false);
    // The shadow is pushed before the box of the same rect, and the text comes after both.
    out.emplace_back(ShadowElement{Rect{0.2f * cell, 5.1f * cell, 4.6f * cell, 0.5f * cell}, 12, 0,
                                   4, 24, 0, Color{0, 0.35f}});
    out.emplace_back(box(Rect{0.2f * cell, 5.1f * cell, 4.6f * cell, 0.5f * cell}, theme.window, 12,
                         2, theme.digit_block));
    out.emplace_back(TextElement{Rect{0.3f * cell, 5.1f * cell, 4.4f * cell, 0.5f * cell},
                                 "Clear the history? Today's puzzles stay.", 0.14f * cell, 0, 500,
                                 theme.ink, HAlign::Center, VAlign::Center, true});
    return frame;
}

Frame DemoView::draw(float width, float height, double) {
    return demo_frame(width, height, theme_, dragged_);
}

void DemoView::press(Point p, double) {
    // The counters and last_point are public so the events received can be read back.
    ++presses;
    last_point = p;
    dragged_ = p;
}

void DemoView::move(Point p, double) {
    ++moves;
    last_point = p;
    // Moves only shift the dragged block after a press has started one; a bare move shows nothing.
    if (dragged_) dragged_ = p;
}

void DemoView::release(Point p, double) {
    ++releases;
    last_point = p;
    dragged_.reset();
}

// Cancel clears the drag but leaves last_point unchanged.
void DemoView::cancel(double) {
    ++cancels;
    dragged_.reset();
}

void DemoView::wheel(Point p, float delta, WheelUnit unit, double) {
    ++wheels;
    last_point = p;
    last_wheel = delta;
    last_wheel_unit = unit;
}

std::optional<std::string> DemoView::take_clipboard_text() {
    return std::exchange(clipboard, std::nullopt);
}

}  // namespace tallyrow
