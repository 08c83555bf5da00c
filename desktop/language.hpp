#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyrow {

// Where the game's catalogues are: share/locale beside the program's own folder (the build tree,
// or any prefix it was installed under) when there is one, else the install prefix's.
std::string catalogue_dir();

// Makes the desktop's language the game's: binds the text domain to `dir` and takes the language
// from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext does, also on a system where that
// language's locale was never generated. Every locale variable is first held to the locale's
// shape (is_locale_name), LANGUAGE name by name and cut after English (screened_language_list).
// Call it before any text is looked up and before the toolkit starts.
void choose_language(const std::string& dir);

// Whether `value` is shaped like a locale's name: a language, then optionally "_" and a
// territory, "." and a codeset, "@" and a modifier (de, pt_BR, sr_RS.UTF-8@latin). Only such a
// value is handed to gettext as a language: gettext builds a catalogue's path from it, and a
// value with "/" or ".." would load one from anywhere.
bool is_locale_name(std::string_view value);

// What gettext may read of a LANGUAGE list ("de_AT:de:en"): its locale-shaped names, in order, up
// to and including the first English one (or C), since English has no catalogue and gettext
// would otherwise go on to the next language; nothing when no name is left.
std::optional<std::string> screened_language_list(std::string_view list);

// The answer to --help, in the language chosen.
std::string usage_text();

}  // namespace tallyrow
