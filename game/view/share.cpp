#include <algorithm>
#include <string>

#include "core/code.hpp"
#include "game/view/dates.hpp"
#include "game/view/label.hpp"
#include "game/view/screens.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

std::string share_text(const PendingShare& share) {
    const std::optional<uint32_t> seconds =
        share.has_time ? std::optional(share.seconds) : std::nullopt;
    const std::string link =
        std::string(TALLYROW_WEB_ADDRESS) + "#" + encode_code(share.puzzle, seconds);
    if (share.day) {
        // A daily result says its day and streak and shows nothing of the solution.
        std::string text = "Tallyrow \u00B7 " + day_text(*share.day, true);
        if (seconds) text += " \u00B7 " + time_text(*seconds);
        if (share.daily_streak > 0) {
            text += " \u00B7 " + fill(tr_plural("{1} day in a row", "{1} days in a row",
                                                 share.daily_streak),
                                       {count_text(share.daily_streak)});
        }
        return text + " " + link;
    }
    if (!seconds) return "Tallyrow " + link;
    return "Tallyrow \u23F1 " + time_text(*seconds) + " " + link;
}

// The strip above the header: nothing a player needs is drawn there on any screen, whereas
// lower down the notice would cover a list's last row or the board's tray.
Rect copy_notice_box(const Layout& layout) {
    const float top = std::max(layout.header_y - 0.4f * layout.header_size(), 0.0f);
    return Rect{0, top, layout.width, layout.header_y - top};
}

void draw_copy_notice(std::vector<Element>& out, const Layout& layout, const Theme& theme) {
    const Rect box = copy_notice_box(layout);
    TextElement notice;
    notice.box = box;
    notice.text = tr("Link copied");
    notice.size = std::min(layout.text_unit, box.h / 1.2f);
    notice.line_height = box.h;
    notice.color = Color{theme.ink.rgb, theme.label_opacity(0.8f)};
    out.emplace_back(std::move(notice));
}

}  // namespace tallyrow
