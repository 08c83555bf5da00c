// The keyboard shortcuts overlay: every key the game knows, as the README's table lists them,
// over whatever screen is shown until Escape or its close button.
#pragma once

#include <string_view>
#include <vector>

#include "game/view/layout.hpp"
#include "game/view/nodes.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// One line of the list: the keys, then what they do.
struct ShortcutLine {
    std::string_view keys;
    std::string_view action;
};

struct ShortcutSection {
    std::string_view title;
    std::vector<ShortcutLine> lines;
};

// "On the board", then "Anywhere", in the player's language.
std::vector<ShortcutSection> shortcut_sections();

// The overlay's title.
std::string_view shortcuts_title();

// Where each section and line stands for a window: the title band and the lines under it.
struct ShortcutsGeometry {
    struct Line {
        Rect box;     // the whole line
        Rect keys;    // the key cap
        Rect action;  // the text after it, on one line or wrapped onto two
        ShortcutLine text;
        int action_lines = 1;
        float key_size = 0;  // the key cap's text: smaller only where the cap is cut to the column
    };
    struct Section {
        Rect title;
        std::string_view text;
        std::vector<Line> lines;
    };
    std::vector<Section> sections;
    float text_size = 0;
    float key_size = 0;
    Rect clip;             // under the header: what scrolls shows only here
    float scroll = 0;      // the offset used, held within 0 and max_scroll
    float max_scroll = 0;  // 0 when everything fits
};

// Placed for the offset `scroll`, which is held within what the list allows.
ShortcutsGeometry shortcuts_geometry(const Layout& layout, const TextMeasure& measure,
                                     float scroll = 0);

void draw_shortcuts(std::vector<Element>& out, const Layout& layout, const Theme& theme,
                    const TextMeasure& measure, float scroll);

// The overlay's nodes: its title, its close button (header button 0), each section's title and
// each line as "keys: action".
std::vector<Node> shortcuts_nodes(const Layout& layout, const TextMeasure& measure, float scroll);

}  // namespace tallyrow
