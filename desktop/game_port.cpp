#include "desktop/game_port.hpp"

#include <chrono>

namespace tallyrow {

double SystemClock::seconds_since_epoch() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

GamePort::GamePort(std::unique_ptr<Host> host)
    : GamePort(std::move(host), std::make_unique<SystemClock>()) {}

GamePort::GamePort(std::unique_ptr<Host> host, std::unique_ptr<Clock> wall)
    : wall_(std::move(wall)),
      view_(std::make_unique<GameView>(GameView::restore(std::move(host), *wall_, measure_))) {}

GamePort::GamePort(std::unique_ptr<Host> host, GameState state, const Theme& theme,
                   std::unique_ptr<Clock> wall)
    : wall_(std::move(wall)),
      view_(
          std::make_unique<GameView>(std::move(host), std::move(state), theme, *wall_, measure_)) {}

Frame GamePort::draw(float width, float height, double now) {
    return view_->draw(width, height, now);
}

void GamePort::press(Point p, double now) {
    view_->press(p, now);
}
void GamePort::move(Point p, double now) {
    view_->move(p, now);
}
void GamePort::release(Point p, double now) {
    view_->release(p, now);
}
void GamePort::cancel(double now) {
    view_->cancel(now);
}

void GamePort::wheel(Point p, float delta, WheelUnit unit, double now) {
    view_->wheel(p, delta, unit == WheelUnit::Lines ? ScrollUnit::Lines : ScrollUnit::Pixels, now);
}

bool GamePort::open_link(const std::string& link, double now) {
    return view_->open_link(link, now);
}

std::optional<std::string> GamePort::take_clipboard_text() {
    return view_->take_clipboard_text();
}

}  // namespace tallyrow
