#include "game/view/panels/panel_layout.hpp"

#include <algorithm>
#include <utility>

#include "game/state/settings.hpp"
#include "game/view/label.hpp"
#include "game/view/screens.hpp"

namespace tallyrow {

PanelMeasure panel_measure(const Layout& layout) {
    PanelMeasure m;
    m.top = layout.header_y + layout.header_size() + 0.3f * layout.block;
    // A window shorter than the header leaves no room rather than a negative one.
    m.visible = std::max(layout.bottom - m.top, 0.0f);
    m.columns = layout.width > 1.4f * m.visible ? 2 : 1;
    m.column_width = layout.width / static_cast<float>(m.columns);
    return m;
}

// ---- Settings ----

SettingsGrid settings_grid(const Layout& layout) {
    SettingsGrid g;
    g.panel = panel_measure(layout);
    // Two columns: the longer one on the left.
    g.rows_per_column = g.panel.columns == 1 ? SETTINGS_PANEL_ROWS : (SETTINGS_PANEL_ROWS + 1) / 2;
    const float T = layout.text_unit, N = layout.block;
    g.title_band = 1.2f * T;
    g.pitch = 1.35f * N + g.title_band;
    if (g.panel.columns > 1) {
        // Side by side the rows come a little closer where that shows them all without scrolling.
        const float fitting = (g.panel.visible - N) / static_cast<float>(g.rows_per_column);
        g.pitch = std::clamp(fitting, 1.15f * N + g.title_band, g.pitch);
    }
    g.content_height = static_cast<float>(g.rows_per_column) * g.pitch + N;
    return g;
}

SettingsRowPlace settings_row_place(const SettingsGrid& grid, std::size_t row) {
    const std::size_t column = row / grid.rows_per_column;
    const std::size_t line = row % grid.rows_per_column;
    SettingsRowPlace place;
    place.left = static_cast<float>(column) * grid.panel.column_width;
    place.title_top = grid.panel.top + static_cast<float>(line) * grid.pitch;
    place.items_top = place.title_top + grid.title_band;
    return place;
}

Rect settings_place_rect(const SettingsGrid& grid, const Layout& layout, std::size_t row,
                         std::size_t item) {
    const SettingsRowPlace at = settings_row_place(grid, row);
    const std::size_t places = row < SETTINGS_ROWS         ? SETTINGS_ROW_PLACES[row]
                               : row == SETTINGS_ROW_THEME ? THEME_CHOICES
                                                           : 1;
    const float k = static_cast<float>(places);
    const float cw = grid.panel.column_width, N = layout.block;
    // Many places in a narrow column shrink rather than overflow it.
    const float m = std::min(N, 0.92f * cw / (k * 1.14f));
    const float x =
        static_cast<float>(item) * 1.14f * m + (cw - (k * 1.14f * m - 0.14f * m)) / 2 + at.left;
    return Rect{x, at.items_top + (N - m) / 2, m, m};
}

float settings_scroll(const GameState& state, const Layout& layout) {
    const float limit = settings_max_scroll(state, layout);
    const float scroll = state.history_scroll;
    // A NaN offset (never produced, but cheap to refuse) reads as the top.
    if (!(scroll > 0)) return 0;
    return std::min(scroll, limit);
}

float settings_max_scroll(const GameState&, const Layout& layout) {
    const SettingsGrid grid = settings_grid(layout);
    return std::max(grid.content_height - grid.panel.visible, 0.0f);
}

// ---- Help ----

float help_hint_size(const Layout& layout) {
    // Never under 8.5 px, the least a line stays readable at, where the window is small.
    return std::max(0.6f * layout.text_unit, 8.5f);
}

float help_hint_height(const Layout& layout) {
    // Two lines, so that a longer language wraps before it shrinks.
    return 2 * 1.3f * help_hint_size(layout) + 0.25f * help_hint_size(layout);
}

HelpBand help_band(const Layout& layout, std::size_t row) {
    const PanelMeasure panel = panel_measure(layout);
    const std::size_t lines = HELP_ROWS / panel.columns;
    const float hb =
        std::max(panel.visible - help_hint_height(layout), 0.0f) / static_cast<float>(lines);
    const float cw = panel.column_width, T = layout.text_unit, N = layout.block;
    const std::size_t column = row % panel.columns;
    const std::size_t line = row / panel.columns;
    const float top = panel.top + static_cast<float>(line) * hb;

    HelpBand band;
    band.left = static_cast<float>(column) * cw;
    band.width = cw;
    band.text_size = std::min(0.9f * T, 0.11f * hb);
    const float s = band.text_size;
    const float tw = std::min(0.9f * cw, 26 * s);
    band.sentence = Rect{band.left + (cw - tw) / 2, top, tw, 2.6f * s};
    band.block = std::max(std::min({0.8f * N, 0.9f * cw / 8.55f, (hb - 3.6f * s) / 1.95f}), 0.0f);
    band.blocks_top = top + 2.6f * s + 0.95f * band.block;
    band.spare = std::max(hb - 3.6f * s - 1.95f * band.block, 0.0f);
    return band;
}

FittedHelpBand help_band(const Layout& layout, std::size_t row, const TextMeasure& measure,
                         std::string_view sentence) {
    FittedHelpBand fitted{help_band(layout, row), 0};
    HelpBand& band = fitted.band;
    const uint16_t weight = TextElement{}.weight;
    const auto fit = [&] {
        return size_to_fit_wrapped(measure, sentence, band.text_size, weight, 1.3f,
                                   band.sentence.w, band.sentence.h);
    };
    fitted.size = fit();
    const float line = 1.3f * band.text_size;
    if (fitted.size < band.text_size && band.spare >= line) {
        // The line comes out of the band's spare room: the illustration moves down by it.
        band.sentence.h += line;
        band.blocks_top += line;
        band.spare -= line;
        fitted.size = fit();
    }
    return fitted;
}

TextElement text_at(Rect box, std::string text, float size, uint16_t weight, Color color,
                    HAlign align) {
    TextElement t;
    t.box = box;
    t.text = std::move(text);
    t.size = size;
    t.line_height = 1.2f * size;
    t.weight = weight;
    t.color = color;
    t.h_align = align;
    t.v_align = VAlign::Center;
    return t;
}

}  // namespace tallyrow
