/*
 * Adapts GameView to the desktop viewport. The constructors build the view from the host's stored
 * documents and a wall clock, and most calls are then forwarded to it. Press, release, key and
 * activate go through heard. While accessibility is active, heard takes a speech mark, runs the
 * input, and keeps what changed in announcement_ and undone_. A press that begins a drag keeps its
 * mark until the input that ends the drag. draw logs the save and history notices as they appear
 * or go, queuing them to be spoken, and each take_ method hands a pending value out once and
 * clears it.
 */
#include "desktop/game_port.hpp"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include <QAccessible>

#include "desktop/log.hpp"
#include "game/view/speech.hpp"

#include "game/store/restore.hpp"

namespace tallyrow {

double SystemClock::seconds_since_epoch() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

GamePort::GamePort(std::unique_ptr<Host> host)
    : GamePort(std::move(host), std::make_unique<SystemClock>()) {}

GamePort::GamePort(std::unique_ptr<Host> host, std::unique_ptr<Clock> wall)
    : wall_(std::move(wall)) {
    // load runs before restore_game and before host is moved into the view; first_start_ is true
    // when no "tallyrow/game" document is stored.
    first_start_ = !host->load("tallyrow/game");
    Restored restored = restore_game(*host, *wall_);
    view_ = std::make_unique<GameView>(std::move(host), std::move(restored.state),
                                       theme_by_name(restored.theme), *wall_, measure_);
    // Without a palette in the theme document the desktop's colour scheme decides.
    view_->set_theme_choice(restored.theme_chosen ? theme_choice_of(restored.theme)
                                                  : ThemeChoice::Desktop);
    if (restored.history_damaged) view_->show_history_notice();
}

GamePort::GamePort(std::unique_ptr<Host> host, GameState state, const Theme& theme,
                   std::unique_ptr<Clock> wall)
    : wall_(std::move(wall)),
      view_(
          std::make_unique<GameView>(std::move(host), std::move(state), theme, *wall_, measure_)) {}

template <class Input>
void GamePort::heard(Input&& input) {
    // Nobody to tell: the input alone.
    if (!QAccessible::isActive()) {
        input();
        return;
    }
    // A drag is told of once, at its drop, from the game as its press found it.
    SpeechMark before = drag_mark_ ? std::move(*drag_mark_) : speech_mark(*view_);
    drag_mark_.reset();
    input();
    // While the drag continues, the mark goes back for the input that drops it, and nothing is
    // announced yet.
    if (view_->state().drag) {
        drag_mark_ = std::move(before);
        return;
    }
    if (std::optional<std::string> said = speech_since(before, *view_)) {
        announcement_ = std::move(said);
    }
    // Any change in either undo or redo count sets the flag that take_undone hands out.
    if (view_->undos_made() != before.undos_made || view_->redos_made() != before.redos_made) {
        undone_ = true;
    }
}

Frame GamePort::draw(float width, float height, double now) {
    Frame frame = view_->draw(width, height, now);
    // The notice's comings and goings in the log, where a test or a bug report can see them.
    if (auto problem = view_->save_problem(); problem != shown_problem_) {
        if (problem) {
            game_logger()->debug("save notice shown: {}", *problem);
            // A screen reader hears the notice once, when it comes.
            if (QAccessible::isActive()) announcement_ = *problem;
        } else {
            game_logger()->debug("save notice gone");
        }
        shown_problem_ = std::move(problem);
    }
    if (auto lost = view_->history_notice(); lost.has_value() != history_notice_shown_) {
        if (lost) {
            game_logger()->debug("history notice shown: {}", *lost);
            // The save notice set above wins: the history notice is queued only when nothing else
            // is waiting to be said.
            if (QAccessible::isActive() && !announcement_) announcement_ = *lost;
        }
        history_notice_shown_ = lost.has_value();
    }
    return frame;
}

void GamePort::press(Point p, double now) {
    heard([&] { view_->press(p, now); });
}
void GamePort::move(Point p, double now) {
    // Moves bypass heard, so nothing is announced mid-drag.
    view_->move(p, now);
}
void GamePort::release(Point p, double now) {
    heard([&] { view_->release(p, now); });
}
void GamePort::cancel(double now) {
    view_->cancel(now);
    // Dropping the mark keeps an abandoned drag from shaping what the next input announces.
    drag_mark_.reset();
}

void GamePort::wheel(Point p, float delta, WheelUnit unit, double now) {
    view_->wheel(p, delta, unit == WheelUnit::Lines ? ScrollUnit::Lines : ScrollUnit::Pixels, now);
}

KeyResult GamePort::key(const KeyPress& press, double now) {
    KeyResult result = KeyResult::Ignored;
    heard([&] { result = view_->key(press, now); });
    return result;
}

bool GamePort::open_link(const std::string& link, double now) {
    return view_->open_link(link, now);
}

bool GamePort::save_before_close() {
    if (view_->save_before_close()) return true;
    // Without problem text from the view, a fixed sentence is logged instead.
    game_logger()->error("{} The window stays open: close it again to quit without saving.",
                         view_->save_problem().value_or("Your progress can't be saved."));
    return false;
}

void GamePort::set_desktop_style(const DesktopStyle& style) {
    view_->set_reduced_motion(style.fewer_animations);
    // Kept also while a palette is chosen: choosing "Like the desktop" later shows it at once.
    view_->set_desktop_dark(style.dark);
}

std::optional<std::string> GamePort::take_clipboard_text() {
    return view_->take_clipboard_text();
}

std::vector<Node> GamePort::nodes() {
    return view_->nodes();
}

void GamePort::activate(std::size_t index, double now) {
    heard([&] { view_->activate(index, now); });
}

std::optional<std::string> GamePort::take_announcement() {
    return std::exchange(announcement_, std::nullopt);
}

bool GamePort::take_undone() {
    return std::exchange(undone_, false);
}

std::optional<std::string> GamePort::take_first_read_note() {
    // The note is returned only on the first call after a first start; later calls get nothing.
    if (!std::exchange(first_start_, false)) return std::nullopt;
    return first_start_note();
}

void GamePort::focus_node(std::size_t index) {
    view_->set_focus(index);
}

namespace {

// Finds the first Text node. The caret methods below do nothing, or return nothing, when no such
// node is present.
std::optional<std::size_t> row_node(const std::vector<Node>& nodes) {
    const auto it = std::find_if(nodes.begin(), nodes.end(),
                                 [](const Node& n) { return n.role == NodeRole::Text; });
    if (it == nodes.end()) return std::nullopt;
    return static_cast<std::size_t>(it - nodes.begin());
}

}  // namespace

std::optional<std::size_t> GamePort::caret_offset() {
    if (!row_node(view_->nodes())) return std::nullopt;
    // The caret is converted to a character offset over the row's tokens; caret_gap maps an offset
    // back to a caret.
    return caret_character(view_->state().row_tokens(), view_->caret());
}

void GamePort::set_caret_offset(std::size_t offset, double) {
    if (!row_node(view_->nodes())) return;
    view_->place_caret(caret_gap(view_->state().row_tokens(), offset));
}

}  // namespace tallyrow
