#include "game/view/header.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/view/shapes.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

namespace {

// Icons stand in the middle of a button at a little over half its edge.
constexpr float ICON_SHARE = 0.55f;

TextElement status_line(std::string text, float size, uint16_t weight, const Theme& theme) {
    TextElement line;
    line.text = std::move(text);
    line.size = size;
    line.line_height = 1.15f * size;
    line.weight = weight;
    line.color = Color{theme.ink.rgb, theme.text_opacity};
    line.h_align = HAlign::Left;
    line.v_align = VAlign::Center;
    return line;
}

}  // namespace

void draw_button_face(std::vector<Element>& out, Rect r, const Theme& theme) {
    out.emplace_back(BoxElement{r, theme.digit_block, 0.18f * r.w, 0, {}});
}

void draw_icon_button(std::vector<Element>& out, Rect r, int icon, const Theme& theme) {
    draw_button_face(out, r, theme);
    const float s = ICON_SHARE * r.w;
    paint_icon(out, icon, r.x + (r.w - s) / 2, r.y + (r.h - s) / 2, s, theme.button_icon);
}

void draw_history_button(std::vector<Element>& out, Rect r, std::size_t skipped,
                         const Theme& theme) {
    draw_button_face(out, r, theme);
    const float S = r.w;
    for (float top : {0.30f, 0.48f, 0.66f}) {
        out.emplace_back(BoxElement{Rect{r.x + 0.27f * S, r.y + top * S, 0.46f * S, 0.08f * S},
                                    theme.button_icon,
                                    0.04f * S,
                                    0,
                                    {}});
    }
    if (skipped == 0) return;
    const float D = 0.42f * S;
    const Rect badge{r.x + S - 0.65f * D, r.y - 0.35f * D, D, D};
    draw_count_badge(out, badge, skipped, theme.operator_block, theme.window, theme.window);
}

void draw_count_badge(std::vector<Element>& out, Rect badge, uint64_t count, Color fill,
                      Color border, Color text) {
    const float D = badge.w;
    out.emplace_back(BoxElement{badge, fill, D / 2, 0.08f * D, border});
    TextElement n;
    n.box = badge;
    n.text = std::to_string(count);
    n.size = (count > 9 ? 0.45f : 0.6f) * D;
    n.line_height = D;
    n.weight = 700;
    n.color = text;
    out.emplace_back(std::move(n));
}

void draw_share_button(std::vector<Element>& out, Rect r, const Theme& theme) {
    draw_button_face(out, r, theme);
    paint_share_glyph(out, r.x + 0.2f * r.w, r.y + 0.18f * r.w, 0.6f * r.w, theme.button_icon);
}

bool board_header_button_shown(const GameState& state, std::size_t index, bool primary_offer) {
    return index != static_cast<std::size_t>(Header::Primary) ||
           (state.phase == Phase::Playing && !primary_offer);
}

void draw_board_header(std::vector<Element>& out, const GameState& state, const Layout& layout,
                       const Theme& theme, bool primary_offer) {
    if (board_header_button_shown(state, static_cast<std::size_t>(Header::Primary),
                                  primary_offer)) {
        draw_icon_button(out, layout.header_button(Header::Primary), ARROW_ICON, theme);
    }
    draw_history_button(out, layout.header_button(Header::Second), state.skipped_count(), theme);
    draw_share_button(out, layout.header_button(Header::Share), theme);
    draw_icon_button(out, layout.header_button(Header::Menu), HOME_ICON, theme);
}

std::optional<std::size_t> board_header_button_at(Point p, const GameState& state,
                                                  const Layout& layout, bool primary_offer) {
    for (std::size_t i = 0; i < layout.header_buttons.size(); ++i) {
        if (board_header_button_shown(state, i, primary_offer) &&
            layout.header_buttons[i].contains(p)) {
            return i;
        }
    }
    return std::nullopt;
}

namespace {

// Characters, not bytes: a translation's letters may take two bytes each.
std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(std::ranges::count_if(
        utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string history_button_name(std::size_t skipped) {
    if (skipped == 0) return std::string(tr("History"));
    // TRANSLATORS: the history button's name for a screen reader, with the count on its badge.
    return fill(tr_plural("History, {1} skipped", "History, {1} skipped", skipped),
                {count_text(skipped)});
}

std::string solved_count_text(uint64_t solved) {
    // TRANSLATORS: how many puzzles the player has solved, at the top of the board.
    return fill(tr_plural("{1} solved", "{1} solved", solved), {count_text(solved)});
}

std::string streak_text(uint64_t streak) {
    // TRANSLATORS: puzzles solved in a row without skipping, under the solved count.
    return fill(tr_plural("streak of {1}", "streak of {1}", streak), {count_text(streak)});
}

namespace {

// The status lines in a column of width `room`: each at its own size, shrunk to its length.
std::vector<TextElement> status_lines(const GameState& state, const Layout& layout, float room,
                                      const Theme& theme) {
    const float S = layout.header_size();
    const float T = layout.text_unit;
    std::vector<TextElement> lines;
    float solved_size = 0.95f * T;  // the streak under the count is never the larger of the two
    if (state.stats.solved != 0) {
        std::string text = solved_count_text(state.stats.solved);
        const float c = static_cast<float>(characters(text));
        solved_size = std::min({0.95f * T, room / (0.6f * c), 0.45f * S});
        lines.push_back(status_line(std::move(text), solved_size, 700, theme));
    }
    if (state.stats.streak > 1) {
        std::string text = streak_text(state.stats.streak);
        const float c = static_cast<float>(characters(text));
        lines.push_back(status_line(std::move(text),
                                    std::min({0.8f * T, room / (0.6f * c), 0.38f * S, solved_size}),
                                    500, theme));
    }
    return lines;
}

float stacked_height(const std::vector<TextElement>& lines) {
    float total = 0;
    for (const TextElement& line : lines) total += line.line_height;
    return total;
}

void place_lines(std::vector<Element>& out, std::vector<TextElement> lines, float x, float y,
                 float room) {
    for (TextElement& line : lines) {
        line.box = Rect{x, y, room, line.line_height};
        y += line.line_height;
        out.emplace_back(std::move(line));
    }
}

}  // namespace

void draw_status_texts(std::vector<Element>& out, const GameState& state, const Layout& layout,
                       const Theme& theme) {
    const float S = layout.header_size();
    const float x = layout.side_left + 0.4f * S;
    const float room = std::max(layout.header_button(Header::Menu).x - x - layout.gap, 0.0f);
    std::vector<TextElement> beside = status_lines(state, layout, room, theme);
    // Beside the buttons a long count (a translation's longer word, five digits) shrinks past
    // reading in a narrow window. Such lines move under the header, where the whole width is
    // theirs, if the space above the tray holds them; a line shrunk by less than a quarter
    // stays where it is.
    const float wide = std::max(layout.width - layout.side_right - 0.4f * S - x, room);
    std::vector<TextElement> under = status_lines(state, layout, wide, theme);
    bool shrunk = false;
    for (std::size_t i = 0; i < beside.size(); ++i) {
        if (beside[i].size < 0.75f * under[i].size) shrunk = true;
    }
    const float top = layout.header_y + 1.25f * S;
    if (shrunk && top + stacked_height(under) <= layout.tray_y - layout.gap) {
        place_lines(out, std::move(under), x, top, wide);
        return;
    }
    place_lines(out, std::move(beside), x, layout.header_y + (S - stacked_height(beside)) / 2,
                room);
}

}  // namespace tallyrow
