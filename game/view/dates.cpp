// Dates in words, below the panels: the board's line under a past daily puzzle and the statistics
// panel's calendar both read them from here.
#include "game/view/dates.hpp"

#include "game/state/figures.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

// Each name is a translation call of its own, so that the catalogue's extraction finds every one.
// A month has two names: in a date ("3 December") and standing alone ("December 2026"), which
// languages that decline month names write differently.
std::string month_name(unsigned month, bool in_date) {
    switch (month) {
        case 1:
            return std::string(in_date ? tr_context("in a date", "January")
                                       : tr_context("standing alone", "January"));
        case 2:
            return std::string(in_date ? tr_context("in a date", "February")
                                       : tr_context("standing alone", "February"));
        case 3:
            return std::string(in_date ? tr_context("in a date", "March")
                                       : tr_context("standing alone", "March"));
        case 4:
            return std::string(in_date ? tr_context("in a date", "April")
                                       : tr_context("standing alone", "April"));
        case 5:
            return std::string(in_date ? tr_context("in a date", "May")
                                       : tr_context("standing alone", "May"));
        case 6:
            return std::string(in_date ? tr_context("in a date", "June")
                                       : tr_context("standing alone", "June"));
        case 7:
            return std::string(in_date ? tr_context("in a date", "July")
                                       : tr_context("standing alone", "July"));
        case 8:
            return std::string(in_date ? tr_context("in a date", "August")
                                       : tr_context("standing alone", "August"));
        case 9:
            return std::string(in_date ? tr_context("in a date", "September")
                                       : tr_context("standing alone", "September"));
        case 10:
            return std::string(in_date ? tr_context("in a date", "October")
                                       : tr_context("standing alone", "October"));
        case 11:
            return std::string(in_date ? tr_context("in a date", "November")
                                       : tr_context("standing alone", "November"));
        default:
            return std::string(in_date ? tr_context("in a date", "December")
                                       : tr_context("standing alone", "December"));
    }
}

std::string weekday_name(unsigned weekday) {
    switch (weekday % 7) {
        case 0:
            return std::string(tr("Monday"));
        case 1:
            return std::string(tr("Tuesday"));
        case 2:
            return std::string(tr("Wednesday"));
        case 3:
            return std::string(tr("Thursday"));
        case 4:
            return std::string(tr("Friday"));
        case 5:
            return std::string(tr("Saturday"));
        default:
            return std::string(tr("Sunday"));
    }
}

unsigned first_weekday() {
    // TRANSLATORS: the weekday a calendar's week starts on where the language is read, as a
    // number: 0 for Monday, 6 for Sunday (Brazil and the United States start on Sunday).
    const std::string_view first = tr_context("first day of the week", "0");
    if (first.size() == 1 && first[0] >= '0' && first[0] <= '6') {
        return static_cast<unsigned>(first[0] - '0');
    }
    return 0;
}

std::string weekday_short(unsigned weekday) {
    switch (weekday % 7) {
        case 0:
            return std::string(tr("Mon"));
        case 1:
            return std::string(tr("Tue"));
        case 2:
            return std::string(tr("Wed"));
        case 3:
            return std::string(tr("Thu"));
        case 4:
            return std::string(tr("Fri"));
        case 5:
            return std::string(tr("Sat"));
        default:
            return std::string(tr("Sun"));
    }
}

std::string day_of_month_text(unsigned date) {
    // TRANSLATORS: the first day of a month in a date ("1 January"); an ordinal where the
    // language writes one there (French 1er, Italian and Portuguese 1º), else 1.
    if (date == 1) return std::string(tr_context("the first of the month", "1"));
    return std::to_string(date);
}

std::string day_text(uint64_t day, bool with_year) {
    const uint32_t month = month_of_day(day);
    const std::string date = day_of_month_text(date_of_day(day));
    const std::string name = month_name(month % 12 + 1, true);
    if (!with_year) return fill(tr_context("day of the month, month", "{1} {2}"), {date, name});
    return fill(tr_context("day of the month, month, year", "{1} {2} {3}"),
                {date, name, std::to_string(1970 + month / 12)});
}

std::optional<std::string> past_daily_text(const GameState& state, const Clock& wall) {
    const std::optional<uint64_t> day = state.past_daily_day(wall);
    if (!day) return std::nullopt;
    const bool other_year = month_of_day(*day) / 12 != month_of_day(day_number(wall)) / 12;
    return day_text(*day, other_year);
}

}  // namespace tallyrow
