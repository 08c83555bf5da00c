// The history panel: filter tabs, today's line, the played puzzles newest first in runs, and the
// confirmed clear. Drawing and hit-testing share history_geometry and history_list, so a press
// always lands on what was drawn there.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/view/board.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/nodes.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

constexpr const char* MIDDLE_DOT = "\u00B7";

// The size for a one-line text in a box `width` wide: `size` when it fits, else one that leaves
// a little room at the sides (a longer language than the English the box was made for).
float fitting_size(const TextMeasure& measure, std::string_view text, float size, uint16_t weight,
                   float width) {
    if (measure.width(text, size, weight) <= width) return size;
    return size_to_fit(measure, text, size, weight, 0.9f * width);
}

// Edge of the share glyph; the share area is a little over twice as wide.
float glyph_edge(const Layout& layout) {
    return std::clamp(0.45f * layout.block, 18.0f, 32.0f);
}

float mini_tile(const Layout& layout, float share_width) {
    const float W = layout.width, T = layout.text_unit, N = layout.block, C = layout.slot_count;
    const float room = W - layout.side_right - share_width - 2.4f * T - layout.side_left;
    const float fitted = 0.94f * room / (1.14f * (C + 5) + 0.14f);
    const float m = std::isnan(fitted) ? 0.7f * N : std::min(0.7f * N, fitted);
    // A window narrower than the row's furniture leaves no room for tiles at all.
    return std::max(m, 0.0f);
}

Color faded_ink(const Theme& theme) {
    return Color{theme.ink.rgb, theme.text_opacity};
}

// A label whose left edge is at `x`, vertically centred in `row`.
void draw_left_label(std::vector<Element>& out, float x, Rect row, std::span<const LabelRun> runs,
                     const LabelStyle& style, const TextMeasure& measure) {
    const float w = label_width(runs, style, measure);
    draw_label(out, Rect{x, row.y, w, row.h}, runs, style, measure);
}

std::string today_text(const GameState& state, uint32_t shown) {
    std::string text(tr("Today"));
    if (shown > 0) {
        text +=
            std::string(" ") + MIDDLE_DOT + " " +
            fill(tr_plural("{1} day in a row", "{1} days in a row", shown), {count_text(shown)});
    }
    if (state.stats.best_daily_streak > shown) {
        const uint32_t best = state.stats.best_daily_streak;
        text += std::string(" ") + MIDDLE_DOT + " " +
                // TRANSLATORS: the longest run of daily puzzles solved on consecutive days.
                fill(tr_plural("best {1}", "best {1}", best), {count_text(best)});
    }
    return text;
}

void draw_tabs(ScreenFrame& f, const HistoryGeometry& g) {
    const Theme& theme = f.theme;
    const float T = f.layout.text_unit;
    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
        const Rect& r = g.tabs[i];
        const bool chosen = f.state.history_filter == i;
        if (chosen) f.out.emplace_back(BoxElement{r, theme.digit_block, 1.53f * T, 0, {}});
        const std::string name(history_tab_name(i));
        // A longer name may use nearly the whole tab before it shrinks: the tab's own padding
        // is air enough between neighbours.
        f.out.emplace_back(text_at(r, name,
                                   size_to_fit(f.measure, name, 0.85f * T, 500, 0.97f * r.w), 500,
                                   chosen ? theme.button_icon : faded_ink(theme), HAlign::Center));
    }
}

void draw_clear_button(ScreenFrame& f) {
    const Rect r = f.layout.header_button(Header::Second);
    if (f.state.overlay != Overlay::ClearDialog) {
        draw_icon_button(f.out, r, BIN_ICON, f.theme);
        return;
    }
    // While the dialog asks, the button it came from stands out.
    f.out.emplace_back(BoxElement{r, f.theme.operator_block, 0.18f * r.w, 0, {}});
    const float s = 0.55f * r.w;
    paint_icon(f.out, BIN_ICON, r.x + (r.w - s) / 2, r.y + (r.h - s) / 2, s, f.theme.window);
}

void draw_entry_row(ScreenFrame& f, const HistoryGeometry& g, Rect row, const Entry& entry) {
    const Theme& theme = f.theme;
    const Layout& lay = f.layout;
    const float T = lay.text_unit;

    Row tokens;
    if (entry.solved) {
        tokens = *entry.solved;
    } else {
        for (uint8_t d : entry.puzzle.digits) tokens.push_back(Token::digit(d));
    }
    // Tiles, sign and target; an entry longer than the board is sized for shrinks to its room.
    const float cells =
        static_cast<float>(tokens.size() + 1 + std::to_string(entry.puzzle.target).size());
    const float room = g.column_right - g.column_width - g.content_left - 0.3f * T;
    const float m = std::max(std::min(g.mini, room / (1.14f * cells - 0.14f)), 0.0f);
    const float pitch = 1.14f * m;
    const float y = row.y + (row.h - m) / 2;
    float x = g.content_left;
    for (const Token& token : tokens) {
        draw_token_block(f.out, x, y, m, token, theme, false);
        x += pitch;
    }
    const Color sign = entry.solved ? theme.solved : theme.ink;
    draw_sign(f.out, x, y, m, sign, theme);
    draw_target_blocks(f.out, x + pitch, y, m, pitch, entry.puzzle.target, sign, theme);

    // The right-hand column: daily badge, time, "Retry", stacked and centred in the row.
    const float fs = 0.7f * T;
    const float line = 1.15f * fs;
    const float badge = label_icon_size(DAILY_ICON, fs);
    const std::string time = entry.time ? time_text(*entry.time) : std::string();
    // "Retry" in a longer language takes two lines ("Tentar de / novo") before it shrinks far.
    const std::string retry =
        // TRANSLATORS: under a skipped puzzle in a narrow column: a word about as wide as
        // "Retry" keeps its size, a wider one is drawn smaller.
        entry.is_skipped() ? std::string(tr("Retry")) : std::string();
    // A longer word may also take the room the row leaves free before the column.
    const float row_end = g.content_left + cells * pitch - 0.14f * m;
    const float retry_width = std::max(g.column_width, g.column_right - row_end - 0.3f * T);
    float retry_size = fs;
    float retry_height = line;
    bool retry_wraps = false;
    if (entry.is_skipped()) {
        retry_size = fitting_size(f.measure, retry, fs, 700, retry_width);
        if (retry_size < 0.9f * fs && retry.find(' ') != std::string::npos) {
            const float wrapped = size_to_fit_wrapped(f.measure, retry, fs, 700, 1.15f,
                                                      0.95f * retry_width, 2 * line);
            if (wrapped > retry_size) {
                retry_size = wrapped;
                retry_height = 2 * 1.15f * wrapped;
                retry_wraps = true;
            }
        }
    }
    float total = 0;
    if (entry.daily) total += badge;
    if (entry.time) total += line;
    if (entry.is_skipped()) total += retry_height;
    float top = row.y + (row.h - total) / 2;
    const float left = g.column_right - g.column_width;
    if (entry.daily) {
        paint_icon(f.out, DAILY_ICON, g.column_right - badge, top, badge, theme.ink);
        top += badge;
    }
    if (entry.time) {
        TextElement t = text_at(Rect{left, top, g.column_width, line}, time, fs, 500,
                                faded_ink(theme), HAlign::Right);
        t.line_height = line;
        f.out.emplace_back(std::move(t));
        top += line;
    }
    if (entry.is_skipped()) {
        TextElement t = text_at(Rect{g.column_right - retry_width, top, retry_width, retry_height},
                                retry, retry_size, 700, theme.accent, HAlign::Right);
        t.line_height = retry_wraps ? 1.15f * retry_size : line;
        t.wrap = retry_wraps;
        f.out.emplace_back(std::move(t));
    }

    // Drawn opaque inside a group, so the strokes' overlaps don't show through.
    const bool grouped = theme.text_opacity < 1;
    if (grouped) f.out.emplace_back(PushOpacity{theme.text_opacity});
    paint_share_glyph(f.out, g.column_right, row.y + (row.h - g.glyph) / 2, g.glyph, theme.ink);
    if (grouped) f.out.emplace_back(PopOpacity{});
}

void draw_item(ScreenFrame& f, const HistoryGeometry& g, const PlacedHistoryItem& placed) {
    const Theme& theme = f.theme;
    const float T = f.layout.text_unit;
    const Rect& r = placed.rect;
    const float size = 0.85f * T;
    switch (placed.item.kind) {
        case HistoryItem::Kind::TodayHeader: {
            const auto shown = static_cast<uint32_t>(placed.item.value);
            const LabelRun runs[] = {LabelRun::of_icon(DAILY_ICON),
                                     LabelRun::of_text(today_text(f.state, shown))};
            draw_left_label(f.out, g.content_left, r, runs, LabelStyle{size, 500, theme.ink, 1},
                            f.measure);
            break;
        }
        case HistoryItem::Kind::CarryOnToday:
        case HistoryItem::Kind::PlayToday: {
            const bool play = placed.item.kind == HistoryItem::Kind::PlayToday;
            const LabelRun runs[] = {
                LabelRun::of_icon(PLAY_ICON),
                LabelRun::of_text(std::string(play ? tr("Play today's puzzle")
                                                   : tr("Carry on with today's puzzle")))};
            draw_left_label(f.out, g.content_left, r, runs,
                            LabelStyle{size, play ? uint16_t{700} : uint16_t{500}, theme.ink, 1},
                            f.measure);
            break;
        }
        case HistoryItem::Kind::RunHeader:
            f.out.emplace_back(
                text_at(Rect{g.content_left, r.y, g.column_right - g.content_left, r.h},
                        run_header_text(placed.item.value), 0.75f * T, 700, faded_ink(theme),
                        HAlign::Left));
            break;
        case HistoryItem::Kind::Empty:
            f.out.emplace_back(text_at(r, std::string(tr("Nothing here yet")), size, 500,
                                       faded_ink(theme), HAlign::Center));
            break;
        case HistoryItem::Kind::RunEnd:
            break;
        case HistoryItem::Kind::EntryRow:
            if (placed.item.value < f.state.history.size()) {
                draw_entry_row(f, g, r, f.state.history[placed.item.value]);
            }
            break;
    }
}

void draw_dialog(ScreenFrame& f) {
    const Theme& theme = f.theme;
    const Layout& lay = f.layout;
    const float T = lay.text_unit, W = lay.width, S = lay.header_size();
    const ClearDialogGeometry d = clear_dialog_geometry(lay);
    const Color shade{0x000000, 0.1f};
    f.out.emplace_back(ShadowElement{d.band, 0, 0, 10, 15, -3, shade});
    f.out.emplace_back(ShadowElement{d.band, 0, 0, 4, 6, -4, shade});
    f.out.emplace_back(BoxElement{d.band, theme.window, 0, 0, {}});
    f.out.emplace_back(
        BoxElement{Rect{d.band.x, d.band.y, d.band.w, 1}, Color{theme.ink.rgb, 0.2f}, 0, 0, {}});

    float y = d.band.y + 0.9f * T;
    TextElement title = text_at(Rect{0, y, W, 1.25f * T}, std::string(tr(CLEAR_DIALOG_TITLE)), T,
                                700, theme.ink, HAlign::Center);
    title.line_height = 1.25f * T;
    f.out.emplace_back(std::move(title));
    y += 1.25f * T + 0.25f * T;
    TextElement note = text_at(Rect{0, y, W, T}, std::string(tr(CLEAR_DIALOG_NOTE)), 0.8f * T, 500,
                               faded_ink(theme), HAlign::Center);
    note.line_height = T;
    f.out.emplace_back(std::move(note));
    y += T;
    const std::string loss(tr(CLEAR_DIALOG_LOSS));
    TextElement lost =
        text_at(Rect{0, y, W, T}, loss, size_to_fit(f.measure, loss, 0.8f * T, 500, 0.94f * W), 500,
                faded_ink(theme), HAlign::Center);
    lost.line_height = T;
    f.out.emplace_back(std::move(lost));

    const float radius = S / 4;
    f.out.emplace_back(BoxElement{d.cancel, theme.digit_block, radius, 0, {}});
    f.out.emplace_back(text_at(d.cancel, std::string(tr("Cancel")), 0.9f * T, 500,
                               theme.button_icon, HAlign::Center));
    f.out.emplace_back(BoxElement{d.clear, theme.operator_block, radius, 0, {}});
    f.out.emplace_back(text_at(d.clear, std::string(tr_context("history", "Clear")), 0.9f * T, 500,
                               theme.window, HAlign::Center));
}

}  // namespace

// ---- Geometry ----

float HistoryGeometry::item_height(HistoryItem::Kind kind, float text_unit) const {
    switch (kind) {
        case HistoryItem::Kind::EntryRow:
            return std::max(1.5f * mini, 44.0f);
        case HistoryItem::Kind::RunEnd:
            return 0.6f * mini;
        default:
            return 2.2f * text_unit;
    }
}

HistoryGeometry history_geometry(const Layout& layout) {
    HistoryGeometry g;
    const float W = layout.width, T = layout.text_unit, S = layout.header_size();
    g.glyph = glyph_edge(layout);
    g.share_width = std::max(2.2f * g.glyph, 44.0f);
    g.mini = mini_tile(layout, g.share_width);
    g.list_top = layout.header_y + S + 0.3f * layout.block;
    g.column_right = W - layout.side_right - g.share_width;
    g.column_width = 2.4f * T;

    const float x0 = 0.4f * S + layout.side_left;
    const float h = 1.53f * T;
    // The three tabs share their room by the length of their names, so that a longer name in
    // another language ("Übersprungen" beside "Alle") is not the one drawn smaller.
    std::array<float, 3> chars{}, weight{};
    float weights = 0;
    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
        chars[i] = static_cast<float>(character_count(history_tab_name(i)));
        weight[i] = chars[i] + 4;
        weights += weight[i];
    }
    const auto place_tabs = [&](float w, float y) {
        float x = x0;
        for (std::size_t i = 0; i < g.tabs.size(); ++i) {
            const float wi = 3.2f * w * weight[i] / weights;
            g.tabs[i] = Rect{x, y, wi, h};
            x += wi + 0.06f * w;
        }
    };
    // The smallest name's size in tabs of unit `w`, reckoned from its characters as the status
    // texts are; the drawing measures it.
    const auto least_size = [&](float w) {
        float least = 0.85f * T;
        for (std::size_t i = 0; i < g.tabs.size(); ++i) {
            least = std::min(least, 0.97f * 3.2f * w * weight[i] / weights / (0.6f * chars[i]));
        }
        return least;
    };
    const float full = 0.85f * 4.6f * T;
    const float beside = (layout.header_button(Header::Second).x - x0) / 3.34f;
    const float w = std::max(std::min(full, beside), 0.0f);
    // Beside the header buttons of a narrow window longer names shrink past reading; there the
    // tabs take a row of their own under the header, across the whole width, if the list keeps
    // room for a few rows below them.
    const float across = std::min(1.25f * full, (W - layout.side_right - 0.4f * S - x0) / 3.34f);
    const float under_top = layout.header_y + S + 0.2f * layout.block;
    const float under_list = under_top + h + 0.2f * layout.block;
    const float here = least_size(w);
    const bool room_below = layout.bottom - under_list >= 6 * T;
    if (here < 0.8f * 0.85f * T && least_size(across) > here && room_below) {
        place_tabs(across, under_top);
        g.tab_band = Rect{x0, under_top - 0.1f * layout.block, 3.32f * across,
                          h + 0.2f * layout.block};
        g.list_top = under_list;
    } else {
        place_tabs(w, layout.header_y + (S - h) / 2);
        g.tab_band = Rect{x0, layout.header_y, 3.32f * w, S};
    }
    g.list_bottom = std::max(layout.bottom, g.list_top);

    // The widest row the board is sized for (its slots, the sign and four target cells) stands
    // centred in the room left of the time column.
    const float room = g.column_right - g.column_width - layout.side_left;
    const float widest = g.mini * (1.14f * (layout.slot_count + 5) - 0.14f);
    g.content_left = layout.side_left + std::max((room - widest) / 2, 0.0f);
    return g;
}

HistoryList history_list(const GameState& state, const Layout& layout, const HistoryGeometry& g,
                         const Clock& wall) {
    HistoryList list;
    const std::vector<HistoryItem> items = state.history_items(state.history_filter, wall);
    const float T = layout.text_unit;
    for (const HistoryItem& item : items) list.content_height += g.item_height(item.kind, T);
    const float limit = std::max(list.content_height - g.visible_height(), 0.0f);
    const float requested = std::isfinite(state.history_scroll) ? state.history_scroll : 0.0f;
    list.scroll = std::clamp(requested, 0.0f, limit);

    float y = g.list_top - list.scroll;
    for (const HistoryItem& item : items) {
        const float h = g.item_height(item.kind, T);
        if (y >= g.list_bottom) break;
        if (y + h > g.list_top) list.visible.push_back({item, Rect{0, y, layout.width, h}});
        y += h;
    }
    return list;
}

ClearDialogGeometry clear_dialog_geometry(const Layout& layout) {
    const float T = layout.text_unit, W = layout.width, S = layout.header_size();
    ClearDialogGeometry d;
    const float top = layout.bottom - 5.5f * T - S;
    d.band = Rect{0, top, W, std::max(layout.height - top, 0.0f)};
    const float b = std::min(0.4f * W, 9 * T);
    const float y = layout.bottom - S - 0.9f * T;
    d.cancel = Rect{W / 2 - T / 2 - b, y, b, S};
    d.clear = Rect{W / 2 + T / 2, y, b, S};
    return d;
}

// ---- The panel ----

void draw_history_panel(ScreenFrame& frame) {
    const Layout& lay = frame.layout;
    const HistoryGeometry g = history_geometry(lay);
    const bool clearable = frame.state.has_clearable(frame.wall);

    draw_tabs(frame, g);
    draw_icon_button(frame.out, lay.header_button(Header::Primary), CLOSE_ICON, frame.theme);
    if (clearable) draw_clear_button(frame);

    const HistoryList list = history_list(frame.state, lay, g, frame.wall);
    // A resize can leave the offset past the end of a list that now shows more of itself; kept
    // there, drags and wheel steps would first have to work through the excess.
    frame.state.history_scroll = list.scroll;
    frame.out.emplace_back(PushClip{Rect{0, g.list_top, lay.width, g.visible_height()}});
    for (const PlacedHistoryItem& placed : list.visible) draw_item(frame, g, placed);
    frame.out.emplace_back(PopClip{});

    if (frame.state.overlay == Overlay::ClearDialog && clearable) draw_dialog(frame);
}

Control history_control_at(Point p, const GameState& state, const Layout& layout,
                           const Clock& wall) {
    if (layout.header_button(Header::Primary).contains(p)) return control::HeaderButton{Header::Primary};
    const bool clearable = state.has_clearable(wall);
    if (clearable && layout.header_button(Header::Second).contains(p))
        return control::HeaderButton{Header::Second};
    if (state.overlay == Overlay::ClearDialog && clearable) {
        const ClearDialogGeometry d = clear_dialog_geometry(layout);
        if (d.clear.contains(p)) return control::ClearDialog{control::DialogButton::Clear};
        if (d.cancel.contains(p)) return control::ClearDialog{control::DialogButton::Cancel};
        return control::Nothing{};  // the dialog closes, nothing underneath reacts
    }
    const HistoryGeometry g = history_geometry(layout);
    // A tab reacts over the whole height of its band (the header row), not just its pill.
    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
        const Rect area{g.tabs[i].x, g.tab_band.y, g.tabs[i].w, g.tab_band.h};
        if (area.contains(p)) return control::HistoryTab{static_cast<uint8_t>(i)};
    }
    if (p.y < g.list_top || p.y >= g.list_bottom) return control::Nothing{};
    for (const PlacedHistoryItem& placed : history_list(state, layout, g, wall).visible) {
        const Rect& r = placed.rect;
        if (p.y < r.y || p.y >= r.y + r.h) continue;
        const bool share = placed.item.kind == HistoryItem::Kind::EntryRow &&
                           p.x >= layout.width - layout.side_right - g.share_width;
        return control::HistoryListItem{placed.item, share};
    }
    return control::Nothing{};
}

float history_max_scroll(const GameState& state, const Layout& layout, const Clock& wall) {
    const HistoryGeometry g = history_geometry(layout);
    float content = 0;
    for (const HistoryItem& item : state.history_items(state.history_filter, wall)) {
        content += g.item_height(item.kind, layout.text_unit);
    }
    return std::max(content - g.visible_height(), 0.0f);
}

float panel_wheel_line(const Layout& layout) {
    return 1.5f * history_geometry(layout).mini;
}

}  // namespace tallyrow

namespace tallyrow {

std::optional<Rect> history_entry_ring(const control::HistoryListItem& item, Rect row,
                                       const Layout& layout, float width) {
    if (item.item.kind != HistoryItem::Kind::EntryRow) return std::nullopt;
    const HistoryGeometry g = history_geometry(layout);
    // The glyph's strokes leave a margin inside its square; the rings use it, a pixel off the
    // strokes, so that neither ring reaches far into the time column beside the glyph.
    const float margin = 0.17f * g.glyph;
    const float strokes_left = g.column_right + margin;
    const float space = 1.0f;
    if (item.share_area) {
        const float edge = g.glyph - 2 * margin + 2 * (space + width);
        const float top = row.y + (row.h - g.glyph) / 2 + 0.05f * g.glyph - space - width;
        return Rect{strokes_left - space - width, top, edge, g.glyph * 0.9f + 2 * (space + width)};
    }
    const float outset = std::max(3.0f, 0.06f * layout.header_size()) + width;
    const float right = strokes_left - space;
    return Rect{row.x - outset, row.y - outset, std::max(right - (row.x - outset), 1.0f),
                row.h + 2 * outset};
}

// The tabs name kinds of puzzle ("Skipped" ones, in the plural), where the calendar's legend
// names one day: a context apart lets a language tell the two.
std::string_view history_tab_name(std::size_t filter) {
    switch (filter) {
        case 0:
            return tr_context("history tab", "All");
        case 1:
            return tr_context("history tab", "Solved");
        case 2:
            return tr_context("history tab", "Skipped");
        default:
            return {};
    }
}

std::string run_header_text(std::size_t length) {
    return fill(tr_plural("Streak of {1}", "Streak of {1}", length), {count_text(length)});
}

std::string history_today_text(const GameState& state, uint32_t shown) {
    return today_text(state, shown);
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

class HistoryScreen : public Screen {
  public:
    void draw(ScreenFrame& f) const override { draw_history_panel(f); }
    Control control_at(Point p, const ScreenQuery& q) const override {
        return history_control_at(p, q.state, q.layout, q.wall);
    }
    bool scrolls() const override { return true; }
    float max_scroll(const ScreenQuery& q) const override {
        return std::max(history_max_scroll(q.state, q.layout, q.wall), 0.0f);
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return history_nodes(q.state, q.layout, q.wall);
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override { return node.selected; }
    // A control that goes away (the clear button once the history is cleared) leaves the focus
    // on the tab shown, where the panel starts.
    bool focus_to_neighbour() const override { return false; }
    bool key(GameView& view, const KeyPress& press, double) const override {
        return view.panel_key(press, true);
    }
};

// The clear dialog over the history: it takes the focus when it opens and gives it back when it
// closes, and while it asks the keys stay on its two buttons.
class ClearDialogScreen final : public HistoryScreen {
  public:
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        std::vector<Node> list = HistoryScreen::nodes(q);
        for (Node& node : list) {
            if (node.focusable &&
                !(node.tap && std::holds_alternative<control::ClearDialog>(*node.tap))) {
                node.focusable = false;
            }
        }
        return list;
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override {
        return node.tap && std::holds_alternative<control::ClearDialog>(*node.tap);
    }
    Control escape() const override { return control::ClearDialog{control::DialogButton::Cancel}; }
    // The dialog holds still over the list: nothing behind it moves while it asks.
    bool key(GameView& view, const KeyPress& press, double) const override {
        return view.panel_key(press, false);
    }
};

}  // namespace

const Screen& history_screen() {
    static const HistoryScreen screen;
    return screen;
}

const Screen& clear_dialog_screen() {
    static const ClearDialogScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

namespace {

// The row an entry shows, in words: its solution, or its digits when it was not solved.
std::string entry_row_in_words(const Entry& entry) {
    if (entry.solved) return row_in_words(*entry.solved);
    Row digits;
    for (uint8_t d : entry.puzzle.digits) digits.push_back(Token::digit(d));
    return row_in_words(digits);
}

std::string entry_in_words(const Entry& entry) {
    std::string words = fill(tr("{1} equals {2}"),
                             {entry_row_in_words(entry), number_in_words(entry.puzzle.target)});
    if (entry.daily) words.append(", ").append(tr("daily puzzle"));
    if (entry.time) words += ", " + time_text(*entry.time);
    if (entry.is_skipped())
        words.append(", ").append(tr("skipped")).append(", ").append(tr("Retry"));
    return words;
}

// A share button says which entry it shares: "Share 4 2 7 1 equals 35".
std::string share_name(const Entry& entry) {
    return fill(tr("Share {1} equals {2}"),
                {entry_row_in_words(entry), number_in_words(entry.puzzle.target)});
}

}  // namespace

std::vector<Node> history_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const HistoryGeometry g = history_geometry(layout);
    const bool clearable = state.has_clearable(wall);
    const std::string title(tr("History"));

    if (state.overlay == Overlay::ClearDialog && clearable) {
        // The dialog is modal: nothing behind it is reachable while it is open, so the focus
        // stays on its two buttons.
        const ClearDialogGeometry d = clear_dialog_geometry(layout);
        const float T = layout.text_unit;
        list.open(NodeRole::Panel, title, Rect{0, 0, layout.width, layout.height},
                  "panel " + title);
        const std::size_t dialog =
            list.open(NodeRole::Dialog, std::string(tr("Clear history")), d.band, "dialog");
        list.at(dialog).description = tr(CLEAR_DIALOG_TITLE);
        list.text("question", std::string(tr(CLEAR_DIALOG_TITLE)),
                  Rect{0, d.band.y + 0.9f * T, layout.width, 1.25f * T});
        list.text("note", std::string(tr(CLEAR_DIALOG_NOTE)),
                  Rect{0, d.band.y + 2.4f * T, layout.width, T});
        list.text("loss", std::string(tr(CLEAR_DIALOG_LOSS)),
                  Rect{0, d.band.y + 3.4f * T, layout.width, T});
        list.next_group();
        list.control(NodeRole::Button, std::string(tr("Cancel")), d.cancel,
                     control::ClearDialog{control::DialogButton::Cancel})
            .key_binding = "Escape";
        list.control(NodeRole::Button, std::string(tr_context("history", "Clear")), d.clear,
                     control::ClearDialog{control::DialogButton::Clear});
        return list.take();
    }

    open_panel(list, layout, title, top_left_box(layout));
    Rect tabs_box = g.tabs[0];
    for (const Rect& r : g.tabs) tabs_box = bounding(tabs_box, r);
    list.open(NodeRole::PageTabList, std::string(tr("Show")), tabs_box, "tabs");
    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
        Node& tab = list.control(NodeRole::PageTab, std::string(history_tab_name(i)), g.tabs[i],
                                 control::HistoryTab{static_cast<uint8_t>(i)});
        tab.selected = state.history_filter == i;
    }
    list.close();
    if (clearable) {
        list.control(NodeRole::Button, std::string(tr("Clear history")), layout.header_button(Header::Second),
                     control::HeaderButton{Header::Second});
    }
    add_close(list, layout);
    list.next_group();

    // Every item of the list, also those scrolled out of sight, where it stands right now. Only
    // those in sight become objects for assistive technology; the list tells how many there are.
    const std::vector<HistoryItem> items = state.history_items(state.history_filter, wall);
    const float T = layout.text_unit;
    float content = 0;
    std::size_t count = 0;
    for (const HistoryItem& item : items) {
        content += g.item_height(item.kind, T);
        const bool is_item =
            item.kind == HistoryItem::Kind::CarryOnToday ||
            item.kind == HistoryItem::Kind::PlayToday ||
            (item.kind == HistoryItem::Kind::EntryRow && item.value < state.history.size());
        if (is_item) ++count;
    }
    const float limit = std::max(content - g.visible_height(), 0.0f);
    const float requested = std::isfinite(state.history_scroll) ? state.history_scroll : 0.0f;
    const Rect clip{0, g.list_top, layout.width, g.visible_height()};
    const std::size_t list_index = list.open(
        NodeRole::List, std::string(history_tab_name(state.history_filter)), clip, "list");
    list.at(list_index).set_size = count;
    list.at(list_index).description = fill(
        tr_plural("{1} item", "{1} items", static_cast<unsigned long>(count)), {count_text(count)});

    float y = g.list_top - std::clamp(requested, 0.0f, limit);
    const float share_left = layout.width - layout.side_right - g.share_width;
    std::size_t position = 0;
    const auto place = [&](Node& node) {
        node.tab_stop = false;
        node.position = ++position;
        node.set_size = count;
        node.description = fill(tr("{1} of {2}"), {count_text(position), count_text(count)});
    };
    for (const HistoryItem& item : items) {
        const float h = g.item_height(item.kind, T);
        // Rows are drawn from the tiles' left edge; the ring keeps the same margin on the right.
        const float left = std::max(g.content_left - 0.3f * T, 0.0f);
        const Rect row{left, y, std::max(layout.width - 2 * left, 1.0f), h};
        y += h;
        Node* node = nullptr;
        switch (item.kind) {
            case HistoryItem::Kind::TodayHeader:
                node = &list.text(
                    "today", history_today_text(state, static_cast<uint32_t>(item.value)), row);
                node->heading = true;
                break;
            case HistoryItem::Kind::CarryOnToday:
                node = &list.control(NodeRole::ListItem,
                                     std::string(tr("Carry on with today's puzzle")), row,
                                     control::HistoryListItem{item, false});
                place(*node);
                break;
            case HistoryItem::Kind::PlayToday:
                node = &list.control(NodeRole::ListItem, std::string(tr("Play today's puzzle")),
                                     row, control::HistoryListItem{item, false});
                place(*node);
                break;
            case HistoryItem::Kind::RunHeader:
                node =
                    &list.text("run " + std::to_string(position), run_header_text(item.value), row);
                node->heading = true;
                break;
            case HistoryItem::Kind::Empty:
                node = &list.text("empty", std::string(tr("Nothing here yet")), row);
                break;
            case HistoryItem::Kind::RunEnd:
                break;
            case HistoryItem::Kind::EntryRow: {
                if (item.value >= state.history.size()) break;
                const Entry& entry = state.history[item.value];
                const std::size_t entry_index =
                    list.open(NodeRole::ListItem, entry_in_words(entry),
                              Rect{left, row.y, std::max(share_left - left, 1.0f), h});
                Node& e = list.at(entry_index);
                e.tap = control::HistoryListItem{item, false};
                e.focusable = true;
                e.clip = clip;
                place(e);
                // The share button sits in its entry's row, reached from the entry with Right.
                node = &list.control(NodeRole::Button, share_name(entry),
                                     Rect{share_left, row.y, g.share_width, h},
                                     control::HistoryListItem{item, true});
                node->clip = clip;
                node->tab_stop = false;
                list.close();
                break;
            }
        }
        if (node == nullptr) continue;
        node->clip = clip;
        list.next_group();
    }
    return list.take();
}

}  // namespace tallyrow
