/*
 * Turns shapes into polygon, box and text elements appended to a caller's element list, in the
 * order they are to be drawn, so later elements cover earlier ones. Every line is built from
 * paint_stroke quads, and paint_polyline adds a bevel quad at each interior point so bends show no
 * gap. Icons are written as point lists in fractions of a square, which Square maps to pixels so
 * one shape serves any size; strokes and filled pass those lists on to paint_polyline and
 * paint_polygon. paint_block and block_face_centre share one unit, the edge divided by 27.4, so
 * the returned centre falls on the drawn face.
 */
#include "game/view/shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "game/view/nodes.hpp"
#include "game/view/text.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Points given as fractions of the square (x, y, s).
struct Square {
    float x, y, s;
    // Maps a fraction of the square to pixels: with x = 10 and s = 20, fx = 0.5 gives 20.
    Point at(float fx, float fy) const { return {x + fx * s, y + fy * s}; }
};

// Only the points are fractions of the square; thickness is already in pixels.
void strokes(std::vector<Element>& out, const Square& sq, float thickness, Color color,
             std::initializer_list<std::array<float, 2>> fractions) {
    std::vector<Point> points;
    points.reserve(fractions.size());
    for (const auto& f : fractions) points.push_back(sq.at(f[0], f[1]));
    paint_polyline(out, points, thickness, color);
}

void filled(std::vector<Element>& out, const Square& sq, Color color,
            std::initializer_list<std::array<float, 2>> fractions) {
    std::vector<Point> points;
    points.reserve(fractions.size());
    for (const auto& f : fractions) points.push_back(sq.at(f[0], f[1]));
    paint_polygon(out, points, color);
}

void daily_badge(std::vector<Element>& out, const Square& sq, float thickness, Color color) {
    std::vector<Point> arc;
    arc.reserve(17);
    // 17 points 17.5° apart sweep 280°, from −50° to 230°, at 0.44 of the edge, leaving an 80°
    // opening in the ring.
    for (int k = 0; k <= 16; ++k) {
        const float angle = (-50.0f + static_cast<float>(k) * 17.5f) * PI / 180.0f;
        arc.push_back(sq.at(0.5f + 0.44f * std::cos(angle), 0.5f + 0.44f * std::sin(angle)));
    }
    paint_polyline(out, arc, thickness, color);
    // A solid triangle placed at the arc's end near 230°, where the arc leaves off.
    filled(out, sq, color,
           {{0.309099f, 0.0858059f}, {0.278881f, 0.236481f}, {0.155466f, 0.0894001f}});
    TextElement text;
    // The text box covers the whole square, moved down by 3% of its edge.
    text.box = Rect{sq.x, sq.y + 0.03f * sq.s, sq.s, sq.s};
    // TRANSLATORS: the mark drawn inside the daily puzzle's badge: 24 hours, as short as the
    // language writes it (24 h, 24 ч); a narrow no-break space may stand between number and unit.
    text.text = tr_context("the daily badge", "24h");
    // A mark longer than the English three characters is drawn smaller to stay inside the ring.
    const auto characters = static_cast<float>(character_count(text.text));
    // Three characters give min(1, 3.5 / 3) = 1, so 0.3 s; five give 0.7, so 0.21 s. An empty text
    // counts as one character, which avoids a division by zero.
    text.size = 0.3f * sq.s * std::min(1.0f, 3.5f / std::max(characters, 1.0f));
    text.line_height = 0.3f * sq.s;
    text.weight = 700;
    text.color = color;
    out.emplace_back(std::move(text));
}

}  // namespace

void paint_polygon(std::vector<Element>& out, std::span<const Point> points, Color color) {
    // Fewer than three points enclose no area.
    if (points.size() < 3) return;
    out.emplace_back(PolygonElement{{points.begin(), points.end()}, color});
}

void paint_stroke(std::vector<Element>& out, Point p, Point q, float thickness, Color color) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // The floor of 0.001 avoids a division by zero: when p equals q the normal is (0, 0) and all
    // four corners coincide.
    const float length = std::max(std::hypot(dx, dy), 0.001f);
    // For p = (0, 0), q = (10, 0) and thickness 4 the normal is (0, 2), giving the quad (0, 2),
    // (10, 2), (10, −2), (0, −2).
    const float nx = -dy / length * thickness * 0.5f;
    const float ny = dx / length * thickness * 0.5f;
    out.emplace_back(PolygonElement{
        {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}},
        color});
}

namespace {

// Despite its name, the result has length `half`, not length one.
Point unit_normal(Point p, Point q, float half) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float length = std::max(std::hypot(dx, dy), 0.001f);
    return {-dy / length * half, dx / length * half};
}

// Square stroke ends leave a wedge open on the outside of every bend; this quad fills it (a bevel).
void paint_join(std::vector<Element>& out, Point before, Point at, Point after, float thickness,
                Color color) {
    // Each normal matches the end edge of one of the two strokes meeting at `at`, so the quad
    // spans from one stroke's edge to the other's on both sides.
    const Point a = unit_normal(before, at, thickness * 0.5f);
    const Point b = unit_normal(at, after, thickness * 0.5f);
    out.emplace_back(PolygonElement{{{at.x + a.x, at.y + a.y},
                                     {at.x + b.x, at.y + b.y},
                                     {at.x - a.x, at.y - a.y},
                                     {at.x - b.x, at.y - b.y}},
                                    color});
}

}  // namespace

void paint_polyline(std::vector<Element>& out, std::span<const Point> points, float thickness,
                    Color color) {
    // For n points this draws n − 1 strokes and n − 2 joins; zero or one point draws nothing.
    for (size_t i = 1; i < points.size(); ++i) {
        paint_stroke(out, points[i - 1], points[i], thickness, color);
        if (i + 1 < points.size()) {
            paint_join(out, points[i - 1], points[i], points[i + 1], thickness, color);
        }
    }
    // A loop whose last point exactly equals its first also needs a join at that seam, between the
    // last stroke and the first.
    if (points.size() > 3 && points.front() == points.back()) {
        paint_join(out, points[points.size() - 2], points[0], points[1], thickness, color);
    }
}

void paint_disc(std::vector<Element>& out, Point centre, float radius, Color color) {
    std::vector<Point> points;
    points.reserve(24);
    // 24 points 15° apart; the first point is not repeated, as paint_polygon closes the shape
    // itself.
    for (int k = 0; k < 24; ++k) {
        const float angle = static_cast<float>(k) * 15.0f * PI / 180.0f;
        points.push_back(
            {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    out.emplace_back(PolygonElement{std::move(points), color});
}

void paint_ring(std::vector<Element>& out, Point centre, float radius, float thickness,
                Color color) {
    // The 33rd point copies the first exactly, so paint_polyline's equality test sees a closed
    // loop and joins the seam.
    std::array<Point, 33> points;
    for (size_t k = 0; k < 32; ++k) {
        const float angle = static_cast<float>(k) * 2.0f * PI / 32.0f;
        points[k] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    points[32] = points[0];
    paint_polyline(out, points, thickness, color);
}

void paint_block(std::vector<Element>& out, float x, float y, float s, Color body, Color light,
                 bool raised) {
    // With s = 27.4, u = 1 and d = 2.4. The shaded hexagon is the square with its top-left and
    // bottom-right corners cut by d.
    const float u = s / 27.4f;
    const float d = 2.4f * u;
    // Raised blocks scale the body to 0.6 instead of 0.7, giving a darker shade.
    const Color shade = scale(body, raised ? 0.6f : 0.7f);
    out.emplace_back(PolygonElement{
        {{x + d, y}, {x + s, y}, {x + s, y + s - d}, {x + s - d, y + s}, {x, y + s}, {x, y + d}},
        shade});
    BoxElement face;
    // The face sits d to the right of the silhouette and is d shorter, so the shade shows along
    // its left and lower edges; the inner box, inset by u, leaves a tinted rim.
    face.rect = Rect{x + d, y, s - d, s - d};
    face.fill = mix(body, light, 0.12f);
    out.emplace_back(face);
    BoxElement inner;
    inner.rect = Rect{x + d + u, y + u, s - d - 2 * u, s - d - 2 * u};
    inner.fill = body;
    out.emplace_back(inner);
}

Point block_face_centre(float x, float y, float s) {
    const float u = s / 27.4f;
    // With s = 27.4 the face spans x + 2.4 to x + 27.4 and y to y + 25, so its centre is x + 14.9,
    // y + 12.5.
    return {x + s - 12.5f * u, y + 12.5f * u};
}

void paint_icon(std::vector<Element>& out, int id, float x, float y, float s, Color color) {
    const Square sq{x, y, s};
    const float t = 0.14f * s;
    switch (id) {
        case 0:
            strokes(out, sq, t, color, {{0.8f, 0.18f}, {0.2f, 0.5f}, {0.8f, 0.82f}});
            break;
        case 1:
            strokes(out, sq, t, color, {{0.2f, 0.1f}, {0.8f, 0.38f}, {0.2f, 0.66f}});
            strokes(out, sq, t, color, {{0.2f, 0.9f}, {0.8f, 0.9f}});
            break;
        case 2:
            strokes(out, sq, t, color, {{0.18f, 0.18f}, {0.82f, 0.82f}});
            strokes(out, sq, t, color, {{0.82f, 0.18f}, {0.18f, 0.82f}});
            break;
        case 3:
            strokes(out, sq, t, color, {{0.1f, 0.5f}, {0.86f, 0.5f}});
            strokes(out, sq, t, color, {{0.86f, 0.5f}, {0.58f, 0.22f}});
            strokes(out, sq, t, color, {{0.86f, 0.5f}, {0.58f, 0.78f}});
            break;
        case 4:
            strokes(out, sq, t, color, {{0.12f, 0.55f}, {0.4f, 0.82f}, {0.88f, 0.2f}});
            break;
        case 5:
            strokes(out, sq, t, color, {{0.1f, 0.24f}, {0.9f, 0.24f}});
            strokes(out, sq, t, color,
                    {{0.38f, 0.24f}, {0.38f, 0.1f}, {0.62f, 0.1f}, {0.62f, 0.24f}});
            strokes(out, sq, t, color,
                    {{0.2f, 0.24f}, {0.27f, 0.9f}, {0.73f, 0.9f}, {0.8f, 0.24f}});
            strokes(out, sq, t, color, {{0.42f, 0.4f}, {0.42f, 0.74f}});
            strokes(out, sq, t, color, {{0.58f, 0.4f}, {0.58f, 0.74f}});
            break;
        case 6:
            // The badge's ring and arrowhead are drawn at half the usual thickness.
            daily_badge(out, sq, t * 0.5f, color);
            break;
        case 7:
            filled(out, sq, color, {{0.22f, 0.12f}, {0.88f, 0.5f}, {0.22f, 0.88f}});
            break;
        case 8:
            // The hook of the question mark is a single polyline, so its bends get bevel joins;
            // the disc below it is the dot.
            strokes(out, sq, t, color,
                    {{0.28f, 0.32f},
                     {0.289473f, 0.256137f},
                     {0.317077f, 0.197775f},
                     {0.360433f, 0.149938f},
                     {0.41581f, 0.116747f},
                     {0.478436f, 0.101059f},
                     {0.54292f, 0.104227f},
                     {0.603707f, 0.125977f},
                     {0.655563f, 0.164436f},
                     {0.694023f, 0.216293f},
                     {0.715773f, 0.27708f},
                     {0.718941f, 0.341564f},
                     {0.703254f, 0.40419f},
                     {0.670062f, 0.459566f},
                     {0.622225f, 0.502923f},
                     {0.563863f, 0.530527f},
                     {0.5f, 0.54f},
                     {0.5f, 0.66f}});
            paint_disc(out, sq.at(0.5f, 0.88f), 0.09f * s, color);
            break;
        case 9:
            paint_disc(out, sq.at(0.5f, 0.5f), 0.1f * s, color);
            break;
        case 10:
            strokes(out, sq, t, color, {{0.8f, 0.1f}, {0.2f, 0.38f}, {0.8f, 0.66f}});
            strokes(out, sq, t, color, {{0.2f, 0.9f}, {0.8f, 0.9f}});
            break;
        case 11:
            paint_ring(out, sq.at(0.5f, 0.5f), 0.44f * s, t, color);
            break;
        case 12:
            // Three full-width bars, each carrying a knob disc at a different position along it.
            for (auto [bar_y, knob_x] : {std::array{0.22f, 0.32f}, {0.5f, 0.7f}, {0.78f, 0.45f}}) {
                strokes(out, sq, t, color, {{0.08f, bar_y}, {0.92f, bar_y}});
                paint_disc(out, sq.at(knob_x, bar_y), 0.13f * s, color);
            }
            break;
        case 13:
            strokes(out, sq, t, color, {{0.08f, 0.52f}, {0.5f, 0.12f}, {0.92f, 0.52f}});
            strokes(out, sq, t, color,
                    {{0.22f, 0.42f}, {0.22f, 0.88f}, {0.78f, 0.88f}, {0.78f, 0.42f}});
            break;
        default:
            break;
    }
}

void paint_share_glyph(std::vector<Element>& out, float x, float y, float s, Color color) {
    const Square sq{x, y, s};
    // The share glyph uses a thinner line than the icons: 9% of the edge instead of 14%.
    const float t = 0.09f * s;
    strokes(out, sq, t, color, {{0.22f, 0.45f}, {0.22f, 0.9f}, {0.78f, 0.9f}, {0.78f, 0.45f}});
    strokes(out, sq, t, color, {{0.5f, 0.1f}, {0.5f, 0.64f}});
    strokes(out, sq, t, color, {{0.5f, 0.1f}, {0.31f, 0.29f}});
    strokes(out, sq, t, color, {{0.5f, 0.1f}, {0.69f, 0.29f}});
}

void paint_take_out_chevron(std::vector<Element>& out, Point centre, float g, Color color) {
    constexpr float COS35 = 0.81915206f;
    constexpr float SIN35 = 0.57357645f;
    // With g = 60 each arm is 15.6 long and 1 thick, and it ends 8.95 to the side of the centre
    // and 12.78 above it.
    const float length = 0.26f * g;
    const float thickness = g / 60.0f;
    // The arms rise from the meeting point: a "v" pointing down into the zone.
    paint_stroke(out, centre, {centre.x - SIN35 * length, centre.y - COS35 * length}, thickness,
                 color);
    paint_stroke(out, centre, {centre.x + SIN35 * length, centre.y - COS35 * length}, thickness,
                 color);
}

}  // namespace tallyrow
