// The help panel. A plain stand-in until the panel's content is built: title and close button.
#include "game/view/header.hpp"
#include "game/view/screens.hpp"

namespace tallyrow {

void draw_help_panel(ScreenFrame& frame, PanelClocks& clocks) {
    if (!clocks.help_since) clocks.help_since = frame.now;
    const Layout& lay = frame.layout;
    draw_icon_button(frame.out, lay.header_buttons[0], 2, frame.theme);
    TextElement title;
    title.box = Rect{lay.side_left + 0.4f * lay.header_size(), lay.header_y, lay.width / 2,
                     lay.header_size()};
    title.text = "How to play";
    title.size = lay.text_unit;
    title.color = Color{frame.theme.ink.rgb, frame.theme.text_opacity};
    title.h_align = HAlign::Left;
    frame.out.emplace_back(std::move(title));
}

Control help_control_at(Point p, const GameState&, const Layout& layout) {
    if (layout.header_buttons[0].contains(p)) return control::HeaderButton{0};
    return control::Nothing{};
}

}  // namespace tallyrow
