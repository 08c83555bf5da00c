#include <cassert>
#include <variant>

#include "game/state/state.hpp"

namespace tallyrow {

namespace {

template <class T>
const T* as(const Control& c) {
    return std::get_if<T>(&c);
}

bool is_header(const Control& c, uint8_t index) {
    const auto* b = as<control::HeaderButton>(c);
    return b != nullptr && b->index == index;
}

}  // namespace

Outcome GameState::tap(const Control& c, const Clock& clock) {
    // History panel.
    if (panel_open && !settings_snapshot) {
        // Every tap closes the dialog; what it does depends on whether the dialog was shown.
        const bool dialog_was_shown = confirm_clear_open;
        confirm_clear_open = false;
        if (is_header(c, 0)) {
            panel_open = false;
            return Outcome::Redraw;
        }
        if (is_header(c, 1) && has_clearable(clock)) {
            if (dialog_was_shown) return clear_history(clock);
            confirm_clear_open = true;
            return Outcome::Redraw;
        }
        if (dialog_was_shown) {
            const auto* d = as<control::ClearDialog>(c);
            if (d != nullptr && d->button == control::DialogButton::Clear) {
                return clear_history(clock);
            }
            return Outcome::Redraw;
        }
        if (const auto* tab = as<control::HistoryTab>(c)) {
            assert(tab->filter <= FILTER_SKIPPED);
            if (tab->filter > FILTER_SKIPPED) return Outcome::Ignored;
            history_filter = tab->filter;
            history_scroll = 0.0f;
            return Outcome::Redraw;
        }
        if (const auto* li = as<control::HistoryListItem>(c)) {
            switch (li->item.kind) {
                case HistoryItem::Kind::PlayToday:
                    return play_today(clock);
                case HistoryItem::Kind::CarryOnToday:
                    panel_open = false;
                    menu_open = false;
                    return Outcome::Redraw;
                case HistoryItem::Kind::EntryRow:
                    if (li->share_area) return share_entry(li->item.value);
                    assert(li->item.value < history.size());
                    if (li->item.value >= history.size()) return Outcome::Ignored;
                    if (history[li->item.value].is_skipped()) {
                        return open_entry(li->item.value, clock);
                    }
                    return Outcome::Ignored;
                default:
                    return Outcome::Ignored;
            }
        }
        return Outcome::Ignored;
    }

    // Settings panel.
    if (panel_open) {
        if (is_header(c, 0)) return apply_settings(clock);
        if (const auto* place = as<control::SettingsPlace>(c)) {
            return edit_settings(place->row, place->item);
        }
        return Outcome::Ignored;
    }

    // Statistics panel.
    if (stats_open) {
        if (is_header(c, 0)) {
            stats_open = false;
            return Outcome::Redraw;
        }
        if (const auto* step = as<control::CalendarStep>(c))
            return step_calendar(step->step, clock);
        if (const auto* day = as<control::CalendarDay>(c)) return open_daily(day->day, clock);
        return Outcome::Ignored;
    }

    // Help.
    if (help_open) {
        if (is_header(c, 0)) {
            help_open = false;
            return Outcome::Redraw;
        }
        return Outcome::Ignored;
    }

    // Menu. It stays open under a panel or help and shows again when they close.
    if (menu_open) {
        if (as<control::MenuMain>(c) != nullptr) {
            menu_open = false;
            return Outcome::Redraw;
        }
        if (const auto* item = as<control::MenuItem>(c)) {
            switch (item->choice) {
                case control::MenuChoice::HowToPlay:
                    help_open = true;
                    return Outcome::Redraw;
                case control::MenuChoice::Settings:
                    return open_settings();
                case control::MenuChoice::History:
                    return open_history();
                case control::MenuChoice::Statistics:
                    return open_stats(clock);
            }
        }
        return Outcome::Ignored;
    }

    // Board.
    if (is_header(c, 1)) return open_history();
    if (is_header(c, 3)) {
        menu_open = true;
        return Outcome::Redraw;
    }
    if (is_header(c, 2)) return share_current();
    if (phase == Phase::Solved) return next_puzzle(clock);
    if (is_header(c, 0)) return skip_puzzle(clock);
    const auto* board = as<control::Board>(c);
    if (board == nullptr || !board->pickup) return Outcome::Ignored;
    const control::Pickup& p = *board->pickup;
    if (p.from == control::Pickup::From::Row) {
        return begin_drag_from_row(p.index, p.grab, p.pointer);
    }
    if (!can_place()) return Outcome::Ignored;
    return begin_drag_from_tray(p.index, p.insert_index, p.grab, p.pointer);
}

}  // namespace tallyrow
