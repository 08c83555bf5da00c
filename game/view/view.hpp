#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/clock.hpp"
#include "game/state/state.hpp"
#include "game/store/host.hpp"
#include "game/view/board.hpp"
#include "game/view/frame_clock.hpp"
#include "game/view/keys.hpp"
#include "game/view/layout.hpp"
#include "game/view/node_changes.hpp"
#include "game/view/nodes.hpp"
#include "game/view/scene.hpp"
#include "game/view/screen.hpp"
#include "game/view/screens.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// How far, in logical pixels, a pointer may move between press and release on a scrolling panel
// and still count as a tap rather than the start of a scroll: about a fingertip's wobble.
inline constexpr float TAP_DISTANCE = 8;

// How a wheel step is counted: in lines (a notched wheel) or in logical pixels (a touchpad).
enum class ScrollUnit { Lines, Pixels };

// The one view of the window. It owns the game and the host, turns the game into a scene on every
// draw, and turns pointer input into exactly one game operation whose follow-ups (feedback, saves,
// forgetting animations, the settings preview, sharing) it carries out in a fixed order.
//
// Every call takes the monotonic clock reading `now` in seconds; the wall clock (for the game's
// timer and the day) and the text measure are injected and must outlive the view.
class GameView {
  public:
    GameView(std::unique_ptr<Host> host, GameState state, const Theme& theme, const Clock& wall,
             const TextMeasure& measure);

    // Builds the view from what the host has stored (and the link it was opened with).
    static GameView restore(std::unique_ptr<Host> host, const Clock& wall,
                            const TextMeasure& measure);

    // The whole screen for a window of this size (logical pixels).
    Frame draw(float width, float height, double now);

    // One pointer sequence: a press, moves while held, then a release or a cancel.
    void press(Point p, double now);
    void move(Point p, double now);
    void release(Point p, double now);
    // The sequence was taken away (grab lost, touch cancelled): a drag is undone.
    void cancel(double now);
    // delta > 0 scrolls a panel towards its top.
    void wheel(Point p, float delta, ScrollUnit unit, double now);

    // A link (or bare share code) handed to the running game: a drag in progress is undone, then
    // the puzzle opens exactly as a launch with that link opens it, and both documents are saved.
    // False, with nothing changed, when the text is not a valid link.
    bool open_link(std::string_view link, double now);

    // ---- Keys and focus (keyboard.cpp, focus.cpp) ----

    // One key press: it moves the focus, or makes exactly the tap or drop a pointer would.
    KeyResult key(const KeyPress& press, double now);
    // The current screen's controls and texts in reading order, from the latest draw's geometry.
    const std::vector<Node>& nodes() const;
    // Presses node `index` as Enter or Space on it would: its tap, or placing its operator at the
    // caret. The node becomes the focus.
    void activate(std::size_t index, double now);
    // The focused node (also while the focus is not drawn); none before the first draw.
    std::optional<std::size_t> focus() const;
    // Moves the focus to a focusable node; anything else is ignored.
    void set_focus(std::size_t index);
    // The focus is drawn from the first key press until the next pointer press.
    bool focus_shown() const { return focus_shown_; }
    // The board's caret: the gap of the row it stands in, 0 before the first block.
    std::size_t caret() const { return caret_; }
    // Puts the caret straight into gap `gap` of the row (its end for any gap past it), as a click
    // into a text field does: the row takes the focus.
    void place_caret(std::size_t gap);
    bool can_undo() const { return !undo_.empty(); }
    // The keyboard shortcuts overlay stands over the screen (Ctrl+?; Escape closes it).
    bool shortcuts_shown() const { return shortcuts_open_; }
    bool can_redo() const { return !redo_.empty(); }
    // How many undos and redos were made, to tell one from a move that looks the same.
    std::size_t undos_made() const { return undos_made_; }
    std::size_t redos_made() const { return redos_made_; }
    // Why the latest key that asks for something did nothing ("Nothing to undo"), counted so
    // that the same reason twice is told twice.
    std::size_t declines_made() const { return declines_made_; }
    const std::string& declined() const { return declined_; }
    // Until when the copy notice shows: a new deadline is a new notice.
    std::optional<double> notice_until() const { return notice_until_; }

    // Text for the clipboard, handed over once.
    std::optional<std::string> take_clipboard_text();

    const GameState& state() const { return state_; }
    Host& host() { return *host_; }
    // The palette drawn with.
    const Theme& theme() const { return theme_; }
    // What the settings panel's "Colours" row shows chosen: a palette, or the desktop's.
    ThemeChoice theme_choice() const { return theme_choice_; }
    // The palette changes at once, from the next draw on; nothing is stored (the row stores what
    // the player chooses).
    void set_theme_choice(ThemeChoice choice);
    // The desktop's colour scheme, followed while the choice is the desktop's.
    void set_desktop_dark(bool dark);
    // Motion reduced: blocks jump to their places, the idle hint holds still, panels show their
    // pictures without moving them.
    void set_reduced_motion(bool still) { still_ = still; }
    // "Link copied" while the copy notice shows.
    std::optional<std::string> notice(double now) const;
    // "Your progress can't be saved: …" while saves fail; shown until a save succeeds.
    std::optional<std::string> save_problem() const;
    // The stored documents changed from outside (another machine's play, brought by a sync
    // tool): the host merges them, and the game takes in the figures, the history and the theme
    // while the board stays as it is. True when anything the game holds changed.
    bool refresh_stored();
    // At the window's close: saves what could not be saved before; false when that still fails
    // (the save notice then says why).
    bool save_before_close();
    // "Part of the history could not be read" after a start that found the history document
    // damaged, until the player's first press or key.
    std::optional<std::string> history_notice() const;
    // The start found the history document damaged: the notice shows from the next draw.
    void show_history_notice() {
        history_notice_ = true;
        mark_stale();
    }
    // Where a block was drawn in the latest frame (absent before its first frame).
    std::optional<Point> drawn_position(uint64_t slot_id) const { return motion_.drawn(slot_id); }

    // ---- The screens' keys (keyboard.cpp, panels/stats_keys.cpp, panels/shortcuts.cpp) ----

    bool board_key(const KeyPress& press, double now);
    bool menu_key(const KeyPress& press, double now);
    // The arrows move the focus; with `pages`, the page keys scroll a scrolling panel.
    bool panel_key(const KeyPress& press, bool pages);
    bool stats_key(const KeyPress& press, double now);
    bool shortcuts_key(const KeyPress& press, double now);
    bool result_card_key(const KeyPress& press, double now);

  private:
    // Takes in the merged documents the host hands over; true when there were any.
    bool absorb_changes();
    // The screen the game shows, and the one on top of it (the shortcuts overlay when open).
    const Screen& screen() const;
    const Screen& top_screen() const;
    ScreenQuery query(const Layout& layout) const;
    Layout layout_for(float width, float height) const;
    Control control_at(Point p, const Layout& layout) const;
    bool panel_scrolls() const;
    float max_scroll(const Layout& layout) const;
    void carry_out(Outcome outcome, double now);
    // The player's choice in the "Colours" row: shown at once and stored.
    void choose_theme(ThemeChoice choice);
    void hand_off_share(double now);
    void end_drag(Point p, const Layout& layout, double now);
    bool within_tap_distance(Point p) const;

    // One drop, take-out or move of a block, as the undo history keeps it: the block's place in
    // the row before and after (none: in the tray).
    struct MoveStep {
        Token token;
        std::optional<std::size_t> from;
        std::optional<std::size_t> to;
    };
    // What identifies a node across rebuilds of the list.
    // The focused control as the next list of nodes finds it again (same_node).
    struct FocusKey {
        Node node;
        bool matches(const Node& other) const { return same_node(node, other); }
    };

    // keyboard.cpp
    bool new_puzzle(double now);
    void open_from_board(control::MenuChoice choice, double now);
    bool focus_row_if(bool acted);
    void show_shortcuts(bool shown);
    void scroll_shortcuts(float to, float limit);  // held within 0 and the list's limit
    bool escape(double now);
    void tap(const Control& control, double now);
    bool place_at_caret(Op op, double now);
    bool take_out_at(std::size_t index, double now);
    bool shift_block(std::size_t from, std::size_t to, double now);
    void finish_key_drag(bool take_out, double now);
    bool perform(const MoveStep& step, double now);
    bool undo(double now);
    bool redo(double now);
    bool step_through(std::vector<MoveStep>& from, std::vector<MoveStep>& to, bool backwards,
                      double now);
    void remember_move(const std::vector<Slot>& before, uint64_t slot_id, Outcome outcome);
    void follow_puzzle();
    // focus.cpp
    std::vector<Node> build_nodes() const;
    void resolve_focus() const;
    std::optional<std::size_t> default_focus() const;
    void mark_stale() { nodes_stale_ = true; }
    void dismiss_history_notice();
    bool step_focus(int direction);
    bool arrow_focus(Key key);
    void scroll_to_focus();
    bool page(Key key);
    void draw_focus(std::vector<Element>& out, const Layout& layout);

    std::unique_ptr<Host> host_;
    GameState state_;
    Theme theme_;
    ThemeChoice theme_choice_;
    bool desktop_dark_ = false;
    bool still_ = false;
    const Clock& wall_;
    const TextMeasure& measure_;

    std::optional<Layout> layout_;  // of the latest draw; presses are tested against it
    BlockMotion motion_;
    FrameClock frame_clock_;
    WakeSchedule wake_;
    PanelClocks panel_clocks_;
    std::optional<double> last_press_;

    std::optional<GameState> drag_snapshot_;  // the game as it was at the press that began a drag
    bool pointer_down_ = false;
    bool scrolling_ = false;  // the press landed on a scrolling panel: moves scroll it
    // A row or place of a scrolling panel that was pressed: it is tapped at the release, unless
    // the pointer went TAP_DISTANCE away or the panel scrolled in between.
    std::optional<Control> pending_tap_;
    Point press_point_;
    float press_scroll_ = 0;

    std::optional<double> notice_until_;
    bool history_notice_ = false;
    std::optional<std::string> clipboard_;

    // The nodes are built when asked for after something changed; the focus follows its node.
    mutable std::vector<Node> nodes_;
    mutable bool nodes_stale_ = true;
    mutable std::optional<FocusKey> focus_key_;
    mutable std::optional<std::size_t> focus_index_;
    mutable const Screen* focus_screen_ = nullptr;
    // The last focus of each screen, kept while another one shows.
    mutable std::map<const Screen*, std::optional<FocusKey>> screen_focus_;
    // The list item last focused: Tab comes back into the list there.
    mutable std::optional<FocusKey> list_focus_;
    bool focus_shown_ = false;
    bool shortcuts_open_ = false;
    float shortcuts_scroll_ = 0;  // the overlay's own offset: the screen under it keeps its own

    // The caret and the undo history belong to the puzzle shown, identified by its start.
    std::size_t caret_ = 0;
    std::optional<Puzzle> moves_puzzle_;
    double moves_started_ = 0;
    std::vector<MoveStep> undo_;
    std::vector<MoveStep> redo_;
    bool replaying_ = false;  // an undo or redo is being made: not a new step
    std::size_t undos_made_ = 0;
    std::size_t redos_made_ = 0;
    std::string declined_;
    std::size_t declines_made_ = 0;
    // Keeps why a key did nothing; false, as the key's result.
    bool decline(std::string_view why);
};

}  // namespace tallyrow
