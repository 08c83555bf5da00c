#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/view/scene.hpp"

namespace tallyrow {

// One piece of a label: a text, or an icon drawn in the text's colour.
struct LabelRun {
    std::string text;  // used when icon < 0
    int icon = -1;

    static LabelRun of_text(std::string t) { return LabelRun{std::move(t), -1}; }
    static LabelRun of_icon(int id) { return LabelRun{{}, id}; }
};

struct LabelStyle {
    float size = 14;
    uint16_t weight = 500;
    Color color;
    float opacity = 1;  // the group's opacity, so overlapping icon strokes don't show seams
};

// Edge of an icon run at font size `size`: the daily badge is drawn larger than other icons.
float label_icon_size(int icon, float size);

// Width of the runs laid side by side, with 0.2 × size between neighbours.
float label_width(std::span<const LabelRun> runs, const LabelStyle& style,
                  const TextMeasure& measure);

// The runs centred horizontally and vertically in `box`, each text in a line of 1.2 × size.
void draw_label(std::vector<Element>& out, Rect box, std::span<const LabelRun> runs,
                const LabelStyle& style, const TextMeasure& measure);

// The style at a size, at most its own, at which the runs fit `width` side by side: a line of a
// badge and texts that another language makes longer than its box.
LabelStyle label_style_to_fit(std::span<const LabelRun> runs, LabelStyle style,
                              const TextMeasure& measure, float width);

// The size, at most `size`, at which `text` fits `width` on one line: `size` itself when it fits.
// Texts in another language can be longer than the English the boxes were made for.
float size_to_fit(const TextMeasure& measure, std::string_view text, float size, uint16_t weight,
                  float width);

// The size, at most `size`, at which each word of `text` (its runs between spaces) fits `width`
// on a line of its own: a wrapped text is then broken only at its spaces, never inside a word.
float size_to_fit_words(const TextMeasure& measure, std::string_view text, float size,
                        uint16_t weight, float width);

// The size, at most `size`, at which `text` wrapped at its spaces into lines of
// line_ratio × size fits a box of `width` × `height`: `size` itself when it fits.
float size_to_fit_wrapped(const TextMeasure& measure, std::string_view text, float size,
                          uint16_t weight, float line_ratio, float width, float height);

// "{}:{:02}" of the seconds rounded half away from zero; negative or non-finite times read 0.
std::string time_text(double seconds);

}  // namespace tallyrow
