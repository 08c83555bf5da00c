#pragma once

#include <span>
#include <vector>

#include "game/view/scene.hpp"

namespace tallyrow {

// Drawing primitives: each appends filled elements to a scene's element list, in drawing order.
// All sizes are logical pixels and scale with the bounds they are given.

// A closed polygon, filled with the non-zero rule. Fewer than three points draw nothing.
void paint_polygon(std::vector<Element>& out, std::span<const Point> points, Color color);

// The quadrilateral P ± n, Q ± n with n the unit normal of Q − P times thickness ÷ 2: square,
// unextended ends. A zero-length stroke degenerates to nothing visible.
void paint_stroke(std::vector<Element>& out, Point p, Point q, float thickness, Color color);

// Strokes from each point to the next, with the bends filled (open unless the caller repeats the
// first point).
void paint_polyline(std::vector<Element>& out, std::span<const Point> points, float thickness,
                    Color color);

// A 24-sided polygon through centre + r × (cos θ, sin θ), θ in steps of 15°.
void paint_disc(std::vector<Element>& out, Point centre, float radius, Color color);

// A circle of 32 strokes of the given thickness, centred on the circle of `radius`.
void paint_ring(std::vector<Element>& out, Point centre, float radius, float thickness,
                Color color);

// A block of edge s at (x, y), seen slightly from the lower left: a shaded silhouette, a face
// tinted towards `light`, and the pure body inside a light rim. Raised blocks have a deeper shade.
void paint_block(std::vector<Element>& out, float x, float y, float s, Color body, Color light,
                 bool raised);

// Where digits, symbols and the sign's bars are centred on a block of edge s at (x, y).
Point block_face_centre(float x, float y, float s);

// The icons by name, as paint_icon draws them.
inline constexpr int LESS_ICON = 0;      // <, faster than the time to beat
inline constexpr int AT_LEAST_ICON = 1;  // ≥
inline constexpr int CLOSE_ICON = 2;     // ×, a panel's close button
inline constexpr int ARROW_ICON = 3;     // →, skip and next
inline constexpr int CHECK_ICON = 4;
inline constexpr int BIN_ICON = 5;    // clear the history
inline constexpr int DAILY_ICON = 6;  // carries the text "24h"
inline constexpr int PLAY_ICON = 7;
inline constexpr int QUESTION_ICON = 8;
inline constexpr int DOT_ICON = 9;
inline constexpr int AT_MOST_ICON = 10;  // ≤
inline constexpr int RING_ICON = 11;
inline constexpr int SLIDERS_ICON = 12;  // settings
inline constexpr int HOME_ICON = 13;     // the menu
inline constexpr int ICON_COUNT = 14;

// Icon `id` (0–13) in the square of edge s at (x, y); any other id draws nothing.
void paint_icon(std::vector<Element>& out, int id, float x, float y, float s, Color color);

// The share glyph (an open box with an arrow pointing up out of it) in the square (x, y, s).
void paint_share_glyph(std::vector<Element>& out, float x, float y, float s, Color color);

// The take-out chevron of glyph size g: two strokes meeting at `centre`, ±35° from the vertical.
void paint_take_out_chevron(std::vector<Element>& out, Point centre, float g, Color color);

}  // namespace tallyrow
