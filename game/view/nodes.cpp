// Every screen's reachable controls and texts as nodes, from the same geometry that draws and
// hit-tests them. Names say in words what an icon shows.
#include "game/view/nodes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/ratio.hpp"
#include "game/state/settings.hpp"
#include "game/view/board.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "game/view/screens.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

namespace {

// Builds one screen's list, numbering the arrow-key groups as it goes.
class NodeList {
  public:
    Node& add(NodeRole role, std::string name, Rect rect) {
        Node& node = nodes_.emplace_back();
        node.role = role;
        node.name = std::move(name);
        node.rect = rect;
        node.group = group_;
        return node;
    }
    Node& control(NodeRole role, std::string name, Rect rect, Control tap) {
        Node& node = add(role, std::move(name), rect);
        node.tap = std::move(tap);
        node.focusable = true;
        return node;
    }
    void next_group() { ++group_; }
    std::vector<Node> take() { return std::move(nodes_); }

  private:
    std::vector<Node> nodes_;
    std::size_t group_ = 0;
};

std::string number_in_words(int64_t value) {
    if (value >= 0) return std::to_string(value);
    return "minus " + std::to_string(0 - static_cast<uint64_t>(value));
}

// The box of the status texts and panel titles at the top left.
Rect top_left_box(const Layout& layout) {
    const float x = layout.side_left + 0.4f * layout.header_size();
    const float room = std::max(layout.header_buttons[3].x - x - layout.gap, 0.0f);
    return Rect{x, layout.header_y, room, layout.header_size()};
}

Rect block_rect(Point at, float edge) {
    return Rect{at.x, at.y, edge, edge};
}

void add_close(NodeList& list, const Layout& layout) {
    list.control(NodeRole::Button, "Close", layout.header_buttons[0], control::HeaderButton{0});
}

}  // namespace

const char* operator_name(Op op) {
    switch (op) {
        case Op::Mul:
            return "times";
        case Op::Div:
            return "divided by";
        case Op::Add:
            return "plus";
        case Op::Sub:
            return "minus";
    }
    return "";
}

std::string row_in_words(std::span<const Token> row) {
    std::string words;
    for (const Token& token : row) {
        if (!words.empty()) words += ' ';
        if (token.is_digit()) {
            words += static_cast<char>('0' + token.as_digit() % 10);
        } else {
            words += operator_name(token.as_op());
        }
    }
    return words;
}

// ---- Board ----

std::vector<Node> board_nodes(const GameState& state, const Layout& layout) {
    NodeList list;
    const float N = layout.block, G = layout.gap, T = layout.text_unit, W = layout.width;

    const Rect status = top_left_box(layout);
    if (state.stats.solved != 0) {
        list.add(NodeRole::Label, std::to_string(state.stats.solved) + " solved", status);
    }
    if (state.stats.streak > 1) {
        list.add(NodeRole::Label, "streak of " + std::to_string(state.stats.streak), status);
    }
    list.next_group();

    // Left to right, as they stand: menu, share, history, skip.
    static constexpr std::array<const char*, 4> HEADER_NAMES = {"Skip puzzle", "History", "Share",
                                                                "Menu"};
    for (std::size_t i = layout.header_buttons.size(); i-- > 0;) {
        if (!board_header_button_shown(state, i)) continue;
        list.control(NodeRole::Button, HEADER_NAMES[i], layout.header_buttons[i],
                     control::HeaderButton{static_cast<uint8_t>(i)});
    }
    list.next_group();

    const std::vector<PlacedSlot> placed = block_targets(state, layout);
    for (const PlacedSlot& p : placed) {
        if (!p.in_tray || !p.slot.token.is_op()) continue;
        Node& node =
            list.add(NodeRole::Button, operator_name(p.slot.token.as_op()), block_rect(p.at, N));
        node.place_operator = p.slot.token.as_op();
        node.focusable = state.can_place();
        node.dimmed = !state.can_place();
    }
    list.next_group();

    // The row, the sign and the target, on one line or two.
    const float left = row_left(state, layout);
    const Point sign = sign_position(state, layout);
    const std::string target = std::to_string(state.puzzle.target);
    const float row_right = left + static_cast<float>(state.row.size()) * (N + G) - G;
    const float target_right = sign.x + static_cast<float>(target.size() + 1) * (N + G) - G;
    const float x0 = std::min(left, sign.x);
    const Rect row_rect{x0, layout.row_y, std::max(row_right, target_right) - x0,
                        layout.tail_y + N - layout.row_y};
    std::string sentence = row_in_words(state.row_tokens());
    sentence += " equals " + number_in_words(state.puzzle.target);
    if (state.phase == Phase::Solved) {
        sentence += ", solved";
        if (state.taken && *state.taken >= 2.0) sentence += " in " + time_text(*state.taken);
    }
    list.control(NodeRole::Text, std::move(sentence), row_rect, control::Board{});
    list.next_group();

    const Rect info{0.05f * W,
                    std::max(layout.row_y + 1.3f * N + 0.5f * G, layout.tail_y + N + 2 * G),
                    0.9f * W, 1.2f * T};
    if (state.phase == Phase::Solved) {
        // The arrow under a solved row: the next tap on the board moves on.
        const float w = 2.4f * T;
        list.control(NodeRole::Button, "Next puzzle", Rect{(W - w) / 2, info.y, w, info.h},
                     control::Board{});
        return list.take();
    }
    std::string line;
    if (state.daily_of) line = "Daily puzzle";
    if (const std::optional<std::string> day = past_daily_text(state)) {
        line = fill(tr("Daily puzzle of {1}"), {*day});
    }
    if (state.challenge) {
        if (!line.empty()) line += ", ";
        line += "time to beat " + time_text(*state.challenge);
    }
    if (!line.empty()) list.add(NodeRole::Label, std::move(line), info);
    if (state.show_total && !state.row.empty()) {
        if (const std::optional<Ratio> value = evaluate(state.row_tokens())) {
            const float size = 0.85f * T, w = 6 * size, h = 1.2f * size;
            list.add(
                NodeRole::Label, "running total " + display_value(*value),
                Rect{(left + row_right - w) / 2, (layout.tray_y + N + layout.row_y - h) / 2, w, h});
        }
    }
    return list.take();
}

// ---- Menu ----

std::vector<Node> menu_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const MenuGeometry g = menu_geometry(layout);
    const float T = layout.text_unit;
    list.add(NodeRole::Label, "Tallyrow", Rect{0, g.main.y - 4.2f * T, layout.width, 2.64f * T});
    list.next_group();
    list.control(NodeRole::Button, std::string(menu_caption(state, wall)), g.main,
                 control::MenuMain{});
    list.next_group();
    static constexpr std::array<const char*, 4> NAMES = {"How to play", "Settings", "History",
                                                         "Statistics"};
    static constexpr std::array<control::MenuChoice, 4> CHOICES = {
        control::MenuChoice::HowToPlay, control::MenuChoice::Settings, control::MenuChoice::History,
        control::MenuChoice::Statistics};
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        list.control(NodeRole::Button, NAMES[i], g.items[i], control::MenuItem{CHOICES[i]});
    }
    return list.take();
}

// ---- Help ----

std::vector<Node> help_nodes(const Layout& layout) {
    NodeList list;
    list.add(NodeRole::Label, "How to play", top_left_box(layout));
    add_close(list, layout);
    list.next_group();
    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        list.add(NodeRole::Label, std::string(help_sentence(row)), help_band(layout, row).sentence);
    }
    return list.take();
}

// ---- Settings ----

namespace {

std::string bound_in_words(const Settings& settings, bool upper) {
    const std::optional<int64_t>& bound = upper ? settings.target_max : settings.target_min;
    const char* which = upper ? "largest answer" : "smallest answer";
    if (!bound) return std::string("no ") + which;
    return std::string(which) + " " + number_in_words(*bound);
}

}  // namespace

std::vector<Node> settings_nodes(const GameState& state, const Layout& layout) {
    NodeList list;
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
            clipped(list.add(NodeRole::Label, settings_row_title(row), title));
            break;
        }
        const std::size_t places = SETTINGS_ROW_PLACES[row];
        const auto tap = [&](std::size_t item) { return control::SettingsPlace{row, item}; };
        const auto item_state = [&](std::size_t item) {
            return state.settings_item_state(row, item);
        };
        if (row == SETTINGS_ROW_EASY || row == SETTINGS_ROW_TOTAL) {
            // One switch over the whole row, named by its title.
            const Rect first = place(row, 0), last = place(row, places - 1);
            const Rect whole{first.x, first.y, last.x + last.w - first.x, first.h};
            Node& node =
                clipped(list.control(NodeRole::CheckBox, settings_row_title(row), whole, tap(0)));
            node.checked = item_state(0).active;
            list.next_group();
            continue;
        }
        clipped(list.add(NodeRole::Label, settings_row_title(row), title));
        switch (row) {
            case SETTINGS_ROW_OPERATORS:
                for (std::size_t i = 0; i < places && i < OPERATOR_ORDER.size(); ++i) {
                    const SettingsItemState s = item_state(i);
                    std::string name = operator_name(OPERATOR_ORDER[i]);
                    name += s.count == 0 ? ", off" : ", up to " + std::to_string(s.count);
                    clipped(list.control(NodeRole::Button, std::move(name), place(row, i), tap(i)))
                        .dimmed = !s.active;
                }
                break;
            case SETTINGS_ROW_LENGTH:
                clipped(list.control(NodeRole::Button, "Fewer digits", place(row, 0), tap(0)))
                    .dimmed = !item_state(0).active;
                clipped(list.add(NodeRole::Label, std::to_string(state.settings.length) + " digits",
                                 place(row, 1)));
                clipped(list.control(NodeRole::Button, "More digits", place(row, 2), tap(2)))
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
                const char* which = upper ? "largest" : "smallest";
                clipped(list.control(NodeRole::Button,
                                     std::string("Lower the ") + which + " answer", place(row, 0),
                                     tap(0)))
                    .dimmed = !item_state(0).active;
                const Rect a = place(row, 1), b = place(row, 2);
                clipped(list.add(NodeRole::Label, bound_in_words(state.settings, upper),
                                 Rect{a.x, a.y, b.x + b.w - a.x, a.h}));
                clipped(list.control(NodeRole::Button,
                                     std::string("Raise the ") + which + " answer",
                                     place(row, places - 1), tap(places - 1)))
                    .dimmed = !item_state(places - 1).active;
                break;
            }
            default:
                break;
        }
        list.next_group();
    }
    return list.take();
}

// ---- History ----

namespace {

std::string entry_in_words(const Entry& entry) {
    std::string words;
    if (entry.solved) {
        words = row_in_words(*entry.solved);
    } else {
        Row digits;
        for (uint8_t d : entry.puzzle.digits) digits.push_back(Token::digit(d));
        words = row_in_words(digits);
    }
    words += " equals " + number_in_words(entry.puzzle.target);
    if (entry.daily) words += ", daily puzzle";
    if (entry.time) words += ", " + time_text(*entry.time);
    if (entry.is_skipped()) words += ", skipped, Retry";
    return words;
}

}  // namespace

std::vector<Node> history_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const HistoryGeometry g = history_geometry(layout);
    const bool clearable = state.has_clearable(wall);

    if (state.confirm_clear_open && clearable) {
        // The dialog is modal: a tap anywhere else only closes it.
        const ClearDialogGeometry d = clear_dialog_geometry(layout);
        list.control(NodeRole::Button, "Clear history", layout.header_buttons[1],
                     control::HeaderButton{1});
        add_close(list, layout);
        list.next_group();
        const float T = layout.text_unit;
        list.add(NodeRole::Label, CLEAR_DIALOG_TITLE,
                 Rect{0, d.band.y + 0.9f * T, layout.width, 1.25f * T});
        list.add(NodeRole::Label, CLEAR_DIALOG_NOTE, Rect{0, d.band.y + 2.4f * T, layout.width, T});
        list.next_group();
        list.control(NodeRole::Button, "Cancel", d.cancel,
                     control::ClearDialog{control::DialogButton::Cancel});
        list.control(NodeRole::Button, "Clear", d.clear,
                     control::ClearDialog{control::DialogButton::Clear});
        return list.take();
    }

    for (std::size_t i = 0; i < g.tabs.size(); ++i) {
        Node& tab = list.control(NodeRole::PageTab, std::string(history_tab_name(i)), g.tabs[i],
                                 control::HistoryTab{static_cast<uint8_t>(i)});
        tab.selected = state.history_filter == i;
    }
    if (clearable) {
        list.control(NodeRole::Button, "Clear history", layout.header_buttons[1],
                     control::HeaderButton{1});
    }
    add_close(list, layout);
    list.next_group();

    // Every item of the list, also those scrolled out of sight, where it stands right now.
    const std::vector<HistoryItem> items = state.history_items(state.history_filter, wall);
    const float T = layout.text_unit;
    float content = 0;
    for (const HistoryItem& item : items) content += g.item_height(item.kind, T);
    const float limit = std::max(content - g.visible_height(), 0.0f);
    const float requested = std::isfinite(state.history_scroll) ? state.history_scroll : 0.0f;
    const Rect clip{0, g.list_top, layout.width, g.visible_height()};

    float y = g.list_top - std::clamp(requested, 0.0f, limit);
    const float share_left = layout.width - layout.side_right - g.share_width;
    for (const HistoryItem& item : items) {
        const float h = g.item_height(item.kind, T);
        // Rows are drawn from the tiles' left edge; the ring keeps the same margin on the right.
        const float left = std::max(g.content_left - 0.3f * T, 0.0f);
        const Rect row{left, y, std::max(layout.width - 2 * left, 1.0f), h};
        y += h;
        Node* node = nullptr;
        switch (item.kind) {
            case HistoryItem::Kind::TodayHeader:
                node = &list.add(NodeRole::Label,
                                 history_today_text(state, static_cast<uint32_t>(item.value)), row);
                break;
            case HistoryItem::Kind::CarryOnToday:
                node = &list.control(NodeRole::ListItem, "Carry on with today's puzzle", row,
                                     control::HistoryListItem{item, false});
                break;
            case HistoryItem::Kind::PlayToday:
                node = &list.control(NodeRole::ListItem, "Play today's puzzle", row,
                                     control::HistoryListItem{item, false});
                break;
            case HistoryItem::Kind::RunHeader:
                node = &list.add(NodeRole::Label, "Streak of " + std::to_string(item.value), row);
                break;
            case HistoryItem::Kind::Empty:
                node = &list.add(NodeRole::Label, "Nothing here yet", row);
                break;
            case HistoryItem::Kind::RunEnd:
                break;
            case HistoryItem::Kind::EntryRow: {
                if (item.value >= state.history.size()) break;
                node = &list.control(NodeRole::ListItem, entry_in_words(state.history[item.value]),
                                     Rect{left, row.y, std::max(share_left - left, 1.0f), h},
                                     control::HistoryListItem{item, false});
                node->clip = clip;
                node = &list.control(NodeRole::Button, "Share",
                                     Rect{share_left, row.y, g.share_width, h},
                                     control::HistoryListItem{item, true});
                break;
            }
        }
        if (node == nullptr) continue;
        node->clip = clip;
        list.next_group();
    }
    return list.take();
}

// ---- Statistics ----

std::vector<Node> stats_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const StatsPlaces P = stats_places(state, layout, wall);
    list.add(NodeRole::Label, stats_title(), top_left_box(layout));
    add_close(list, layout);
    list.next_group();
    const auto clipped = [&](Node& node) -> Node& {
        node.clip = P.clip;
        return node;
    };

    for (const FigureLine& f : P.figures) {
        clipped(list.add(NodeRole::Label, fill(tr("{1}: {2}"), {f.name, f.value}), f.rect));
    }
    list.next_group();
    // The chart is read as one text that names every bar.
    if (P.bars.empty()) {
        clipped(list.add(NodeRole::Label, stats_chart_title(), P.chart_title));
        clipped(list.add(NodeRole::Label, stats_chart_empty_text(), P.chart_empty));
    } else {
        std::string words;
        for (const PlacedBar& b : P.bars) {
            if (!words.empty()) words += "; ";
            words += stats_bar_in_words(b);
        }
        const Rect& first = P.chart_title;
        const Rect& last = P.bars.back().row;
        clipped(list.add(NodeRole::Label, fill(tr("{1}: {2}"), {stats_chart_title(), words}),
                         Rect{first.x, first.y, first.w, last.y + last.h - first.y}));
    }
    list.next_group();

    clipped(list.control(NodeRole::Button, std::string(tr("Previous month")), P.previous,
                         control::CalendarStep{-1}))
        .dimmed = !P.has_previous;
    clipped(list.add(NodeRole::Label, stats_month_title(P.month), P.month_title));
    clipped(list.control(NodeRole::Button, std::string(tr("Next month")), P.next,
                         control::CalendarStep{1}))
        .dimmed = !P.has_next;
    // A week to a group: Left and Right move by day, Up and Down by week.
    for (const PlacedDay& d : P.days) {
        if (d.day.weekday == 0) list.next_group();
        clipped(list.control(NodeRole::Button, stats_day_in_words(d.day, P.month.month), d.mark,
                             control::CalendarDay{d.day.day}))
            .dimmed = d.day.later;
    }
    return list.take();
}

}  // namespace tallyrow
