// Keys of the statistics panel: the arrows move by day, Page Up and Page Down by month.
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
    switch (press.key) {
        case Key::Left:
        case Key::Right:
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
