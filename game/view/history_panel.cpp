// The history panel. A plain stand-in until the panel's content is built: close and clear buttons.
#include "game/view/header.hpp"
#include "game/view/screens.hpp"

namespace tallyrow {

void draw_history_panel(ScreenFrame& frame) {
    const Layout& lay = frame.layout;
    draw_icon_button(frame.out, lay.header_buttons[0], 2, frame.theme);
    if (frame.state.has_clearable(frame.wall)) draw_icon_button(frame.out, lay.header_buttons[1], 5, frame.theme);
}

Control history_control_at(Point p, const GameState& state, const Layout& layout, const Clock& wall) {
    if (layout.header_buttons[0].contains(p)) return control::HeaderButton{0};
    if (state.has_clearable(wall) && layout.header_buttons[1].contains(p)) return control::HeaderButton{1};
    return control::Nothing{};
}

float history_max_scroll(const GameState&, const Layout&, const Clock&) { return 0; }

float panel_wheel_line(const Layout& layout) { return 1.5f * 0.7f * layout.block; }

}  // namespace tallyrow
