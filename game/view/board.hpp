#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/state/control.hpp"
#include "game/state/state.hpp"
#include "game/view/layout.hpp"
#include "game/view/scene.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

class WakeSchedule;

// ---- Blocks, drawn wherever they appear (board, panels) ----

// A digit block: the body, a light face in its top-right part, the digit on the face.
// `digit_ink` is the digit's colour (digit_text on the board, the sign's colour for the target).
void draw_digit_block(std::vector<Element>& out, float x, float y, float s, uint8_t digit,
                      Color body, Color digit_ink, const Theme& theme, bool raised);
// An operator block: the body with the operator's symbol in the theme's light colour.
void draw_operator_block(std::vector<Element>& out, float x, float y, float s, Op op, Color body,
                         const Theme& theme, bool raised);
// A row token drawn in the board's colours.
void draw_token_block(std::vector<Element>& out, float x, float y, float s, Token token,
                      const Theme& theme, bool raised);
// The operator's symbol centred on the face of a block of edge s at (x, y).
void draw_operator_symbol(std::vector<Element>& out, float x, float y, float s, Op op, Color color);
// The sign: a block in `body` with the equals symbol in the window colour.
void draw_sign(std::vector<Element>& out, float x, float y, float s, Color body,
               const Theme& theme);
// The target's characters as blocks from `x` at pitch `pitch`: digits, and a minus block.
void draw_target_blocks(std::vector<Element>& out, float x, float y, float s, float pitch,
                        int64_t target, Color body, const Theme& theme);

// ---- Geometry ----

// One block of the board with its target position.
struct PlacedSlot {
    Slot slot;
    bool in_tray = false;
    std::size_t index = 0;  // into the tray or the row
    Point at;
};

// The tray is offered while playing and the row has fewer operators than the puzzle has gaps.
bool tray_shown(const GameState& state);
// x of the first block of a row of `count` blocks.
float row_left_for(std::size_t count, const Layout& layout);
float row_left(const GameState& state, const Layout& layout);
// Where the sign stands.
Point sign_position(const GameState& state, const Layout& layout);
// The tray's blocks (when shown), then the row's; a dragged block follows the pointer.
std::vector<PlacedSlot> block_targets(const GameState& state, const Layout& layout);
// The place a block centred at `centre_x` takes in a row of `count` blocks (clamped).
std::size_t index_in_row(float centre_x, std::size_t count, const Layout& layout);
// Where a tray block centred at `centre_x` goes into the row (one block longer while dragged).
std::size_t insert_index(float centre_x, const GameState& state, const Layout& layout);
// Where the dragged block belongs for a pointer at `pointer_x`.
std::size_t move_index(float pointer_x, const DragState& drag, const GameState& state,
                       const Layout& layout);
// The block a press at `p` picks up, with its grab offset; none between blocks or once solved.
std::optional<control::Pickup> hit_block(Point p, const GameState& state, const Layout& layout);
// A drop here takes an operator out: inside the take-out zone or above the tray–row midline.
bool in_take_out(Point p, const Layout& layout);

// ---- Drawing the board ----

// Where each block was drawn last, so that blocks glide to new places instead of jumping.
class BlockMotion {
  public:
    void clear() { drawn_.clear(); }
    bool empty() const { return drawn_.empty(); }
    std::optional<Point> drawn(uint64_t id) const;
    // The position to use this frame; sets `moving` while the block is still on its way.
    Point step(uint64_t id, Point target, bool dragged, float factor, bool& moving);
    // Ends a frame: only the blocks placed since the previous commit are remembered.
    void commit();

  private:
    std::unordered_map<uint64_t, Point> drawn_;
    std::unordered_map<uint64_t, Point> next_;
};

struct BoardScene {
    const GameState& state;
    const Layout& layout;
    const Theme& theme;
    const TextMeasure& measure;
    float factor = 0;          // block-animation factor of this frame
    double idle = 0;           // seconds since the last pointer press
    bool row_focused = false;  // the keyboard's focus is shown on the row
    bool still = false;        // motion reduced: the hint raises its blocks instead of waving them
    // Today's daily puzzle on the board, unsolved, in the last hour of its day: the minutes left.
    std::optional<uint32_t> ends_in_minutes = std::nullopt;
    // The day of a daily puzzle on the board that is not today's, as the line under it says it.
    std::optional<std::string> past_day = std::nullopt;
};

// Where a solved past day's puzzle says its date: under the arrow that moves on.
Rect solved_date_box(const Layout& layout);

// "Today's puzzle ends in 12 min": the information line in the last hour of the day.
std::string daily_ends_text(uint32_t minutes);

// How long the player may sit still before the hint waves at them.
double hint_threshold(const GameState& state);
// The lift of each hinted block `idle` seconds after the last press (empty when no hint runs);
// `still`: every hinted block raised from the threshold on, without waves.
std::unordered_map<uint64_t, float> hint_lifts(const GameState& state, double idle,
                                               bool still = false);

// Everything below the header: take-out zone, sign and target, information or solved line,
// running total, tray and row. Returns true while something moves.
bool draw_board(std::vector<Element>& out, const BoardScene& scene, BlockMotion& motion,
                WakeSchedule& wake);

}  // namespace tallyrow
