// The settings panel: the generation settings as rows of tappable blocks, and an example puzzle
// that changes every two seconds. Taps name a place; the game's editing rules decide what it does.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/op.hpp"
#include "game/state/settings.hpp"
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

constexpr float UNITS = 27.4f;  // a block's edge in the block painter's units
constexpr float DIMMED = 0.25f;

// How long an example puzzle stays, and how long it takes to fade in and out.
constexpr double PREVIEW_SECONDS = 2.0;
constexpr double PREVIEW_FADE = 0.3;

constexpr const char* MINUS = "\u2212";

enum class ItemKind : uint8_t {
    Digit,             // value: the digit
    Operator,          // value: the Op code
    QuestionDigit,     // a digit block with a question mark for its digit
    QuestionOperator,  // an operator block with a question mark for its symbol
    Length,            // a digit block showing the digits per puzzle
    Bound,             // value: 0 lower, 1 upper; takes the empty place after it too
    Empty,
    Five,  // the running total "(5)" of the example 2 + 3
};

struct Item {
    ItemKind kind = ItemKind::Empty;
    uint8_t value = 0;
};

constexpr Item op_item(Op op) {
    return {ItemKind::Operator, static_cast<uint8_t>(op)};
}
constexpr Item digit_item(uint8_t d) {
    return {ItemKind::Digit, d};
}

struct RowContent {
    std::string title;
    std::vector<Item> items;
};

std::array<RowContent, SETTINGS_PANEL_ROWS> settings_rows() {
    std::array<RowContent, SETTINGS_PANEL_ROWS> rows;
    rows[SETTINGS_ROW_OPERATORS] = {std::string(tr("Operators \u00B7 tap to set how many times")),
                                    {}};
    for (Op op : OPERATOR_ORDER) rows[SETTINGS_ROW_OPERATORS].items.push_back(op_item(op));
    rows[SETTINGS_ROW_LENGTH] = {fill(tr("Digits per puzzle ({1}\u2013{2})"),
                                      {std::to_string(MIN_LENGTH), std::to_string(MAX_LENGTH)}),
                                 {op_item(Op::Sub), {ItemKind::Length, 0}, op_item(Op::Add)}};
    rows[SETTINGS_ROW_NUMBERS] = {std::string(tr("Digits that can come up")), {}};
    for (uint8_t d = 1; d <= 9; ++d) rows[SETTINGS_ROW_NUMBERS].items.push_back(digit_item(d));
    rows[SETTINGS_ROW_TARGET_MIN] = {
        std::string(tr("Smallest answer")),
        {op_item(Op::Sub), {ItemKind::Bound, 0}, {ItemKind::Empty, 0}, op_item(Op::Add)}};
    rows[SETTINGS_ROW_TARGET_MAX] = {
        std::string(tr("Largest answer")),
        {op_item(Op::Sub), {ItemKind::Bound, 1}, {ItemKind::Empty, 0}, op_item(Op::Add)}};
    // TRANSLATORS: a puzzle gets one digit 1 more than its solution needs.
    rows[SETTINGS_ROW_EASY] = {std::string(tr("Easy puzzles with a spare 1")),
                               {{ItemKind::QuestionDigit, 0},
                                {ItemKind::QuestionDigit, 0},
                                {ItemKind::QuestionDigit, 0},
                                {ItemKind::QuestionOperator, 0},
                                digit_item(1)}};
    rows[SETTINGS_ROW_TOTAL] = {
        std::string(tr("Running total")),
        {digit_item(2), op_item(Op::Add), digit_item(3), {ItemKind::Five, 0}}};
    rows[SETTINGS_ROW_EXAMPLE] = {std::string(tr("Example")), {}};
    rows[SETTINGS_ROW_THEME] = {std::string(tr("Colours")), {}};
    return rows;
}

constexpr std::array<ThemeChoice, THEME_CHOICES> THEME_ROW = {
    ThemeChoice::Desktop, ThemeChoice::Autumn, ThemeChoice::White, ThemeChoice::Dark};

// What a palette of the "Colours" row is called.
std::string_view theme_choice_text(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::Desktop:
            // TRANSLATORS: a choice of colours: the desktop's own light or dark preference.
            return tr_context("colours", "Like the desktop");
        case ThemeChoice::Autumn:
            // TRANSLATORS: the name of the game's light palette of warm autumn colours.
            return tr_context("colours", "Autumn");
        case ThemeChoice::White:
            // TRANSLATORS: the name of the game's palette on a white background.
            return tr_context("colours", "White");
        case ThemeChoice::Dark:
            // TRANSLATORS: the name of the game's dark palette.
            return tr_context("colours", "Dark");
    }
    return {};
}

// Rows whose every place is one switch: the whole row dims when it is off.
bool whole_row_switch(std::size_t row) {
    return row == SETTINGS_ROW_EASY || row == SETTINGS_ROW_TOTAL;
}

LabelStyle label_style(float size, const Theme& theme) {
    LabelStyle style;
    style.size = size;
    style.color = theme.ink;
    style.opacity = theme.label_opacity(0.6f);
    return style;
}

std::string number_text(int64_t value) {
    if (value >= 0) return std::to_string(value);
    // The magnitude of INT64_MIN does not fit an int64_t; go through the unsigned value.
    return MINUS + std::to_string(0 - static_cast<uint64_t>(value));
}

// The bound's mark, then its number, or "−∞" / "∞" when there is no bound.
std::vector<LabelRun> bound_runs(const Settings& settings, bool upper) {
    std::vector<LabelRun> runs;
    runs.push_back(LabelRun::of_icon(upper ? AT_MOST_ICON : AT_LEAST_ICON));
    const std::optional<int64_t>& bound = upper ? settings.target_max : settings.target_min;
    if (bound) {
        runs.push_back(LabelRun::of_text(number_text(*bound)));
    } else {
        if (!upper) runs.push_back(LabelRun::of_text(MINUS));
        runs.push_back(LabelRun::of_icon(RING_ICON));
    }
    return runs;
}

// A digit-coloured block whose face shows a text (the digits per puzzle may be stored out of range,
// so not always one digit).
void draw_text_face_block(std::vector<Element>& out, Rect r, const std::string& text,
                          const Theme& theme) {
    const float u = r.w / UNITS;
    paint_block(out, r.x, r.y, r.w, theme.digit_block, theme.light, false);
    const Rect face{r.x + 5.4f * u, r.y + 3 * u, 19 * u, 19 * u};
    out.emplace_back(BoxElement{face, theme.light, 0, 0, {}});
    TextElement t;
    t.box = face;
    t.text = text;
    t.size = (text.size() > 1 ? 11.0f : 17.0f) * u;
    t.line_height = 19 * u;
    t.weight = 700;
    t.color = theme.digit_text;
    out.emplace_back(std::move(t));
}

void draw_question_block(std::vector<Element>& out, Rect r, bool operator_block,
                         const Theme& theme) {
    const float u = r.w / UNITS;
    const Point c = block_face_centre(r.x, r.y, r.w);
    if (operator_block) {
        paint_block(out, r.x, r.y, r.w, theme.operator_block, theme.light, false);
        const float e = 20 * u;
        paint_icon(out, QUESTION_ICON, c.x - e / 2, c.y - e / 2, e, theme.light);
    } else {
        paint_block(out, r.x, r.y, r.w, theme.digit_block, theme.light, false);
        out.emplace_back(
            BoxElement{Rect{r.x + 5.4f * u, r.y + 3 * u, 19 * u, 19 * u}, theme.light, 0, 0, {}});
        const float e = 16 * u;
        paint_icon(out, QUESTION_ICON, c.x - e / 2, c.y - e / 2, e, theme.digit_text);
    }
}

// The count an operator may be used, in a round badge over the block's top-right corner.
void draw_operator_badge(std::vector<Element>& out, Rect block, uint64_t count,
                         const Theme& theme) {
    const float D = 0.46f * block.w;
    const Rect badge{block.x + block.w - 0.6f * D, block.y - 0.4f * D, D, D};
    draw_count_badge(out, badge, count, theme.digit_block, theme.window, theme.button_icon);
}

struct RowDraw {
    ScreenFrame& frame;
    const SettingsGrid& grid;
    float scroll = 0;
};

void draw_item(const RowDraw& d, std::size_t row, std::size_t index, const Item& item) {
    std::vector<Element>& out = d.frame.out;
    const Theme& theme = d.frame.theme;
    const GameState& state = d.frame.state;
    Rect r = settings_place_rect(d.grid, d.frame.layout, row, index);
    r.y -= d.scroll;
    const float m = r.w;
    switch (item.kind) {
        case ItemKind::Digit:
            draw_digit_block(out, r.x, r.y, m, item.value, theme.digit_block, theme.digit_text,
                             theme, false);
            break;
        case ItemKind::Operator:
            draw_operator_block(out, r.x, r.y, m, static_cast<Op>(item.value), theme.operator_block,
                                theme, false);
            break;
        case ItemKind::QuestionDigit:
            draw_question_block(out, r, false, theme);
            break;
        case ItemKind::QuestionOperator:
            draw_question_block(out, r, true, theme);
            break;
        case ItemKind::Length:
            draw_text_face_block(out, r, std::to_string(state.settings.length), theme);
            break;
        case ItemKind::Bound: {
            const std::vector<LabelRun> runs = bound_runs(state.settings, item.value == 1);
            // The label spans its own place and the empty one after it.
            const Rect box{r.x, r.y, 2.14f * m, m};
            LabelStyle style = label_style(0.45f * m, theme);
            const float wide = label_width(runs, style, d.frame.measure);
            if (wide > 0.95f * box.w) style.size *= 0.95f * box.w / wide;
            draw_label(out, box, runs, style, d.frame.measure);
            break;
        }
        case ItemKind::Empty:
            break;
        case ItemKind::Five: {
            const std::array<LabelRun, 1> runs = {LabelRun::of_text("(5)")};
            draw_label(out, r, runs, label_style(0.45f * m, theme), d.frame.measure);
            break;
        }
    }
}

void draw_control_row(const RowDraw& d, std::size_t row, const RowContent& content) {
    std::vector<Element>& out = d.frame.out;
    const GameState& state = d.frame.state;
    const bool row_dimmed = whole_row_switch(row) && !state.settings_item_state(row, 0).active;
    if (row_dimmed) out.emplace_back(PushOpacity{DIMMED});
    for (std::size_t i = 0; i < content.items.size() && i < SETTINGS_ROW_PLACES[row]; ++i) {
        const SettingsItemState item_state = state.settings_item_state(row, i);
        const bool dimmed = !row_dimmed && !whole_row_switch(row) && !item_state.active;
        if (dimmed) out.emplace_back(PushOpacity{DIMMED});
        draw_item(d, row, i, content.items[i]);
        if (dimmed) out.emplace_back(PopOpacity{});
        if (row == SETTINGS_ROW_OPERATORS && item_state.count != 0) {
            Rect r = settings_place_rect(d.grid, d.frame.layout, row, i);
            r.y -= d.scroll;
            draw_operator_badge(out, r, item_state.count, d.frame.theme);
        }
    }
    if (row_dimmed) out.emplace_back(PopOpacity{});
}

// Where the example puzzle is in its two-second life: the moment it appeared is restarted when it
// is replaced. Returns its opacity, and asks for frames while it fades or a wake-up for the
// fade-out.
float advance_preview(ScreenFrame& frame, PanelClocks& clocks) {
    const double now = frame.now;
    // A clock that went backwards restarts the example rather than freezing it.
    if (!clocks.preview_since || now < *clocks.preview_since) clocks.preview_since = now;
    double e = now - *clocks.preview_since;
    if (e >= PREVIEW_SECONDS) {
        frame.state.refresh_preview();
        clocks.preview_since = now;
        e = 0;
    }
    double opacity =
        std::clamp(std::min(e / PREVIEW_FADE, (PREVIEW_SECONDS - e) / PREVIEW_FADE), 0.0, 1.0);
    // Right after an edit e is 0.3 give or take a rounding error: that is full opacity already.
    if (opacity > 1 - 1e-6 || frame.still) opacity = 1;
    if (opacity < 1) {
        frame.animate = true;
    } else {
        // Reduced motion: no fade-out, the next example replaces this one when its time is up.
        const double until = PREVIEW_SECONDS - (frame.still ? 0.0 : PREVIEW_FADE);
        frame.wake.schedule_wake(std::max(until - e, 0.0));
    }
    return static_cast<float>(opacity);
}

void draw_example(const RowDraw& d, float opacity) {
    const GameState& state = d.frame.state;
    if (!state.preview || !(opacity > 0)) return;
    const Puzzle& puzzle = *state.preview;
    const Layout& lay = d.frame.layout;
    const Theme& theme = d.frame.theme;
    const SettingsRowPlace at = settings_row_place(d.grid, SETTINGS_ROW_EXAMPLE);
    const float cw = d.grid.panel.column_width, N = lay.block;
    const std::string target = std::to_string(puzzle.target);
    const float k = static_cast<float>(puzzle.digits.size() + target.size() + 1);
    const float m0 = std::min(N, 0.92f * cw / 1.14f);
    const float mp = std::min(0.7f * m0, 0.9f * cw / (1.14f * k + 0.14f));
    const float gp = 0.14f * mp;
    const float pitch = mp + gp;
    const float x0 = at.left + (cw - k * pitch - gp) / 2;
    const float y = at.items_top + (N - mp) / 2 - d.scroll;

    std::vector<Element>& out = d.frame.out;
    out.emplace_back(PushOpacity{opacity});
    float x = x0;
    for (uint8_t digit : puzzle.digits) {
        draw_digit_block(out, x, y, mp, digit, theme.digit_block, theme.digit_text, theme, false);
        x += pitch;
    }
    const float sign_x = x + gp;
    draw_sign(out, sign_x, y, mp, theme.ink, theme);
    draw_target_blocks(out, sign_x + pitch, y, mp, pitch, puzzle.target, theme.ink, theme);
    out.emplace_back(PopOpacity{});
}

// A small picture of a palette: its background with a digit block and an operator block on it.
// The desktop's choice shows autumn beside dark, the two palettes the desktop chooses between.
void draw_theme_card(std::vector<Element>& out, Rect r, ThemeChoice choice, const Theme& shown) {
    const float m = r.w;
    const Theme& left = theme_for(choice, false);
    const Theme& right = theme_for(choice, true);
    const float radius = 0.18f * m;
    out.emplace_back(BoxElement{r, right.window, radius, 0, {}});
    if (&left != &right) {
        out.emplace_back(PushClip{Rect{r.x, r.y, m / 2, m}});
        out.emplace_back(BoxElement{r, left.window, radius, 0, {}});
        out.emplace_back(PopClip{});
    }
    const float b = 0.4f * m;
    const float y = r.y + (m - b) / 2;
    draw_digit_block(out, r.x + 0.07f * m, y, b, 2, left.digit_block, left.digit_text, left, false);
    draw_operator_block(out, r.x + 0.53f * m, y, b, Op::Add, right.operator_block, right, false);
    // The edge in the palette shown, so that a card of the same background still stands out.
    out.emplace_back(
        BoxElement{r, Color{0, 0}, radius, std::max(1.0f, 0.04f * m), Color{shown.ink.rgb, 0.45f}});
}

// The chosen palette's mark: a check mark in a round badge over the card's top-right corner.
void draw_chosen_badge(std::vector<Element>& out, Rect card, const Theme& theme) {
    const float D = 0.46f * card.w;
    const Rect badge{card.x + card.w - 0.6f * D, card.y - 0.4f * D, D, D};
    out.emplace_back(BoxElement{badge, theme.ink, D / 2, 0.08f * D, theme.window});
    const float e = 0.6f * D;
    paint_icon(out, CHECK_ICON, badge.x + (D - e) / 2, badge.y + (D - e) / 2, e, theme.window);
}

void draw_theme_row(const RowDraw& d) {
    for (std::size_t i = 0; i < THEME_ROW.size(); ++i) {
        Rect r = settings_place_rect(d.grid, d.frame.layout, SETTINGS_ROW_THEME, i);
        r.y -= d.scroll;
        draw_theme_card(d.frame.out, r, THEME_ROW[i], d.frame.theme);
        if (THEME_ROW[i] == d.frame.theme_choice) draw_chosen_badge(d.frame.out, r, d.frame.theme);
    }
}

void draw_row_title(const RowDraw& d, std::size_t row, const std::string& title) {
    const Theme& theme = d.frame.theme;
    const float T = d.frame.layout.text_unit;
    const SettingsRowPlace at = settings_row_place(d.grid, row);
    const std::array<LabelRun, 1> runs = {LabelRun::of_text(title)};
    LabelStyle style;
    style.size = 0.8f * T;
    style.color = theme.ink;
    style.opacity = theme.label_opacity(0.8f);
    // A long title (another language, the palette's name) shrinks rather than runs out of its
    // column into the next one.
    style.size = size_to_fit(d.frame.measure, title, style.size, style.weight,
                             0.98f * d.grid.panel.column_width);
    draw_label(d.frame.out,
               Rect{at.left, at.title_top - d.scroll, d.grid.panel.column_width, 0.96f * T}, runs,
               style, d.frame.measure);
}

}  // namespace

void draw_settings_panel(ScreenFrame& frame, PanelClocks& clocks) {
    const Layout& lay = frame.layout;
    const SettingsGrid grid = settings_grid(lay);
    // A resize can leave the offset past the end of a now shorter list.
    frame.state.history_scroll = settings_scroll(frame.state, lay);
    const RowDraw d{frame, grid, frame.state.history_scroll};
    const float preview_opacity = advance_preview(frame, clocks);

    const float top = grid.panel.top;
    frame.out.emplace_back(PushClip{Rect{0, top, lay.width, std::max(lay.bottom - top, 0.0f)}});
    const std::array<RowContent, SETTINGS_PANEL_ROWS> rows = settings_rows();
    for (std::size_t row = 0; row < SETTINGS_PANEL_ROWS; ++row) {
        const float title_top = settings_row_place(grid, row).title_top - d.scroll;
        // Rows wholly outside the clip are not built at all.
        if (title_top > lay.bottom || title_top + grid.pitch < top) continue;
        if (row == SETTINGS_ROW_THEME) {
            // TRANSLATORS: the title of the row of palettes, with the one chosen: "Colours · Dark".
            const std::string_view pattern = tr("Colours \u00B7 {1}");
            draw_row_title(d, row, fill(pattern, {theme_choice_text(frame.theme_choice)}));
            draw_theme_row(d);
            continue;
        }
        draw_row_title(d, row, rows[row].title);
        if (row == SETTINGS_ROW_EXAMPLE) {
            draw_example(d, preview_opacity);
        } else {
            draw_control_row(d, row, rows[row]);
        }
    }
    frame.out.emplace_back(PopClip{});

    draw_icon_button(frame.out, lay.header_button(Header::Primary), CLOSE_ICON, frame.theme);
}

Control settings_control_at(Point p, const GameState& state, const Layout& layout) {
    if (layout.header_button(Header::Primary).contains(p)) return control::HeaderButton{Header::Primary};
    const SettingsGrid grid = settings_grid(layout);
    // What scrolled under the header or past the bottom is not shown, so it cannot be hit.
    if (p.y < grid.panel.top || p.y > layout.bottom) return control::Nothing{};
    const Point c{p.x, p.y + settings_scroll(state, layout)};
    for (std::size_t row = 0; row < SETTINGS_ROWS; ++row) {
        for (std::size_t item = 0; item < SETTINGS_ROW_PLACES[row]; ++item) {
            const Rect r = settings_place_rect(grid, layout, row, item);
            const float m = r.w;
            if (c.x >= r.x - 0.07f * m && c.x <= r.x + 1.07f * m && c.y >= r.y - 0.27f * m &&
                c.y <= r.y + m + 0.27f * m) {
                return control::SettingsPlace{row, item};
            }
        }
    }
    for (std::size_t item = 0; item < THEME_ROW.size(); ++item) {
        const Rect r = settings_place_rect(grid, layout, SETTINGS_ROW_THEME, item);
        const float m = r.w;
        if (c.x >= r.x - 0.07f * m && c.x <= r.x + 1.07f * m && c.y >= r.y - 0.27f * m &&
            c.y <= r.y + m + 0.27f * m) {
            return control::ThemeOption{THEME_ROW[item]};
        }
    }
    return control::Nothing{};
}

}  // namespace tallyrow

namespace tallyrow {

std::string settings_row_title(std::size_t row) {
    return row < SETTINGS_PANEL_ROWS ? settings_rows()[row].title : std::string();
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

// A bound's or the length's step button at the end of its range: drawn dimmed, a tap does
// nothing. An operator set to "off" is dimmed too, but pressing it turns it on again.
bool step_at_its_limit(const Node& node, const GameState& state) {
    const auto* place = node.tap ? std::get_if<control::SettingsPlace>(&*node.tap) : nullptr;
    if (place == nullptr) return false;
    if (place->row != SETTINGS_ROW_LENGTH && place->row != SETTINGS_ROW_TARGET_MIN &&
        place->row != SETTINGS_ROW_TARGET_MAX) {
        return false;
    }
    if (place->item >= SETTINGS_ROW_PLACES[place->row]) return false;
    return !state.settings_item_state(place->row, place->item).active;
}

class SettingsScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override { draw_settings_panel(f, f.clocks); }
    void keep_clock(const PanelClocks& from, PanelClocks& to) const override {
        to.preview_since = from.preview_since;
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        return settings_control_at(p, q.state, q.layout);
    }
    bool scrolls() const override { return true; }
    float max_scroll(const ScreenQuery& q) const override {
        return std::max(settings_max_scroll(q.state, q.layout), 0.0f);
    }
    float focus_lead(const Layout& layout) const override {
        return settings_grid(layout).title_band;
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        std::vector<Node> list = settings_nodes(q.state, q.layout, q.theme_choice);
        // Steps that cannot go further leave the Tab order, as insensitive controls do.
        for (Node& node : list) {
            if (node.focusable && step_at_its_limit(node, q.state)) node.focusable = false;
        }
        return list;
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override {
        return node.tap && std::holds_alternative<control::SettingsPlace>(*node.tap);
    }
    bool key(GameView& view, const KeyPress& press, double) const override {
        return view.panel_key(press, true);
    }
};

}  // namespace

const Screen& settings_screen() {
    static const SettingsScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

namespace {

// An operator as the name of its setting: in many languages a noun ("multiplication, off"), not
// the word a row is read with ("4 times 2").
const char* operator_setting_name(Op op) {
    switch (op) {
        case Op::Mul:
            // TRANSLATORS: an operator naming its setting, before ", off" or ", up to 3": a noun
            // (multiplication), where the context "operator" is the word read inside a row.
            return tr_context("operator setting", "times").data();
        case Op::Div:
            return tr_context("operator setting", "divided by").data();
        case Op::Add:
            return tr_context("operator setting", "plus").data();
        case Op::Sub:
            return tr_context("operator setting", "minus").data();
    }
    return "";
}

std::string bound_in_words(const Settings& settings, bool upper) {
    const std::optional<int64_t>& bound = upper ? settings.target_max : settings.target_min;
    if (!bound) return std::string(upper ? tr("no largest answer") : tr("no smallest answer"));
    return fill(upper ? tr("largest answer {1}") : tr("smallest answer {1}"),
                {number_in_words(*bound)});
}

}  // namespace

std::vector<Node> settings_nodes(const GameState& state, const Layout& layout,
                                 ThemeChoice theme_choice) {
    NodeList list;
    open_panel(list, layout, std::string(tr("Settings")), top_left_box(layout));
    add_close(list, layout);
    list.next_group();

    const SettingsGrid grid = settings_grid(layout);
    const float scroll = settings_scroll(state, layout);
    const Rect clip{0, grid.panel.top, layout.width,
                    std::max(layout.bottom - grid.panel.top, 0.0f)};
    const auto place = [&](std::size_t row, std::size_t item) {
        Rect r = settings_place_rect(grid, layout, row, item);
        r.y -= scroll;
        return r;
    };
    const auto clipped = [&](Node& node) -> Node& {
        node.clip = clip;
        return node;
    };

    for (std::size_t row = 0; row < SETTINGS_PANEL_ROWS; ++row) {
        const SettingsRowPlace at = settings_row_place(grid, row);
        const Rect title{at.left, at.title_top - scroll, grid.panel.column_width, grid.title_band};
        if (row == SETTINGS_ROW_EXAMPLE) {
            Node& heading = clipped(list.text("example", settings_row_title(row), title));
            heading.heading = true;
            list.next_group();
            continue;
        }
        if (row == SETTINGS_ROW_THEME) {
            // One of four, as radio buttons are.
            const Rect whole = bounding(place(row, 0), place(row, THEME_ROW.size() - 1));
            clipped(list.at(list.open(NodeRole::Group, settings_row_title(row),
                                      bounding(title, whole), "row " + std::to_string(row))));
            clipped(list.text("heading " + std::to_string(row), settings_row_title(row), title))
                .heading = true;
            for (std::size_t i = 0; i < THEME_ROW.size(); ++i) {
                Node& node = clipped(list.control(
                    NodeRole::RadioButton, std::string(theme_choice_text(THEME_ROW[i])),
                    place(row, i), control::ThemeOption{THEME_ROW[i]}));
                node.checked = THEME_ROW[i] == theme_choice;
                // One of four is one Tab stop, on the one chosen; the arrows go between them.
                node.tab_stop = *node.checked;
            }
            list.close();
            list.next_group();
            continue;
        }
        const std::size_t places = SETTINGS_ROW_PLACES[row];
        std::optional<std::size_t> value;  // the row's value text
        const auto tap = [&](std::size_t item) { return control::SettingsPlace{row, item}; };
        const auto item_state = [&](std::size_t item) {
            return state.settings_item_state(row, item);
        };
        const Rect first = place(row, 0), last = place(row, places - 1);
        const Rect whole = bounding(first, last);
        if (row == SETTINGS_ROW_EASY || row == SETTINGS_ROW_TOTAL) {
            // One switch over the whole row, named by its title.
            Node& node =
                clipped(list.control(NodeRole::CheckBox, settings_row_title(row), whole, tap(0)));
            node.checked = item_state(0).active;
            list.next_group();
            continue;
        }
        // The row's places sit in a group that its heading names.
        clipped(list.at(list.open(NodeRole::Group, settings_row_title(row), bounding(title, whole),
                                  "row " + std::to_string(row))));
        clipped(list.text("heading " + std::to_string(row), settings_row_title(row), title))
            .heading = true;
        switch (row) {
            case SETTINGS_ROW_OPERATORS:
                // "off" is a value of the setting, not an unavailable control: a press turns the
                // operator back on.
                for (std::size_t i = 0; i < places && i < OPERATOR_ORDER.size(); ++i) {
                    const SettingsItemState s = item_state(i);
                    const std::string count = std::to_string(s.count);
                    std::string name =
                        s.count == 0
                            ? fill(tr("{1}, off"), {operator_setting_name(OPERATOR_ORDER[i])})
                            : fill(tr_plural("{1}, up to {2}", "{1}, up to {2}", s.count),
                                   {operator_setting_name(OPERATOR_ORDER[i]), count});
                    clipped(list.control(NodeRole::Button, std::move(name), place(row, i), tap(i)));
                }
                break;
            case SETTINGS_ROW_LENGTH:
                clipped(list.control(NodeRole::Button, std::string(tr("Fewer digits")),
                                     place(row, 0), tap(0)))
                    .dimmed = !item_state(0).active;
                value = list.size();
                clipped(list.text("value " + std::to_string(row),
                                  fill(tr_plural("{1} digit", "{1} digits", state.settings.length),
                                       {std::to_string(state.settings.length)}),
                                  place(row, 1)));
                clipped(list.control(NodeRole::Button, std::string(tr("More digits")),
                                     place(row, 2), tap(2)))
                    .dimmed = !item_state(2).active;
                break;
            case SETTINGS_ROW_NUMBERS:
                for (std::size_t i = 0; i < places; ++i) {
                    Node& node = clipped(list.control(NodeRole::CheckBox, std::to_string(i + 1),
                                                      place(row, i), tap(i)));
                    node.checked = item_state(i).active;
                }
                break;
            case SETTINGS_ROW_TARGET_MIN:
            case SETTINGS_ROW_TARGET_MAX: {
                const bool upper = row == SETTINGS_ROW_TARGET_MAX;
                clipped(list.control(NodeRole::Button,
                                     std::string(upper ? tr("Lower the largest answer")
                                                       : tr("Lower the smallest answer")),
                                     place(row, 0), tap(0)))
                    .dimmed = !item_state(0).active;
                const Rect a = place(row, 1), b = place(row, 2);
                value = list.size();
                clipped(list.text("value " + std::to_string(row),
                                  bound_in_words(state.settings, upper),
                                  Rect{a.x, a.y, b.x + b.w - a.x, a.h}));
                clipped(list.control(NodeRole::Button,
                                     std::string(upper ? tr("Raise the largest answer")
                                                       : tr("Raise the smallest answer")),
                                     place(row, places - 1), tap(places - 1)))
                    .dimmed = !item_state(places - 1).active;
                break;
            }
            default:
                break;
        }
        // A value belongs to the steps that change it: a reader that reads a panel's loose
        // texts as it opens does not say it then, and says it as the step changes it.
        if (value) list.at(*value).controlled_by = *value + 1;
        list.close();
        list.next_group();
    }
    return list.take();
}

}  // namespace tallyrow
