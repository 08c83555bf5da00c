// The statistics panel: the figures, a chart of solve times and a month calendar of the daily
// puzzles, whose past days open their puzzles. Everything is computed from the counters and the
// history as it is drawn; drawing, hit-testing and the nodes share stats_places.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/view/dates.hpp"
#include "game/view/header.hpp"
#include "game/view/label.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

// Turns a placed rectangle into window coordinates for scroll offset dy by moving it up. For
// example, a rectangle placed at y = 500 with dy = 120 lands at y = 380.
void shift(Rect& r, float dy) {
    r.y -= dy;
}

// Builds the "All puzzles" lines in display order with empty rectangles; place_unscrolled gives
// each its rect afterwards. The number of lines varies, so the layout takes its height from the
// vector's size.
std::vector<FigureLine> figure_lines(const Figures& f) {
    std::vector<FigureLine> lines;
    const auto add = [&](std::string_view name, std::string value) {
        lines.push_back(FigureLine{std::string(name), std::move(value), {}});
    };
    add(tr("Solved"), count_text(f.solved_ever));
    add(tr("Finished puzzles in the history"), count_text(f.finished));
    // The share line is left out entirely when solved_percent gives no value, rather than being
    // shown with a placeholder.
    if (const std::optional<uint32_t> share = f.solved_percent()) {
        add(tr("Solved of those"), fill(tr("{1}%"), {std::to_string(*share)}));
    }
    add(tr("Streak"), count_text(f.streak));
    add(tr("Best streak"), count_text(f.best_streak));
    // One line for each entry of f.times. Its name takes the singular or plural form by digit
    // count, and its value pairs that entry's best and median times.
    for (const DigitTimes& t : f.times) {
        add(fill(tr_plural("{1} digit", "{1} digits", t.digits), {std::to_string(t.digits)}),
            fill(tr("best {1} \u00B7 median {2}"), {time_text(t.best), time_text(t.median)}));
    }
    return lines;
}

// The daily puzzles' figures that players look for first, drawn large.
std::vector<HeadlineFigure> headline_figures(const Figures& f) {
    // Always four tiles, in this order. place_unscrolled sets them two by two, so entries 0 and 1
    // form the top row and entries 2 and 3 the second.
    std::vector<HeadlineFigure> out;
    const auto add = [&](std::string_view name, std::string value) {
        out.push_back(HeadlineFigure{std::string(name), std::move(value), {}, {}, {}});
    };
    add(tr("Played"), count_text(f.daily.played));
    // Without a share the tile shows an en dash, so the count of tiles and the grid stay the same.
    const std::optional<uint32_t> share = f.daily.solved_percent();
    // TRANSLATORS: the share of daily puzzles solved on their own day, as a headline figure.
    add(tr_context("daily puzzles solved on the day", "Solved"),
        share ? fill(tr("{1}%"), {std::to_string(*share)}) : std::string("\u2013"));
    add(tr("Current streak"), count_text(f.daily_streak));
    add(tr("Best streak"), count_text(f.best_daily_streak));
    return out;
}

// Gives zero, one or two lines, each only when its time exists. The placement just below the tiles
// follows whatever count results.
std::vector<FigureLine> daily_lines(const Figures& f) {
    std::vector<FigureLine> lines;
    if (f.daily.best) {
        lines.push_back(
            FigureLine{std::string(tr("Best daily time")), time_text(*f.daily.best), {}});
    }
    if (f.daily.median) {
        lines.push_back(
            FigureLine{std::string(tr("Median daily time")), time_text(*f.daily.median), {}});
    }
    return lines;
}

// The calendar's legend: its four states and the band of the daily streak.
std::vector<LegendEntry> legend_entries() {
    // Five entries, in the enum's order with the band last. The placement widens the sample only
    // for the Band entry.
    std::vector<LegendEntry> out;
    const auto add = [&](LegendMark mark, std::string_view text) {
        out.push_back(LegendEntry{mark, std::string(text), {}, {}, {}});
    };
    add(LegendMark::SolvedOnDay, tr("Solved on the day"));
    add(LegendMark::SolvedLater, tr("Solved on a later day"));
    // One day, where the history's tab of the same English names skipped puzzles.
    add(LegendMark::Skipped, tr_context("a day in the calendar", "Skipped"));
    add(LegendMark::NotPlayed, tr("Not played"));
    add(LegendMark::Band, tr("Daily streak"));
    return out;
}

std::string range_label(const TimeRange& r) {
    // A range with no upper end is the open-ended last range, shown as "X and more"; the others
    // are shown as "from–to" with an en dash.
    if (!r.to) return fill(tr("{1} and more"), {time_text(r.from)});
    return time_text(r.from) + "\u2013" + time_text(*r.to);
}

}  // namespace

// ---- Texts ----

std::string stats_title() {
    return std::string(tr("Statistics"));
}

std::string stats_chart_title() {
    return std::string(tr("Solve times"));
}

std::string stats_daily_heading() {
    return std::string(tr("Daily puzzles"));
}

std::string stats_all_heading() {
    return std::string(tr("All puzzles"));
}

// The untimed count picks the singular or plural wording and fills it in. With zero, the general
// invitation to solve is shown instead.
std::string stats_chart_empty_text(std::size_t untimed) {
    if (untimed > 0) {
        // TRANSLATORS: the chart of solve times is empty although there are solves: each was
        // quicker than 2 seconds or from before times were kept.
        return fill(tr_plural("Your {1} solve has no time to show.",
                              "Your {1} solves have no time to show.", untimed),
                    {count_text(untimed)});
    }
    return std::string(tr("Solve a puzzle and your times will show here."));
}

std::string stats_month_title(const CalendarMonth& month) {
    return fill(tr_context("month, year", "{1} {2}"),
                {month_name(month.month, false), std::to_string(month.year)});
}

std::string stats_weekday_name(unsigned weekday) {
    return weekday_short(weekday);
}

// The date is followed by one phrase for the day's state, which gains the time only when the day
// has one. The today and streak notes then wrap the text in that order, e.g. "…: solved on the day
// in 0:24, today, in the daily streak".
std::string stats_day_in_words(const CalendarDay& day, unsigned month) {
    const std::string date =
        fill(tr_context("weekday, day of the month, month", "{1} {2} {3}"),
             {weekday_name(day.weekday), day_of_month_text(day.date), month_name(month, true)});
    std::string what;
    switch (day.state) {
        case DayState::SolvedOnDay:
            what = day.time ? fill(tr("solved on the day in {1}"), {time_text(*day.time)})
                            : std::string(tr("solved on the day"));
            break;
        case DayState::SolvedLater:
            what = day.time ? fill(tr("solved on a later day in {1}"), {time_text(*day.time)})
                            : std::string(tr("solved on a later day"));
            break;
        case DayState::Skipped:
            what = tr_context("a day in the calendar", "skipped");
            break;
        case DayState::NotPlayed:
            // A not-played day after today reads "not yet" rather than "not played".
            what = day.later ? tr("not yet") : tr("not played");
            break;
    }
    std::string words = fill(tr("{1}: {2}"), {date, what});
    // Each suffix wraps the whole text built so far, so the streak note always comes after the
    // today note.
    if (day.today) words = fill(tr("{1}, today"), {words});
    if (day.in_streak) words = fill(tr("{1}, in the daily streak"), {words});
    return words;
}

std::string stats_bar_in_words(const PlacedBar& bar, bool latest_untimed) {
    std::string words = fill(tr_plural("{1}: {2} solve", "{1}: {2} solves", bar.range.count),
                             {bar.label, count_text(bar.range.count)});
    // Only the bar holding the latest timed solve gets a note. latest_untimed changes its wording,
    // because a later solve without a time exists.
    if (bar.range.latest) {
        words = latest_untimed ? fill(tr("{1}, the latest timed solve"), {words})
                               : fill(tr("{1}, the latest"), {words});
    }
    return words;
}

// ---- Geometry ----

std::vector<PlacedBar> place_chart_bars(const std::vector<TimeRange>& chart, float x, float y,
                                        float w, float T, float pitch) {
    // Lays out one row per range, each `pitch` tall, from y downward. Each row has a right-aligned
    // label column, the bar, and a count box that moves with the bar's end.
    std::vector<PlacedBar> bars;
    // The label column is capped at 5.2T or 40% of w, and the count column at 2.6T or 20%.
    // Example: w = 300, T = 14 gives label_w = 72.8 and count_w = 36.4.
    const float label_w = std::min(5.2f * T, 0.4f * w), count_w = std::min(2.6f * T, 0.2f * w);
    // The bar's full length is what is left after both columns and 0.8T of spacing, never
    // negative. In the example: 300 − 72.8 − 36.4 − 11.2 = 179.6.
    const float room = std::max(w - label_w - count_w - 0.8f * T, 0.0f);
    // Starting at 1 keeps the division below from being by zero when every count is 0. The largest
    // count then fills `room`.
    uint32_t most = 1;
    for (const TimeRange& r : chart) most = std::max(most, r.count);
    for (const TimeRange& r : chart) {
        PlacedBar b;
        b.range = r;
        b.label = range_label(r);
        b.row = Rect{x, y, w, pitch};
        b.label_box = Rect{x, y, label_w, pitch};
        // Length scales with the count. With counts 3 and 6, the bar for 6 is 179.6 long and the
        // bar for 3 is 89.8. A count of 0 gives zero width, which draw_chart_bars does not draw.
        const float length = room * static_cast<float>(r.count) / static_cast<float>(most);
        const float bx = x + label_w + 0.4f * T;
        // The bar takes the middle 60% of its row's height.
        b.bar = Rect{bx, y + 0.2f * pitch, length, 0.6f * pitch};
        b.count_box = Rect{bx + length + 0.3f * T, y, count_w, pitch};
        bars.push_back(std::move(b));
        y += pitch;
    }
    return bars;
}

// Joins every bar's spoken text with "; " and puts the chart title before them, giving one text
// for the whole chart.
std::string chart_in_words(const std::vector<PlacedBar>& bars, bool latest_untimed) {
    std::string words;
    for (const PlacedBar& b : bars) {
        if (!words.empty()) words += "; ";
        words += stats_bar_in_words(b, latest_untimed);
    }
    return fill(tr("{1}: {2}"), {stats_chart_title(), words});
}

namespace {

// Everything placed for text unit T, before scrolling.
StatsPlaces place_unscrolled(const GameState& state, const Layout& layout, const Clock& wall,
                             const Figures& figures, float T) {
    // Places every part top to bottom at text unit T, at unscrolled window y. It tracks the first
    // column's end in bottom0 and the calendar's end in bottom1. stats_places may call it a second
    // time with a smaller unit.
    StatsPlaces P;
    P.panel = panel_measure(layout);
    const float W = layout.width;
    P.text_unit = T;
    // The clip spans the full window width from the panel's top over its visible height. Only the
    // content inside it is drawn and can be pressed.
    P.clip = Rect{0, P.panel.top, W, P.panel.visible};
    const float cw = P.panel.column_width;
    // The side margin is the larger of 0.6T and 0.4 of the header size.
    const float margin = std::max(0.6f * T, 0.4f * layout.header_size());
    // The content width is at most 30T and at most the column less both margins, and never
    // negative. The same width serves both columns.
    const float w = std::max(std::min(cw - 2 * margin, 30 * T), 0.0f);
    // Centres the w-wide content in a column. Column 0 is offset by the left inset. `inner` is at
    // least w, so the centring term is never negative. Example: cw = 400, side_left = 20, w = 300
    // gives inner = 380 and x = 20 + 40 = 60.
    const auto left_of = [&](std::size_t column) {
        const float inner = std::max(cw - (column == 0 ? layout.side_left : layout.side_right), w);
        return static_cast<float>(column) * cw + (column == 0 ? layout.side_left : 0.0f) +
               (inner - w) / 2;
    };
    float x = left_of(0);
    float y = P.panel.top + 0.2f * T;

    // The daily puzzles: four figures drawn large, two by two (a row of four leaves a longer
    // name too little room), and their times under them.
    const float line = 1.6f * T;
    P.daily_heading = Rect{x, y, w, line};
    y += line;
    P.headline = headline_figures(figures);
    const std::size_t across = 2;
    // Each tile is half the content width and 3.1T tall: a 1.9T value box over a 1.0T name box.
    const float tile_w = w / static_cast<float>(across), tile_h = 3.1f * T;
    for (std::size_t i = 0; i < P.headline.size(); ++i) {
        HeadlineFigure& h = P.headline[i];
        // Column i % 2 and row i / 2, so tile 3 sits at column 1, row 1.
        h.rect = Rect{x + static_cast<float>(i % across) * tile_w,
                      y + static_cast<float>(i / across) * tile_h, tile_w, tile_h};
        h.value_box = Rect{h.rect.x, h.rect.y, tile_w, 1.9f * T};
        h.name_box = Rect{h.rect.x, h.rect.y + 1.9f * T, tile_w, 1.0f * T};
    }
    // Rows are rounded up: (4 + 1) / 2 = 2. An odd count still reserves its last row.
    y += static_cast<float>((P.headline.size() + across - 1) / across) * tile_h + 0.2f * T;
    P.daily_lines = daily_lines(figures);
    for (FigureLine& f : P.daily_lines) {
        f.rect = Rect{x, y, w, line};
        y += line;
    }
    y += 0.6f * T;

    // Every puzzle.
    P.all_heading = Rect{x, y, w, line};
    y += line;
    P.figures = figure_lines(figures);
    for (FigureLine& f : P.figures) {
        f.rect = Rect{x, y, w, line};
        y += line;
    }
    y += 0.8f * T;

    // Chart.
    P.untimed_solves = figures.untimed_solves;
    P.latest_untimed = figures.latest_untimed;
    P.chart_title = Rect{x, y, w, 1.8f * T};
    y += 1.8f * T;
    // An empty chart reserves 2.6T for the wrapped text and leaves `bars` empty. With bars,
    // chart_empty stays a zero rectangle.
    if (figures.chart.empty()) {
        P.chart_empty = Rect{x, y, w, 2.6f * T};
        y += 2.6f * T;
    } else {
        // One bar row every 1.5T. y moves down by the same amount for each bar.
        P.bars = place_chart_bars(figures.chart, x, y, w, T, 1.5f * T);
        y += static_cast<float>(P.bars.size()) * 1.5f * T;
    }
    // Keeps the first column's end, so the content height can take whichever column runs longer.
    const float bottom0 = y;

    // Calendar: beside the rest on a wide window, under it otherwise.
    if (P.panel.columns > 1) {
        x = left_of(1);
        y = P.panel.top + 0.2f * T;
    } else {
        y += 1.2f * T;
    }
    const uint64_t today = day_number(wall);
    const uint32_t newest = month_of_day(today);
    const uint32_t oldest = oldest_month(state, wall);
    // The stored month is held between the oldest and newest months that can be shown. The min
    // keeps the clamp's lower bound from exceeding the upper bound when oldest is after newest.
    // Example: oldest 5, newest 8, stored 10 gives 8.
    const uint32_t shown = std::clamp(state.calendar_month, std::min(oldest, newest), newest);
    P.month = calendar_month(state, shown, wall);
    // Each arrow is active only when a month exists in its direction, which is also what the nodes
    // use to dim it and drop it from focus.
    P.has_previous = shown > oldest;
    P.has_next = shown < newest;

    // A cell is at least 3.4T or 44, but never wider than a seventh of w, so a full week fits the
    // content width.
    P.cell = std::min(w / 7, std::max(3.4f * T, 44.0f));
    const float grid_left = x + (w - 7 * P.cell) / 2, grid_w = 7 * P.cell;
    // The arrows are squares of at least 2T or 44, capped at a fifth of the grid's width. The
    // month title takes the space between them.
    const float arrow = std::min(std::max(2.0f * T, 44.0f), grid_w / 5);
    P.previous = Rect{grid_left, y, arrow, arrow};
    P.next = Rect{grid_left + grid_w - arrow, y, arrow, arrow};
    P.month_title = Rect{grid_left + arrow, y, std::max(grid_w - 2 * arrow, 0.0f), arrow};
    y += arrow + 0.3f * T;

    for (unsigned d = 0; d < 7; ++d) {
        P.weekday_boxes.push_back(
            Rect{grid_left + static_cast<float>(d) * P.cell, y, P.cell, 1.3f * T});
    }
    y += 1.3f * T;
    // Weeks start on the day the player's language starts them.
    const unsigned first = first_weekday();
    // Counts the empty cells before day 1 from the language's first weekday. Example: day 1 on
    // weekday 3 with first = 1 gives (3 + 7 − 1) % 7 = 2. The + 7 keeps the unsigned subtraction
    // from wrapping.
    const unsigned lead = P.month.days.empty() ? 0 : (P.month.days.front().weekday + 7 - first) % 7;
    unsigned rows = 0;
    for (std::size_t i = 0; i < P.month.days.size(); ++i) {
        // Each day's grid position: column at % 7, row at / 7. Example: with lead 2, the sixth day
        // (i = 5) gives at = 7, so row 1, column 0.
        const unsigned at = lead + static_cast<unsigned>(i);
        const Rect cell{grid_left + static_cast<float>(at % 7) * P.cell,
                        y + static_cast<float>(at / 7) * P.cell, P.cell, P.cell};
        // The drawn mark is 80% of the cell and centred in it. The whole cell stays the press
        // area.
        const float m = 0.8f * P.cell;
        P.days.push_back(
            PlacedDay{P.month.days[i], cell,
                      Rect{cell.x + (P.cell - m) / 2, cell.y + (P.cell - m) / 2, m, m}});
        // After the loop this holds the last day's row plus one. A month with no days leaves it at
        // 0.
        rows = at / 7 + 1;
    }
    y += static_cast<float>(rows) * P.cell;

    // The legend under the grid: in two columns where the names fit, else one.
    y += 0.4f * T;
    P.legend = legend_entries();
    // The legend uses two columns only when the grid is at least 26T wide.
    const std::size_t legend_across = grid_w >= 26 * T ? 2 : 1;
    const float entry_w = grid_w / static_cast<float>(legend_across), entry_h = 1.5f * T;
    // The sample's height is at most T and at most 70% of the entry's height.
    const float sample = std::min(1.0f * T, 0.7f * entry_h);
    for (std::size_t i = 0; i < P.legend.size(); ++i) {
        LegendEntry& e = P.legend[i];
        e.rect = Rect{grid_left + static_cast<float>(i % legend_across) * entry_w,
                      y + static_cast<float>(i / legend_across) * entry_h, entry_w, entry_h};
        // The band's sample is 2.3 samples wide, to hold two marks and the bridge. The text always
        // starts after 2.3 samples, so texts line up whether or not their entry is the band.
        const float sample_w = e.mark == LegendMark::Band ? 2.3f * sample : sample;
        e.sample = Rect{e.rect.x + 0.2f * T, e.rect.y + (entry_h - sample) / 2, sample_w, sample};
        const float text_x = e.rect.x + 0.2f * T + 2.3f * sample + 0.4f * T;
        e.text_box = Rect{text_x, e.rect.y, std::max(e.rect.x + entry_w - text_x, 0.0f), entry_h};
    }
    // Legend rows are rounded up, so five entries in two columns take three rows.
    y += static_cast<float>((P.legend.size() + legend_across - 1) / legend_across) * entry_h;
    const float bottom1 = y;

    // The taller of the two columns, plus a 0.6T bottom margin, measured from the panel's top. In
    // one column bottom1 already lies below bottom0.
    P.content_height = std::max(bottom0, bottom1) + 0.6f * T - P.panel.top;
    return P;
}

}  // namespace

// Computes the figures once and lays everything out at the window's text unit. On a wide window
// whose columns overflow, it lays out again at a smaller unit. It then clamps the stored scroll
// and shifts every placed rectangle by it.
StatsPlaces stats_places(const GameState& state, const Layout& layout, const Clock& wall) {
    const Figures figures = figures_of(state, wall);
    const float T = layout.text_unit;
    StatsPlaces P = place_unscrolled(state, layout, wall, figures, T);
    // Side by side on a wide window, the columns are sized to fit rather than scroll (the text
    // unit of a large window is generous); one column on a narrow window keeps its size.
    if (P.panel.columns > 1 && P.content_height > P.panel.visible) {
        // Shrinks the unit by the share of the content that fits, but not below min(T, 14).
        // Example: T = 20, visible 600, content 800 gives 15. The 44-pixel minimums do not scale
        // with T, so the refit can still overflow and scroll.
        const float fitted = std::max(T * P.panel.visible / P.content_height, std::min(T, 14.0f));
        P = place_unscrolled(state, layout, wall, figures, fitted);
    }
    const float limit = std::max(P.content_height - P.panel.visible, 0.0f);
    // A non-finite stored offset falls back to 0. Otherwise it is held within 0 and the overflow,
    // which is 0 when everything fits.
    P.scroll =
        std::isfinite(state.history_scroll) ? std::clamp(state.history_scroll, 0.0f, limit) : 0.0f;
    // Every placed rectangle moves by the same offset, while the clip stays put. A rectangle added
    // to StatsPlaces but left out of this list would be drawn and pressed at its unscrolled place.
    const float s = P.scroll;
    shift(P.daily_heading, s);
    for (HeadlineFigure& h : P.headline) {
        shift(h.rect, s);
        shift(h.value_box, s);
        shift(h.name_box, s);
    }
    for (FigureLine& f : P.daily_lines) shift(f.rect, s);
    shift(P.all_heading, s);
    for (FigureLine& f : P.figures) shift(f.rect, s);
    shift(P.chart_title, s);
    shift(P.chart_empty, s);
    for (PlacedBar& b : P.bars) {
        shift(b.row, s);
        shift(b.label_box, s);
        shift(b.bar, s);
        shift(b.count_box, s);
    }
    shift(P.month_title, s);
    shift(P.previous, s);
    shift(P.next, s);
    for (Rect& r : P.weekday_boxes) shift(r, s);
    for (PlacedDay& d : P.days) {
        shift(d.cell, s);
        shift(d.mark, s);
    }
    for (LegendEntry& e : P.legend) {
        shift(e.rect, s);
        shift(e.sample, s);
        shift(e.text_box, s);
    }
    return P;
}

// ---- Drawing ----

namespace {

// Ink at the theme's text opacity, used for names and secondary texts.
Color faded(const Theme& theme) {
    return Color{theme.ink.rgb, theme.text_opacity};
}

// Places the title in the header between the left inset and the close button.
void draw_title(ScreenFrame& frame) {
    const Layout& lay = frame.layout;
    const float x = lay.side_left + 0.4f * lay.header_size();
    // Only the close button shares the header with the title.
    const float room = std::max(lay.header_button(Header::Primary).x - x - lay.gap, 0.0f);
    TextElement title;
    title.text = stats_title();
    // The size shrinks with the room available. Example: 66 of room caps the size at 10.
    title.size = std::min(lay.text_unit, room / 6.6f);
    title.line_height = 1.2f * title.size;
    const float wide = frame.measure.width(title.text, title.size, title.weight);
    // The box is never narrower than the measured title plus 2, so the text itself is not cut even
    // when `room` is smaller.
    title.box = Rect{x, lay.header_y, std::max(room, wide + 2), lay.header_size()};
    title.color = faded(frame.theme);
    title.h_align = HAlign::Left;
    title.v_align = VAlign::Center;
    frame.out.emplace_back(std::move(title));
}

// A chevron pointing left or right in the square r; dimmed where the calendar stops.
void draw_arrow(ScreenFrame& f, Rect r, bool left, bool active) {
    const Theme& theme = f.theme;
    // The chevron spans 36% of the square. dx is positive for a left arrow, which puts the middle
    // point left of the two ends so the chevron points left; negative dx mirrors it.
    const float s = 0.36f * r.w, cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const float dx = left ? s / 4 : -s / 4;
    const Point points[] = {{cx + dx, cy - s / 2}, {cx - dx, cy}, {cx + dx, cy + s / 2}};
    // A stopped arrow is drawn at a quarter of the ink's opacity. It is still drawn, and it stays
    // where the hit test finds it.
    const Color colour = active ? theme.ink : Color{theme.ink.rgb, 0.25f};
    paint_polyline(f.out, points, std::max(2.0f, 0.08f * r.w), colour);
}

// The day's state picks its mark: filled in the solved colour with a window-coloured number,
// outlined in that colour, a rising diagonal stroke, or nothing for a day not played.
void draw_day(ScreenFrame& f, const PlacedDay& p, float cell, float text_unit) {
    const Theme& theme = f.theme;
    const Rect& m = p.mark;
    const float radius = 0.22f * m.w;
    const float line = std::max(1.5f, 0.08f * m.w);
    Color number = faded(theme);
    uint16_t weight = 500;
    switch (p.day.state) {
        case DayState::SolvedOnDay:
            f.out.emplace_back(BoxElement{m, theme.solved, radius, 0, {}});
            number = theme.window;
            weight = 700;
            break;
        case DayState::SolvedLater:
            f.out.emplace_back(BoxElement{m, Color{0, 0}, radius, line, theme.solved});
            number = theme.ink;
            weight = 700;
            break;
        case DayState::Skipped:
            paint_stroke(f.out, {m.x + 0.12f * m.w, m.y + m.h - 0.12f * m.h},
                         {m.x + m.w - 0.12f * m.w, m.y + 0.12f * m.h}, line, theme.ink);
            break;
        case DayState::NotPlayed:
            break;
    }
    // Applied after the switch, so a later day's number is faint whatever its state gave it.
    if (p.day.later) number = Color{theme.ink.rgb, 0.3f};
    const float size = std::min(0.36f * cell, 0.9f * text_unit);
    f.out.emplace_back(
        text_at(m, std::to_string(p.day.date), size, weight, number, HAlign::Center));
    // Today is underlined by a bar 40% of the mark's width, near its foot, in the number's colour
    // at full opacity.
    if (p.day.today) {
        const float w = 0.4f * m.w;
        f.out.emplace_back(BoxElement{Rect{m.x + (m.w - w) / 2, m.y + m.h - 0.2f * m.h, w, line},
                                      Color{number.rgb, 1},
                                      line / 2,
                                      0,
                                      {}});
    }
}

// The days of the daily streak read as one band: the gaps between neighbouring days in a week
// are bridged in the solved colour. Only between filled days: a streak day whose entry the
// history no longer holds (cleared, or beyond its 1000 entries) has no mark to join.
void draw_streak_band(ScreenFrame& f, const StatsPlaces& P) {
    // Bridges each pair of neighbouring days that are both filled streak days.
    const auto joins = [](const CalendarDay& d) {
        return d.in_streak && d.state == DayState::SolvedOnDay;
    };
    for (std::size_t i = 0; i + 1 < P.days.size(); ++i) {
        const PlacedDay& a = P.days[i];
        const PlacedDay& b = P.days[i + 1];
        // Skips the pair when the second day starts a new week, since the two days sit on
        // different rows.
        if (!joins(a.day) || !joins(b.day) || b.day.weekday == first_weekday()) continue;
        // The bridge runs from 90% into the first mark to 10% into the second, at half the mark's
        // height. It is drawn before the days, so the marks cover its ends.
        const float h = 0.5f * a.mark.h, x = a.mark.x + 0.9f * a.mark.w;
        const Rect bridge{x, a.mark.y + (a.mark.h - h) / 2, b.mark.x + 0.1f * b.mark.w - x, h};
        f.out.emplace_back(BoxElement{bridge, f.theme.solved, 0, 0, {}});
    }
}

// Each legend entry's sample is drawn as a day of that state is, without its number.
void draw_legend(ScreenFrame& f, const StatsPlaces& P) {
    // Draws each entry's sample the way draw_day draws that state, then its text.
    const Theme& theme = f.theme;
    const float T = P.text_unit;
    for (const LegendEntry& e : P.legend) {
        const Rect& m = e.sample;
        // The sample's height sets the size of its square, the corner radius and the line width.
        const float unit = m.h, radius = 0.22f * unit, line = std::max(1.5f, 0.1f * unit);
        const Rect first{m.x, m.y, unit, unit};
        switch (e.mark) {
            case LegendMark::SolvedOnDay:
                f.out.emplace_back(BoxElement{first, theme.solved, radius, 0, {}});
                break;
            case LegendMark::SolvedLater:
                f.out.emplace_back(BoxElement{first, Color{0, 0}, radius, line, theme.solved});
                break;
            case LegendMark::Skipped:
                paint_stroke(f.out, {m.x + 0.12f * unit, m.y + 0.88f * unit},
                             {m.x + 0.88f * unit, m.y + 0.12f * unit}, line, theme.ink);
                break;
            case LegendMark::NotPlayed:
                f.out.emplace_back(
                    BoxElement{first, Color{0, 0}, radius, line, Color{theme.ink.rgb, 0.3f}});
                break;
            case LegendMark::Band: {
                // The second square sits at the right end of the 2.3-unit sample. The bridge is
                // drawn first and both squares over it, the same order the calendar uses.
                const Rect second{m.x + m.w - unit, m.y, unit, unit};
                const float h = 0.5f * unit, x = first.x + 0.9f * unit;
                f.out.emplace_back(
                    BoxElement{Rect{x, m.y + (unit - h) / 2, second.x + 0.1f * unit - x, h},
                               theme.solved,
                               0,
                               0,
                               {}});
                f.out.emplace_back(BoxElement{first, theme.solved, radius, 0, {}});
                f.out.emplace_back(BoxElement{second, theme.solved, radius, 0, {}});
                break;
            }
        }
        // The text shrinks from 0.7T until it fits its box.
        f.out.emplace_back(text_at(e.text_box, e.text,
                                   size_to_fit(f.measure, e.text, 0.7f * T, 500, e.text_box.w), 500,
                                   faded(theme), HAlign::Left));
    }
}

// Relative luminance of the packed 0xRRGGBB colour. Red, green and blue are taken at shifts 16, 8
// and 0, linearised from sRGB, then weighted.
double relative_luminance(Color c) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    int i = 0;
    for (int shift : {16, 8, 0}) {
        const double v = static_cast<double>((c.rgb >> shift) & 0xff) / 255.0;
        sum += weights[i++] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The lighter luminance over the darker, each plus 0.05. The ratio runs from 1 to 21 and does not
// depend on argument order.
double contrast(Color a, Color b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// For each bar: a right-aligned range label, the bar (skipped at zero width), a ring where needed,
// a pointer for the latest bar, then the count.
void draw_chart_bars(std::vector<Element>& out, const std::vector<PlacedBar>& bars, float T,
                     const Theme& theme, const TextMeasure& measure) {
    for (const PlacedBar& b : bars) {
        out.emplace_back(text_at(b.label_box, b.label,
                                 size_to_fit(measure, b.label, 0.7f * T, 500, b.label_box.w), 500,
                                 faded(theme), HAlign::Right));
        const Color fill = b.range.latest ? theme.accent : theme.ink;
        if (b.bar.w > 0) out.emplace_back(BoxElement{b.bar, fill, 0.2f * b.bar.h, 0, {}});
        // The ring appears only when accent and ink contrast less than 3:1, and only on a bar of
        // non-zero width.
        if (b.range.latest && b.bar.w > 0 && contrast(theme.accent, theme.ink) < 3) {
            // Where the palette's accent is about as light as its ink, the colour alone does not
            // set the latest bar apart: a ring around it does.
            const float gap = 0.2f * b.bar.h, line = std::max(1.5f, 0.12f * b.bar.h);
            const Rect ring{b.bar.x - gap, b.bar.y - gap, b.bar.w + 2 * gap, b.bar.h + 2 * gap};
            out.emplace_back(BoxElement{ring, Color{0, 0}, 0.2f * ring.h, line, theme.accent});
        }
        Rect count = b.count_box;
        // A triangle at the count box's start points back at the latest bar. The count then moves
        // right by 1.3 times the triangle's size to clear it.
        if (b.range.latest) {
            // A triangle pointing at the latest solve's bar, before its count.
            const float s = 0.5f * b.bar.h, cy = b.bar.y + b.bar.h / 2;
            const Point tip[] = {
                {count.x, cy}, {count.x + s, cy - s / 2}, {count.x + s, cy + s / 2}};
            paint_polygon(out, tip, theme.accent);
            count.x += 1.3f * s;
        }
        // The count's size is at most 0.75T and at most 80% of the row's height.
        out.emplace_back(text_at(count, count_text(b.range.count),
                                 std::min(0.75f * T, 0.8f * b.row.h), 700,
                                 b.range.latest ? theme.accent : theme.ink, HAlign::Left));
    }
}

// The title and close button are drawn outside the clip. Everything from the places is drawn
// between PushClip and PopClip, so scrolled-out parts are cut at the header.
void draw_stats_panel(ScreenFrame& frame) {
    const Layout& lay = frame.layout;
    const Theme& theme = frame.theme;
    draw_title(frame);
    draw_icon_button(frame.out, lay.header_button(Header::Primary), CLOSE_ICON, theme);

    const StatsPlaces P = stats_places(frame.state, lay, frame.wall);
    const float T = P.text_unit;
    // A resize can leave the offset past the end of what now shows more of itself.
    frame.state.history_scroll = P.scroll;
    frame.out.emplace_back(PushClip{P.clip});

    const TextMeasure& measure = frame.measure;
    const auto heading = [&](Rect box, const std::string& text) {
        frame.out.emplace_back(text_at(box, text, size_to_fit(measure, text, 0.85f * T, 700, box.w),
                                       700, theme.ink, HAlign::Left));
    };
    const auto figure_line = [&](const FigureLine& f) {
        // A name and value longer together than their line both shrink by the same share, so
        // that neither runs into the other.
        float name_size = 0.8f * T, value_size = 0.9f * T;
        const float name_w = measure.width(f.name, name_size, 500);
        const float value_w = measure.width(f.value, value_size, 700);
        const float room = f.rect.w - 0.6f * T;
        if (name_w + value_w > room && room > 0) {
            const float share = room / (name_w + value_w);
            name_size = size_to_fit(measure, f.name, name_size, 500, share * name_w);
            value_size = size_to_fit(measure, f.value, value_size, 700, share * value_w);
        }
        frame.out.emplace_back(text_at(f.rect, f.name, name_size, 500, faded(theme), HAlign::Left));
        frame.out.emplace_back(text_at(f.rect, f.value, value_size, 700, theme.ink, HAlign::Right));
    };
    heading(P.daily_heading, stats_daily_heading());
    for (const HeadlineFigure& h : P.headline) {
        // Both headline texts fit within 92% of the tile's width.
        const float room = 0.92f * h.rect.w;
        frame.out.emplace_back(text_at(h.value_box, h.value,
                                       size_to_fit(measure, h.value, 1.6f * T, 700, room), 700,
                                       theme.ink, HAlign::Center));
        frame.out.emplace_back(text_at(h.name_box, h.name,
                                       size_to_fit(measure, h.name, 0.75f * T, 500, room), 500,
                                       faded(theme), HAlign::Center));
    }
    for (const FigureLine& f : P.daily_lines) figure_line(f);
    heading(P.all_heading, stats_all_heading());
    for (const FigureLine& f : P.figures) figure_line(f);

    const std::string chart_title = stats_chart_title();
    frame.out.emplace_back(
        text_at(P.chart_title, chart_title,
                size_to_fit(measure, chart_title, 0.85f * T, 700, P.chart_title.w), 700, theme.ink,
                HAlign::Left));
    // An empty chart gets its wrapped text, sized to fit both the box's width and its height at a
    // 1.2 line height.
    if (P.bars.empty()) {
        const std::string empty = stats_chart_empty_text(P.untimed_solves);
        const float size = size_to_fit_wrapped(measure, empty, 0.8f * T, 500, 1.2f, P.chart_empty.w,
                                               P.chart_empty.h);
        TextElement t = text_at(P.chart_empty, empty, size, 500, faded(theme), HAlign::Left);
        t.wrap = true;
        frame.out.emplace_back(std::move(t));
    }
    // Called even when there are no bars, in which case it adds nothing.
    draw_chart_bars(frame.out, P.bars, T, theme, measure);

    const std::string month_title = stats_month_title(P.month);
    frame.out.emplace_back(
        text_at(P.month_title, month_title,
                size_to_fit(measure, month_title, 0.9f * T, 700, P.month_title.w), 700, theme.ink,
                HAlign::Center));
    draw_arrow(frame, P.previous, true, P.has_previous);
    draw_arrow(frame, P.next, false, P.has_next);
    for (unsigned d = 0; d < P.weekday_boxes.size(); ++d) {
        // Box d names weekday (d + first) % 7, the same start the grid's lead uses, so each name
        // heads its column.
        const std::string name = stats_weekday_name((d + first_weekday()) % 7);
        // A little short of the cell, so that neighbouring names keep apart.
        const float size = size_to_fit(measure, name, std::min(0.65f * T, 0.3f * P.cell), 500,
                                       0.92f * P.weekday_boxes[d].w);
        frame.out.emplace_back(
            text_at(P.weekday_boxes[d], name, size, 500, faded(theme), HAlign::Center));
    }
    // The band goes first, so each day's mark paints over its ends.
    draw_streak_band(frame, P);
    for (const PlacedDay& d : P.days) draw_day(frame, d, P.cell, P.text_unit);
    draw_legend(frame, P);

    frame.out.emplace_back(PopClip{});
}

// Maps a press to a control using the same places the drawing used.
Control stats_control_at(Point p, const GameState& state, const Layout& layout, const Clock& wall) {
    // Tested before the clip, because the close button lies in the header above it.
    if (layout.header_button(Header::Primary).contains(p)) return control::HeaderButton{Header::Primary};
    const StatsPlaces P = stats_places(state, layout, wall);
    // Anything outside the clip, scrolled-out arrows and days included, gives Nothing.
    if (!P.clip.contains(p)) return control::Nothing{};
    if (P.previous.contains(p)) return control::CalendarStep{-1};
    if (P.next.contains(p)) return control::CalendarStep{1};
    // Days are hit on their whole cell, not just the drawn mark. Later days give their control
    // too.
    for (const PlacedDay& d : P.days) {
        if (d.cell.contains(p)) return control::CalendarDay{d.day.day};
    }
    return control::Nothing{};
}

// The same limit stats_places clamps the offset to: 0 when the content fits.
float stats_max_scroll(const GameState& state, const Layout& layout, const Clock& wall) {
    const StatsPlaces P = stats_places(state, layout, wall);
    return std::max(P.content_height - P.panel.visible, 0.0f);
}

// The menu's statistics button: three rising bars on a button face.
void draw_stats_button(std::vector<Element>& out, Rect r, const Theme& theme) {
    // Three bars share a base at 72% of the face's height. They start at 27%, 44% and 61% of its
    // width and rise to 20%, 34% and 46% of it.
    draw_button_face(out, r, theme);
    const float S = r.w, bar = 0.12f * S, base = r.y + 0.72f * S;
    const float heights[] = {0.2f, 0.34f, 0.46f};
    for (int i = 0; i < 3; ++i) {
        const float h = heights[i] * S;
        out.emplace_back(
            BoxElement{Rect{r.x + 0.27f * S + static_cast<float>(i) * 0.17f * S, base - h, bar, h},
                       theme.button_icon,
                       0.04f * S,
                       0,
                       {}});
    }
}

}  // namespace tallyrow

namespace tallyrow {

namespace {

// Each query recomputes the places through the free functions, so drawing, hits, scroll and nodes
// agree for the same state, layout and clock.
class StatsScreen final : public Screen {
  public:
    void draw(ScreenFrame& f) const override { draw_stats_panel(f); }
    Control control_at(Point p, const ScreenQuery& q) const override {
        return stats_control_at(p, q.state, q.layout, q.wall);
    }
    bool scrolls() const override { return true; }
    float max_scroll(const ScreenQuery& q) const override {
        return stats_max_scroll(q.state, q.layout, q.wall);
    }
    std::vector<Node> nodes(const ScreenQuery& q) const override {
        return stats_nodes(q.state, q.layout, q.wall);
    }
    // Today, when the calendar shows this month and the panel's top shows today; else the close
    // button, so that the panel opens at its figures.
    bool first_focus(const Node& node, const ScreenQuery& q) const override {
        // Only the node whose tap is today's CalendarDay qualifies.
        if (!node.tap || *node.tap != Control{control::CalendarDay{day_number(q.wall)}}) {
            return false;
        }
        // The node must have no clip, or lie vertically within its clip to half a pixel. A today
        // scrolled out of view leaves focus to other nodes.
        return !node.clip || (node.rect.y >= node.clip->y - 0.5f &&
                              node.rect.y + node.rect.h <= node.clip->y + node.clip->h + 0.5f);
    }
    bool key(GameView& view, const KeyPress& press, double now) const override {
        // The keys go to GameView::stats_key, which moves focus through the days and steps the
        // month.
        return view.stats_key(press, now);
    }
};

}  // namespace

const Screen& stats_screen() {
    // One instance, built on first use and shared by every caller.
    static const StatsScreen screen;
    return screen;
}

}  // namespace tallyrow

// ---- Nodes ----

namespace tallyrow {

// Builds the panel's nodes in reading order: the title and close button, then groups for the daily
// figures, all figures, the chart, the month with its days week by week, and the legend.
std::vector<Node> stats_nodes(const GameState& state, const Layout& layout, const Clock& wall) {
    NodeList list;
    const StatsPlaces P = stats_places(state, layout, wall);
    open_panel(list, layout, stats_title(), top_left_box(layout));
    add_close(list, layout);
    list.next_group();
    // Every content node carries the clip, so a node scrolled out of it can be recognised, as
    // first_focus does.
    const auto clipped = [&](Node& node) -> Node& {
        node.clip = P.clip;
        return node;
    };

    const auto heading = [&](std::string id, std::string name, Rect box) {
        clipped(list.text(std::move(id), std::move(name), box)).heading = true;
    };
    // Each figure says its group: a reader that reads the panel's texts by itself passes over
    // the headings and texts of a word or two, and says texts alike ("Best streak: 5" in both
    // groups) once.
    const auto figure = [&](const std::string& group, const std::string& name,
                            const std::string& value, Rect box) {
        // TRANSLATORS: a statistics figure with its group, as a screen reader says it: "Daily
        // puzzles, Played: 10".
        clipped(list.add(NodeRole::Label, fill(tr("{1}, {2}: {3}"), {group, name, value}), box));
    };
    // Each figure's label repeats its group's name, so "Best streak" reads differently in the two
    // groups.
    const std::string daily = stats_daily_heading(), all = stats_all_heading();
    heading("daily heading", daily, P.daily_heading);
    for (const HeadlineFigure& h : P.headline) figure(daily, h.name, h.value, h.rect);
    for (const FigureLine& f : P.daily_lines) figure(daily, f.name, f.value, f.rect);
    list.next_group();
    heading("all heading", all, P.all_heading);
    for (const FigureLine& f : P.figures) figure(all, f.name, f.value, f.rect);
    list.next_group();
    // The chart is read as one text that names every bar.
    if (P.bars.empty()) {
        // An empty chart gives its title and its text as two labels.
        clipped(list.add(NodeRole::Label, stats_chart_title(), P.chart_title));
        clipped(list.add(NodeRole::Label, stats_chart_empty_text(P.untimed_solves), P.chart_empty));
    } else {
        const Rect& first = P.chart_title;
        const Rect& last = P.bars.back().row;
        // A chart with bars is one label whose box runs from the title's top to the last bar's
        // bottom.
        clipped(list.add(NodeRole::Label, chart_in_words(P.bars, P.latest_untimed),
                         Rect{first.x, first.y, first.w, last.y + last.h - first.y}));
    }
    list.next_group();

    // A month arrow where the calendar stops is drawn dimmed and leaves the keys' way.
    const auto month_step = [&](std::string name, const Rect& box, int8_t step, bool available) {
        // An arrow where the calendar stops is dimmed and unfocusable, but still present with its
        // step.
        Node& arrow = clipped(
            list.control(NodeRole::Button, std::move(name), box, control::CalendarStep{step}));
        arrow.dimmed = !available;
        arrow.focusable = available;
    };
    month_step(std::string(tr("Previous month")), P.previous, -1, P.has_previous);
    clipped(list.add(NodeRole::Label, stats_month_title(P.month), P.month_title));
    month_step(std::string(tr("Next month")), P.next, 1, P.has_next);
    // The month's days sit in a container of that month: a month change replaces it whole, one
    // change for a listening client rather than one for each day, and a reader names the month
    // the focus enters. A week to a group: Up and Down move by week.
    if (!P.days.empty()) {
        // The month group's box is the bounding box of all the day marks.
        Rect days = P.days.front().mark;
        for (const PlacedDay& d : P.days) days = bounding(days, d.mark);
        // The group's id comes from the month's index, so another month gets another id.
        clipped(list.at(list.open(NodeRole::Group, stats_month_title(P.month), days,
                                  "month " + std::to_string(P.month.index))));
        for (const PlacedDay& d : P.days) {
            // A new group begins at each week's first weekday, matching the grid's rows.
            if (d.day.weekday == first_weekday()) list.next_group();
            // Day nodes sit on the drawn mark, while presses are hit on the larger cell. Days
            // after today are dimmed.
            clipped(list.control(NodeRole::Button, stats_day_in_words(d.day, P.month.month),
                                 d.mark, control::CalendarDay{d.day.day}))
                .dimmed = d.day.later;
        }
        // Closes the month group opened above. It runs only when that group was opened.
        list.close();
    }
    list.next_group();
    // Each legend entry is a label over its whole entry box, sample included.
    for (const LegendEntry& e : P.legend) clipped(list.add(NodeRole::Label, e.text, e.rect));
    return list.take();
}

}  // namespace tallyrow
