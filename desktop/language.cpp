#include "desktop/language.hpp"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "game/view/text.hpp"

namespace tallyrow {

std::string catalogue_dir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = exe.parent_path().parent_path() / "share" / "locale";
        if (std::filesystem::is_directory(beside, error)) return beside.string();
    }
    return TALLYROW_LOCALEDIR;
}

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alnum(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// Takes from `rest` a run of `min` to `max` characters that `allowed` accepts; false when the run
// is shorter or longer.
template <class Allowed>
bool take_run(std::string_view& rest, std::size_t min, std::size_t max, Allowed allowed) {
    std::size_t n = 0;
    while (n < rest.size() && allowed(rest[n])) ++n;
    if (n < min || n > max) return false;
    rest.remove_prefix(n);
    return true;
}

}  // namespace

bool is_locale_name(std::string_view value) {
    auto codeset_char = [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; };
    std::string_view rest = value;
    if (!take_run(rest, 2, 8, is_ascii_letter)) return false;
    if (rest.starts_with('_')) {
        rest.remove_prefix(1);
        if (!take_run(rest, 2, 8, is_ascii_alnum)) return false;
    }
    if (rest.starts_with('.')) {
        rest.remove_prefix(1);
        if (!take_run(rest, 1, 32, codeset_char)) return false;
    }
    if (rest.starts_with('@')) {
        rest.remove_prefix(1);
        if (!take_run(rest, 1, 32, codeset_char)) return false;
    }
    return rest.empty();
}

std::optional<std::string> screened_language_list(std::string_view list) {
    std::string kept;
    bool any = false;
    while (true) {
        const std::size_t colon = list.find(':');
        const std::string_view name = list.substr(0, colon);
        const bool plain = name == "C" || name == "POSIX" || name.starts_with("C.");
        if (plain || is_locale_name(name)) {
            if (any) kept += ':';
            kept += name;
            any = true;
            // English is the texts themselves: a language after it is never reached.
            if (plain || name == "en" || name.starts_with("en_") || name.starts_with("en.") ||
                name.starts_with("en@")) {
                break;
            }
        }
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    if (!any) return std::nullopt;
    return kept;
}

namespace {

// Every variable the C library takes a locale from: an absolute path in any of them would load
// that category's locale files from there.
constexpr const char* LOCALE_VARIABLES[] = {
    "LC_ALL",       "LC_CTYPE",       "LC_NUMERIC",        "LC_TIME", "LC_COLLATE",
    "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",          "LC_NAME", "LC_ADDRESS",
    "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION", "LANG"};

// Holds every locale variable to the locale's shape before the C library or gettext reads it:
// a value that is not one (a path, a list where one name belongs) counts as unset, and LANGUAGE
// keeps only its locale-shaped names, up to English.
void screen_locale_variables() {
    for (const char* name : LOCALE_VARIABLES) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale = value;
        const bool plain = locale == "C" || locale == "POSIX" || locale.starts_with("C.");
        if (!plain && !is_locale_name(locale)) ::unsetenv(name);
    }
    const char* language = std::getenv("LANGUAGE");
    if (language == nullptr || *language == '\0') return;
    const std::optional<std::string> kept = screened_language_list(language);
    if (kept) {
        ::setenv("LANGUAGE", kept->c_str(), 1);
    } else {
        ::unsetenv("LANGUAGE");
    }
}

}  // namespace

void choose_language(const std::string& dir) {
    screen_locale_variables();
    if (std::setlocale(LC_ALL, "") == nullptr) {
        // The desktop's locale was never generated (a minimal system has only C.UTF-8). Hand the
        // language to gettext through LANGUAGE, which it reads for messages in every locale but
        // plain C, unless the player set LANGUAGE already. Only the messages leave plain C: the
        // catalogue's texts come out in UTF-8 whatever the character type, and the rest of
        // C.UTF-8 (its character tables are over 100 KiB) is not worth a resident page here.
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        const char* language = std::getenv("LANGUAGE");
        if (language == nullptr || *language == '\0') {
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
                const char* value = std::getenv(name);
                if (value == nullptr || *value == '\0') continue;
                const std::string_view locale = value;
                if (is_locale_name(locale)) ::setenv("LANGUAGE", value, 1);
                break;
            }
        }
    }
    ::bindtextdomain(TEXT_DOMAIN, dir.c_str());
    ::bind_textdomain_codeset(TEXT_DOMAIN, "UTF-8");
}

std::string usage_text() {
    std::string text(
        // TRANSLATORS: The answer to "tallyrow --help" in a terminal. Keep every line within 80
        // columns and the continuation of the LINK line under its description; keep "tallyrow",
        // "[LINK]"/"LINK", "#", $XDG_DATA_HOME, the paths, SPDLOG_LEVEL, "warn",
        // TALLYROW_LOG_STYLE=always|never and "+ - x /" as they are.
        tr("Usage: tallyrow [LINK]\n"
           "An arithmetic puzzle game: drag + - x / between the digits until the row equals\n"
           "the target.\n\n"
           "LINK  a share link (anything, then '#' and a share code) or a bare share code:\n"
           "      opens that puzzle, with its time to beat\n\n"
           "The game keeps its files in $XDG_DATA_HOME/tallyrow (~/.local/share/tallyrow).\n"
           "SPDLOG_LEVEL sets the log filter (default warn);\n"
           "TALLYROW_LOG_STYLE=always|never colours."));
    // The catalogue's texts end without a line end; the terminal wants one.
    return text + "\n";
}

}  // namespace tallyrow
