#include "game/view/text.hpp"

#include <libintl.h>

#include <cstring>
#include <string>

namespace tallyrow {

std::string_view tr(const char* english) { return ::dgettext(TEXT_DOMAIN, english); }

std::string_view tr_plural(const char* singular, const char* plural, unsigned long n) {
    return ::dngettext(TEXT_DOMAIN, singular, plural, n);
}

std::string_view tr_context(const char* context, const char* english) {
    // gettext stores a text with a context under "context\004text"; glibc has no call for it.
    std::string key;
    key.reserve(std::strlen(context) + 1 + std::strlen(english));
    key.append(context).push_back('\004');
    key.append(english);
    const char* found = ::dgettext(TEXT_DOMAIN, key.c_str());
    // Untranslated, gettext hands back its argument: the key, which is about to go away.
    if (found == key.c_str()) return english;
    return found;
}

std::string count_text(unsigned long long n) {
    const std::string digits = std::to_string(n);
    // Four digits stand as they are (2026, 1234), as most languages write them.
    if (digits.size() <= 4) return digits;
    // TRANSLATORS: the mark between groups of three digits in a count of 10000 or more (12,345):
    // a point, a no-break space or a narrow no-break space, as the language writes it.
    const std::string_view mark = tr_context("digit group separator", ",");
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.append(mark);
        out.push_back(digits[i]);
    }
    return out;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9' && pattern[i + 2] == '}') {
            const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                out.append(*(args.begin() + index));
                i += 2;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

}  // namespace tallyrow
