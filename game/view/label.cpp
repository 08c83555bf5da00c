#include "game/view/label.hpp"

#include <cmath>
#include <cstdio>

#include "game/view/shapes.hpp"

namespace tallyrow {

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
    if (runs.size() > 1) total += 0.2f * style.size * static_cast<float>(runs.size() - 1);
    return total;
}

void draw_label(std::vector<Element>& out, Rect box, std::span<const LabelRun> runs,
                const LabelStyle& style, const TextMeasure& measure) {
    if (runs.empty()) return;
    const bool grouped = style.opacity < 1;
    if (grouped) out.emplace_back(PushOpacity{style.opacity});
    const float line = 1.2f * style.size;
    const float centre_y = box.y + box.h / 2;
    float x = box.x + (box.w - label_width(runs, style, measure)) / 2;
    for (const LabelRun& run : runs) {
        const float w = run_width(run, style, measure);
        if (run.icon >= 0) {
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
        x += w + 0.2f * style.size;
    }
    if (grouped) out.emplace_back(PopOpacity{});
}

std::string time_text(double seconds) {
    const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
    const auto whole =
        rounded >= 1e15 ? static_cast<uint64_t>(1e15) : static_cast<uint64_t>(rounded);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
    return buf;
}

}  // namespace tallyrow
