#include <string>

#include "core/code.hpp"
#include "game/view/label.hpp"
#include "game/view/screens.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

std::string share_text(const PendingShare& share) {
    const std::optional<uint32_t> seconds =
        share.has_time ? std::optional(share.seconds) : std::nullopt;
    const std::string link =
        std::string(TALLYROW_WEB_ADDRESS) + "#" + encode_code(share.puzzle, seconds);
    if (!seconds) return "Tallyrow " + link;
    return "Tallyrow \u23F1 " + time_text(*seconds) + " " + link;
}

Rect copy_notice_box(const Layout& layout) {
    const float T = layout.text_unit;
    return Rect{0, layout.bottom - 3 * T, layout.width, 1.2f * T};
}

void draw_copy_notice(std::vector<Element>& out, const Layout& layout, const Theme& theme) {
    const float T = layout.text_unit;
    TextElement notice;
    notice.box = copy_notice_box(layout);
    notice.text = tr("Link copied");
    notice.size = T;
    notice.line_height = 1.2f * T;
    notice.color = Color{theme.ink.rgb, theme.label_opacity(0.8f)};
    out.emplace_back(std::move(notice));
}

}  // namespace tallyrow
