/*
 * Lays out, draws, hit-tests and lists as accessible nodes the menu overlay: a big play block with
 * its caption, and four icon buttons with captions beneath. menu_geometry is recomputed from the
 * layout by draw_menu, menu_control_at and menu_nodes alike, so a press or a focus node falls on
 * the square that was drawn. menu_caption supplies both the drawn caption and the main button's
 * node name. MenuScreen forwards the Screen calls to these functions, and menu_screen hands out
 * its single instance.
 */
#include "game/view/panels/menu.hpp"

#include <algorithm>
#include <string>

#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

MenuGeometry menu_geometry(const Layout& layout) {
    const float W = layout.width, T = layout.text_unit, S = layout.header_size();
    // Z, the main block's edge, is the smaller of a third of the short side and 2.6 blocks.
    const float Z = std::min(0.34f * layout.short_side, 2.6f * layout.block);
    MenuGeometry g;
    // Centred across the width; its middle stands 42% of the way down from header_y to the bottom.
    g.main = Rect{(W - Z) / 2, (layout.bottom - layout.header_y) * 0.42f + layout.header_y - Z / 2,
                  Z, Z};
    // The item buttons are square and never smaller than the header size S.
    const float Bm = std::max(2.2f * T, S);
    // Four buttons at the usual spacing outgrow a narrow window: there they close up until the
    // captions, each as wide as the spacing, fit side by side.
    const float X = std::min(std::max(0.75f * T * 7.5f, 2.6f * S), 0.96f * W / 4);
    const float top = g.main.y + Z + 3 * T;
    const float middle = (W - Bm) / 2;
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        // Offsets of -1.5, -0.5, 0.5 and 1.5 times X centre the row on the window: with W=500,
        // Bm=40 and X=100, middle is 230 and the buttons start at x=80, 180, 280 and 380.
        g.items[i] = Rect{middle + (static_cast<float>(i) - 1.5f) * X, top, Bm, Bm};
    }
    g.caption_width = X;
    return g;
}

std::string_view menu_caption(const GameState& state, const Clock& wall) {
    // Order matters: a solved puzzle reads "Next puzzle" even when it is today's daily.
    if (state.phase == Phase::Solved) return tr("Next puzzle");
    if (state.daily_of && *state.daily_of == day_number(wall)) return tr("Today's puzzle");
    if (state.row_untouched()) return tr("Play");
    return tr("Continue");
}

void draw_menu(std::vector<Element>& out, const GameState& state, const Layout& layout,
               const Theme& theme, const Clock& wall, const TextMeasure& measure) {
    const float W = layout.width, T = layout.text_unit;
    const MenuGeometry g = menu_geometry(layout);
    const float Z = g.main.w;

    TextElement title;
    // The title box is exactly one 2.2T line high (2.2T × 1.2) and stands 4.2T above the block.
    title.box = Rect{0, g.main.y - 4.2f * T, W, 2.2f * T * 1.2f};
    title.text = "Tallyrow";
    title.size = 2.2f * T;
    title.line_height = 1.2f * title.size;
    title.weight = 700;
    title.color = theme.ink;
    out.emplace_back(std::move(title));

    paint_block(out, g.main.x, g.main.y, Z, theme.accent, theme.light, false);
    const Point c = block_face_centre(g.main.x, g.main.y, Z);
    // The play triangle sits in a square 16/27.4 of Z wide, centred on the block's face, and
    // points right.
    const float u = Z / 27.4f, side = 16 * u;
    const Point corner{c.x - side / 2, c.y - side / 2};
    const Point play[] = {{corner.x + 0.22f * side, corner.y + 0.12f * side},
                          {corner.x + 0.88f * side, corner.y + 0.5f * side},
                          {corner.x + 0.22f * side, corner.y + 0.88f * side}};
    paint_polygon(out, play, theme.light);

    TextElement caption;
    caption.box = Rect{0, g.main.y + Z + 0.6f * T, W, 1.2f * T};
    caption.text = std::string(menu_caption(state, wall));
    caption.size = T;
    caption.line_height = 1.2f * T;
    caption.weight = 700;
    caption.color = theme.ink;
    caption.v_align = VAlign::Top;
    out.emplace_back(std::move(caption));

    draw_icon_button(out, g.items[0], QUESTION_ICON, theme);
    draw_icon_button(out, g.items[1], SLIDERS_ICON, theme);
    draw_history_button(out, g.items[2], state.skipped_count(), theme);
    draw_stats_button(out, g.items[3], theme);

    static constexpr const char* CAPTIONS[] = {tr_mark("How to play"), tr_mark("Settings"),
                                               tr_mark("History"), tr_mark("Statistics")};
    const float f = 0.75f * T;
    // Measuring and drawing must use the same weight, or the fitted size would not hold.
    constexpr uint16_t CAPTION_WEIGHT = TextElement{}.weight;
    // Two lines for a caption longer than the English the spacing was made for; a single word
    // wider than the spacing ("Spielanleitung") makes all four captions smaller alike, rather
    // than be broken inside. Such words keep a few pixels of air between neighbours.
    float size = f;
    // The size only ever falls from f, and the smallest across the four is used for every caption.
    for (const char* caption : CAPTIONS) {
        size = std::min(size, size_to_fit_words(measure, tr(caption), f, CAPTION_WEIGHT,
                                                0.96f * g.caption_width));
    }
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const Rect& b = g.items[i];
        TextElement text;
        // Centred under its button, caption_width wide, with room for two lines of 1.2 × f.
        text.box = Rect{b.x + b.w / 2 - g.caption_width / 2, b.y + b.h + 0.4f * f, g.caption_width,
                        2.4f * f};
        text.wrap = true;
        text.text = tr(CAPTIONS[i]);
        text.weight = CAPTION_WEIGHT;
        text.size = size;
        text.line_height = 1.2f * size;
        text.color = Color{theme.ink.rgb, theme.text_opacity};
        text.v_align = VAlign::Top;
        out.emplace_back(std::move(text));
    }
}

Control menu_control_at(Point p, const Layout& layout) {
    const MenuGeometry g = menu_geometry(layout);
    // The main block is tested first; it never overlaps the items, which start 3T below it.
    if (g.main.contains(p)) return control::MenuMain{};
    static constexpr control::MenuChoice CHOICES[] = {
        control::MenuChoice::HowToPlay, control::MenuChoice::Settings, control::MenuChoice::History,
        control::MenuChoice::Statistics};
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        // CHOICES follows the order of g.items, the drawn icons and CAPTIONS; reordering one alone
        // would send presses to the wrong panel.
        if (g.items[i].contains(p)) return control::MenuItem{CHOICES[i]};
    }
    return control::Nothing{};
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

class MenuScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override {
        draw_menu(f.out, f.state, f.layout, f.theme, f.wall, f.measure);
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        return menu_control_at(p, q.layout);
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return menu_nodes(q.state, q.layout, q.wall);
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override {
        // Keyboard focus starts on the main button.
        return node.tap && std::holds_alternative<control::MenuMain>(*node.tap);
    }
    // Escape presses the main button, matching the "Escape" binding announced in menu_nodes.
    Control escape() const override { return control::MenuMain{}; }
    bool key(GameView& view, const KeyPress& press, double now) const override {
        return view.menu_key(press, now);
    }
};

}  // namespace

const Screen& menu_screen() {
    // Built once on first call and shared by every caller.
    static const MenuScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

std::vector<Node> menu_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    open_screen(list, layout, "menu");
    const MenuGeometry g = menu_geometry(layout);
    const float T = layout.text_unit;
    // Same rectangle as the drawn title: 2.64T is 2.2T × 1.2.
    list.text("title", "Tallyrow", Rect{0, g.main.y - 4.2f * T, layout.width, 2.64f * T}).heading =
        true;
    list.next_group();
    list.control(NodeRole::Button, std::string(menu_caption(state, wall)), g.main,
                 control::MenuMain{})
        .key_binding = "Escape";
    list.next_group();
    static constexpr std::array<const char*, 4> NAMES = {
        tr_mark("How to play"), tr_mark("Settings"), tr_mark("History"), tr_mark("Statistics")};
    static constexpr std::array<control::MenuChoice, 4> CHOICES = {
        control::MenuChoice::HowToPlay, control::MenuChoice::Settings, control::MenuChoice::History,
        control::MenuChoice::Statistics};
    // An empty string leaves Settings without a key binding.
    static constexpr std::array<const char*, 4> KEYS = {"F1", "", "H", "T"};
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        // The History name is built from the skipped count, as the drawn history button receives
        // it.
        std::string name = CHOICES[i] == control::MenuChoice::History
                               ? history_button_name(state.skipped_count())
                               : std::string(tr(NAMES[i]));
        list.control(NodeRole::Button, std::move(name), g.items[i], control::MenuItem{CHOICES[i]})
            .key_binding = KEYS[i];
    }
    return list.take();
}

}  // namespace tallyrow
