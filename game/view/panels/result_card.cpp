// The result card: after today's daily puzzle is solved it stands over the solved board with the
// time against the player's best and median, the daily streaks, the solve-time chart, sharing, the
// time until the next daily puzzle and the ways on. Drawing, hit-testing and the nodes share
// card_places, so a press lands on what was drawn there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/state/figures.hpp"
#include "game/view/dates.hpp"
#include "game/view/frame_clock.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

// One labelled row of the card. card_places fills in the texts and sets rect as it stacks the
// rows, and draw_card and nodes read them back.
struct CardLine {
    std::string name;   // left, faded; empty for a line of one text
    std::string value;  // right, bold; the whole text when `name` is empty
    Rect rect;
};

// A placed button: the CardButton that control_at and nodes report for it, its label, and the one
// rect that drawing and hit-testing share.
struct CardButtonPlace {
    control::CardButton button;
    std::string name;
    Rect rect;
};

// Everything the card shows and where it goes, rebuilt by card_places for each draw, hit test and
// node list. An empty string marks a part that is left out; that part takes no height.
struct CardPlaces {
    Rect card;
    // Each height and font size on the card is a multiple of this scaled text unit. card_places
    // always overwrites the default.
    float unit = 14;
    std::string title;
    Rect title_box;
    std::string time;
    Rect time_box;
    std::string verdict;
    Rect verdict_box;
    std::vector<CardLine> lines;  // the digit count's times, the daily streaks
    Rect chart_title;
    std::vector<PlacedBar> bars;
    // True when the card's day has no record, or its record holds no time. chart_in_words receives
    // this flag.
    bool latest_untimed = false;
    Rect countdown_box;
    std::string countdown;  // the time to the next daily puzzle, or that it is out
    bool counting = false;  // the countdown changes each second
    std::vector<CardButtonPlace> buttons;  // in reading order
};

// "5:03:09": hours, minutes and seconds.
std::string clock_text(double seconds) {
    // Negative input clamps to zero and fractions are dropped. For example, 18189.7 s becomes
    // 18189 s, which is 5 h, 3 min and 9 s, printed "5:03:09". Hours are not wrapped at 24.
    const auto whole = static_cast<long>(std::max(std::floor(seconds), 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

// Today's time against the days before it.
std::string verdict_of(double taken, double best_before, double median_before) {
    // All three values are rounded to whole seconds before comparing. So 61.4 s against a best of
    // 61.2 s counts as equal to the best. Because the best is tested first, it wins whenever best
    // and median coincide.
    const double t = std::round(taken), best = std::round(best_before),
                 median = std::round(median_before);
    if (t <= best) return std::string(tr("Your best time yet"));
    if (t < median) return std::string(tr("Faster than your median"));
    if (t == median) return std::string(tr("Right on your median"));
    return std::string(tr("Slower than your median"));
}

// Units of the text unit that each part of the card takes, top to bottom.
constexpr float PAD = 0.8f, TITLE = 1.6f, TIME = 2.4f, VERDICT = 1.3f, LINE = 1.4f, GAP = 0.5f,
                BAR = 1.2f, BUTTON = 2.4f;

}  // namespace

std::string result_card_title() {
    return std::string(tr("Today's puzzle solved"));
}

std::string next_daily_text(const Clock& wall) {
    return fill(tr("Next daily puzzle in {1}"), {clock_text(seconds_to_next_day(wall))});
}

namespace {

// Lays out the card top to bottom, in the same order as the height sum below. A part that has no
// content adds neither height nor a box.
CardPlaces card_places(const GameState& state, const Layout& layout, const Clock& wall) {
    CardPlaces P;
    const uint64_t today = day_number(wall);
    // A game with no daily_of recorded is treated as today's puzzle.
    const uint64_t day = state.daily_of.value_or(today);
    // Once midnight has passed, the card is of a day that has ended: it says which, and that the
    // next puzzle is out.
    if (day == today) {
        P.title = result_card_title();
        P.countdown = next_daily_text(wall);
        P.counting = true;
    } else {
        // The two month numbers are divided by 12 and compared. When they differ, day_text is
        // asked to include the year.
        const bool other_year = month_of_day(day) / 12 != month_of_day(today) / 12;
        P.title = fill(tr("Daily puzzle of {1}"), {day_text(day, other_year)});
        P.countdown = std::string(tr("Today's daily puzzle is out"));
    }
    // A missing time, or one under two seconds, leaves P.time empty. That in turn drops the time
    // box, the verdict and the best and median lines.
    if (state.taken && *state.taken >= 2.0) P.time = time_text(*state.taken);
    // The day's time is weighed against the other days, not against figures that hold it.
    const DailyFigures others = daily_figures(state.daily_record, day);
    // The verdict needs both a shown time and both figures from the other days. With no earlier
    // timed days, only the two streak lines remain.
    if (!P.time.empty() && others.best && others.median) {
        P.verdict = verdict_of(*state.taken, *others.best, *others.median);
        P.lines.push_back({std::string(tr("Best daily time")), time_text(*others.best), {}});
        P.lines.push_back({std::string(tr("Median daily time")), time_text(*others.median), {}});
    }
    P.lines.push_back(
        {std::string(tr("Daily streak")), count_text(state.shown_daily_streak(wall)), {}});
    P.lines.push_back(
        {std::string(tr("Best daily streak")), count_text(state.stats.best_daily_streak), {}});
    const std::vector<TimeRange> chart = daily_chart(state.daily_record, day);

    const float T = layout.text_unit;
    const float left = layout.side_left + 0.5f * layout.gap;
    const float room_w = std::max(layout.width - layout.side_right - 0.5f * layout.gap - left, 0.0f);
    const float top = layout.header_y, room_h = std::max(layout.bottom - top, 0.0f);
    // With every part except the chart: 1.6 + 1.6 + 2.4 + 1.3 + 4 × 1.4 + 0.5 + 1.4 + 0.5 + 4.8 +
    // 0.5 = 20.2 units. With a text unit of 14 and 250 px of room height, 0.96 × 250 / 20.2 ≈
    // 11.9, so the whole card shrinks to that unit.
    const float units = 2 * PAD + TITLE + (P.time.empty() ? 0 : TIME) +
                        (P.verdict.empty() ? 0 : VERDICT) +
                        LINE * static_cast<float>(P.lines.size()) + GAP +
                        (chart.empty() ? 0 : LINE + BAR * static_cast<float>(chart.size()) + GAP) +
                        LINE + GAP + 2 * BUTTON + GAP;
    // The card keeps its text unit where it fits, and shrinks as a whole where it does not.
    const float U = std::min({T, 0.96f * room_h / units, room_w / 16});
    P.unit = U;
    // The card is at most 26 units wide. It is centred in the room here and vertically by its rect
    // below.
    const float w = std::min(room_w, 26 * U);
    const float h = units * U;
    P.card = Rect{left + (room_w - w) / 2, top + (room_h - h) / 2, w, h};
    const float x = P.card.x + PAD * U, cw = std::max(w - 2 * PAD * U, 0.0f);
    float y = P.card.y + PAD * U;
    // Hands out the next full-width band of the content column and moves y past it. The order of
    // take calls must match the parts summed into units, or the card's content overruns its box.
    const auto take = [&](float units_high) {
        const Rect r{x, y, cw, units_high * U};
        y += units_high * U;
        return r;
    };
    P.title_box = take(TITLE);
    if (!P.time.empty()) P.time_box = take(TIME);
    if (!P.verdict.empty()) P.verdict_box = take(VERDICT);
    for (CardLine& line : P.lines) line.rect = take(LINE);
    y += GAP * U;
    if (!chart.empty()) {
        P.chart_title = take(LINE);
        // The bars are not placed through take, so y is advanced by hand afterwards, by one BAR
        // per placed bar plus a gap.
        P.bars = place_chart_bars(chart, x, y, cw, U, BAR * U);
        const DailyDay* solved = find_day(state.daily_record, day);
        P.latest_untimed = !solved || !solved->time;
        y += BAR * U * static_cast<float>(P.bars.size()) + GAP * U;
    }
    P.countdown_box = take(LINE);
    y += GAP * U;
    // The buttons form two columns split by one gap. Each button is 85% of its BUTTON band, which
    // leaves space between the two rows.
    const float bw = (cw - GAP * U) / 2, bh = 0.85f * BUTTON * U;
    const auto button = [&](control::CardButton b, std::string name, float bx, float by) {
        P.buttons.push_back({b, std::move(name), Rect{bx, by, bw, bh}});
    };
    // The order Share, Statistics, Close, Next is relied on by nodes, which starts a new group at
    // index 2.
    button(control::CardButton::Share, std::string(tr("Share")), x, y);
    button(control::CardButton::Statistics, std::string(tr("Statistics")), x + bw + GAP * U, y);
    y += BUTTON * U;
    button(control::CardButton::Close, std::string(tr("Close")), x, y);
    button(control::CardButton::Next, std::string(tr("Next puzzle")), x + bw + GAP * U, y);
    return P;
}

// Ink at the theme's text opacity, used for the line names and the verdict.
Color faded(const Theme& theme) {
    return Color{theme.ink.rgb, theme.text_opacity};
}

void draw_card(ScreenFrame& f) {
    const Theme& theme = f.theme;
    const TextMeasure& measure = f.measure;
    const CardPlaces P = card_places(f.state, f.layout, f.wall);
    const float U = P.unit;
    const float W = f.layout.width, H = f.layout.height;
    // The solved board shows through, held back.
    f.out.emplace_back(BoxElement{Rect{0, 0, W, H}, Color{theme.window.rgb, 0.78f}, 0, 0, {}});
    const Color shade{0x000000, 0.12f};
    f.out.emplace_back(ShadowElement{P.card, 0.6f * U, 0, 10, 15, -3, shade});
    f.out.emplace_back(
        BoxElement{P.card, theme.window, 0.6f * U, 1.0f, Color{theme.ink.rgb, 0.25f}});

    // Each centred text is shrunk by size_to_fit to the width of its box.
    const auto centred = [&](Rect box, const std::string& text, float size, uint16_t weight,
                             Color colour) {
        f.out.emplace_back(text_at(box, text, size_to_fit(measure, text, size, weight, box.w),
                                   weight, colour, HAlign::Center));
    };
    centred(P.title_box, P.title, 1.1f * U, 700, theme.ink);
    if (!P.time.empty()) centred(P.time_box, P.time, 2.0f * U, 700, theme.solved);
    if (!P.verdict.empty()) centred(P.verdict_box, P.verdict, 0.85f * U, 500, faded(theme));
    for (const CardLine& line : P.lines) {
        float name_size = 0.8f * U, value_size = 0.9f * U;
        const float name_w = measure.width(line.name, name_size, 500);
        const float value_w = measure.width(line.value, value_size, 700);
        const float room = line.rect.w - 0.6f * U;
        // When name and value together overrun the line, minus 0.6 units, both shrink in
        // proportion. For example, with a room of 100 and widths of 80 + 45, the share is 0.8, so
        // the name fits to 64 and the value to 36.
        if (name_w + value_w > room && room > 0) {
            const float share = room / (name_w + value_w);
            name_size = size_to_fit(measure, line.name, name_size, 500, share * name_w);
            value_size = size_to_fit(measure, line.value, value_size, 700, share * value_w);
        }
        f.out.emplace_back(text_at(line.rect, line.name, name_size, 500, faded(theme), HAlign::Left));
        f.out.emplace_back(
            text_at(line.rect, line.value, value_size, 700, theme.ink, HAlign::Right));
    }
    if (!P.bars.empty()) {
        const std::string chart_title = stats_chart_title();
        f.out.emplace_back(text_at(
            P.chart_title, chart_title,
            size_to_fit(measure, chart_title, 0.85f * U, 700, P.chart_title.w), 700, theme.ink,
            HAlign::Left));
        draw_chart_bars(f.out, P.bars, U, theme, measure);
    }
    centred(P.countdown_box, P.countdown, 0.85f * U, 500, theme.ink);
    if (P.counting) {
        // The countdown changes when the next whole second is left: wake just after it.
        const double left = seconds_to_next_day(f.wall);
        const double to_next = left - std::floor(left);
        f.wake.schedule_wake((to_next > 0.001 ? to_next : 1.0) + 0.01);
    }

    for (const CardButtonPlace& b : P.buttons) {
        // Next is drawn as the primary button, in the operator-block colour; it is also the button
        // that takes first focus.
        const bool primary = b.button == control::CardButton::Next;
        f.out.emplace_back(BoxElement{b.rect, primary ? theme.operator_block : theme.digit_block,
                                      0.25f * b.rect.h, 0, {}});
        f.out.emplace_back(
            text_at(b.rect, b.name, size_to_fit(measure, b.name, 0.85f * U, 500, 0.9f * b.rect.w),
                    500, primary ? theme.light : theme.button_icon, HAlign::Center));
    }
}

class ResultCardScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override {
        // The board is drawn first so that the veil and the card cover it.
        board_screen().draw(f);
        draw_card(f);
    }
    Control control_at(Point p, const ScreenQuery& q) const override {
        // card_places is recomputed from the same state, layout and clock as the draw, so the
        // press rects match what was drawn. A press anywhere else, including on the veiled board,
        // hits Nothing.
        for (const CardButtonPlace& b : card_places(q.state, q.layout, q.wall).buttons) {
            if (b.rect.contains(p)) return control::ResultCard{b.button};
        }
        return control::Nothing{};
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        const CardPlaces P = card_places(q.state, q.layout, q.wall);
        NodeList list;
        // A dialog: the board behind it is out of reach while it shows.
        list.open(NodeRole::Dialog, P.title, P.card, "result card");
        Node& title = list.text("title", P.title, P.title_box);
        title.heading = true;
        if (!P.time.empty()) {
            list.text("time", fill(tr("{1}: {2}"), {tr("Time"), P.time}), P.time_box);
        }
        if (!P.verdict.empty()) list.text("verdict", P.verdict, P.verdict_box);
        for (const CardLine& line : P.lines) {
            list.add(NodeRole::Label, fill(tr("{1}: {2}"), {line.name, line.value}), line.rect);
        }
        if (!P.bars.empty()) {
            // The chart node spans from the top of the chart title to the bottom of the last bar's
            // row.
            const Rect& last = P.bars.back().row;
            list.text("chart", chart_in_words(P.bars, P.latest_untimed),
                      Rect{P.chart_title.x, P.chart_title.y, P.chart_title.w,
                           last.y + last.h - P.chart_title.y});
        }
        list.text("countdown", P.countdown, P.countdown_box);
        // The texts form one group, then each row of two buttons forms its own group.
        list.next_group();
        for (std::size_t i = 0; i < P.buttons.size(); ++i) {
            if (i == 2) list.next_group();
            list.control(NodeRole::Button, P.buttons[i].name, P.buttons[i].rect,
                         control::ResultCard{P.buttons[i].button});
        }
        return list.take();
    }
    bool first_focus(const Node& node, const ScreenQuery&) const override {
        // Focus starts on Next puzzle.
        return node.tap == Control{control::ResultCard{control::CardButton::Next}};
    }
    // Escape acts as the Close button.
    Control escape() const override { return control::ResultCard{control::CardButton::Close}; }
    bool key(GameView& view, const KeyPress& press, double now) const override {
        return view.result_card_key(press, now);
    }
};

}  // namespace

const Screen& result_card_screen() {
    // One shared, constant instance serves every caller.
    static const ResultCardScreen screen;
    return screen;
}

}  // namespace tallyrow
