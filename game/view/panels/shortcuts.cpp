// The keyboard shortcuts overlay: the keys as key caps in the header buttons' colours, each with
// what it does, in two columns on a wide window and one on a tall one, sized so that all of it
// fits without scrolling where the text stays readable; otherwise the actions wrap and the list
// scrolls.
#include "game/view/panels/shortcuts.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screen.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

// Measured at a large size, where the widths of the text runs scale with their size.
constexpr float PROBE_SIZE = 100;

// All in text sizes. A section's title band, with the title a little larger and bold.
constexpr float TITLE_BAND = 2.1f;
constexpr float TITLE_TEXT = 1.1f;
// A key cap: its text a little smaller and bold, padded on each side, a little taller than the
// text; then a gap before the action.
constexpr float KEY_TEXT = 0.9f;
constexpr float KEY_PAD = 0.5f;
constexpr float KEY_HEIGHT = 1.45f;
constexpr float KEY_GAP = 0.8f;
// A line with the action beside its keys; or, where that leaves the text too small (a narrow
// window), the keys over the action, indented a little.
constexpr float SIDE_PITCH = 1.8f;
constexpr float STACKED_PITCH = 3.3f;
constexpr float STACKED_INDENT = 0.4f;

// Never smaller than the smallest text unit, unless the overlay's own size is smaller still:
// text that shrank to fit a small window in a long language could no longer be read.
constexpr float MIN_TEXT_PX = 14;
// A wrapped action's second line, and the least room an action keeps beside its keys.
constexpr float WRAP_LINE = 1.2f;
constexpr float SIDE_ROOM = 6;

// An action's words as widths in text sizes, to wrap it at any size without measuring again.
struct Words {
    float whole = 0;
    float space = 0;
    std::vector<float> words;
};

std::vector<std::vector<Words>> words_of(const std::vector<ShortcutSection>& sections,
                                         const TextMeasure& measure) {
    std::vector<std::vector<Words>> all;
    const float space = std::max(
        measure.width("a b", PROBE_SIZE, 500) - measure.width("ab", PROBE_SIZE, 500), 0.0f);
    for (const ShortcutSection& section : sections) {
        std::vector<Words>& list = all.emplace_back();
        for (const ShortcutLine& line : section.lines) {
            Words& w = list.emplace_back();
            w.whole = measure.width(line.action, PROBE_SIZE, 500) / PROBE_SIZE;
            w.space = space / PROBE_SIZE;
            std::size_t start = 0;
            while (start <= line.action.size()) {
                const std::size_t end = std::min(line.action.find(' ', start), line.action.size());
                w.words.push_back(
                    measure.width(line.action.substr(start, end - start), PROBE_SIZE, 500) /
                    PROBE_SIZE);
                start = end + 1;
            }
        }
    }
    return all;
}

// Lines an action takes broken at its spaces into `room` text sizes, with a little slack for a
// small size rounding differently from the large one measured.
int wrapped(const Words& action, float room) {
    room *= 0.98f;
    if (action.whole <= room) return 1;
    int lines = 1;
    float line = -1;
    for (const float word : action.words) {
        const float longer = line < 0 ? word : line + action.space + word;
        if (line >= 0 && longer > room) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines;
}

float widest(const std::vector<ShortcutSection>& sections, const TextMeasure& measure, bool keys) {
    float w = 0;
    for (const ShortcutSection& section : sections) {
        for (const ShortcutLine& line : section.lines) {
            w = std::max(w, keys ? measure.width(line.keys, PROBE_SIZE, 700)
                                 : measure.width(line.action, PROBE_SIZE, 500));
        }
    }
    return w / PROBE_SIZE;
}

float title_size(const Layout& lay, const TextMeasure& measure, float room) {
    const float wide = measure.width(shortcuts_title(), PROBE_SIZE, 500) / PROBE_SIZE;
    return std::min(lay.text_unit, wide > 0 ? room / (1.05f * wide) : lay.text_unit);
}

// The header holds only the close button: the title may use the room up to it.
Rect title_box(const Layout& lay) {
    const float x = lay.side_left + 0.4f * lay.header_size();
    const float room = std::max(lay.header_button(Header::Primary).x - x - lay.gap, 0.0f);
    return Rect{x, lay.header_y, room, lay.header_size()};
}

}  // namespace

std::string_view shortcuts_title() {
    return tr("Keyboard shortcuts");
}

std::vector<ShortcutSection> shortcut_sections() {
    return {
        {tr("On the board"),
         {
             {tr("Left, Right, Home, End"), tr("on the row: move the caret from gap to gap")},
             {tr("+ \u2212 \u00D7 \u00F7, - * x /"),
              tr("put that operator from the tray into the caret's gap")},
             {tr("Backspace, Delete"), tr("take out the operator before or after the caret")},
             {tr("Shift+Left, Shift+Right"),
              tr("move the block after the caret one place (digits too)")},
             {tr("Ctrl+Z"), tr("undo a move")},
             {tr("Ctrl+Shift+Z, Ctrl+Y"), tr("redo it")},
             {tr("Enter, N"), tr("on a solved board: the next puzzle")},
             {tr("Ctrl+N"), tr("skip the puzzle (or the next puzzle)")},
             {tr("H, S, T"), tr("history, share, statistics")},
             {tr("R"), tr("after today's daily puzzle: its result again")},
             {tr("D"), tr("back to today's daily puzzle")},
             {tr("F1, ?"), tr("how to play")},
             {tr("Escape"), tr("the menu")},
         }},
        {tr("Anywhere"),
         {
             {tr("Tab, Shift+Tab"), tr("move the focus over every control in turn")},
             {tr("Arrow keys"), tr("move the focus along a row, a list or the settings")},
             {tr("Enter, Space"), tr("press the focused control")},
             {tr("Escape"), tr("close the menu, a panel or this list; Cancel a dialog")},
             {tr("PgUp, PgDn, Home, End"),
              tr("scroll the settings, the history or the statistics")},
             {tr("Arrow keys"), tr("on the statistics calendar: by day, up and down by week")},
             {tr("PgUp, PgDn"), tr("on the statistics calendar: the month before or after")},
             {tr("Ctrl+?"), tr("the keyboard shortcuts: this list")},
             {tr("Ctrl+Q, Ctrl+W"), tr("close the window")},
         }},
    };
}

ShortcutsGeometry shortcuts_geometry(const Layout& layout, const TextMeasure& measure,
                                     float scroll) {
    ShortcutsGeometry g;
    const std::vector<ShortcutSection> sections = shortcut_sections();
    const PanelMeasure pm = panel_measure(layout);
    const std::size_t columns = std::min<std::size_t>(pm.columns, sections.size());
    const float cw = layout.width / static_cast<float>(columns);
    const float keys_w = KEY_TEXT * widest(sections, measure, true) + 2 * KEY_PAD;
    const float action_w = widest(sections, measure, false);
    const float largest = 0.8f * layout.text_unit;
    const float smallest = std::min(largest, MIN_TEXT_PX);

    // The text size each arrangement allows on one line each: the tallest column and the widest
    // line must fit.
    const auto size_for = [&](float pitch, float across) {
        float tallest = 0, stacked = 0;
        for (const ShortcutSection& section : sections) {
            const float h = TITLE_BAND + pitch * static_cast<float>(section.lines.size());
            tallest = std::max(tallest, h);
            stacked += h;
        }
        const float height = columns == 1 ? stacked : tallest;
        float s = largest;
        if (height > 0) s = std::min(s, pm.visible / height);
        if (across > 0) s = std::min(s, 0.94f * cw / across);
        return std::max(s, 0.0f);
    };
    const float side = size_for(SIDE_PITCH, keys_w + KEY_GAP + action_w);
    const float over = size_for(STACKED_PITCH, std::max(keys_w, STACKED_INDENT + action_w));
    bool beside = side >= 0.9f * over;
    float s = beside ? side : over;

    const std::vector<std::vector<Words>> all = words_of(sections, measure);
    // Every action's lines for an arrangement and size; whether each fits in two lines (across)
    // and the whole list, besides, in the window's height (down).
    struct Fit {
        bool across = false, down = false;
    };
    std::vector<int> lines;
    const auto plan = [&](bool side_by_side, float size) {
        const float across = 0.94f * cw / size;
        const float room = side_by_side ? across - keys_w - KEY_GAP : across - STACKED_INDENT;
        bool fits = room > 0 && keys_w <= across + 0.01f;
        if (side_by_side) fits = fits && room >= SIDE_ROOM;
        lines.clear();
        float tallest = 0, total = 0;
        const float pitch = side_by_side ? SIDE_PITCH : STACKED_PITCH;
        for (const std::vector<Words>& section : all) {
            float h = TITLE_BAND;
            for (const Words& action : section) {
                int n = wrapped(action, room);
                if (n > 2) {
                    fits = false;
                    n = 2;  // what still does not fit shrinks
                }
                lines.push_back(n);
                h += pitch + static_cast<float>(n - 1) * WRAP_LINE;
            }
            tallest = std::max(tallest, h);
            total += h;
        }
        return Fit{fits, fits && (columns == 1 ? total : tallest) * size <= pm.visible};
    };

    if (s >= smallest) {
        // Readable with every action on one line: nothing wraps and nothing scrolls.
        std::size_t count = 0;
        for (const ShortcutSection& section : sections) count += section.lines.size();
        lines.assign(count, 1);
    } else {
        // Wrapping an action onto a second line keeps the text readable; where even that does
        // not fit the window's height, the list scrolls at the least size.
        const auto best = [&](bool side_by_side) {
            for (float size = largest; size > smallest; size *= 0.97f) {
                if (plan(side_by_side, size).down) return size;
            }
            return plan(side_by_side, smallest).down ? smallest : 0.0f;
        };
        const float b = best(true), o = best(false);
        if (b > 0 || o > 0) {
            beside = b >= 0.9f * o;
            s = beside ? b : o;
        } else {
            // Beside the keys where the actions still fit two lines that way.
            s = smallest;
            beside = plan(true, s).across;
        }
        plan(beside, s);
    }
    g.text_size = s;
    g.key_size = KEY_TEXT * s;
    g.clip = Rect{0, pm.top, layout.width, pm.visible};

    const bool one_line = std::all_of(lines.begin(), lines.end(), [](int n) { return n == 1; });
    const float natural =
        (beside ? keys_w + KEY_GAP + action_w : std::max(keys_w, STACKED_INDENT + action_w)) * s;
    const float block_w = one_line ? natural : std::min(natural, 0.94f * cw);
    const float cap_h = KEY_HEIGHT * s;
    const float top = pm.top;
    float y = top, bottom = top;
    std::size_t n = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t column = columns == 1 ? 0 : i;
        if (columns > 1) y = top;
        const float x0 = static_cast<float>(column) * cw + (cw - block_w) / 2;
        // The widths were scaled from a large size and a small one rounds a little differently:
        // the actions may run into the column's margin, and what still does not fit shrinks.
        const float room_right =
            std::max(x0 + block_w, static_cast<float>(column + 1) * cw - 0.01f * cw);
        ShortcutsGeometry::Section& section = g.sections.emplace_back();
        section.text = sections[i].title;
        section.title = Rect{x0, y, block_w, TITLE_BAND * s};
        y += TITLE_BAND * s;
        for (const ShortcutLine& line : sections[i].lines) {
            int count = n < lines.size() ? lines[n] : 1;
            ++n;
            // The words were measured apart and with a little slack: the whole action, measured
            // at this size, may fit on one line after all.
            const float one_line_room =
                room_right - x0 - (beside ? (keys_w + KEY_GAP) * s : STACKED_INDENT * s);
            if (count > 1 && measure.width(line.action, s, 500) <= one_line_room) count = 1;
            const float extra = static_cast<float>(count - 1) * WRAP_LINE * s;
            const float pitch = (beside ? SIDE_PITCH : STACKED_PITCH) * s + extra;
            // A key cap wider than the column shrinks its text to the column.
            const float cap_room = std::max(room_right - x0, 0.0f);
            float cap_w = measure.width(line.keys, g.key_size, 700) + 2 * KEY_PAD * s;
            ShortcutsGeometry::Line& placed = section.lines.emplace_back();
            placed.key_size = g.key_size;
            if (cap_w > cap_room) {
                placed.key_size = size_to_fit(measure, line.keys, g.key_size, 700,
                                              std::max(cap_room - 2 * KEY_PAD * s, 0.0f));
                cap_w = cap_room;
            }
            placed.text = line;
            placed.action_lines = count;
            placed.box = Rect{x0, y, block_w, pitch};
            if (beside) {
                // The caps right-aligned against the actions, level with their first line.
                const float right = x0 + keys_w * s;
                placed.keys = Rect{right - cap_w, y + (SIDE_PITCH * s - cap_h) / 2, cap_w, cap_h};
                const float action_x = right + KEY_GAP * s;
                placed.action = Rect{action_x, y + (SIDE_PITCH * s - WRAP_LINE * s) / 2,
                                     room_right - action_x, WRAP_LINE * s + extra};
                if (count == 1) placed.action = Rect{action_x, y, room_right - action_x, pitch};
            } else {
                placed.keys = Rect{x0, y + 0.1f * s, cap_w, cap_h};
                const float action_x = x0 + STACKED_INDENT * s;
                placed.action =
                    Rect{action_x, y + 0.1f * s + cap_h, room_right - action_x, 1.5f * s + extra};
            }
            y += pitch;
        }
        bottom = std::max(bottom, y);
    }
    // Within half a pixel it fits: rounding is no reason to scroll.
    g.max_scroll = bottom - top - pm.visible > 0.5f ? bottom - top - pm.visible : 0.0f;
    g.scroll = std::isfinite(scroll) ? std::clamp(scroll, 0.0f, g.max_scroll) : 0.0f;
    for (ShortcutsGeometry::Section& section : g.sections) {
        section.title.y -= g.scroll;
        for (ShortcutsGeometry::Line& line : section.lines) {
            line.box.y -= g.scroll;
            line.keys.y -= g.scroll;
            line.action.y -= g.scroll;
        }
    }
    return g;
}

void draw_shortcuts(std::vector<Element>& out, const Layout& layout, const Theme& theme,
                    const TextMeasure& measure, float scroll) {
    out.emplace_back(BoxElement{Rect{0, 0, layout.width, layout.height}, theme.window, 0, 0, {}});

    const Rect head = title_box(layout);
    TextElement title;
    title.text = std::string(shortcuts_title());
    title.size = title_size(layout, measure, head.w);
    title.line_height = 1.2f * title.size;
    const float wide = measure.width(title.text, title.size, title.weight);
    title.box = Rect{head.x, head.y, std::max(head.w, wide + 2), head.h};
    title.color = Color{theme.ink.rgb, theme.text_opacity};
    title.h_align = HAlign::Left;
    out.emplace_back(std::move(title));
    draw_icon_button(out, layout.header_button(Header::Primary), CLOSE_ICON, theme);

    const ShortcutsGeometry g = shortcuts_geometry(layout, measure, scroll);
    const float s = g.text_size;
    if (!(s > 0)) return;
    // What lies wholly outside the clip is not built at all.
    const auto shown = [&](Rect r) { return r.y < g.clip.y + g.clip.h && r.y + r.h > g.clip.y; };
    out.emplace_back(PushClip{g.clip});
    for (const ShortcutsGeometry::Section& section : g.sections) {
        if (shown(section.title)) {
            TextElement heading;
            heading.box = section.title;
            heading.text = std::string(section.text);
            heading.weight = 700;
            heading.size =
                size_to_fit(measure, heading.text, TITLE_TEXT * s, heading.weight, section.title.w);
            heading.color = theme.ink;
            heading.h_align = HAlign::Left;
            out.emplace_back(std::move(heading));
        }
        for (const ShortcutsGeometry::Line& line : section.lines) {
            if (!shown(line.box)) continue;
            out.emplace_back(BoxElement{line.keys, theme.digit_block, 0.3f * line.keys.h, 0, {}});
            TextElement keys;
            keys.box = line.keys;
            keys.text = std::string(line.text.keys);
            keys.size = line.key_size;
            keys.weight = 700;
            keys.color = theme.button_icon;
            out.emplace_back(std::move(keys));
            TextElement action;
            action.box = line.action;
            action.text = std::string(line.text.action);
            action.color = theme.ink;
            action.h_align = HAlign::Left;
            if (line.action_lines > 1) {
                // From the top: an action that was given two lines but needs one sits by its keys.
                action.v_align = VAlign::Top;
                action.wrap = true;
                action.size = size_to_fit_wrapped(measure, action.text, s, action.weight, WRAP_LINE,
                                                  line.action.w, line.action.h);
                action.line_height = WRAP_LINE * action.size;
            } else {
                action.size = size_to_fit(measure, action.text, s, action.weight, line.action.w);
            }
            out.emplace_back(std::move(action));
        }
    }
    out.emplace_back(PopClip{});
}

std::vector<Node> shortcuts_nodes(const Layout& layout, const TextMeasure& measure, float scroll) {
    std::vector<Node> list;
    std::size_t group = 0;
    const auto add = [&](NodeRole role, std::string name, Rect rect) -> Node& {
        Node& node = list.emplace_back();
        node.role = role;
        node.name = std::move(name);
        node.rect = rect;
        node.group = group;
        if (list.size() > 1) node.parent = 0;
        return node;
    };
    // One panel titled as the overlay, so a reader says where the focus went.
    const std::string title(shortcuts_title());
    Node& panel = add(NodeRole::Panel, title, Rect{0, 0, layout.width, layout.height});
    panel.id = "panel " + title;
    Node& heading = add(NodeRole::Label, title, title_box(layout));
    heading.id = "title " + title;
    heading.heading = true;
    Node& close = add(NodeRole::Button, std::string(tr("Close")), layout.header_button(Header::Primary));
    close.tap = control::HeaderButton{Header::Primary};
    close.focusable = true;
    close.key_binding = "Escape";
    const ShortcutsGeometry g = shortcuts_geometry(layout, measure, scroll);
    // A list longer than the window shows only under the header.
    const std::optional<Rect> clip = g.max_scroll > 0 ? std::optional<Rect>(g.clip) : std::nullopt;
    for (const ShortcutsGeometry::Section& section : g.sections) {
        ++group;
        add(NodeRole::Label, std::string(section.text), section.title).clip = clip;
        for (const ShortcutsGeometry::Line& line : section.lines) {
            add(NodeRole::Label, fill(tr("{1}: {2}"), {line.text.keys, line.text.action}), line.box)
                .clip = clip;
        }
    }
    return list;
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

class ShortcutsScreen final : public Screen {
  public:
    // The overlay covers the whole screen, which holds still under it.
    void draw(ScreenFrame& f) const override {
        draw_shortcuts(f.out, f.layout, f.theme, f.measure, f.overlay_scroll);
        f.animate = false;
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        if (q.layout.header_button(Header::Primary).contains(p)) return control::HeaderButton{Header::Primary};
        return control::Nothing{};
    }
    // Its own offset, GameView's overlay_scroll: the screen under it keeps its own.
    float max_scroll(const ScreenQuery& q) const override {
        return shortcuts_geometry(q.layout, q.measure, q.overlay_scroll).max_scroll;
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return shortcuts_nodes(q.layout, q.measure, q.overlay_scroll);
    }
    bool key(GameView& view, const KeyPress& press, double now) const override {
        return view.shortcuts_key(press, now);
    }
};

}  // namespace

const Screen& shortcuts_screen() {
    static const ShortcutsScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Keys ----

namespace tallyrow {

bool GameView::shortcuts_key(const KeyPress& press, double now) {
    if (press.control || press.alt) return false;
    switch (press.key) {
        case Key::Tab:
            return step_focus(press.shift ? -1 : 1);
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            return arrow_focus(press.key);
        case Key::Enter:
        case Key::Space:
            if (const std::optional<std::size_t> at = focus()) {
                activate(*at, now);
                return true;
            }
            return false;
        case Key::Escape:
            show_shortcuts(false);
            return true;
        case Key::PageUp:
        case Key::PageDown:
        case Key::Home:
        case Key::End: {
            if (!layout_) return false;
            const ShortcutsGeometry g = shortcuts_geometry(*layout_, measure_, shortcuts_scroll_);
            if (!(g.max_scroll > 0)) return false;
            const float page = 0.9f * g.clip.h;
            const float to = press.key == Key::PageUp     ? g.scroll - page
                             : press.key == Key::PageDown ? g.scroll + page
                             : press.key == Key::Home     ? 0.0f
                                                          : g.max_scroll;
            scroll_shortcuts(to, g.max_scroll);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tallyrow
