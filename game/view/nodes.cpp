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
        if (!open_.empty()) node.parent = open_.back();
        return node;
    }
    // A text that stays the same object while its words change.
    Node& text(std::string id, std::string name, Rect rect) {
        Node& node = add(NodeRole::Label, std::move(name), rect);
        node.id = std::move(id);
        return node;
    }
    // A container: what is added until `close` sits in it.
    std::size_t open(NodeRole role, std::string name, Rect rect, std::string id = {}) {
        Node& node = add(role, std::move(name), rect);
        node.id = std::move(id);
        open_.push_back(nodes_.size() - 1);
        return open_.back();
    }
    void close() { open_.pop_back(); }
    Node& at(std::size_t index) { return nodes_[index]; }
    std::size_t size() const { return nodes_.size(); }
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
    std::vector<std::size_t> open_;
    std::size_t group_ = 0;
};

Rect bounding(const Rect& a, const Rect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rect{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// The panel that holds a screen's nodes, named by its title, and the title itself as its heading.
std::size_t open_panel(NodeList& list, const Layout& layout, std::string title,
                       const Rect& title_box) {
    const std::size_t panel = list.open(NodeRole::Panel, title,
                                        Rect{0, 0, layout.width, layout.height}, "panel " + title);
    list.text("title " + title, title, title_box).heading = true;
    return panel;
}

// An unnamed container for a screen without a title (the board, the menu): a screen that goes
// or comes is then one change for a listening client, not one for each of its controls.
void open_screen(NodeList& list, const Layout& layout, std::string id) {
    list.open(NodeRole::Panel, {}, Rect{0, 0, layout.width, layout.height}, std::move(id));
}

std::string number_in_words(int64_t value) {
    if (value >= 0) return std::to_string(value);
    return fill(tr_context("negative number", "minus {1}"),
                {std::to_string(0 - static_cast<uint64_t>(value))});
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
    list.control(NodeRole::Button, std::string(tr("Close")), layout.header_buttons[0],
                 control::HeaderButton{Header::Primary});
}

// Builds the row's sentence with a box for each character: a block's words share its block, the
// space between two blocks is the gap between them.
class Sentence {
  public:
    void word(std::string_view text, const Rect& box) {
        const std::size_t n = character_count(text);
        const float w = n == 0 ? 0 : box.w / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            boxes_.push_back(Rect{box.x + static_cast<float>(i) * w, box.y, w, box.h});
        }
        text_ += text;
    }
    void space(const Rect& box) {
        text_ += ' ';
        boxes_.push_back(box);
    }
    // Words that stand for nothing drawn (", solved"): they share the box given.
    void words(std::string_view text, const Rect& box) {
        for (std::size_t i = 0, n = character_count(text); i < n; ++i) boxes_.push_back(box);
        text_ += text;
    }
    std::string text_;
    std::vector<Rect> boxes_;
};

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

}  // namespace

const char* operator_name(Op op) {
    switch (op) {
        case Op::Mul:
            return tr_context("operator", "times").data();
        case Op::Div:
            return tr_context("operator", "divided by").data();
        case Op::Add:
            return tr_context("operator", "plus").data();
        case Op::Sub:
            return tr_context("operator", "minus").data();
    }
    return "";
}

std::size_t character_count(std::string_view text) {
    // Every byte but a UTF-8 continuation byte starts a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::size_t caret_character(std::span<const Token> row, std::size_t gap) {
    gap = std::min(gap, row.size());
    const std::size_t before = character_count(row_in_words(row.first(gap)));
    // The space after the words before it, but for the first block and after the last.
    return gap == 0 || gap == row.size() ? before : before + 1;
}

std::size_t caret_gap(std::span<const Token> row, std::size_t character) {
    // A gap begins at the space before its block: that space is the gap itself.
    const auto begins = [&](std::size_t gap) {
        const std::size_t at = caret_character(row, gap);
        return gap == 0 || gap == row.size() ? at : at - 1;
    };
    std::size_t gap = 0;
    while (gap < row.size() && begins(gap + 1) <= character) ++gap;
    return gap;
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

namespace {

// The result under a solved row against the time to beat, in words: "solved in 0:19, faster
// than 0:42".
std::string challenge_result(const GameState& state) {
    const double seconds = std::round(std::max(*state.taken, 0.0));
    const bool faster = seconds < static_cast<double>(*state.challenge);
    return fill(
        faster ? tr("solved in {1}, faster than {2}") : tr("solved in {1}, not faster than {2}"),
        {time_text(seconds), time_text(*state.challenge)});
}

// The row, the sign and the target as one sentence, each character with its box.
Sentence row_sentence(const GameState& state, const Layout& layout) {
    const float N = layout.block, G = layout.gap;
    const float left = row_left(state, layout);
    const Point sign = sign_position(state, layout);
    const Row tokens = state.row_tokens();
    Sentence sentence;
    const auto block = [&](float x, float y) { return Rect{x, y, N, N}; };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const float x = left + static_cast<float>(i) * (N + G);
        if (i > 0) sentence.space(Rect{x - G, layout.row_y, G, N});
        sentence.word(row_in_words(std::span(tokens).subspan(i, 1)), block(x, layout.row_y));
    }
    sentence.space(Rect{sign.x - G, sign.y, G, N});
    sentence.word(tr("equals"), block(sign.x, sign.y));
    const std::string target = std::to_string(state.puzzle.target);
    for (std::size_t k = 0; k < target.size(); ++k) {
        const Rect box = block(sign.x + static_cast<float>(k + 1) * (N + G), sign.y);
        if (target[k] == '-') {
            sentence.space(Rect{box.x - G, sign.y, G, N});
            sentence.word(tr("minus"), box);
            continue;
        }
        if (k == 0 || target[k - 1] == '-') sentence.space(Rect{box.x - G, sign.y, G, N});
        sentence.word(std::string_view(&target[k], 1), box);
    }
    return sentence;
}

}  // namespace

std::vector<Node> board_nodes(const GameState& state, const Layout& layout) {
    NodeList list;
    const float N = layout.block, G = layout.gap, T = layout.text_unit, W = layout.width;
    open_screen(list, layout, "board");

    // Each status text with the box it is drawn in.
    std::vector<Element> drawn;
    draw_status_texts(drawn, state, layout, THEMES[0]);
    std::vector<Rect> boxes;
    for (const Element& e : drawn) {
        if (const auto* text = std::get_if<TextElement>(&e)) boxes.push_back(text->box);
    }
    const Rect status = top_left_box(layout);
    const auto box = [&](std::size_t i) { return i < boxes.size() ? boxes[i] : status; };
    std::size_t line = 0;
    if (state.stats.solved != 0) {
        list.text("solved", solved_count_text(state.stats.solved), box(line++));
    }
    if (state.stats.streak > 1) {
        list.text("streak", streak_text(state.stats.streak), box(line++));
    }
    list.next_group();

    // Left to right, as they stand: menu, share, history, skip.
    static constexpr std::array<const char*, 4> HEADER_NAMES = {
        tr_mark("Skip puzzle"), tr_mark("History"), tr_mark("Share"), tr_mark("Menu")};
    for (std::size_t i = layout.header_buttons.size(); i-- > 0;) {
        if (!board_header_button_shown(state, i)) continue;
        list.control(NodeRole::Button, std::string(tr(HEADER_NAMES[i])), layout.header_buttons[i],
                     control::HeaderButton{static_cast<Header>(i)});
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
    Sentence sentence = row_sentence(state, layout);
    Rect row_rect = sentence.boxes_.empty() ? Rect{} : sentence.boxes_.front();
    for (const Rect& r : sentence.boxes_) row_rect = bounding(row_rect, r);
    if (state.phase == Phase::Solved) {
        std::string solved = std::string(tr(", solved"));
        if (state.taken && *state.taken >= 2.0) {
            solved = fill(tr(", solved in {1}"), {time_text(*state.taken)});
        }
        sentence.words(solved, row_rect);
    }
    Node& row = list.control(NodeRole::Text, std::move(sentence.text_), row_rect, control::Board{});
    row.character_boxes = std::move(sentence.boxes_);
    // A tap on a board being played does nothing; once solved it moves on, as Enter does.
    row.pressable = state.phase == Phase::Solved;
    list.next_group();

    const Rect info{0.05f * W,
                    std::max(layout.row_y + 1.3f * N + 0.5f * G, layout.tail_y + N + 2 * G),
                    0.9f * W, 1.2f * T};
    if (state.phase == Phase::Solved) {
        if (state.challenge && state.taken) {
            const float F = std::max(0.55f * N, T);
            list.text("result", challenge_result(state),
                      Rect{0, layout.tray_y + (N - 1.2f * F) / 2, W, 1.2f * F});
        }
        // The arrow under a solved row: the next tap on the board moves on.
        const float w = 2.4f * T;
        list.control(NodeRole::Button, std::string(tr("Next puzzle")),
                     Rect{(W - w) / 2, info.y, w, info.h}, control::Board{});
        return list.take();
    }
    std::string info_line;
    if (state.daily_of) info_line = tr("Daily puzzle");
    if (const std::optional<std::string> day = past_daily_text(state)) {
        info_line = fill(tr("Daily puzzle of {1}"), {*day});
    }
    if (state.challenge) {
        if (!info_line.empty()) info_line += ", ";
        info_line += fill(tr("time to beat {1}"), {time_text(*state.challenge)});
    }
    if (!info_line.empty()) list.text("line", std::move(info_line), info);
    if (state.show_total && !state.row.empty()) {
        if (const std::optional<Ratio> value = evaluate(state.row_tokens())) {
            const float left = row_left(state, layout);
            const float row_right = left + static_cast<float>(state.row.size()) * (N + G) - G;
            const float size = 0.85f * T, w = 6 * size, h = 1.2f * size;
            list.text(
                "total", fill(tr("running total {1}"), {display_value(*value)}),
                Rect{(left + row_right - w) / 2, (layout.tray_y + N + layout.row_y - h) / 2, w, h});
        }
    }
    return list.take();
}

// ---- Menu ----

std::vector<Node> menu_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    open_screen(list, layout, "menu");
    const MenuGeometry g = menu_geometry(layout);
    const float T = layout.text_unit;
    list.text("title", "Tallyrow", Rect{0, g.main.y - 4.2f * T, layout.width, 2.64f * T}).heading =
        true;
    list.next_group();
    list.control(NodeRole::Button, std::string(menu_caption(state, wall)), g.main,
                 control::MenuMain{});
    list.next_group();
    static constexpr std::array<const char*, 4> NAMES = {
        tr_mark("How to play"), tr_mark("Settings"), tr_mark("History"), tr_mark("Statistics")};
    static constexpr std::array<control::MenuChoice, 4> CHOICES = {
        control::MenuChoice::HowToPlay, control::MenuChoice::Settings, control::MenuChoice::History,
        control::MenuChoice::Statistics};
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        list.control(NodeRole::Button, std::string(tr(NAMES[i])), g.items[i],
                     control::MenuItem{CHOICES[i]});
    }
    return list.take();
}

// ---- Help ----

std::vector<Node> help_nodes(const Layout& layout) {
    NodeList list;
    open_panel(list, layout, std::string(tr("How to play")), top_left_box(layout));
    add_close(list, layout);
    list.next_group();
    for (std::size_t row = 0; row < HELP_ROWS; ++row) {
        list.add(NodeRole::Label, std::string(help_sentence(row)), help_band(layout, row).sentence);
    }
    list.add(NodeRole::Label, std::string(help_shortcuts_line()), help_shortcuts_box(layout));
    return list.take();
}

// ---- Settings ----

namespace {

std::string bound_in_words(const Settings& settings, bool upper) {
    const std::optional<int64_t>& bound = upper ? settings.target_max : settings.target_min;
    if (!bound) return std::string(upper ? tr("no largest answer") : tr("no smallest answer"));
    return fill(upper ? tr("largest answer {1}") : tr("smallest answer {1}"),
                {number_in_words(*bound)});
}

}  // namespace

std::vector<Node> settings_nodes(const GameState& state, const Layout& layout) {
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
            break;
        }
        const std::size_t places = SETTINGS_ROW_PLACES[row];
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
        list.close();
        list.next_group();
    }
    return list.take();
}

// ---- History ----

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
        list.next_group();
        list.control(NodeRole::Button, std::string(tr("Cancel")), d.cancel,
                     control::ClearDialog{control::DialogButton::Cancel});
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
        list.control(NodeRole::Button, std::string(tr("Clear history")), layout.header_buttons[1],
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
    list.at(list_index).description =
        fill(tr_plural("{1} item", "{1} items", static_cast<unsigned long>(count)),
             {count_text(count)});

    float y = g.list_top - std::clamp(requested, 0.0f, limit);
    const float share_left = layout.width - layout.side_right - g.share_width;
    std::size_t position = 0;
    const auto place = [&](Node& node) {
        node.position = ++position;
        node.set_size = count;
        node.description =
            fill(tr("{1} of {2}"), {count_text(position), count_text(count)});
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
                // The share button sits in its entry's row.
                node = &list.control(NodeRole::Button, share_name(entry),
                                     Rect{share_left, row.y, g.share_width, h},
                                     control::HistoryListItem{item, true});
                node->clip = clip;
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

// ---- Statistics ----

std::vector<Node> stats_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const StatsPlaces P = stats_places(state, layout, wall);
    open_panel(list, layout, stats_title(), top_left_box(layout));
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
