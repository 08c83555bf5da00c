// A screen: the board, the menu, a panel, the clear dialog or the keyboard shortcuts. Each is one
// implementation of this interface beside its drawing (under panels/); GameView keeps one table
// of them and asks whichever is shown, so adding a screen adds a file, not a case to every switch.
#pragma once

#include <optional>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/keys.hpp"
#include "game/view/layout.hpp"
#include "game/view/nodes.hpp"
#include "game/view/screens.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

class GameView;

// What a screen reads to say where its controls are.
struct ScreenQuery {
    const GameState& state;
    const Layout& layout;
    const Clock& wall;
    const TextMeasure& measure;
    float overlay_scroll = 0;  // the shortcuts overlay's own offset
    ThemeChoice theme_choice = ThemeChoice::Desktop;
};

class Screen {
  public:
    virtual ~Screen() = default;

    // The whole window's picture (the shortcuts overlay: over the screen under it).
    virtual void draw(ScreenFrame& frame) const = 0;
    // Only the screen shown keeps its animation clock, so that every opening starts afresh.
    virtual void keep_clock(const PanelClocks&, PanelClocks&) const {}
    // The control under a press.
    virtual Control control_at(Point p, const ScreenQuery& q) const = 0;

    // A scrolling screen follows the pointer and the wheel with GameState::history_scroll, up to
    // its largest offset.
    virtual bool scrolls() const { return false; }
    virtual float max_scroll(const ScreenQuery&) const { return 0; }
    // How far above a focused control the list scrolls it into sight (a settings row's title).
    virtual float focus_lead(const Layout&) const { return 0; }

    // Its controls and texts in reading order, from the geometry its drawing uses.
    virtual std::vector<Node> nodes(const ScreenQuery& q) const = 0;
    // Where the focus starts: the first focusable node this accepts, else the first focusable.
    virtual bool first_focus(const Node&, const ScreenQuery&) const { return false; }
    // When the focused control goes away the focus moves to its nearest neighbour; the board
    // gives it back to the row instead.
    virtual bool focus_to_neighbour() const { return true; }
    // The board's caret shows with the focus, and the keys that move blocks act.
    virtual bool shows_caret() const { return false; }

    // What Escape presses.
    virtual Control escape() const { return control::HeaderButton{Header::Primary}; }
    // A key that Tab, Enter, Space and Escape have not taken: true when it acted.
    virtual bool key(GameView& view, const KeyPress& press, double now) const = 0;
};

// One of each.
const Screen& board_screen();
const Screen& menu_screen();
const Screen& help_screen();
const Screen& settings_screen();
const Screen& history_screen();
const Screen& clear_dialog_screen();
const Screen& stats_screen();
const Screen& shortcuts_screen();
const Screen& result_card_screen();

}  // namespace tallyrow
