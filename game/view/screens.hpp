#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/nodes.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

class BlockMotion;
class WakeSchedule;
struct PanelClocks;

// What one draw of a full-window screen may read and change.
struct ScreenFrame {
    std::vector<Element>& out;
    GameState& state;  // the settings panel draws its next example puzzle into the state
    const Layout& layout;
    const Theme& theme;
    const TextMeasure& measure;
    const Clock& wall;
    double now = 0;      // monotonic seconds
    bool& animate;       // set to ask for the next animation frame
    WakeSchedule& wake;  // deadlines to be woken for
    PanelClocks& clocks;
    BlockMotion& motion;       // where the board's blocks were drawn last
    float factor = 0;          // block-animation factor of this frame
    double idle = 0;           // seconds since the last pointer press
    float overlay_scroll = 0;  // the shortcuts overlay's own offset
    bool row_focused = false;  // the keyboard's focus is shown on the board's row
    bool still = false;        // motion reduced: pictures change without moving
    ThemeChoice theme_choice = ThemeChoice::Desktop;  // what the "Colours" row shows chosen
};

// The animation clocks of the panels, in monotonic seconds. The view clears each one whenever its
// panel is not shown, so every opening starts afresh; a panel sets its clock on its first draw.
struct PanelClocks {
    std::optional<double> preview_since;  // the settings panel's example puzzle
    std::optional<double> help_since;     // the help panel's illustrations
};

// ---- The panels: each lives in a file of its own ----

void draw_help_panel(ScreenFrame& frame, PanelClocks& clocks);
void draw_settings_panel(ScreenFrame& frame, PanelClocks& clocks);
void draw_history_panel(ScreenFrame& frame);
void draw_stats_panel(ScreenFrame& frame);
// The menu's "Statistics" button: rising bars on a button face.
void draw_stats_button(std::vector<Element>& out, Rect r, const Theme& theme);

// The help panel's sentence `row` as drawn (empty past the last one).
std::string_view help_sentence(std::size_t row);

// The help panel's last line, under its sentences: how to see every key, and where it stands.
std::string_view help_shortcuts_line();
Rect help_shortcuts_box(const Layout& layout);

// The title over the settings panel's row `row` (empty past the example's).
std::string settings_row_title(std::size_t row);

// The control under a press on each panel (header buttons included).
Control help_control_at(Point p, const GameState& state, const Layout& layout);
Control settings_control_at(Point p, const GameState& state, const Layout& layout);
Control history_control_at(Point p, const GameState& state, const Layout& layout,
                           const Clock& wall);
Control stats_control_at(Point p, const GameState& state, const Layout& layout, const Clock& wall);

// The largest scroll offset of each scrolling panel: content height minus the visible height.
float settings_max_scroll(const GameState& state, const Layout& layout);
float history_max_scroll(const GameState& state, const Layout& layout, const Clock& wall);
float stats_max_scroll(const GameState& state, const Layout& layout, const Clock& wall);
// Logical pixels that one wheel line scrolls a panel.
float panel_wheel_line(const Layout& layout);

// The nodes of each screen, in reading order, from the geometry its drawing uses.
// What the board shows that depends on the clock.
struct BoardOffers {
    bool card_button = false;   // the solved board of today's daily puzzle offers its result card
    bool today_button = false;  // a solved detour offers today's daily puzzle
    std::optional<uint32_t> ends_in_minutes;  // today's daily puzzle ends within the hour
    std::optional<std::string> past_day;      // the day of a daily puzzle that is not today's
};
BoardOffers board_offers(const GameState& state, const Clock& wall);
std::vector<Node> board_nodes(const GameState& state, const Layout& layout,
                              const BoardOffers& offers = {});
std::vector<Node> menu_nodes(const GameState& state, const Layout& layout, const Clock& wall);
std::vector<Node> help_nodes(const Layout& layout, const TextMeasure& measure);
std::vector<Node> settings_nodes(const GameState& state, const Layout& layout,
                                 ThemeChoice theme_choice);
std::vector<Node> history_nodes(const GameState& state, const Layout& layout, const Clock& wall);
std::vector<Node> stats_nodes(const GameState& state, const Layout& layout, const Clock& wall);

// ---- Sharing ----

// The line of text a share becomes: a headline with the time, when it has one, and the link.
std::string share_text(const PendingShare& share);

inline constexpr double COPY_NOTICE_SECONDS = 2.0;

// Where "Link copied" stands: near the bottom of whatever screen is shown.
Rect copy_notice_box(const Layout& layout);
void draw_copy_notice(std::vector<Element>& out, const Layout& layout, const Theme& theme);

}  // namespace tallyrow
