/*
 * Checks the vector shape painters by the polygons and boxes they append to an output list:
 * strokes become four-cornered quads around their segment, discs 24-cornered polygons, blocks a
 * shaded silhouette under two face boxes, and icons, glyphs, polylines, chevrons and rings are
 * built from strokes plus fillings at their bends. The tests read element positions back by index,
 * so they depend on the order each painter appends its pieces.
 */
#include "game/view/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tallyrow {
namespace {

constexpr Color RED{0xff0000};
constexpr Color WHITE{0xffffff};

// Looks the element up with bounds checking and asks for the polygon alternative, so a wrong index
// or kind fails the test by exception instead of reading garbage.
const PolygonElement& polygon(const std::vector<Element>& elements, size_t i) {
    return std::get<PolygonElement>(elements.at(i));
}

float distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The tolerance absorbs float rounding from the trigonometry and from sums such as 100 + 2.4.
void expect_point(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(ShapesTest, StrokeIsAQuadAroundItsSegmentWithSquareEnds) {
    std::vector<Element> out;
    // Width 2 puts each long edge 1 to either side of the segment; corners run from the start
    // along y = +1, then back along y = −1.
    paint_stroke(out, {0, 0}, {10, 0}, 2, RED);
    ASSERT_EQ(out.size(), 1u);
    const auto& quad = polygon(out, 0);
    ASSERT_EQ(quad.points.size(), 4u);
    expect_point(quad.points[0], {0, 1});
    expect_point(quad.points[1], {10, 1});
    expect_point(quad.points[2], {10, -1});
    expect_point(quad.points[3], {0, -1});
    EXPECT_EQ(quad.fill, RED);
}

TEST(ShapesTest, ZeroLengthStrokeDegeneratesToAPoint) {
    std::vector<Element> out;
    // With no direction to offset along, all four corners fall on the segment's single point.
    paint_stroke(out, {5, 5}, {5, 5}, 4, RED);
    ASSERT_EQ(out.size(), 1u);
    for (Point p : polygon(out, 0).points) expect_point(p, {5, 5});
}

TEST(ShapesTest, DiscHas24CornersOnItsCircle) {
    std::vector<Element> out;
    paint_disc(out, {10, 20}, 3, RED);
    ASSERT_EQ(out.size(), 1u);
    const auto& disc = polygon(out, 0);
    ASSERT_EQ(disc.points.size(), 24u);
    for (Point p : disc.points) EXPECT_NEAR(distance(p, {10, 20}), 3, 1e-4);
    // Corners are spaced 360 / 24 = 15° apart starting at angle 0, so corner 0 is radius 3 to the
    // right of the centre and corner 6, at 90°, is 3 lower on screen.
    expect_point(disc.points[0], {13, 20});
    expect_point(disc.points[6], {10, 23});  // 90°, y down
}

TEST(ShapesTest, BlockOfEdge27_4HasUnitOne) {
    std::vector<Element> out;
    // The face is the 25-wide square from x 102.4 at the top, with the silhouette reaching 2.4
    // past it towards the lower left.
    paint_block(out, 100, 50, 27.4f, Color{0x843c3d}, Color{0xe7e9dc}, false);
    ASSERT_EQ(out.size(), 3u);
    const auto& silhouette = polygon(out, 0);
    ASSERT_EQ(silhouette.points.size(), 6u);
    expect_point(silhouette.points[0], {102.4f, 50});
    expect_point(silhouette.points[2], {127.4f, 75});
    expect_point(silhouette.points[3], {125, 77.4f});
    expect_point(silhouette.points[5], {100, 52.4f});
    // Worked number: 0x84 = 132 × 0.7 = 92.4, rounding to 0x5c; the other two channels scale the
    // same way.
    EXPECT_EQ(silhouette.fill.rgb, 0x5c2a2bu);  // 0.7 of the body

    const auto& face = std::get<BoxElement>(out[1]);
    EXPECT_NEAR(face.rect.x, 102.4f, 1e-4);
    EXPECT_NEAR(face.rect.w, 25.0f, 1e-4);
    // Worked number: red 132 + 0.12 × (231 − 132) = 143.88, rounding to 144 = 0x90.
    EXPECT_EQ(face.fill.rgb, 0x905150u);  // 12 % towards light
    const auto& inner = std::get<BoxElement>(out[2]);
    EXPECT_NEAR(inner.rect.x, 103.4f, 1e-4);
    EXPECT_NEAR(inner.rect.y, 51.0f, 1e-4);
    EXPECT_NEAR(inner.rect.w, 23.0f, 1e-4);
    EXPECT_EQ(inner.fill.rgb, 0x843c3du);

    // The face centre is its corner plus half its 25 width: 102.4 + 12.5 = 114.9 and 50 + 12.5 =
    // 62.5.
    expect_point(block_face_centre(100, 50, 27.4f), {114.9f, 62.5f});
}

TEST(ShapesTest, RaisedBlockHasTheDeeperShade) {
    std::vector<Element> resting, raised;
    paint_block(resting, 0, 0, 50, Color{0x646464}, WHITE, false);
    paint_block(raised, 0, 0, 50, Color{0x646464}, WHITE, true);
    // Grey 0x64 = 100 becomes 70 = 0x46 resting (0.7) and 60 = 0x3c raised (0.6).
    EXPECT_EQ(polygon(resting, 0).fill.rgb, 0x464646u);
    EXPECT_EQ(polygon(raised, 0).fill.rgb, 0x3c3c3cu);
}

TEST(ShapesTest, IconsHaveTheirPiecesAndStayInTheirSquare) {
    // Elements per icon: strokes, the fillings of their bends, discs, triangles and, for the
    // daily badge, its text.
    const size_t expected_counts[ICON_COUNT] = {3, 4, 2, 3, 3, 13, 33, 1, 34, 1, 4, 64, 6, 8};
    const float x = 40, y = 60, s = 50;
    // Each id from 0 up to ICON_COUNT − 1 is checked against its own entry in the counts table and
    // against the square from (x, y) with side s.
    for (int id = 0; id < ICON_COUNT; ++id) {
        std::vector<Element> out;
        paint_icon(out, id, x, y, s, RED);
        EXPECT_EQ(out.size(), expected_counts[id]) << "icon " << id;
        for (const Element& element : out) {
            if (const auto* poly = std::get_if<PolygonElement>(&element)) {
                EXPECT_EQ(poly->fill, RED);
                for (Point p : poly->points) {
                    // Half a stroke may stick out past the outermost coordinates.
                    EXPECT_GE(p.x, x - 0.07f * s) << "icon " << id;
                    EXPECT_LE(p.x, x + 1.07f * s) << "icon " << id;
                    EXPECT_GE(p.y, y - 0.07f * s) << "icon " << id;
                    EXPECT_LE(p.y, y + 1.07f * s) << "icon " << id;
                }
            }
        }
    }
}

TEST(ShapesTest, UnknownIconsDrawNothing) {
    std::vector<Element> out;
    // 14 is the first id past the table of ICON_COUNT entries, so it counts as unknown.
    for (int id : {-1, 14, 1000}) paint_icon(out, id, 0, 0, 40, RED);
    EXPECT_TRUE(out.empty());
}

TEST(ShapesTest, DailyBadgeHasHalfStrokesAndItsText) {
    std::vector<Element> out;
    paint_icon(out, DAILY_ICON, 0, 0, 100, RED);
    const auto& first = polygon(out, 0);
    // Corners 0 and 3 are the two ends of the stroke's start edge, so their distance is the stroke
    // width: 0.07 × 100.
    EXPECT_NEAR(distance(first.points[0], first.points[3]), 7.0f, 1e-3);  // 0.07 × s
    const auto* text = std::get_if<TextElement>(&out.back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "24h");
    EXPECT_EQ(text->color, RED);
    EXPECT_NEAR(text->box.x + text->box.w / 2, 50.0f, 1e-3);

    std::vector<Element> cross;
    paint_icon(cross, 2, 0, 0, 100, RED);
    const auto& stroke = polygon(cross, 0);
    // A regular icon's stroke is twice the badge's, 0.14 × 100 = 14, which is why half of it, 0.07
    // × s, may stick out of the square.
    EXPECT_NEAR(distance(stroke.points[0], stroke.points[3]), 14.0f, 1e-3);
}

TEST(ShapesTest, ShareGlyphIsSixThinStrokes) {
    std::vector<Element> out;
    paint_share_glyph(out, 0, 0, 100, RED);
    ASSERT_EQ(out.size(), 8u);  // six strokes and the two bends of the box
    // The shaft is the sixth element, 9 wide and centred on x = 50.
    const auto& shaft = polygon(out, 5);
    expect_point(shaft.points[0], {45.5f, 10});
    expect_point(shaft.points[2], {54.5f, 64});
}

TEST(ShapesTest, BendsOfAPolylineAreFilled) {
    std::vector<Element> out;
    const Point corner[] = {{0, 0}, {10, 0}, {10, 10}};
    paint_polyline(out, corner, 2, RED);
    ASSERT_EQ(out.size(), 3u);
    // The bevel between the two strokes spans the outer corner of the bend.
    const auto& join = polygon(out, 1);
    // The bevel is a diamond around the corner (10, 0) reaching half the width, 1, in each
    // direction.
    expect_point(join.points[0], {10, 1});
    expect_point(join.points[1], {9, 0});
    expect_point(join.points[2], {10, -1});
    expect_point(join.points[3], {11, 0});
}

TEST(ShapesTest, ChevronArmsMeetAtTheCentre) {
    std::vector<Element> out;
    paint_take_out_chevron(out, {200, 300}, 120, WHITE);
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& arm = polygon(out, i);
        // The midpoint of each end edge lies on the arm's centre line, so start and end recover
        // the segment the arm was stroked along.
        const Point start{(arm.points[0].x + arm.points[3].x) / 2,
                          (arm.points[0].y + arm.points[3].y) / 2};
        const Point end{(arm.points[1].x + arm.points[2].x) / 2,
                        (arm.points[1].y + arm.points[2].y) / 2};
        expect_point(start, {200, 300});
        EXPECT_NEAR(distance(start, end), 0.26f * 120, 1e-3);
        EXPECT_NEAR(std::abs(end.x - start.x), 0.57357645f * 0.26f * 120, 1e-3);
        // The arm width is the chevron size divided by 60: 120 / 60 = 2.
        EXPECT_NEAR(distance(arm.points[0], arm.points[3]), 2.0f, 1e-3);  // g ÷ 60
    }
}

TEST(ShapesTest, RingIs32StrokesOnItsCircle) {
    std::vector<Element> out;
    paint_ring(out, {0, 0}, 10, 1, RED);
    ASSERT_EQ(out.size(), 64u);  // 32 strokes and their 32 bends
    for (const Element& element : out) {
        for (Point p : std::get<PolygonElement>(element).points) {
            // Corners lie up to half the width, 0.5, off the circle, plus a little more where a
            // straight stroke cuts across an arc.
            EXPECT_NEAR(distance(p, {0, 0}), 10, 0.6);
        }
    }
}

}  // namespace
}  // namespace tallyrow
