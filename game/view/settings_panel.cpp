// The settings panel. A plain stand-in until the panel's content is built: close button only.
#include "game/view/header.hpp"
#include "game/view/screens.hpp"

namespace tallyrow {

void draw_settings_panel(ScreenFrame& frame, PanelClocks& clocks) {
    if (!clocks.preview_since) clocks.preview_since = frame.now;
    draw_icon_button(frame.out, frame.layout.header_buttons[0], 2, frame.theme);
}

Control settings_control_at(Point p, const GameState&, const Layout& layout) {
    if (layout.header_buttons[0].contains(p)) return control::HeaderButton{0};
    return control::Nothing{};
}

float settings_max_scroll(const GameState&, const Layout&) {
    return 0;
}

}  // namespace tallyrow
