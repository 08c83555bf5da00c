#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallyrow {

// A 24-bit RGB colour and an opacity; the painter converts as its toolkit needs.
struct Color {
    uint32_t rgb = 0;  // 0xRRGGBB
    float alpha = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    // Edges included, so a press on a control's border still counts.
    bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A filled quad with rounded corners and an optional border drawn inside its edge.
struct BoxElement {
    Rect rect;
    Color fill;
    float radius = 0;
    float border_width = 0;
    Color border;
    friend bool operator==(const BoxElement&, const BoxElement&) = default;
};

// A closed polygon filled with the non-zero winding rule.
struct PolygonElement {
    std::vector<Point> points;
    Color fill;
    friend bool operator==(const PolygonElement&, const PolygonElement&) = default;
};

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Center, Bottom };

// Text laid out inside a box; lines wrap at the box's width when `wrap` is set.
struct TextElement {
    Rect box;
    std::string text;  // UTF-8
    float size = 14;
    float line_height = 0;  // 0: 1.2 × size
    uint16_t weight = 500;  // 500 Medium, 700 Bold
    Color color;
    HAlign h_align = HAlign::Center;
    VAlign v_align = VAlign::Center;
    bool wrap = false;
    friend bool operator==(const TextElement&, const TextElement&) = default;
};

// A soft shadow under a rounded rectangle, as a CSS box-shadow.
struct ShadowElement {
    Rect rect;
    float radius = 0;
    float offset_x = 0;
    float offset_y = 0;
    float blur = 0;
    float spread = 0;
    Color color;
    friend bool operator==(const ShadowElement&, const ShadowElement&) = default;
};

// Groups: everything between a push and its pop is clipped to the rectangle, or drawn at the
// opacity (multiplied with enclosing groups).
struct PushClip {
    Rect rect;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
    friend bool operator==(const PopClip&, const PopClip&) = default;
};
struct PushOpacity {
    float opacity = 1;
    friend bool operator==(const PushOpacity&, const PushOpacity&) = default;
};
struct PopOpacity {
    friend bool operator==(const PopOpacity&, const PopOpacity&) = default;
};

using Element = std::variant<BoxElement, PolygonElement, TextElement, ShadowElement, PushClip,
                             PopClip, PushOpacity, PopOpacity>;

// What one draw of the view produces.
struct Frame {
    Color background;
    std::vector<Element> elements;     // in drawing order
    bool wants_animation_frame = false;  // something moves: draw again at the next display frame
    std::optional<double> wake_at;       // monotonic seconds of the next deadline, if any
};

// Text widths for label layout; the desktop measures with font metrics, tests with a fixed advance.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float width(std::string_view text, float size, uint16_t weight) const = 0;
};

}  // namespace tallyrow
