#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/store/filestore.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// "Your progress can't be saved: " and the reason in the player's words.
std::string save_problem_text(const SaveProblem& problem);

// Where the notice stands for its text: across the foot of the window, above everything else;
// `above` notices up when others stand under it.
Rect save_notice_box(const Layout& layout, const TextMeasure& measure, std::string_view text,
                     int above = 0);

// The lasting notice of a save problem; it stays while the problem does. Other lasting notices
// take the same form.
void draw_save_notice(std::vector<Element>& out, const Layout& layout, const Theme& theme,
                      const TextMeasure& measure, std::string_view text, int above = 0);

}  // namespace tallyrow
