#include "game/view/save_notice.hpp"

#include <cerrno>
#include <system_error>

#include "game/view/label.hpp"
#include "game/view/text.hpp"

namespace tallyrow {
namespace {

constexpr float LINE_RATIO = 1.25f;
constexpr float LINES = 3;

// The reasons complete "Your progress can't be saved: {1}".
std::string reason_text(const SaveProblem& problem) {
    if (problem.kind == SaveProblem::Kind::Taken) {
        // TRANSLATORS: This and the texts below end the sentence "Your progress can't be saved:
        // {1}" (a notice on screen), so they start in lower case.
        return std::string(tr("another Tallyrow game is using the same files."));
    }
    switch (problem.error) {
        case ENOSPC:
        case EDQUOT:
            return std::string(tr("the disk is full."));
        case EFBIG:
            return std::string(tr("the files would grow beyond the size the system allows."));
        case EROFS:
            return std::string(tr("the disk is read-only."));
        case EACCES:
        case EPERM:
            return std::string(tr("the game may not write to its folder."));
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return std::string(tr("the game's folder can't be made."));
        case EISDIR:
        case EEXIST:
        case EINVAL:
            return std::string(tr("something else is in the way of its files."));
        case EIO:
            return std::string(tr("the disk reported an error."));
        default:
            // The system's own words, which come in the player's language where it has them.
            return std::system_category().message(problem.error) + ".";
    }
}

}  // namespace

std::string save_problem_text(const SaveProblem& problem) {
    // TRANSLATORS: A notice that stays on screen while saving fails; {1} is the reason, one of
    // the texts that start in lower case ("the disk is full.").
    return fill(tr("Your progress can't be saved: {1}"), {reason_text(problem)});
}

Rect save_notice_box(const Layout& layout, const TextMeasure&, std::string_view, int above) {
    const float T = layout.text_unit;
    const float margin = 0.5f * T;
    const float height = LINES * LINE_RATIO * 0.9f * T + margin;
    const float left = layout.side_left + margin;
    return Rect{left, layout.bottom - height - margin - static_cast<float>(above) * (height + margin),
                layout.width - layout.side_right - margin - left, height};
}

void draw_save_notice(std::vector<Element>& out, const Layout& layout, const Theme& theme,
                      const TextMeasure& measure, std::string_view text, int above) {
    const float T = layout.text_unit;
    const Rect box = save_notice_box(layout, measure, text, above);
    out.emplace_back(BoxElement{box, theme.ink, 0.4f * T, 0, {}});
    TextElement line;
    line.box = Rect{box.x + 0.5f * T, box.y, box.w - T, box.h};
    line.text = std::string(text);
    line.size =
        size_to_fit_wrapped(measure, text, 0.9f * T, 500, LINE_RATIO, line.box.w, box.h - 0.5f * T);
    line.line_height = LINE_RATIO * line.size;
    line.color = theme.window;
    line.wrap = true;
    out.emplace_back(std::move(line));
}

}  // namespace tallyrow
