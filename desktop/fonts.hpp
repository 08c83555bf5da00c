#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <QFont>
#include <QString>

#include "game/view/scene.hpp"

namespace tallyrow {

// Gives the text system an empty font configuration, so it neither reads the system's
// configuration nor loads its fonts: the game draws only its two bundled faces. Call before the
// text system is first used. Does nothing (and returns false) when FONTCONFIG_FILE names a
// configuration or the bundled faces are not OpenType data; text can then fall back to the
// system's fonts.
bool use_bundled_fonts_only();

// Registers the two bundled Inter faces (Medium and Bold) with Qt's font database. Returns the
// error text when Qt refuses them; text then falls back to the system's fonts. Idempotent.
std::optional<std::string> register_fonts();

// Logs "failed to load bundled fonts: {}" when registration fails.
void register_fonts_or_log();

// The family that scene text is drawn in: "Inter" once registered, else the default family.
QString text_family();

// The font for scene text of `size` logical pixels and weight 500 or 700, at a device of `dpi`
// logical dots per inch (fonts are sized in points, so pixel sizes can be fractional).
QFont scene_font(float size, uint16_t weight, qreal dpi);

// Text widths from the same fonts the painter draws with.
class FontTextMeasure final : public TextMeasure {
  public:
    FontTextMeasure();
    float width(std::string_view text, float size, uint16_t weight) const override;

  private:
    qreal dpi_;
    // Every frame lays its labels out again, mostly the same texts: shaping them once is enough.
    struct Key {
        std::string text;
        float size;
        uint16_t weight;
        auto operator<=>(const Key&) const = default;
    };
    mutable std::map<Key, float> widths_;
};

}  // namespace tallyrow
