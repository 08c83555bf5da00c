#include "game/view/text.hpp"

#include <libintl.h>

#include <cstring>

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
