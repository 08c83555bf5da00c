// The board as a screen: the header, the status texts and the row with its tray.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/view/board.hpp"
#include "game/view/dates.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/screen.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

class BoardScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override {
        const BoardOffers offers = board_offers(f.state, f.wall);
        draw_board_header(f.out, f.state, f.layout, f.theme, offers.today_button);
        // Where the skip button stands while playing: today's result, to see it again, or the
        // way back to today's puzzle after a detour.
        if (offers.card_button) draw_stats_button(f.out, f.layout.header_button(Header::Primary), f.theme);
        if (offers.today_button) {
            draw_icon_button(f.out, f.layout.header_button(Header::Primary), DAILY_ICON, f.theme);
        }
        draw_status_texts(f.out, f.state, f.layout, f.theme);
        BoardScene scene{f.state, f.layout, f.theme, f.measure, f.factor, f.idle};
        scene.row_focused = f.row_focused;
        scene.still = f.still;
        scene.ends_in_minutes = offers.ends_in_minutes;
        scene.past_day = offers.past_day;
        if (offers.ends_in_minutes) {
            // Wake when the minutes shown go down by one.
            const double left = seconds_to_next_day(f.wall);
            const double to_next = left - 60.0 * static_cast<double>(*offers.ends_in_minutes - 1);
            f.wake.schedule_wake(std::max(to_next, 0.0) + 0.01);
        } else if (f.state.todays_daily_unsolved(f.wall)) {
            // The notice comes at the start of the day's last hour, whether or not anything moves.
            f.wake.schedule_wake(std::max(seconds_to_next_day(f.wall) - 3600.0, 0.0) + 0.01);
        } else if (f.state.daily_of && !before_epoch(f.wall)) {
            // A daily puzzle's board changes at midnight UTC: today's becomes a past day's, and
            // the next one is on offer.
            f.wake.schedule_wake(seconds_to_next_day(f.wall) + 0.01);
        }
        if (draw_board(f.out, scene, f.motion, f.wake)) f.animate = true;
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        const BoardOffers offers = board_offers(q.state, q.wall);
        if ((offers.card_button || offers.today_button) && q.layout.header_button(Header::Primary).contains(p)) {
            return control::ResultCard{offers.card_button ? control::CardButton::Open
                                                          : control::CardButton::Today};
        }
        if (const auto button =
                board_header_button_at(p, q.state, q.layout, offers.today_button)) {
            return control::HeaderButton{static_cast<Header>(*button)};
        }
        return control::Board{hit_block(p, q.state, q.layout)};
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return board_nodes(q.state, q.layout, board_offers(q.state, q.wall));
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override {
        return node.role == NodeRole::Text;
    }
    bool focus_to_neighbour() const override { return false; }
    bool shows_caret() const override { return true; }
    Control escape() const override { return control::HeaderButton{Header::Menu}; }
    bool key(GameView& view, const KeyPress& press, double now) const override {
        return view.board_key(press, now);
    }
};

}  // namespace

const Screen& board_screen() {
    static const BoardScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

namespace {

// The key that types an operator.
const char* operator_key(Op op) {
    switch (op) {
        case Op::Mul:
            return "*";
        case Op::Div:
            return "/";
        case Op::Add:
            return "+";
        case Op::Sub:
            break;
    }
    return "-";
}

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
        const std::size_t start = sentence.length();
        sentence.word(row_in_words(std::span(tokens).subspan(i, 1)), block(x, layout.row_y));
        // The caret before an operator hears its name, not the first letter of its word.
        if (tokens[i].is_op()) sentence.sign(start, operator_sign(tokens[i].as_op()));
    }
    // The caret after the last block stands on the space before the sign: it hears the sign.
    const std::size_t end_gap = sentence.length();
    sentence.space(Rect{sign.x - G, sign.y, G, N});
    sentence.word(tr("equals"), block(sign.x, sign.y));
    sentence.sign(end_gap, "=");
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

BoardOffers board_offers(const GameState& state, const Clock& wall) {
    BoardOffers offers;
    offers.card_button = state.result_card_available(wall);
    offers.today_button = !offers.card_button && state.today_offered(wall);
    offers.ends_in_minutes = state.daily_ends_in_minutes(wall);
    offers.past_day = past_daily_text(state, wall);
    return offers;
}

std::vector<Node> board_nodes(const GameState& state, const Layout& layout,
                              const BoardOffers& offers) {
    NodeList list;
    const float N = layout.block, G = layout.gap, T = layout.text_unit, W = layout.width;
    // A screen reader says the board's name when the focus comes to it from a panel.
    open_screen(list, layout, "board",
                // TRANSLATORS: the play area with the row and the tray, as a screen reader names it
                std::string(tr("Board")));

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
    static constexpr std::array<const char*, 4> HEADER_KEYS = {"Ctrl+N", "H", "S", "Escape"};
    for (std::size_t i = layout.header_buttons.size(); i-- > 0;) {
        if (!board_header_button_shown(state, i, offers.today_button)) continue;
        std::string name =
            i == 1 ? history_button_name(state.skipped_count()) : std::string(tr(HEADER_NAMES[i]));
        list.control(NodeRole::Button, std::move(name), layout.header_buttons[i],
                     control::HeaderButton{static_cast<Header>(i)})
            .key_binding = HEADER_KEYS[i];
    }
    if (offers.card_button) {
        list.control(NodeRole::Button, std::string(tr("Today's result")), layout.header_button(Header::Primary),
                     control::ResultCard{control::CardButton::Open});
    }
    if (offers.today_button) {
        list.control(NodeRole::Button, std::string(tr("Today's puzzle")), layout.header_button(Header::Primary),
                     control::ResultCard{control::CardButton::Today})
            .key_binding = "D";
    }
    list.next_group();

    const std::vector<PlacedSlot> placed = block_targets(state, layout);
    for (const PlacedSlot& p : placed) {
        if (!p.in_tray || !p.slot.token.is_op()) continue;
        Node& node =
            list.add(NodeRole::Button, operator_name(p.slot.token.as_op()), block_rect(p.at, N));
        node.place_operator = p.slot.token.as_op();
        node.key_binding = operator_key(p.slot.token.as_op());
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
    const std::size_t row_index = list.size();
    Node& row = list.control(NodeRole::Text, std::move(sentence.text_), row_rect, control::Board{});
    row.character_boxes = std::move(sentence.boxes_);
    row.signs = std::move(sentence.signs_);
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
                     Rect{(W - w) / 2, info.y, w, info.h}, control::Board{})
            .key_binding = "N";
        if (offers.past_day) {
            list.text("line", fill(tr("Daily puzzle of {1}"), {*offers.past_day}),
                      solved_date_box(layout));
        }
        return list.take();
    }
    std::string info_line;
    if (state.daily_of) info_line = tr("Daily puzzle");
    if (offers.ends_in_minutes) info_line = daily_ends_text(*offers.ends_in_minutes);
    if (offers.past_day) info_line = fill(tr("Daily puzzle of {1}"), {*offers.past_day});
    if (state.challenge) {
        if (!info_line.empty()) info_line += ", ";
        info_line += fill(tr("time to beat {1}"), {time_text(*state.challenge)});
    }
    if (!info_line.empty()) list.text("line", std::move(info_line), info).label_for = row_index;
    if (state.show_total && !state.row.empty()) {
        if (const std::optional<Ratio> value = evaluate(state.row_tokens())) {
            const float left = row_left(state, layout);
            const float row_right = left + static_cast<float>(state.row.size()) * (N + G) - G;
            const float size = 0.85f * T, w = 6 * size, h = 1.2f * size;
            list.text(
                "total", fill(tr("running total {1}"), {value_in_words(*value)}),
                Rect{(left + row_right - w) / 2, (layout.tray_y + N + layout.row_y - h) / 2, w, h})
                .controlled_by = row_index;
        }
    }
    return list.take();
}

}  // namespace tallyrow
