// Geometry of the help and settings panels, shared by drawing and hit-testing so that a press
// always lands on what was drawn there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"

namespace tallyrow {

// What both panels measure from: the content starts under the header and the panel splits into
// two columns when the window is much wider than the room below the header.
struct PanelMeasure {
    float top = 0;      // A: the content's top edge
    float visible = 0;  // V: from A down to the layout's bottom
    std::size_t columns = 1;
    float column_width = 0;
};

PanelMeasure panel_measure(const Layout& layout);

// A one-line text centred vertically in its box, as the panels write their figures and notes.
TextElement text_at(Rect box, std::string text, float size, uint16_t weight, Color color,
                    HAlign align);

// ---- Settings ----

// The seven control rows of the game's settings, the example puzzle that shows them, and, last,
// the palettes (the view's, not the game's: THEME_CHOICES places).
inline constexpr std::size_t SETTINGS_PANEL_ROWS = 9;
inline constexpr std::size_t SETTINGS_ROW_EXAMPLE = 7;
inline constexpr std::size_t SETTINGS_ROW_THEME = 8;

struct SettingsGrid {
    PanelMeasure panel;
    std::size_t rows_per_column = SETTINGS_PANEL_ROWS;
    float title_band = 0;  // B: a row's title above its items
    float pitch = 0;       // from one row's title to the next's
    float content_height = 0;
};

SettingsGrid settings_grid(const Layout& layout);

// Where a row stands before scrolling: its column's left edge and the top of its title band.
struct SettingsRowPlace {
    float left = 0;
    float title_top = 0;
    float items_top = 0;  // the items' band, one block high
};

SettingsRowPlace settings_row_place(const SettingsGrid& grid, std::size_t row);

// The square that item `item` of control row `row` is drawn in, before scrolling.
Rect settings_place_rect(const SettingsGrid& grid, const Layout& layout, std::size_t row,
                         std::size_t item);

// The scroll offset the panel uses: the state's offset held within 0 and the largest offset.
float settings_scroll(const GameState& state, const Layout& layout);

// ---- Help ----

inline constexpr std::size_t HELP_ROWS = 4;
inline constexpr double HELP_CYCLE_SECONDS = 3.0;

// One band of the help panel: the sentence over its illustration.
struct HelpBand {
    float left = 0;   // the column's left edge
    float width = 0;  // the column's width
    Rect sentence;    // two lines high
    float text_size = 0;
    float block = 0;  // b: edge of the illustration's blocks
    float blocks_top = 0;
    float spare = 0;  // the band's height that neither the sentence nor the illustration uses
};

// The help panel's last line, the way to every key: its size and the strip it keeps.
float help_hint_size(const Layout& layout);
float help_hint_height(const Layout& layout);
HelpBand help_band(const Layout& layout, std::size_t row);
// The band for its sentence as it reads in the language shown, with the sentence's size: a
// longer sentence takes a third line where the band has room for one, before it shrinks.
struct FittedHelpBand {
    HelpBand band;
    float size = 0;
};
FittedHelpBand help_band(const Layout& layout, std::size_t row, const TextMeasure& measure,
                         std::string_view sentence);

}  // namespace tallyrow
