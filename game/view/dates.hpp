// Dates in words: month and weekday names, and the day of a daily puzzle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/state/state.hpp"

namespace tallyrow {

// Month 1 to 12 (any other: December), in a date ("3 December") or standing alone ("December
// 2026"), which languages that decline month names write differently.
std::string month_name(unsigned month, bool in_date);
// "Monday" … "Sunday" and "Mon" … "Sun", from 0 for Monday.
std::string weekday_name(unsigned weekday);
std::string weekday_short(unsigned weekday);
// The weekday a calendar's week starts on where the player's language is read (0 for Monday, 6
// for Sunday): its catalogue says, and English weeks start on Monday.
unsigned first_weekday();
// "3 December", or "3 December 2025" with the year: the day of a past daily puzzle.
std::string day_text(uint64_t day, bool with_year);
// The day's number in a date: some languages write the first of the month as an ordinal.
std::string day_of_month_text(unsigned date);
// The day of a daily puzzle on the board other than today's (a past day opened, or today's of a
// day that has since ended), for the line under the row; none for today's or a puzzle that is no
// daily.
std::optional<std::string> past_daily_text(const GameState& state, const Clock& wall);

}  // namespace tallyrow
