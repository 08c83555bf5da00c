#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

// A header-style button face: a rounded square in the digit-block colour.
void draw_button_face(std::vector<Element>& out, Rect r, const Theme& theme);
// A button face with icon `id` centred on it.
void draw_icon_button(std::vector<Element>& out, Rect r, int icon, const Theme& theme);

// A count in bold in a round badge of diameter badge.w, with a border of 0.08 of it.
void draw_count_badge(std::vector<Element>& out, Rect badge, uint64_t count, Color fill,
                      Color border, Color text);
// The history button: three bars and, with skipped entries, a badge with their count.
void draw_history_button(std::vector<Element>& out, Rect r, std::size_t skipped,
                         const Theme& theme);
// The history button's name, with its badge in words: "History, 2 skipped".
std::string history_button_name(std::size_t skipped);
// The share button: the share glyph on a button face.
void draw_share_button(std::vector<Element>& out, Rect r, const Theme& theme);

// Which header buttons the board shows: all four while playing, no skip button once solved.
// `primary_offer`: the skip button's place holds an offer (today's puzzle) instead.
bool board_header_button_shown(const GameState& state, std::size_t index,
                               bool primary_offer = false);
// The header of the board: skip, history, share and menu buttons.
void draw_board_header(std::vector<Element>& out, const GameState& state, const Layout& layout,
                       const Theme& theme, bool primary_offer = false);
// The drawn board header button under `p`, edges included.
std::optional<std::size_t> board_header_button_at(Point p, const GameState& state,
                                                  const Layout& layout,
                                                  bool primary_offer = false);

// The status texts in words, as drawn and as named: "12 solved", "streak of 3".
std::string solved_count_text(uint64_t solved);
std::string streak_text(uint64_t streak);

// The solve count and the streak at the top left of the board.
void draw_status_texts(std::vector<Element>& out, const GameState& state, const Layout& layout,
                       const Theme& theme);

}  // namespace tallyrow
