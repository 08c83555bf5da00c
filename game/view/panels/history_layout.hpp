#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/history.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

// The sizes of the history panel for one window, shared by drawing and hit-testing.
struct HistoryGeometry {
    float share_width = 44;  // the share area at the right end of an entry row
    float glyph = 18;        // edge of the share glyph
    float mini = 10;         // edge of a mini tile
    float list_top = 0;      // the list is clipped to [list_top, list_bottom]
    float list_bottom = 0;
    float column_right = 0;  // right edge of the time column: the share area's left edge
    float column_width = 0;
    float content_left = 0;  // left edge of the tiles and of the list's texts
    std::array<Rect, 3> tabs{};
    Rect tab_band;  // where a press picks a tab: the header row, or the tabs' own row under it

    float item_height(HistoryItem::Kind kind, float text_unit) const;
    float visible_height() const { return list_bottom - list_top; }
};

HistoryGeometry history_geometry(const Layout& layout);

// One list item and where it stands on the screen (scroll applied).
struct PlacedHistoryItem {
    HistoryItem item;
    Rect rect;
};

// The list as the panel shows it right now: only the items that reach into the visible area.
struct HistoryList {
    std::vector<PlacedHistoryItem> visible;
    float content_height = 0;
    float scroll = 0;  // history_scroll held within the list's range
};

HistoryList history_list(const GameState& state, const Layout& layout, const HistoryGeometry& g,
                         const Clock& wall);

// The "Clear your history?" band and its two buttons.
struct ClearDialogGeometry {
    Rect band;
    Rect cancel;
    Rect clear;
};

ClearDialogGeometry clear_dialog_geometry(const Layout& layout);

// English keys: shown through tr().
inline constexpr const char* CLEAR_DIALOG_TITLE = tr_mark("Clear your history?");
inline constexpr const char* CLEAR_DIALOG_NOTE = tr_mark("This week's daily puzzles stay.");
// What else goes: the calendar and the solve times are read from the history.
inline constexpr const char* CLEAR_DIALOG_LOSS =
    tr_mark("Older days leave the calendar and times.");

// The focus ring of an entry row's controls, as its outer box: around the share glyph for the
// share area (the glyph stands at the area's left edge, the rest of the area is empty), and for
// the entry itself up to just before that glyph, so the two rings never cover each other's
// control. None for any other control. `row` is the entry row's box, `width` the ring's stroke.
std::optional<Rect> history_entry_ring(const control::HistoryListItem& item, Rect row,
                                       const Layout& layout, float width);

// "All", "Solved", "Skipped": the filter tabs' names.
std::string_view history_tab_name(std::size_t filter);
// The line under the daily badge: "Today", the daily streak as shown and the best one.
std::string history_today_text(const GameState& state, uint32_t shown);
// The title of a run of solves: "Streak of 4".
std::string run_header_text(std::size_t length);

}  // namespace tallyrow
