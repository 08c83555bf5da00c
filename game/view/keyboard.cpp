// Keys: each one moves the focus or makes the same tap or drag a pointer would, so the game's
// rules never see a key. Undo lives here too: it replays the opposite drag.
#include <algorithm>
#include <cmath>

#include "game/view/view.hpp"

namespace tallyrow {

namespace {

std::optional<Op> typed_operator(char32_t c) {
    switch (c) {
        case U'+':
            return Op::Add;
        case U'-':
        case U'\u2212':
            return Op::Sub;
        case U'*':
        case U'x':
        case U'\u00D7':
            return Op::Mul;
        case U'/':
        case U'\u00F7':
            return Op::Div;
        default:
            return std::nullopt;
    }
}

bool is_char(const KeyPress& press, char32_t c) {
    return press.key == Key::Character && press.character == c;
}

// Ctrl+?, as desktop programs show their shortcuts; some layouts report the slash with Shift.
bool asks_for_shortcuts(const KeyPress& press) {
    return press.control && !press.alt &&
           (is_char(press, U'?') || (press.shift && is_char(press, U'/')));
}

bool asks_for_help(const KeyPress& press) {
    return press.key == Key::F1 || is_char(press, U'?');
}

std::optional<std::size_t> index_of(const std::vector<Slot>& row, uint64_t id) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].id == id) return i;
    }
    return std::nullopt;
}

}  // namespace

KeyResult GameView::key(const KeyPress& press, double now) {
    if (press.control && !press.alt && (is_char(press, U'q') || is_char(press, U'w'))) {
        return KeyResult::CloseWindow;
    }
    // Mid-gesture the pointer owns the board.
    if (!layout_ || pointer_down_ || state_.drag) return KeyResult::Ignored;
    dismiss_history_notice();
    follow_puzzle();
    const bool was_shown = std::exchange(focus_shown_, true);
    nodes();
    const Screen* screen_before = &top_screen();
    const std::optional<FocusKey> focus_before = focus_key_;

    bool handled = false;
    if (asks_for_shortcuts(press)) {
        handled = !shortcuts_open_;
        show_shortcuts(true);
    } else if (shortcuts_open_) {
        handled = top_screen().key(*this, press, now);
    } else if (press.key == Key::Tab && !press.control && !press.alt) {
        handled = step_focus(press.shift ? -1 : 1);
    } else if ((press.key == Key::Enter || press.key == Key::Space) && !press.control &&
               !press.alt) {
        if (const std::optional<std::size_t> at = focus()) {
            activate(*at, now);
            handled = true;
        }
    } else if (press.key == Key::Escape) {
        handled = escape(now);
    } else {
        handled = screen().key(*this, press, now);
    }
    if (handled) {
        // Keys count as activity: the idle hint waits as it does after a press.
        last_press_ = now;
        mark_stale();
        nodes();
        // Only a focus moved on the same screen brings its control into sight: a panel opens at
        // its top, and Home or End scroll it without the focus dragging it back.
        const auto same = [](const std::optional<FocusKey>& a, const std::optional<FocusKey>& b) {
            if (!a || !b) return !a && !b;
            return a->matches(b->node);
        };
        if (&top_screen() == screen_before && !same(focus_before, focus_key_)) scroll_to_focus();
    }
    return handled || !was_shown ? KeyResult::Handled : KeyResult::Ignored;
}

void GameView::activate(std::size_t index, double now) {
    const std::vector<Node>& list = nodes();
    if (index >= list.size()) return;
    const Node node = list[index];
    if (node.focusable) set_focus(index);
    if (shortcuts_open_) {
        // The overlay's one control is its close button; nothing under it is pressed.
        if (node.tap == Control{control::HeaderButton{Header::Primary}}) show_shortcuts(false);
        return;
    }
    follow_puzzle();
    if (node.place_operator) {
        place_at_caret(*node.place_operator, now);
    } else if (node.tap) {
        tap(*node.tap, now);
    }
    mark_stale();
}

void GameView::tap(const Control& control, double now) {
    if (const auto* option = std::get_if<control::ThemeOption>(&control)) {
        choose_theme(option->choice);
    } else {
        carry_out(state_.tap(control, wall_), now);
    }
    mark_stale();
}

void GameView::show_shortcuts(bool shown) {
    if (shown && !shortcuts_open_) shortcuts_scroll_ = 0;  // it opens at its top
    shortcuts_open_ = shown;
    mark_stale();
}

void GameView::scroll_shortcuts(float to, float limit) {
    const float held = std::isfinite(to) ? std::clamp(to, 0.0f, limit) : 0.0f;
    if (held != shortcuts_scroll_) {
        shortcuts_scroll_ = held;
        mark_stale();
    }
}

bool GameView::escape(double now) {
    tap(screen().escape(), now);
    return true;
}

// ---- The board ----

bool GameView::board_key(const KeyPress& press, double now) {
    if (press.control && !press.alt) {
        const bool z = is_char(press, U'z');
        if (z && !press.shift) return undo(now) || decline(tr("Nothing to undo"));
        if ((z && press.shift) || is_char(press, U'y')) {
            return redo(now) || decline(tr("Nothing to redo"));
        }
        if (is_char(press, U'n')) return new_puzzle(now);
        return false;
    }
    if (press.control || press.alt) return false;

    if (press.key == Key::Character) {
        if (const std::optional<Op> op = typed_operator(press.character)) {
            return focus_row_if(place_at_caret(*op, now));
        }
        switch (press.character) {
            case U'n':
                // A stray letter must never cost an unsolved puzzle: N alone only moves on.
                if (state_.phase != Phase::Solved) return false;
                return new_puzzle(now);
            case U'h':
                tap(control::HeaderButton{Header::Second}, now);
                return true;
            case U's':
                tap(control::HeaderButton{Header::Share}, now);
                return true;
            case U'r':
                // Today's result again, over the solved board.
                if (!state_.result_card_available(wall_)) return false;
                tap(control::ResultCard{control::CardButton::Open}, now);
                return true;
            case U'd':
                // Back to today's daily puzzle from a solved detour.
                if (!state_.today_offered(wall_)) {
                    if (state_.daily_of == day_number(wall_)) {
                        return decline(tr("Today's puzzle is on the board"));
                    }
                    if (state_.todays_daily_solved(wall_)) {
                        return decline(tr("Today's puzzle is solved"));
                    }
                    return decline(tr("D goes back to today's puzzle once this one is solved"));
                }
                tap(control::ResultCard{control::CardButton::Today}, now);
                return true;
            case U't':
                open_from_board(control::MenuChoice::Statistics, now);
                return true;
            default:
                break;
        }
    }
    if (asks_for_help(press)) {
        open_from_board(control::MenuChoice::HowToPlay, now);
        return true;
    }

    const std::optional<std::size_t> at = focus();
    const bool on_row = at && nodes_[*at].role == NodeRole::Text;
    const std::size_t length = state_.row.size();
    const bool playing = !state_.drag && state_.phase == Phase::Playing;
    switch (press.key) {
        case Key::Backspace:
            if (focus_row_if(caret_ > 0 && take_out_at(caret_ - 1, now))) return true;
            return playing && decline(tr("No operator before the caret"));
        case Key::Delete:
            if (focus_row_if(take_out_at(caret_, now))) return true;
            return playing && decline(tr("No operator after the caret"));
        case Key::Left:
        case Key::Right: {
            const bool left = press.key == Key::Left;
            if (press.shift) {
                if (caret_ >= length) return false;
                if (left) return focus_row_if(caret_ > 0 && shift_block(caret_, caret_ - 1, now));
                return focus_row_if(caret_ + 1 < length && shift_block(caret_, caret_ + 1, now));
            }
            // Elsewhere on the board the arrows go from control to control, along the tray too.
            if (!on_row) return arrow_focus(press.key);
            const std::size_t before = caret_;
            caret_ = left ? (caret_ > 0 ? caret_ - 1 : 0) : std::min(caret_ + 1, length);
            return caret_ != before;
        }
        case Key::Home:
        case Key::End:
            if (!on_row) return false;
            caret_ = press.key == Key::Home ? 0 : length;
            return true;
        case Key::Up:
        case Key::Down:
            return arrow_focus(press.key);
        default:
            return false;
    }
}

// Statistics and help are the menu's, but a key pressed on the board opens them over the board:
// Escape then goes back where the key was pressed, as it does from the history and the shortcuts.
void GameView::open_from_board(control::MenuChoice choice, double now) {
    tap(control::HeaderButton{Header::Menu}, now);
    tap(control::MenuItem{choice}, now);
    if (state_.overlay != Overlay::Menu) state_.menu_beneath = false;
}

// A key that changed the row takes the focus there, so that the keys after it (Enter on a board
// it solved, the arrows) act where the player is working rather than on a button left focused.
bool GameView::focus_row_if(bool acted) {
    if (!acted) return false;
    mark_stale();
    const std::vector<Node>& list = nodes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].focusable && list[i].role == NodeRole::Text) {
            set_focus(i);
            break;
        }
    }
    return true;
}

bool GameView::new_puzzle(double now) {
    // While solved the skip button is gone and a tap on the board moves on.
    if (state_.phase == Phase::Playing) {
        tap(control::HeaderButton{Header::Primary}, now);
    } else {
        tap(control::Board{}, now);
    }
    return true;
}

bool GameView::menu_key(const KeyPress& press, double now) {
    if (press.control && !press.alt && is_char(press, U'n')) {
        tap(control::MenuMain{}, now);
        return new_puzzle(now);
    }
    if (press.control || press.alt) return false;
    if (asks_for_help(press)) {
        tap(control::MenuItem{control::MenuChoice::HowToPlay}, now);
        return true;
    }
    if (is_char(press, U'h')) {
        tap(control::MenuItem{control::MenuChoice::History}, now);
        return true;
    }
    if (is_char(press, U't')) {
        tap(control::MenuItem{control::MenuChoice::Statistics}, now);
        return true;
    }
    if (is_char(press, U'n') && state_.phase != Phase::Solved) return false;
    if (is_char(press, U'n') || is_char(press, U's')) {
        // The board's buttons are under the menu: close it and press there.
        tap(control::MenuMain{}, now);
        return board_key(press, now);
    }
    switch (press.key) {
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            return arrow_focus(press.key);
        default:
            return false;
    }
}

bool GameView::result_card_key(const KeyPress& press, double now) {
    if (press.control || press.alt) return false;
    const auto press_button = [&](control::CardButton button) {
        tap(control::ResultCard{button}, now);
        return true;
    };
    if (is_char(press, U's')) return press_button(control::CardButton::Share);
    if (is_char(press, U'n')) return press_button(control::CardButton::Next);
    if (is_char(press, U't')) return press_button(control::CardButton::Statistics);
    return panel_key(press, false);
}

bool GameView::panel_key(const KeyPress& press, bool pages) {
    if (press.control || press.alt) return false;
    switch (press.key) {
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            return arrow_focus(press.key);
        case Key::PageUp:
        case Key::PageDown:
        case Key::Home:
        case Key::End:
            return pages && page(press.key);
        default:
            return false;
    }
}

// ---- Moves made with keys: the same drag operations, picked up and dropped at once ----

bool GameView::place_at_caret(Op op, double now) {
    follow_puzzle();
    if (!screen().shows_caret() || state_.drag || !state_.can_place()) return false;
    const auto slot = std::find_if(state_.tray.begin(), state_.tray.end(), [op](const Slot& s) {
        return s.token.is_op() && s.token.as_op() == op;
    });
    if (slot == state_.tray.end()) return false;
    const std::size_t gap = std::min(caret_, state_.row.size());
    const std::vector<Slot> before = state_.row;
    carry_out(state_.begin_drag_from_tray(static_cast<std::size_t>(slot - state_.tray.begin()), gap,
                                          {}, {}),
              now);
    const uint64_t id = state_.drag ? state_.drag->slot_id : 0;
    finish_key_drag(false, now);
    remember_move(before, id, Outcome::Dropped);
    caret_ = gap + 1;
    follow_puzzle();
    return true;
}

bool GameView::take_out_at(std::size_t index, double now) {
    follow_puzzle();
    if (!screen().shows_caret() || state_.drag || state_.phase != Phase::Playing) return false;
    if (index >= state_.row.size() || !state_.row[index].token.is_op()) return false;
    const std::vector<Slot> before = state_.row;
    const uint64_t id = state_.row[index].id;
    carry_out(state_.begin_drag_from_row(index, {}, {}), now);
    finish_key_drag(true, now);
    remember_move(before, id, Outcome::OperatorRemoved);
    caret_ = index;
    follow_puzzle();
    return true;
}

bool GameView::shift_block(std::size_t from, std::size_t to, double now) {
    follow_puzzle();
    if (!screen().shows_caret() || state_.drag || state_.phase != Phase::Playing) return false;
    if (from >= state_.row.size() || to >= state_.row.size() || from == to) return false;
    const std::vector<Slot> before = state_.row;
    const uint64_t id = state_.row[from].id;
    carry_out(state_.begin_drag_from_row(from, {}, {}), now);
    state_.move_drag({}, to);
    finish_key_drag(false, now);
    remember_move(before, id, Outcome::Dropped);
    caret_ = to;
    follow_puzzle();
    return true;
}

void GameView::finish_key_drag(bool take_out, double now) {
    carry_out(state_.drop_drag(take_out, wall_), now);
    mark_stale();
}

// ---- Undo ----

void GameView::follow_puzzle() {
    if (!moves_puzzle_ || *moves_puzzle_ != state_.puzzle || moves_started_ != state_.started) {
        moves_puzzle_ = state_.puzzle;
        moves_started_ = state_.started;
        undo_.clear();
        redo_.clear();
        caret_ = 0;
    }
    if (state_.phase == Phase::Solved) {
        undo_.clear();
        redo_.clear();
    }
    caret_ = std::min(caret_, state_.row.size());
}

void GameView::remember_move(const std::vector<Slot>& before, uint64_t slot_id, Outcome) {
    if (replaying_) return;
    follow_puzzle();
    MoveStep step;
    step.from = index_of(before, slot_id);
    step.to = index_of(state_.row, slot_id);
    if (step.from == step.to) return;  // dropped where it was, or dragged out of the tray and back
    step.token = step.to ? state_.row[*step.to].token : before[*step.from].token;
    if (state_.phase == Phase::Solved) return;  // solving forgets the steps
    undo_.push_back(step);
    redo_.clear();
}

bool GameView::perform(const MoveStep& step, double now) {
    replaying_ = true;
    bool done = false;
    if (!step.from && step.to) {
        if (step.token.is_op()) {
            caret_ = *step.to;
            done = place_at_caret(step.token.as_op(), now);
        }
    } else if (step.from && !step.to) {
        done = *step.from < state_.row.size() && state_.row[*step.from].token == step.token &&
               take_out_at(*step.from, now);
    } else if (step.from && step.to) {
        done = *step.from < state_.row.size() && state_.row[*step.from].token == step.token &&
               shift_block(*step.from, *step.to, now);
    }
    replaying_ = false;
    return done;
}

bool GameView::decline(std::string_view why) {
    declined_ = why;
    ++declines_made_;
    return false;
}

bool GameView::undo(double now) {
    const bool done = step_through(undo_, redo_, true, now);
    undos_made_ += done ? 1 : 0;
    return done;
}

bool GameView::redo(double now) {
    const bool done = step_through(redo_, undo_, false, now);
    redos_made_ += done ? 1 : 0;
    return done;
}

// Takes the latest step off `from`, makes it (backwards for an undo) and keeps it on `to`.
bool GameView::step_through(std::vector<MoveStep>& from, std::vector<MoveStep>& to, bool backwards,
                            double now) {
    follow_puzzle();
    if (from.empty()) return false;
    const MoveStep step = from.back();
    from.pop_back();
    if (!perform(backwards ? MoveStep{step.token, step.to, step.from} : step, now)) {
        // The board no longer matches the step: the history is of no use any more.
        undo_.clear();
        redo_.clear();
        return false;
    }
    follow_puzzle();
    if (state_.phase == Phase::Playing) to.push_back(step);
    return true;
}

}  // namespace tallyrow
