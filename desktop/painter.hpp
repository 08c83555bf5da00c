#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "game/view/scene.hpp"

namespace tallyrow {

// Paints the view's frames with QPainter. Keeps small caches (fonts, blurred shadows) from frame
// to frame, so one painter should live as long as the surface it paints.
class ScenePainter {
  public:
    // Fills the logical rectangle (0, 0, width, height) with the frame's background, then draws
    // its elements in order. Unbalanced group pops are ignored; open groups close at the end.
    void paint(QPainter& painter, const Frame& frame, float width, float height);

    // The logical area, within (0, 0, width, height), where `next` paints differently from
    // `previous` (whole elements, generously bounded); empty when the pictures are the same.
    QRectF changed_area(const Frame& previous, const Frame& next, float width, float height,
                        qreal dpi);

  private:
    struct Group;

    void box(QPainter& painter, const BoxElement& box);
    void polygons(QPainter& painter, const Frame& frame, size_t& index);
    void text(QPainter& painter, const TextElement& text);
    void shadow(QPainter& painter, const ShadowElement& shadow);
    const QFont& font(float size, uint16_t weight, qreal dpi);
    QRectF group_bounds(const Frame& frame, size_t push_index, qreal dpi);
    QRectF element_bounds(const Element& element, qreal dpi);
    // The image of an opacity layer nested `depth` layers deep, at least `pixels` large.
    QImage& layer_image(size_t depth, QSize pixels, qreal dpr);

    std::map<std::tuple<float, uint16_t, qreal>, QFont> fonts_;
    struct ShadowKey {
        float w, h, radius, blur, spread;
        uint32_t rgb;
        float alpha;
        qreal dpr;
        auto operator<=>(const ShadowKey&) const = default;
    };
    std::map<ShadowKey, QImage> shadows_;
    std::deque<QImage> layers_;  // by nesting depth; growing keeps references valid

    // Texts laid out (shaped and broken into lines) for the previous and the current frame:
    // most texts of a frame were in the one before, and shaping is most of a frame's cost.
    struct TextKey {
        std::string text;
        float size, line_height, width;  // the box's width: lines are placed in it
        uint16_t weight;
        qreal dpi;
        bool wrap;
        HAlign h_align;
        auto operator<=>(const TextKey&) const = default;
    };
    struct LaidOut {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
    };
    const LaidOut& laid_out(const TextElement& text, qreal dpi, QPaintDevice* device);
    std::map<TextKey, LaidOut> texts_, previous_texts_;

    // A text's widest line and its number of lines, for the bounds of layers and of changed
    // areas: they are taken for every layer and every compared frame, and the texts rarely change
    // between frames.
    struct Extent {
        qreal widest = 0;
        qsizetype lines = 1;
    };
    struct WidthKey {
        std::string text;
        float size;
        uint16_t weight;
        qreal dpi;
        auto operator<=>(const WidthKey&) const = default;
    };
    Extent text_extent(const TextElement& text, qreal dpi);
    std::map<WidthKey, Extent> widths_, previous_widths_;
};

// Renders one frame into a new image of width × height logical pixels at the device pixel ratio.
QImage render_frame(const Frame& frame, int width, int height, qreal device_pixel_ratio = 1.0);

}  // namespace tallyrow
