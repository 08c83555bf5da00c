// The keyboard focus: which node it is on, how Tab and the arrow keys move it, how a scrolling
// panel follows it, and how it is drawn.
#include <algorithm>
#include <cmath>

#include "game/view/board.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/save_notice.hpp"
#include "game/view/screens.hpp"
#include "game/view/view.hpp"

namespace tallyrow {

namespace {

Point centre_of(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The list a node is in (its item, or a button in an item), if any.
std::optional<std::size_t> list_of(const std::vector<Node>& list, std::size_t i) {
    for (std::optional<std::size_t> at = list[i].parent; at && *at < i; at = list[*at].parent) {
        if (list[*at].role == NodeRole::List) return at;
        i = *at;
    }
    return std::nullopt;
}

bool in_sight(const Node& n) {
    return n.clip && n.rect.y >= n.clip->y - 0.5f &&
           n.rect.y + n.rect.h <= n.clip->y + n.clip->h + 0.5f;
}

// The items of list `at` that take the focus, in order.
std::vector<std::size_t> items_of(const std::vector<Node>& list, std::size_t at) {
    std::vector<std::size_t> items;
    for (std::size_t i = at + 1; i < list.size(); ++i) {
        if (list[i].focusable && list[i].role == NodeRole::ListItem && list[i].parent == at) {
            items.push_back(i);
        }
    }
    return items;
}

}  // namespace

std::vector<Node> GameView::build_nodes() const {
    if (!layout_) return {};
    const Layout& layout = *layout_;
    std::vector<Node> list = top_screen().nodes(query(layout));
    // The row reads its own words, a character to each box; every other text is said as it is
    // meant.
    for (Node& node : list) {
        if (node.role == NodeRole::Text) continue;
        node.name = spoken_text(node.name);
        node.description = spoken_text(node.description);
    }
    // The copy notice stands over whatever screen is shown, last in reading order.
    if (notice_until_) {
        Node notice;
        notice.role = NodeRole::Notice;
        notice.name = tr("Link copied");
        notice.id = "notice";
        notice.rect = copy_notice_box(layout);
        notice.group = list.empty() ? 0 : list.back().group + 1;
        list.push_back(std::move(notice));
    }
    if (auto problem = save_problem()) {
        Node notice;
        notice.role = NodeRole::Notice;
        notice.rect = save_notice_box(layout, measure_, *problem);
        notice.name = std::move(*problem);
        notice.id = "save-problem";
        notice.group = list.empty() ? 0 : list.back().group + 1;
        list.push_back(std::move(notice));
    }
    if (auto lost = history_notice()) {
        Node notice;
        notice.role = NodeRole::Notice;
        notice.rect = save_notice_box(layout, measure_, *lost, save_problem() ? 1 : 0);
        notice.name = std::move(*lost);
        notice.id = "history-damaged";
        notice.group = list.empty() ? 0 : list.back().group + 1;
        list.push_back(std::move(notice));
    }
    return list;
}

const std::vector<Node>& GameView::nodes() const {
    if (nodes_stale_) {
        nodes_ = build_nodes();
        nodes_stale_ = false;
        resolve_focus();
    }
    return nodes_;
}

std::optional<std::size_t> GameView::focus() const {
    nodes();
    return focus_index_;
}

std::optional<std::size_t> GameView::default_focus() const {
    if (!layout_) return std::nullopt;
    const Screen& shown = top_screen();
    const ScreenQuery q = query(*layout_);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].focusable && shown.first_focus(nodes_[i], q)) return i;
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].focusable) return i;
    }
    return std::nullopt;
}

void GameView::resolve_focus() const {
    const Screen* shown = &top_screen();
    const std::optional<std::size_t> before = focus_index_;
    const Screen* focus_screen_before = focus_screen_;
    if (shown != focus_screen_) {
        if (focus_screen_ != nullptr) screen_focus_[focus_screen_] = focus_key_;
        focus_key_ = screen_focus_[shown];
        focus_screen_ = shown;
    }
    const bool same_screen = before.has_value() && shown == focus_screen_before;
    focus_index_.reset();
    if (focus_key_) {
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].focusable && focus_key_->matches(nodes_[i])) {
                focus_index_ = i;
                break;
            }
        }
    }
    // A control that became unavailable under the focus (a step at its limit) keeps it until
    // the player moves on: the value it reached is heard, and the next Enter does nothing
    // rather than the opposite step. It has left the Tab order, so it is not found again.
    if (!focus_index_ && focus_key_ && same_screen) {
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].dimmed && nodes_[i].tap && focus_key_->matches(nodes_[i])) {
                focus_index_ = i;
                break;
            }
        }
    }
    // The focused control went away (a tray block used up, a button hidden): on the board the
    // focus goes back to the row, elsewhere to the nearest control that is left.
    if (!focus_index_ && focus_key_ && before && shown->focus_to_neighbour() && !nodes_.empty()) {
        const std::size_t from = std::min(*before, nodes_.size() - 1);
        // A step button that reached its limit hands the focus to its row's other step.
        for (std::size_t i = 0; i < nodes_.size() && !focus_index_; ++i) {
            if (nodes_[i].focusable && nodes_[i].group == nodes_[from].group) focus_index_ = i;
        }
        for (std::size_t i = from; i < nodes_.size() && !focus_index_; ++i) {
            if (nodes_[i].focusable) focus_index_ = i;
        }
        for (std::size_t i = from + 1; i-- > 0 && !focus_index_;) {
            if (nodes_[i].focusable) focus_index_ = i;
        }
    }
    if (!focus_index_) focus_index_ = default_focus();
    if (focus_index_) {
        const Node& node = nodes_[*focus_index_];
        focus_key_ = FocusKey{node};
        nodes_[*focus_index_].focused = true;
        if (node.role == NodeRole::ListItem && list_of(nodes_, *focus_index_))
            list_focus_ = focus_key_;
    } else {
        focus_key_.reset();
    }
}

void GameView::set_focus(std::size_t index) {
    const std::vector<Node>& list = nodes();
    if (index >= list.size() || !list[index].focusable) return;
    focus_key_ = FocusKey{list[index]};
    mark_stale();
    nodes();
}

// ---- Moving the focus ----

bool GameView::step_focus(int direction) {
    const std::vector<Node>& list = nodes();
    const std::size_t n = list.size();
    if (n == 0) return false;
    const std::optional<std::size_t> from_list =
        focus_index_ ? list_of(list, *focus_index_) : std::nullopt;
    std::size_t i = focus_index_.value_or(direction > 0 ? n - 1 : 0);
    for (std::size_t tries = 0; tries < n; ++tries) {
        i = direction > 0 ? (i + 1) % n : (i + n - 1) % n;
        if (!list[i].focusable) continue;
        if (list[i].tab_stop) {
            set_focus(i);
            return true;
        }
        // A list is one stop: Tab leaves it whole, and enters it on the item it was left on,
        // else on the first one in sight.
        const std::optional<std::size_t> in = list_of(list, i);
        if (!in || in == from_list) continue;
        const std::vector<std::size_t> items = items_of(list, *in);
        if (items.empty()) continue;
        std::optional<std::size_t> to;
        for (const std::size_t k : items) {
            if (!to && list_focus_ && list_focus_->matches(list[k])) to = k;
        }
        for (const std::size_t k : items) {
            if (!to && in_sight(list[k])) to = k;
        }
        set_focus(to.value_or(items.front()));
        return true;
    }
    return false;
}

bool GameView::arrow_focus(Key key) {
    const std::vector<Node>& list = nodes();
    if (!focus_index_) return false;
    const std::size_t at = *focus_index_;
    const std::size_t group = list[at].group;
    const int direction = key == Key::Left || key == Key::Up ? -1 : 1;
    const auto next = [&](std::size_t i) -> std::optional<std::size_t> {
        if (direction < 0) return i == 0 ? std::nullopt : std::optional<std::size_t>(i - 1);
        return i + 1 < list.size() ? std::optional<std::size_t>(i + 1) : std::nullopt;
    };
    if (key == Key::Left || key == Key::Right) {
        for (auto i = next(at); i && list[*i].group == group; i = next(*i)) {
            if (list[*i].focusable) {
                set_focus(*i);
                return true;
            }
        }
        return false;
    }
    // Up and Down: into the neighbouring group that has a control, to the one nearest across;
    // within a list, to its neighbouring item, never out of the list.
    const std::optional<std::size_t> in = list_of(list, at);
    std::optional<std::size_t> target_group;
    for (auto i = next(at); i; i = next(*i)) {
        if (in && list_of(list, *i) != in) break;
        if (list[*i].focusable && list[*i].group != group) {
            target_group = list[*i].group;
            break;
        }
    }
    if (!target_group) return false;
    const float x = centre_of(list[at].rect).x;
    std::optional<std::size_t> best;
    float best_distance = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].focusable || list[i].group != *target_group) continue;
        const float d = std::abs(centre_of(list[i].rect).x - x);
        if (!best || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    set_focus(*best);
    return true;
}

// ---- Scrolling panels ----

void GameView::scroll_to_focus() {
    if (!layout_ || !panel_scrolls()) return;
    const std::vector<Node>& list = nodes();
    if (!focus_index_ || !list[*focus_index_].clip) return;
    const Rect& r = list[*focus_index_].rect;
    const Rect& clip = *list[*focus_index_].clip;
    // A settings place shows with the title above it.
    const float above = screen().focus_lead(*layout_);
    float scroll = state_.history_scroll;
    if (r.y - above < clip.y) {
        scroll -= clip.y - (r.y - above);
    } else if (r.y + r.h > clip.y + clip.h) {
        scroll += std::min(r.y + r.h - (clip.y + clip.h), r.y - above - clip.y);
    }
    scroll = std::clamp(scroll, 0.0f, max_scroll(*layout_));
    if (scroll != state_.history_scroll) {
        state_.history_scroll = scroll;
        mark_stale();
    }
}

bool GameView::page(Key key) {
    if (!layout_ || !panel_scrolls()) return false;
    const float limit = max_scroll(*layout_);
    const std::vector<Node>& before = nodes();
    // In a list, Home and End go to its first and last item, with the list at its top or end.
    const std::optional<std::size_t> in = focus_index_ && (key == Key::Home || key == Key::End)
                                              ? list_of(before, *focus_index_)
                                              : std::nullopt;
    if (in) {
        const std::vector<std::size_t> items = items_of(before, *in);
        if (items.empty()) return false;
        const std::size_t to = key == Key::Home ? items.front() : items.back();
        state_.history_scroll = key == Key::Home ? 0.0f : limit;
        set_focus(to);
        return true;
    }
    float visible = layout_->height;
    for (const Node& node : before) {
        if (node.clip) visible = node.clip->h;
    }
    float scroll = std::clamp(state_.history_scroll, 0.0f, limit);
    switch (key) {
        case Key::PageUp:
            scroll -= 0.9f * visible;
            break;
        case Key::PageDown:
            scroll += 0.9f * visible;
            break;
        case Key::Home:
            scroll = 0;
            break;
        default:
            scroll = limit;
            break;
    }
    state_.history_scroll = std::clamp(scroll, 0.0f, limit);
    mark_stale();
    // A focus that scrolled out of sight moves to the first control in sight.
    const std::vector<Node>& list = nodes();
    if (!focus_index_ || !list[*focus_index_].clip) return true;
    if (in_sight(list[*focus_index_])) return true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].focusable && in_sight(list[i])) {
            set_focus(i);
            return true;
        }
    }
    // Nothing of the list to press in sight (the statistics panel's figures): the header's.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].focusable && !list[i].clip) {
            set_focus(i);
            break;
        }
    }
    return true;
}

// ---- Drawing ----

void GameView::draw_focus(std::vector<Element>& out, const Layout& layout) {
    const std::vector<Node>& list = nodes();
    const float N = layout.block, G = layout.gap, S = layout.header_size();
    const Color ink = theme_.ink;
    const bool board = top_screen().shows_caret();
    const std::optional<std::size_t> at = focus_index_;
    const bool on_row = board && at && list[*at].role == NodeRole::Text;

    // The caret shows wherever the focus is on the board, so that a tray block pressed with Enter
    // visibly goes where it stands.
    if (board && state_.phase == Phase::Playing) {
        const float x = row_left(state_, layout) + static_cast<float>(caret_) * (N + G) - G / 2;
        const float w = std::max(2.5f, 0.045f * N);
        const float top = layout.row_y - 0.12f * N, height = 1.24f * N;
        const float serif = std::max(4 * w, 0.22f * N);
        out.emplace_back(BoxElement{Rect{x - w / 2, top, w, height}, ink, w / 2, 0, {}});
        out.emplace_back(BoxElement{Rect{x - serif / 2, top, serif, w}, ink, w / 2, 0, {}});
        out.emplace_back(
            BoxElement{Rect{x - serif / 2, top + height - w, serif, w}, ink, w / 2, 0, {}});
        if (on_row) return;
    }
    if (!at) return;
    const Node& node = list[*at];
    // A ring just outside the control, with a gap of background between, so that it shows on any
    // face colour.
    const float width = std::max(2.5f, 0.06f * S);
    const float outset = std::max(3.0f, 0.06f * S) + width;
    const Rect& r = node.rect;
    Rect outer{r.x - outset, r.y - outset, r.w + 2 * outset, r.h + 2 * outset};
    float radius = 0.18f * std::min(r.w, r.h) + outset;
    const auto* entry = node.tap ? std::get_if<control::HistoryListItem>(&*node.tap) : nullptr;
    if (entry != nullptr) {
        if (const std::optional<Rect> around = history_entry_ring(*entry, r, layout, width)) {
            outer = *around;
            radius = entry->share_area ? 0.3f * std::min(outer.w, outer.h) : radius;
        }
    }
    // Held inside the window, or the list that shows the node, so that no side is cut off.
    const Rect bounds = node.clip.value_or(Rect{0, 0, layout.width, layout.height});
    const float left = std::max(outer.x, bounds.x + width / 2);
    const float top = std::max(outer.y, bounds.y + width / 2);
    const float right = std::min(outer.x + outer.w, bounds.x + bounds.w - width / 2);
    const float bottom = std::min(outer.y + outer.h, bounds.y + bounds.h - width / 2);
    if (!(right > left && bottom > top)) return;
    const Rect ring{left, top, right - left, bottom - top};
    if (node.clip) out.emplace_back(PushClip{*node.clip});
    out.emplace_back(BoxElement{ring, Color{0, 0}, radius, width, ink});
    if (node.clip) out.emplace_back(PopClip{});
}

}  // namespace tallyrow
