/*
 * Turns one tap on a control into one game operation, chosen by the overlay on top, and keeps the
 * small stack of overlays. `tap` routes on the stored overlay rather than on `shown`, so a clear
 * dialog left with nothing to clear still reaches `tap_history`. `open_overlay` and
 * `close_overlay` share `menu_beneath`, which records that a panel replaced the menu so that
 * closing the panel brings the menu back. Each handler tests the control's alternative with `as`
 * and returns `Ignored` for any control that does not belong to its screen.
 */
#include <cassert>
#include <variant>

#include "game/state/state.hpp"

namespace tallyrow {

namespace {

// Null when the control holds another alternative, so one chain of ifs can try each kind in turn.
template <class T>
const T* as(const Control& c) {
    return std::get_if<T>(&c);
}

// False for any control that is not a header button, so callers need no type test of their own.
bool is_header(const Control& c, Header button) {
    const auto* b = as<control::HeaderButton>(c);
    return b != nullptr && b->button == button;
}

}  // namespace

Overlay GameState::shown(const Clock& clock) const {
    if (overlay == Overlay::ClearDialog && !has_clearable(clock)) return Overlay::History;
    return overlay;
}

// Opening from the menu marks it as beneath. Opening from the board clears the mark. Opening from
// another panel, such as the dialog over history, keeps the mark as it was.
void GameState::open_overlay(Overlay shown) {
    if (overlay == Overlay::Menu) menu_beneath = true;
    if (overlay == Overlay::None) menu_beneath = false;
    overlay = shown;
}

void GameState::close_overlay() {
    switch (overlay) {
        // The dialog returns to its history panel and leaves `menu_beneath` alone, so a later
        // close of the history still finds the menu.
        case Overlay::ClearDialog:
            overlay = Overlay::History;
            return;
        // Closing the panel drops the edit snapshot and the example puzzle; `apply_settings` is
        // the route that keeps edits.
        case Overlay::Settings:
            settings_snapshot.reset();
            preview.reset();
            break;
        default:
            break;
    }
    // The menu itself never comes back as its own beneath; closing it leads to the board.
    overlay = menu_beneath && overlay != Overlay::Menu ? Overlay::Menu : Overlay::None;
    menu_beneath = false;
}

void GameState::close_overlays() {
    settings_snapshot.reset();
    preview.reset();
    overlay = Overlay::None;
    menu_beneath = false;
}

// Each branch gives the overlay's only controls; a tap on a control an overlay does not offer is
// ignored and never falls through to the board.
Outcome GameState::tap(const Control& c, const Clock& clock) {
    switch (overlay) {
        case Overlay::History:
        case Overlay::ClearDialog:
            return tap_history(c, clock);
        case Overlay::Settings:
            // Primary applies the edits and is the only way out of the settings panel here.
            if (is_header(c, Header::Primary)) return apply_settings(clock);
            if (const auto* place = as<control::SettingsPlace>(c)) {
                return edit_settings(place->row, place->item);
            }
            return Outcome::Ignored;
        case Overlay::Statistics:
            if (is_header(c, Header::Primary)) {
                close_overlay();
                return Outcome::Redraw;
            }
            if (const auto* step = as<control::CalendarStep>(c)) {
                return step_calendar(step->step, clock);
            }
            if (const auto* day = as<control::CalendarDay>(c)) return open_daily(day->day, clock);
            return Outcome::Ignored;
        case Overlay::Help:
            if (is_header(c, Header::Primary)) {
                close_overlay();
                return Outcome::Redraw;
            }
            return Outcome::Ignored;
        case Overlay::Menu:
            return tap_menu(c, clock);
        case Overlay::ResultCard:
            return tap_result_card(c, clock);
        case Overlay::None:
            break;
    }
    return tap_board(c, clock);
}

Outcome GameState::tap_result_card(const Control& c, const Clock& clock) {
    const auto* card = as<control::ResultCard>(c);
    // Primary and the card's own close button both do the same thing.
    if (is_header(c, Header::Primary) || (card && card->button == control::CardButton::Close)) {
        close_overlay();
        return Outcome::Redraw;
    }
    if (card == nullptr) return Outcome::Ignored;
    switch (card->button) {
        case control::CardButton::Share:
            return share_daily_result(clock);
        case control::CardButton::Next:
            // Both leave the card's stack for the board first, so no menu comes back when the
            // statistics panel closes.
            close_overlays();
            return next_puzzle(clock);
        case control::CardButton::Statistics:
            // Over the board: closing the panel shows the solved board.
            close_overlays();
            return open_stats(clock);
        default:
            return Outcome::Ignored;
    }
}

Outcome GameState::tap_history(const Control& c, const Clock& clock) {
    // Every tap closes the dialog; what it does depends on whether the dialog was shown.
    const bool dialog_was_shown = overlay == Overlay::ClearDialog;
    // A tap on anything dismisses the dialog first. Pressing Second again while it is open
    // therefore confirms the clear, and any other control simply closes it.
    if (dialog_was_shown) close_overlay();
    if (is_header(c, Header::Primary)) {
        close_overlay();
        return Outcome::Redraw;
    }
    // Without anything to clear, Second neither opens the dialog nor clears; the tap falls to the
    // tests below.
    if (is_header(c, Header::Second) && has_clearable(clock)) {
        if (dialog_was_shown) return clear_history(clock);
        open_overlay(Overlay::ClearDialog);
        return Outcome::Redraw;
    }
    if (dialog_was_shown) {
        const auto* d = as<control::ClearDialog>(c);
        if (d != nullptr && d->button == control::DialogButton::Clear) {
            return clear_history(clock);
        }
        // Any other tap while the dialog was open only dismisses it.
        return Outcome::Redraw;
    }
    if (const auto* tab = as<control::HistoryTab>(c)) {
        assert(tab->filter <= FILTER_SKIPPED);
        if (tab->filter > FILTER_SKIPPED) return Outcome::Ignored;
        history_filter = tab->filter;
        // A new tab starts its list from the top.
        history_scroll = 0.0f;
        return Outcome::Redraw;
    }
    if (const auto* li = as<control::HistoryListItem>(c)) {
        switch (li->item.kind) {
            case HistoryItem::Kind::PlayToday:
                return play_today(clock);
            case HistoryItem::Kind::CarryOnToday:
                close_overlays();
                return Outcome::Redraw;
            case HistoryItem::Kind::EntryRow:
                // The share area of a row shares that entry whether it was solved or skipped.
                if (li->share_area) return share_entry(li->item.value);
                assert(li->item.value < history.size());
                if (li->item.value >= history.size()) return Outcome::Ignored;
                // Only skipped entries reopen; a tap on a solved row does nothing.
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

// The menu stays beneath a panel or help opened from it and shows again when they close.
Outcome GameState::tap_menu(const Control& c, const Clock& clock) {
    if (as<control::MenuMain>(c) != nullptr) {
        close_overlay();
        return Outcome::Redraw;
    }
    if (const auto* item = as<control::MenuItem>(c)) {
        switch (item->choice) {
            case control::MenuChoice::HowToPlay:
                open_overlay(Overlay::Help);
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

// Header buttons and the result-card strip are checked before the phase, so they work on a solved
// board too.
Outcome GameState::tap_board(const Control& c, const Clock& clock) {
    if (is_header(c, Header::Second)) return open_history();
    if (is_header(c, Header::Menu)) {
        open_overlay(Overlay::Menu);
        return Outcome::Redraw;
    }
    if (is_header(c, Header::Share)) return share_current();
    if (const auto* card = as<control::ResultCard>(c)) {
        if (card->button == control::CardButton::Open) return open_result_card(clock);
        // The way back to today's puzzle only acts while `today_offered` holds.
        if (card->button == control::CardButton::Today && today_offered(clock)) {
            return play_today(clock);
        }
        return Outcome::Ignored;
    }
    // Once solved, any other tap, Primary or a pickup included, moves on to the next puzzle.
    if (phase == Phase::Solved) return next_puzzle(clock);
    if (is_header(c, Header::Primary)) return skip_puzzle(clock);
    const auto* board = as<control::Board>(c);
    if (board == nullptr || !board->pickup) return Outcome::Ignored;
    const control::Pickup& p = *board->pickup;
    if (p.from == control::Pickup::From::Row) {
        return begin_drag_from_row(p.index, p.grab, p.pointer);
    }
    // A block in the row can always be picked up, but a tray operator only when `can_place` allows
    // another.
    if (!can_place()) return Outcome::Ignored;
    return begin_drag_from_tray(p.index, p.insert_index, p.grab, p.pointer);
}

}  // namespace tallyrow
