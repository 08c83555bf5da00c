#pragma once

#include <string>
#include <string_view>

namespace tallyrow {

// Where the game's catalogues are: share/locale beside the program's own folder (the build tree,
// or any prefix it was installed under) when there is one, else the install prefix's.
std::string catalogue_dir();

// Makes the desktop's language the game's: binds the text domain to `dir` and takes the language
// from LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext does, also on a system where that
// language's locale was never generated. Call it before any text is looked up and before the
// toolkit starts.
void choose_language(const std::string& dir);

// Whether `value` is shaped like a locale's name: a language, then optionally "_" and a
// territory, "." and a codeset, "@" and a modifier (de, pt_BR, sr_RS.UTF-8@latin). Only such a
// value is handed to gettext as a language: gettext builds a catalogue's path from it, and a
// value with "/" or ".." would load one from anywhere.
bool is_locale_name(std::string_view value);

// The answer to --help, in the language chosen.
std::string usage_text();

}  // namespace tallyrow
