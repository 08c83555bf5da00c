// Keys of the statistics panel: the arrows move by day and week, Page Up and Page Down by month.
#include <variant>

#include "game/view/view.hpp"

namespace tallyrow {

namespace {

const control::CalendarDay* day_of(const Node& node) {
    return node.tap ? std::get_if<control::CalendarDay>(&*node.tap) : nullptr;
}

}  // namespace

bool GameView::stats_key(const KeyPress& press, double now) {
    if (press.control || press.alt) return false;
    // Left and Right go from day to day, on across weeks and into the month before or after.
    const auto step_day = [&](int step) {
        const std::optional<std::size_t> focused = focus();
        if (!focused || !day_of(nodes_[*focused])) return arrow_focus(press.key);
        std::optional<std::size_t> before, after;
        bool passed = false;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (!day_of(nodes_[i])) continue;
            if (i == *focused) {
                passed = true;
            } else if (!passed) {
                before = i;
            } else if (!after) {
                after = i;
            }
        }
        if (const std::optional<std::size_t> next = step < 0 ? before : after) {
            set_focus(*next);
            return true;
        }
        const uint32_t month = state_.calendar_month;
        tap(control::CalendarStep{static_cast<int8_t>(step)}, now);
        if (state_.calendar_month == month) return false;
        const std::vector<Node>& list = nodes();
        std::optional<std::size_t> to;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!day_of(list[i])) continue;
            to = i;
            if (step > 0) break;
        }
        if (to) set_focus(*to);
        return true;
    };
    switch (press.key) {
        case Key::Left:
            return step_day(-1);
        case Key::Right:
            return step_day(1);
        case Key::Up:
        case Key::Down:
            return arrow_focus(press.key);
        case Key::Home:
        case Key::End:
            return page(press.key);
        case Key::PageUp:
        case Key::PageDown:
            break;
        default:
            return false;
    }
    // Off the calendar the page keys scroll the panel.
    const std::optional<std::size_t> focused = focus();
    if (!focused || !day_of(nodes_[*focused])) return page(press.key);
    // The focus keeps its date in the month moved to, or the month's last day when it is shorter.
    std::optional<std::size_t> date;
    std::size_t count = 0;
    const std::optional<std::size_t> at = focused;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!day_of(nodes_[i])) continue;
        if (at && *at == i) date = count;
        ++count;
    }
    const uint32_t before = state_.calendar_month;
    tap(control::CalendarStep{static_cast<int8_t>(press.key == Key::PageUp ? -1 : 1)}, now);
    if (state_.calendar_month == before) return false;
    if (!date) return true;
    const std::vector<Node>& list = nodes();
    std::optional<std::size_t> last;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!day_of(list[i])) continue;
        last = i;
        if (seen++ == *date) break;
    }
    if (last) set_focus(*last);
    return true;
}

}  // namespace tallyrow
