#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tallyrow {

// Every text a player sees or hears goes through these: the English source text is the key, and
// with no catalogue for the player's language (or none at all) it comes back unchanged, byte for
// byte. The catalogues are gettext's (domain "tallyrow"); binding the domain and choosing the
// language is the program's business at start-up, not the view's.
//
// xgettext finds the texts by these names: tr, tr_plural:1,2, tr_context:1c,2, tr_mark.

inline constexpr const char* TEXT_DOMAIN = "tallyrow";

// The text in the player's language.
std::string_view tr(const char* english);

// The form for a count n: `singular` and `plural` are the English forms (n == 1 and otherwise);
// other languages have as many forms as their grammar needs.
std::string_view tr_plural(const char* singular, const char* plural, unsigned long n);

// Where one English text has two meanings, the context tells the translator which is meant.
std::string_view tr_context(const char* context, const char* english);

// Marks a text for the catalogue where it stands in a table, to be looked up later with tr().
constexpr const char* tr_mark(const char* english) {
    return english;
}

// A count as the player's language writes it: from five digits on, grouped in threes by the mark
// its catalogue gives (12,345; 12.345; 12 345).
std::string count_text(unsigned long long n);

// The pattern with "{1}", "{2}", … replaced by the arguments in that order of numbers, so that a
// translation can put them in its own order. A placeholder with no argument stays as it is.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace tallyrow
