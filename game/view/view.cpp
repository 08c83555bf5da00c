#include "game/view/view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "core/code.hpp"
#include "game/store/documents.hpp"
#include "game/store/merge.hpp"
#include "game/store/restore.hpp"
#include "game/view/header.hpp"
#include "game/view/save_notice.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

GameView::GameView(std::unique_ptr<Host> host, GameState state, const Theme& theme,
                   const Clock& wall, const TextMeasure& measure)
    : host_(std::move(host)),
      state_(std::move(state)),
      theme_(theme),
      theme_choice_(theme_choice_of(theme.name)),
      wall_(wall),
      measure_(measure) {}

GameView GameView::restore(std::unique_ptr<Host> host, const Clock& wall,
                           const TextMeasure& measure) {
    Restored restored = restore_game(*host, wall);
    GameView view(std::move(host), std::move(restored.state), theme_by_name(restored.theme), wall,
                  measure);
    view.set_theme_choice(restored.theme_chosen ? theme_choice_of(restored.theme)
                                                : ThemeChoice::Desktop);
    if (restored.history_damaged) view.show_history_notice();
    return view;
}

void GameView::set_theme_choice(ThemeChoice choice) {
    theme_choice_ = choice;
    theme_ = theme_for(choice, desktop_dark_);
}

void GameView::set_desktop_dark(bool dark) {
    desktop_dark_ = dark;
    if (theme_choice_ == ThemeChoice::Desktop) theme_ = theme_for(theme_choice_, desktop_dark_);
}

void GameView::choose_theme(ThemeChoice choice) {
    host_->feedback(0);
    set_theme_choice(choice);
    // Written even when it is the palette shown already: a hand-written document that was not
    // quite a name is replaced by one every version reads.
    save_theme(*host_, theme_choice_name(choice));
}

// The one table of screens.
const Screen& GameView::screen() const {
    switch (state_.shown(wall_)) {
        case Overlay::Menu:
            return menu_screen();
        case Overlay::Help:
            return help_screen();
        case Overlay::Settings:
            return settings_screen();
        case Overlay::History:
            return history_screen();
        case Overlay::ClearDialog:
            return clear_dialog_screen();
        case Overlay::Statistics:
            return stats_screen();
        case Overlay::ResultCard:
            return result_card_screen();
        case Overlay::None:
            break;
    }
    return board_screen();
}

const Screen& GameView::top_screen() const {
    return shortcuts_open_ ? shortcuts_screen() : screen();
}

ScreenQuery GameView::query(const Layout& layout) const {
    return ScreenQuery{state_, layout, wall_, measure_, shortcuts_scroll_, theme_choice_};
}

Layout GameView::layout_for(float width, float height) const {
    const uint64_t digits = std::max<uint64_t>(state_.settings.length, state_.puzzle.digits.size());
    return compute_layout(host_->insets(), target_cells_for(state_.puzzle.target), digits, width,
                          height);
}

// ---- Drawing ----

Frame GameView::draw(float width, float height, double now) {
    // A factor of 1 takes every block all the way in one frame.
    const float factor = still_ ? (frame_clock_.reset(), 1.0f) : frame_clock_.tick(now);
    wake_.begin(now);
    const Layout layout = layout_for(width, height);
    if (!layout_ || layout_->width != layout.width || layout_->height != layout.height ||
        layout_->block != layout.block) {
        // A resize snaps every block to its new place.
        motion_.clear();
    }
    layout_ = layout;
    if (!last_press_) last_press_ = now;  // the idle hint counts from the first frame

    Frame frame;
    frame.background = theme_.window;
    std::vector<Element>& out = frame.elements;
    out.emplace_back(PushClip{Rect{0, 0, width, height}});
    out.emplace_back(BoxElement{Rect{0, 0, width, height}, theme_.window, 0, 0, {}});

    bool animate = false;
    const Screen& shown = screen();
    PanelClocks kept;
    shown.keep_clock(panel_clocks_, kept);
    panel_clocks_ = kept;
    ScreenFrame screen_frame{out,
                             state_,
                             layout,
                             theme_,
                             measure_,
                             wall_,
                             now,
                             animate,
                             wake_,
                             panel_clocks_,
                             motion_,
                             factor,
                             now - *last_press_,
                             shortcuts_scroll_};
    screen_frame.row_focused =
        focus_shown_ && !shortcuts_open_ && focus_key_ && focus_key_->node.role == NodeRole::Text;
    screen_frame.still = still_;
    screen_frame.theme_choice = theme_choice_;
    shown.draw(screen_frame);
    if (shortcuts_open_) shortcuts_screen().draw(screen_frame);

    follow_puzzle();
    mark_stale();
    if (focus_shown_) draw_focus(out, layout);

    if (notice_until_ && now < *notice_until_) {
        draw_copy_notice(out, layout, theme_);
        wake_.schedule_wake(*notice_until_ - now);
    } else {
        notice_until_.reset();
    }
    const std::optional<std::string> problem = save_problem();
    if (problem) draw_save_notice(out, layout, theme_, measure_, *problem);
    if (auto lost = history_notice()) {
        draw_save_notice(out, layout, theme_, measure_, *lost, problem ? 1 : 0);
    }
    out.emplace_back(PopClip{});

    frame.wants_animation_frame = animate;
    frame.wake_at = wake_.finish();
    return frame;
}

std::optional<std::string> GameView::notice(double now) const {
    if (notice_until_ && now < *notice_until_) return std::string(tr("Link copied"));
    return std::nullopt;
}

// ---- Input ----

Control GameView::control_at(Point p, const Layout& layout) const {
    return screen().control_at(p, query(layout));
}

bool GameView::panel_scrolls() const {
    return screen().scrolls();
}

float GameView::max_scroll(const Layout& layout) const {
    return screen().max_scroll(query(layout));
}

void GameView::press(Point p, double now) {
    last_press_ = now;
    dismiss_history_notice();
    focus_shown_ = false;  // the pointer is back: the keyboard's focus steps aside
    if (!layout_) return;  // nothing has been drawn, so nothing can be hit
    if (shortcuts_open_) {
        // Only its close button reacts; the screen under the overlay gets nothing.
        if (shortcuts_screen().control_at(p, query(*layout_)) ==
            Control{control::HeaderButton{Header::Primary}}) {
            show_shortcuts(false);
        }
        return;
    }
    const Layout layout = *layout_;
    // A press while a drag is still held means its release never came: finish that drag first.
    if (state_.drag) end_drag({state_.drag->pointer_x, state_.drag->pointer_y}, layout, now);

    pointer_down_ = true;
    press_point_ = p;
    pending_tap_.reset();
    const Control control = control_at(p, layout);
    if (panel_scrolls() && (std::holds_alternative<control::HistoryListItem>(control) ||
                            std::holds_alternative<control::SettingsPlace>(control) ||
                            std::holds_alternative<control::ThemeOption>(control) ||
                            std::holds_alternative<control::CalendarDay>(control))) {
        // Nearly every scroll on a touch screen starts on a row or a place: whether this press
        // is a tap shows only at its release.
        pending_tap_ = control;
        scrolling_ = true;
        press_scroll_ = state_.history_scroll;
        return;
    }
    const auto* board = std::get_if<control::Board>(&control);
    if (board && board->pickup) drag_snapshot_ = state_;
    const Outcome outcome = state_.tap(control, wall_);
    if (!state_.drag) drag_snapshot_.reset();
    carry_out(outcome, now);

    scrolling_ = !state_.drag && panel_scrolls();
    press_scroll_ = state_.history_scroll;
}

void GameView::move(Point p, double) {
    if (!pointer_down_ || !layout_) return;
    const Layout& layout = *layout_;
    if (state_.drag) {
        state_.move_drag({p.x, p.y}, move_index(p.x, *state_.drag, state_, layout));
    } else if (scrolling_ && panel_scrolls()) {
        // Within the tap distance of a pending tap the list holds still; beyond it the tap is
        // off and the list follows the pointer.
        if (pending_tap_ && within_tap_distance(p)) return;
        pending_tap_.reset();
        state_.history_scroll =
            std::clamp(press_scroll_ - (p.y - press_point_.y), 0.0f, max_scroll(layout));
    }
}

void GameView::release(Point p, double now) {
    if (state_.drag && layout_) end_drag(p, *layout_, now);
    const std::optional<Control> tapped = std::exchange(pending_tap_, std::nullopt);
    // The place must still be the one under the press: nothing scrolled or moved it since.
    if (tapped && layout_ && panel_scrolls() && within_tap_distance(p) &&
        state_.history_scroll == press_scroll_ && control_at(press_point_, *layout_) == *tapped) {
        tap(*tapped, now);
    }
    pointer_down_ = false;
    scrolling_ = false;
}

bool GameView::within_tap_distance(Point p) const {
    const float dx = p.x - press_point_.x;
    const float dy = p.y - press_point_.y;
    return dx * dx + dy * dy < TAP_DISTANCE * TAP_DISTANCE;
}

void GameView::end_drag(Point p, const Layout& layout, double now) {
    const std::optional<GameState> before = std::exchange(drag_snapshot_, std::nullopt);
    const uint64_t slot_id = state_.drag ? state_.drag->slot_id : 0;
    const Outcome outcome = state_.drop_drag(in_take_out(p, layout), wall_);
    if (before) remember_move(before->row, slot_id, outcome);
    carry_out(outcome, now);
    mark_stale();
}

void GameView::cancel(double) {
    if (state_.drag && drag_snapshot_) state_.cancel_drag(std::move(*drag_snapshot_));
    drag_snapshot_.reset();
    pending_tap_.reset();
    pointer_down_ = false;
    scrolling_ = false;
}

void GameView::wheel(Point, float delta, ScrollUnit unit, double) {
    if (!layout_) return;
    const float pixels = unit == ScrollUnit::Lines ? delta * panel_wheel_line(*layout_) : delta;
    if (!std::isfinite(pixels)) return;
    if (shortcuts_open_) {
        // From where it shows: a larger window may have held the offset back.
        const float limit = shortcuts_screen().max_scroll(query(*layout_));
        const float from =
            std::isfinite(shortcuts_scroll_) ? std::clamp(shortcuts_scroll_, 0.0f, limit) : 0.0f;
        scroll_shortcuts(from - pixels, limit);
        return;
    }
    if (!panel_scrolls() || state_.drag) return;
    const float before = state_.history_scroll;
    state_.history_scroll = std::clamp(state_.history_scroll - pixels, 0.0f, max_scroll(*layout_));
    // A held press whose panel scrolls under it is no longer a tap.
    if (state_.history_scroll != before) pending_tap_.reset();
}

bool GameView::open_link(std::string_view link, double now) {
    const std::optional<DecodedCode> shared = decode_code(link);
    if (!shared) return false;
    cancel(now);
    show_shortcuts(false);
    open_shared(state_, *shared, wall_);
    motion_.clear();
    save_game(*host_, state_);
    save_history(*host_, state_);
    absorb_changes();
    return true;
}

std::optional<std::string> GameView::take_clipboard_text() {
    return std::exchange(clipboard_, std::nullopt);
}

// ---- Follow-ups ----

void GameView::carry_out(Outcome outcome, double now) {
    // Today's daily just solved: its result opens over the solved board, once for this solve.
    if (state_.result_card_due(outcome, wall_)) state_.open_result_card(wall_);
    switch (outcome) {
        case Outcome::Ignored:
            break;
        case Outcome::DragStarted:
            host_->feedback(0);
            break;
        case Outcome::Dropped:
            save_game(*host_, state_);
            break;
        case Outcome::OperatorRemoved:
            host_->feedback(1);
            save_game(*host_, state_);
            break;
        case Outcome::PuzzleSolved:
            host_->feedback(2);
            save_game(*host_, state_);
            save_history(*host_, state_);
            break;
        case Outcome::Skipped:
        case Outcome::PuzzleChanged:
            motion_.clear();
            save_game(*host_, state_);
            save_history(*host_, state_);
            break;
        case Outcome::Redraw:
            host_->feedback(0);
            break;
        case Outcome::HistoryCleared:
            host_->feedback(1);
            save_game(*host_, state_);
            save_history(*host_, state_);
            break;
        case Outcome::ShareRequested:
            host_->feedback(0);
            hand_off_share(now);
            break;
        case Outcome::SettingsChanged:
            panel_clocks_.preview_since = now - 0.3;
            host_->feedback(0);
            save_game(*host_, state_);
            break;
    }
    // A save may have merged in what another machine wrote meanwhile.
    absorb_changes();
}

void GameView::hand_off_share(double now) {
    const std::optional<PendingShare> share = state_.take_pending_share();
    if (!share) return;
    std::string text = share_text(*share);
    if (host_->share(text)) return;
    clipboard_ = std::move(text);
    notice_until_ = now + COPY_NOTICE_SECONDS;
}

void GameView::place_caret(std::size_t gap) {
    follow_puzzle();
    const std::vector<Node>& list = nodes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].role == NodeRole::Text && list[i].focusable) {
            set_focus(i);
            caret_ = std::min(gap, state_.row.size());
            mark_stale();
            return;
        }
    }
}

bool GameView::absorb_changes() {
    bool any = false;
    for (const auto& [key, text] : host_->take_changes()) {
        if (key == THEME_KEY) {
            if (const auto chosen = chosen_theme(text)) {
                set_theme_choice(theme_choice_of(*chosen));
                any = true;
            }
        } else if (absorb_document(state_, key, text)) {
            any = true;
        }
    }
    if (any) mark_stale();
    return any;
}

bool GameView::refresh_stored() {
    // Not in the middle of a drag: its cancel restores the state that the press copied.
    if (state_.drag) return false;
    host_->refresh();
    return absorb_changes();
}

bool GameView::save_before_close() {
    return host_->save_unsaved();
}

std::optional<std::string> GameView::history_notice() const {
    if (!history_notice_) return std::nullopt;
    // TRANSLATORS: A notice at the foot of the window after a start that found the file of the
    // history damaged (cut off by a sync tool, for example); the entries that could be read are
    // there, the file as it was is kept aside.
    return std::string(tr("Part of the history could not be read"));
}

// The player has been told, and acts: the notice makes way.
void GameView::dismiss_history_notice() {
    if (!std::exchange(history_notice_, false)) return;
    mark_stale();
}

std::optional<std::string> GameView::save_problem() const {
    const std::optional<SaveProblem> problem = host_->save_problem();
    if (!problem) return std::nullopt;
    return save_problem_text(*problem);
}

}  // namespace tallyrow
