/*
 * Builds labels from runs of text and icons, measured through a TextMeasure and emitted as drawing
 * elements, and finds font sizes at which texts fit a width or a box. draw_label centres its runs
 * with the same widths and 0.2 × size gaps that label_width adds up. The fitting functions first
 * scale the size in proportion to the overflow, then shrink it in small steps for a bounded number
 * of tries, so a result can still be slightly too wide. time_text formats elapsed seconds as
 * minutes and seconds.
 */
#include "game/view/label.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/view/shapes.hpp"

namespace tallyrow {

// At size 20 the daily badge is 34 wide and any other icon 15.
float label_icon_size(int icon, float size) {
    return icon == DAILY_ICON ? 1.7f * size : 0.75f * size;
}

static float run_width(const LabelRun& run, const LabelStyle& style, const TextMeasure& measure) {
    if (run.icon >= 0) return label_icon_size(run.icon, style.size);
    return measure.width(run.text, style.size, style.weight);
}

float label_width(std::span<const LabelRun> runs, const LabelStyle& style,
                  const TextMeasure& measure) {
    float total = 0;
    for (const LabelRun& run : runs) total += run_width(run, style, measure);
    // Two runs 30 and 15 wide at size 20 take 30 + 15 + 0.2 × 20 = 49.
    if (runs.size() > 1) total += 0.2f * style.size * static_cast<float>(runs.size() - 1);
    return total;
}

void draw_label(std::vector<Element>& out, Rect box, std::span<const LabelRun> runs,
                const LabelStyle& style, const TextMeasure& measure) {
    if (runs.empty()) return;
    const bool grouped = style.opacity < 1;
    // Below full opacity the runs are wrapped in a push/pop pair, so they are composited as one
    // layer.
    if (grouped) out.emplace_back(PushOpacity{style.opacity});
    const float line = 1.2f * style.size;
    const float centre_y = box.y + box.h / 2;
    float x = box.x + (box.w - label_width(runs, style, measure)) / 2;
    for (const LabelRun& run : runs) {
        const float w = run_width(run, style, measure);
        if (run.icon >= 0) {
            // An icon is a square of edge w, its top placed so it is centred on the box's middle
            // line.
            paint_icon(out, run.icon, x, centre_y - w / 2, w, style.color);
        } else {
            TextElement text;
            // A little slack so a width measured with other rounding never wraps or clips.
            text.box = Rect{x - 1, centre_y - line / 2, w + 2, line};
            text.text = run.text;
            text.size = style.size;
            text.line_height = line;
            text.weight = style.weight;
            text.color = style.color;
            out.emplace_back(std::move(text));
        }
        // This step adds the same gap that label_width counts, so the runs end where the centring
        // expects.
        x += w + 0.2f * style.size;
    }
    if (grouped) out.emplace_back(PopOpacity{});
}

LabelStyle label_style_to_fit(std::span<const LabelRun> runs, LabelStyle style,
                              const TextMeasure& measure, float width) {
    const float wide = label_width(runs, style, measure);
    // The negated comparisons also return the style unchanged when either width is NaN, as well as
    // zero or negative.
    if (wide <= width || !(wide > 0) || !(width > 0)) return style;
    const float size = style.size;
    // At size 14 a label 120 wide in a width of 100 first becomes 14 × 100 / 120 ≈ 11.67.
    style.size = size * width / wide;
    for (int i = 0; i < 8 && label_width(runs, style, measure) > width; ++i) style.size *= 0.98f;
    return style;
}

float size_to_fit(const TextMeasure& measure, std::string_view text, float size, uint16_t weight,
                  float width) {
    const float wide = measure.width(text, size, weight);
    if (wide <= width || !(wide > 0) || !(width > 0)) return size;
    // Widths grow with the size, a hair unevenly through hinting: step down until it fits.
    float fitted = size * width / wide;
    // After eight 2% steps the size is about 0.85 of the estimate and is returned even if still
    // too wide.
    for (int i = 0; i < 8 && measure.width(text, fitted, weight) > width; ++i) fitted *= 0.98f;
    return fitted;
}

namespace {

// Lines the text takes when broken at its spaces (no-break spaces hold) to lines of `width`.
int wrapped_lines(const TextMeasure& measure, std::string_view text, float size, uint16_t weight,
                  float width) {
    int lines = 1;
    std::string line;
    std::size_t start = 0;
    // Using <= visits the empty run after a trailing space, and an empty text still counts as one
    // line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // The first word on a line never forces a break, so a word wider than the line still takes
        // only one line.
        if (!line.empty() && measure.width(longer, size, weight) > width) {
            ++lines;
            longer = word;
        }
        line = std::move(longer);
        start = end + 1;
    }
    return lines;
}

}  // namespace

float size_to_fit_words(const TextMeasure& measure, std::string_view text, float size,
                        uint16_t weight, float width) {
    float fitted = size;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        // Empty runs between repeated spaces are skipped; a text with no words returns `size`.
        if (end > start) {
            fitted = std::min(
                fitted, size_to_fit(measure, text.substr(start, end - start), size, weight, width));
        }
        start = end + 1;
    }
    return fitted;
}

float size_to_fit_wrapped(const TextMeasure& measure, std::string_view text, float size,
                          uint16_t weight, float line_ratio, float width, float height) {
    // Starting from the per-word fit means no word needs to break inside itself.
    float fitted = size_to_fit_words(measure, text, size, weight, width);
    for (int i = 0; i < 24; ++i) {
        const int lines = wrapped_lines(measure, text, fitted, weight, width);
        // Three lines at ratio 1.2 and size 20 need a height of at least 72.
        if (static_cast<float>(lines) * line_ratio * fitted <= height) break;
        // There are at most 24 steps of 6%, ending near 0.23 of the per-word fit.
        fitted *= 0.94f;
    }
    return fitted;
}

std::string time_text(double seconds) {
    const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
    const auto whole =
        rounded >= 1e15 ? static_cast<uint64_t>(1e15) : static_cast<uint64_t>(rounded);
    char buf[48];
    // Minutes are not padded: 125.4 rounds to 125 and reads "2:05", and 59.5 reads "1:00".
    std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
    return buf;
}

}  // namespace tallyrow
