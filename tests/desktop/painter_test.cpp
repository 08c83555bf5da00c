#include "desktop/painter.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "desktop/fonts.hpp"

namespace tallyrow {
namespace {

constexpr Color BACKGROUND{0xffffff};
constexpr Color RED{0xff0000};
constexpr Color BLUE{0x0000ff};

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xffffffu;
}

Frame frame_of(std::vector<Element> elements) {
    Frame frame;
    frame.background = BACKGROUND;
    frame.elements = std::move(elements);
    return frame;
}

BoxElement box(Rect rect, Color fill, float radius = 0, float border_width = 0, Color border = {}) {
    BoxElement out;
    out.rect = rect;
    out.fill = fill;
    out.radius = radius;
    out.border_width = border_width;
    out.border = border;
    return out;
}

// Bounding box of the pixels that differ from the background.
QRect ink_bounds(const QImage& image, QRgb background = 0xffffff) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pixel(image, x, y) != background) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(PainterTest, BackgroundAndRoundedBoxWithBorder) {
    const QImage image =
        render_frame(frame_of({box({10, 10, 80, 60}, RED, 20, 4, BLUE)}), 100, 100);
    EXPECT_EQ(pixel(image, 5, 5), 0xffffffu);
    EXPECT_EQ(pixel(image, 50, 40), 0xff0000u);  // fill
    EXPECT_EQ(pixel(image, 50, 11), 0x0000ffu);  // border, inside the edge
    EXPECT_EQ(pixel(image, 88, 40), 0x0000ffu);
    EXPECT_EQ(pixel(image, 11, 11), 0xffffffu);  // cut off by the corner radius
    EXPECT_EQ(pixel(image, 50, 72), 0xffffffu);
}

TEST(PainterTest, PolygonsFillWithTheNonZeroRule) {
    // A five-pointed star drawn in one stroke: its centre is wound twice and still filled.
    std::vector<Point> star;
    for (int k = 0; k < 5; ++k) {
        const double angle = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back({static_cast<float>(50 + 45 * std::cos(angle)),
                        static_cast<float>(50 + 45 * std::sin(angle))});
    }
    const QImage image = render_frame(frame_of({PolygonElement{star, RED}}), 100, 100);
    EXPECT_EQ(pixel(image, 50, 52), 0xff0000u);
    EXPECT_EQ(pixel(image, 50, 10), 0xff0000u);  // a tip
    EXPECT_EQ(pixel(image, 2, 98), 0xffffffu);
}

TEST(PainterTest, TranslucentShapesOfOneColourDoNotDarkenWhereTheyOverlap) {
    const Color half_red{0xff0000, 0.5f};
    // Two overlapping squares of opposite winding, as a stroke and a disc can be.
    const PolygonElement a{{{10, 10}, {60, 10}, {60, 60}, {10, 60}}, half_red};
    const PolygonElement b{{{40, 40}, {40, 90}, {90, 90}, {90, 40}}, half_red};
    const QImage image = render_frame(frame_of({a, b}), 100, 100);
    EXPECT_EQ(pixel(image, 20, 20), pixel(image, 50, 50));
    EXPECT_EQ(pixel(image, 80, 80), pixel(image, 50, 50));
    EXPECT_NE(pixel(image, 50, 50), 0xffffffu);
}

TEST(PainterTest, OpacityGroupsCompositeAsOne) {
    const QImage image = render_frame(frame_of({PushOpacity{0.5f}, box({10, 10, 50, 50}, RED),
                                                box({40, 40, 50, 50}, BLUE), PopOpacity{}}),
                                      100, 100);
    const QColor only_red = QColor::fromRgb(image.pixel(20, 20));
    const QColor overlap = QColor::fromRgb(image.pixel(50, 50));
    EXPECT_NEAR(only_red.red(), 255, 1);
    EXPECT_NEAR(only_red.green(), 128, 2);  // half way to white
    // The overlap shows the blue box over the red one, at half opacity: no red shows through.
    EXPECT_NEAR(overlap.red(), 128, 2);
    EXPECT_NEAR(overlap.green(), 128, 2);
    EXPECT_NEAR(overlap.blue(), 255, 1);
}

TEST(PainterTest, ClipGroupsCutOffAndNestedGroupsUnwind) {
    const QImage image =
        render_frame(frame_of({PushClip{{0, 0, 50, 100}}, PushOpacity{1.0f},
                               box({10, 10, 80, 80}, RED), PopOpacity{}, PopClip{}, PopClip{},
                               PopOpacity{}, box({0, 95, 100, 5}, BLUE), PushClip{{0, 0, 10, 10}}}),
                     100, 100);
    EXPECT_EQ(pixel(image, 30, 50), 0xff0000u);
    EXPECT_EQ(pixel(image, 70, 50), 0xffffffu);
    EXPECT_EQ(pixel(image, 70, 97), 0x0000ffu);  // drawn after the clip closed
}

TEST(PainterTest, TextIsCentredInItsBox) {
    register_fonts();
    TextElement text;
    text.box = {0, 0, 200, 100};
    text.text = "88";
    text.size = 40;
    text.weight = 700;
    text.color = Color{0x000000};
    const QImage image = render_frame(frame_of({text}), 200, 100);
    const QRect ink = ink_bounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 100, 2);
    EXPECT_NEAR(ink.center().y(), 50, 2);
    EXPECT_NEAR(ink.height(), 0.73 * 40, 3);  // Inter's figures are cap height

    text.h_align = HAlign::Left;
    text.v_align = VAlign::Top;
    const QRect left = ink_bounds(render_frame(frame_of({text}), 200, 100));
    EXPECT_LT(left.left(), 6);
    EXPECT_LT(left.top(), 20);
    text.h_align = HAlign::Right;
    const QRect right = ink_bounds(render_frame(frame_of({text}), 200, 100));
    EXPECT_GT(right.right(), 193);
}

TEST(PainterTest, WrappedTextStaysInItsColumn) {
    register_fonts();
    TextElement text;
    text.box = {50, 0, 100, 200};
    text.text = "one two three four five six seven";
    text.size = 16;
    text.line_height = 20;
    text.color = Color{0x000000};
    text.wrap = true;
    const QRect ink = ink_bounds(render_frame(frame_of({text}), 200, 200));
    EXPECT_GE(ink.left(), 50);
    EXPECT_LE(ink.right(), 150);
    EXPECT_GT(ink.height(), 50);  // several lines
}

// One painter keeps the texts it laid out for the next frame: a text that moved, changed colour
// or alignment, or reappears after a frame without it is painted as a fresh painter paints it.
TEST(PainterTest, ReusedPainterDrawsTextsAsAFreshOne) {
    register_fonts();
    TextElement text;
    text.box = {10, 10, 180, 60};
    text.text = "12 + 7";
    text.size = 24;
    text.color = Color{0x000000};
    TextElement moved = text;
    moved.box.y = 100;
    moved.color = RED;
    TextElement right = moved;
    right.h_align = HAlign::Right;
    const std::vector<Frame> frames = {frame_of({text}), frame_of({text, moved}),
                                       frame_of({right}), frame_of({box({0, 0, 5, 5}, BLUE)}),
                                       frame_of({moved, text})};
    ScenePainter reused;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QPainter p(&image);
        reused.paint(p, frames[i], 200, 200);
        p.end();
        EXPECT_EQ(image, render_frame(frames[i], 200, 200)) << "frame " << i;
    }
}

TEST(PainterTest, ShadowDarkensAroundItsBox) {
    ShadowElement shadow;
    shadow.rect = {30, 30, 40, 40};
    shadow.radius = 8;
    shadow.offset_y = 4;
    shadow.blur = 12;
    shadow.color = Color{0x000000, 0.5f};
    const QImage image = render_frame(frame_of({shadow}), 100, 100);
    EXPECT_LT(qRed(image.pixel(50, 50)), 200);  // under the box
    EXPECT_LT(qRed(image.pixel(50, 78)), 250);  // the soft edge below it
    EXPECT_EQ(pixel(image, 2, 2), 0xffffffu);   // faded out far away
}

TEST(PainterTest, HighDensityDrawsTheSameScene) {
    const QImage image = render_frame(frame_of({box({10, 10, 20, 20}, RED)}), 50, 50, 2.0);
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(pixel(image, 40, 40), 0xff0000u);
    EXPECT_EQ(pixel(image, 70, 70), 0xffffffu);
}

}  // namespace
}  // namespace tallyrow
