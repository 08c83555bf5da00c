// Geometry and texts of the statistics panel, shared by drawing, hit-testing and the nodes so that
// a press always lands on what was drawn there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/figures.hpp"
#include "game/state/state.hpp"
#include "game/view/dates.hpp"
#include "game/view/layout.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// One line of figures: its name on the left, its value on the right.
struct FigureLine {
    std::string name;
    std::string value;
    Rect rect;
};

// A figure drawn large: its value over its name.
struct HeadlineFigure {
    std::string name;
    std::string value;
    Rect rect;
    Rect value_box;
    Rect name_box;
};

// One entry of the calendar's legend: a sample mark and what it means.
enum class LegendMark : uint8_t { SolvedOnDay, SolvedLater, Skipped, NotPlayed, Band };
struct LegendEntry {
    LegendMark mark = LegendMark::NotPlayed;
    std::string text;
    Rect rect;
    Rect sample;  // the sample mark (the band: two marks and the bridge between them)
    Rect text_box;
};

// One bar of the solve-time chart and the texts around it.
struct PlacedBar {
    TimeRange range;
    std::string label;  // the range, "0:10–0:20"
    Rect row;           // the whole line
    Rect label_box;
    Rect bar;  // zero width for an empty range
    Rect count_box;
};

struct PlacedDay {
    CalendarDay day;
    Rect cell;  // the press area
    Rect mark;  // the drawn square, inside the cell
};

// Everything the panel shows, in window coordinates with the scroll applied. Whatever scrolled out
// of [clip] is drawn clipped and cannot be pressed.
struct StatsPlaces {
    PanelMeasure panel;
    Rect clip;
    float scroll = 0;
    float content_height = 0;
    float text_unit = 14;

    Rect daily_heading;
    std::vector<HeadlineFigure> headline;  // the daily puzzles' figures drawn large
    std::vector<FigureLine> daily_lines;   // the daily puzzles' times, under them
    Rect all_heading;
    std::vector<FigureLine> figures;
    Rect chart_title;
    std::vector<PlacedBar> bars;
    Rect chart_empty;  // the friendly line in place of an empty chart; zero when there are bars
    std::size_t untimed_solves = 0;
    bool latest_untimed = false;

    CalendarMonth month;
    Rect month_title;
    Rect previous;  // the month arrows
    Rect next;
    bool has_previous = false;
    bool has_next = false;
    std::vector<Rect> weekday_boxes;  // from first_weekday()
    std::vector<PlacedDay> days;
    float cell = 0;
    std::vector<LegendEntry> legend;
};

// The panel for this window: figures and chart in one column, the calendar in the next when the
// window is wide, or all of it in one scrolling column.
StatsPlaces stats_places(const GameState& state, const Layout& layout, const Clock& wall);

std::string stats_month_title(const CalendarMonth& month);
// "Mon" … "Sun".
std::string stats_weekday_name(unsigned weekday);
// "Wednesday 3 December: solved on the day in 0:24"; "…: not played".
std::string stats_day_in_words(const CalendarDay& day, unsigned month);
// "0:10–0:20: 3 solves, latest": one bar of the chart read aloud.
// `latest_untimed`: a later solve has no time, so the marked bar holds the latest timed one.
std::string stats_bar_in_words(const PlacedBar& bar, bool latest_untimed = false);
std::string stats_title();
// The chart's bars from (x, y) in a column of width w, one each `pitch`, for text unit T.
std::vector<PlacedBar> place_chart_bars(const std::vector<TimeRange>& chart, float x, float y,
                                        float w, float T, float pitch);
// The bars with their range, length and count, the latest solve's marked.
void draw_chart_bars(std::vector<Element>& out, const std::vector<PlacedBar>& bars, float T,
                     const Theme& theme, const TextMeasure& measure);
// "Solve times: 0:10–0:20: 3 solves; …": the whole chart read as one text.
std::string chart_in_words(const std::vector<PlacedBar>& bars, bool latest_untimed = false);
std::string stats_chart_title();
std::string stats_daily_heading();
std::string stats_all_heading();
// In place of an empty chart; `untimed`: the solves that have no time to show.
std::string stats_chart_empty_text(std::size_t untimed = 0);

}  // namespace tallyrow
