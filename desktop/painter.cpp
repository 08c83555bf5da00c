/*
 * Turns a Frame's flat list of elements into QPainter calls, and works out which part of the
 * surface differs between two frames. paint walks the elements once and keeps a stack of open clip
 * and opacity groups. A translucent group with more than one drawable element is rendered into a
 * reusable layer image and composited when its matching pop arrives. Fonts, shadow images, text
 * layouts and text extents are cached in the ScenePainter's members; the last two are kept in two
 * generations, which paint rotates at the start of each frame. changed_area and the layer bounds
 * both go through element_bounds, so they read the same cached text extents.
 */
#include "desktop/painter.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>

#include "desktop/fonts.hpp"

namespace tallyrow {

namespace {

// Whatever the top byte of rgb holds is overridden; the alpha comes only from color.alpha, clamped
// to 0..1, so 1.4 draws fully opaque.
QColor qcolor(Color color) {
    QColor out = QColor::fromRgb(static_cast<QRgb>(color.rgb | 0xff000000u));
    out.setAlphaF(std::clamp(color.alpha, 0.0f, 1.0f));
    return out;
}

QRectF qrect(const Rect& r) {
    return QRectF(r.x, r.y, r.w, r.h);
}

bool visible(Color color) {
    return color.alpha > 0.0f;
}

// Only these kinds put pixels on the surface; push and pop markers do not, so they are not counted
// as an opacity group's children.
bool drawable(const Element& element) {
    return std::holds_alternative<BoxElement>(element) ||
           std::holds_alternative<PolygonElement>(element) ||
           std::holds_alternative<TextElement>(element) ||
           std::holds_alternative<ShadowElement>(element);
}

float line_height(const TextElement& text) {
    return text.line_height > 0 ? text.line_height : 1.2f * text.size;
}

// QTextLayout breaks lines at the Unicode line separator, so each newline becomes one; text_extent
// splits on the same character to count lines.
QString qtext(const std::string& text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

// free is the box's width minus the content's. It is negative when the content overflows, so
// centred content then spills equally on both sides: free −20 gives −10.
qreal align_offset(HAlign align, qreal free) {
    switch (align) {
        case HAlign::Left:
            return 0;
        case HAlign::Center:
            return free / 2;
        case HAlign::Right:
            return free;
    }
    return 0;
}

qreal align_offset(VAlign align, qreal free) {
    switch (align) {
        case VAlign::Top:
            return 0;
        case VAlign::Center:
            return free / 2;
        case VAlign::Bottom:
            return free;
    }
    return 0;
}

// Twice the signed area; positive for clockwise outlines on a y-down screen.
double signed_area(const std::vector<Point>& points) {
    // Shoelace sum over each edge from point j to point i, with j starting at the last point so
    // that the closing edge is included. For (0,0), (1,0), (1,1), (0,1) the terms are 0, 0, 1 and
    // 1, giving 2. Callers pass at least three points.
    double sum = 0;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        sum += static_cast<double>(points[j].x) * points[i].y -
               static_cast<double>(points[i].x) * points[j].y;
    }
    return sum;
}

// Reversing the order flips the outline's winding direction without moving any point.
QPolygonF qpolygon(const std::vector<Point>& points, bool reversed) {
    QPolygonF out;
    out.reserve(static_cast<qsizetype>(points.size()));
    if (reversed) {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            out.append(QPointF(it->x, it->y));
    } else {
        for (const Point& p : points) out.append(QPointF(p.x, p.y));
    }
    return out;
}

// Three box blurs approximate a Gaussian of deviation sigma (in pixels) on an alpha mask.
void blur_alpha(QImage& mask, double sigma) {
    // Below half a pixel the blur would not show, so the mask is left as it is.
    if (sigma < 0.5) return;
    const int passes = 3;
    // Picks two odd box widths, lower and upper = lower + 2, and how many of the three passes use
    // lower, so that their combined variance comes near sigma². For sigma 2, ideal is √17 ≈ 4.12;
    // its floor 4 is even, so lower is 3 and upper is 5. m is (48 − 27 − 36 − 9) ÷ −16 = 1.5,
    // which rounds to 2, so two passes of width 3 run and one of width 5.
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lower_count = static_cast<int>(std::round(m));
    const int w = mask.width();
    const int h = mask.height();
    // Scratch copy of one row or column, sized for the longer side, so that a line can still be
    // read while its pixels are overwritten in place.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(w, h)));

    // Blurs count samples spaced stride bytes apart with a running window sum. Samples past either
    // end count as zero, so edges fade out. Each output is the window's mean, rounded to nearest
    // by adding half the window before dividing.
    auto blur_line = [&](uint8_t* data, int count, int stride, int radius) {
        for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = data[i * stride];
        const int window = 2 * radius + 1;
        int sum = 0;
        // Primes the sum with the window centred on the first sample, which covers samples 0 to
        // radius.
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < count) sum += line[static_cast<size_t>(i)];
        }
        // After writing sample i, the window slides: the sample leaving on the left is dropped and
        // the one entering on the right is added.
        for (int i = 0; i < count; ++i) {
            data[i * stride] = static_cast<uint8_t>((sum + window / 2) / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) sum -= line[static_cast<size_t>(out)];
            if (in < count) sum += line[static_cast<size_t>(in)];
        }
    };

    for (int pass = 0; pass < passes; ++pass) {
        // Width w gives radius (w − 1) ÷ 2, so width 3 is radius 1. Each pass blurs every row,
        // then every column.
        const int radius = ((pass < lower_count ? lower : upper) - 1) / 2;
        if (radius <= 0) continue;
        for (int y = 0; y < h; ++y) blur_line(mask.scanLine(y), w, 1, radius);
        // Scanlines may be padded past the width, so columns step by bytesPerLine rather than by
        // w.
        const int stride = static_cast<int>(mask.bytesPerLine());
        for (int x = 0; x < w; ++x) blur_line(mask.bits() + x, h, stride, radius);
    }
}

}  // namespace

// An open clip or opacity group. A translucent group of several elements is drawn into a layer
// of its own and composited once, so overlapping children do not show through each other.
struct ScenePainter::Group {
    // Clip and Opacity groups are a save on the current painter, undone by restore. A Layer owns
    // its own painter and is composited when it is popped.
    enum class Kind { Clip, Opacity, Layer };
    explicit Group(Kind k, float o = 1, QRectF b = {}) : kind(k), opacity(o), bounds(b) {}

    Kind kind;
    float opacity = 1;
    QRectF bounds;                      // Layer: logical rectangle, aligned to device pixels
    QImage* image = nullptr;            // Layer: one of the painter's layer images
    QRect used;                         // Layer: the part of image the group paints, in pixels
    std::unique_ptr<QPainter> painter;  // Layer: paints into image
};

// Layer images only grow. An image is reallocated when it is too small in either dimension or has
// another device pixel ratio, and it keeps the larger of the old and new sizes, so later frames
// can reuse it.
QImage& ScenePainter::layer_image(size_t depth, QSize pixels, qreal dpr) {
    if (layers_.size() <= depth) layers_.resize(depth + 1);
    QImage& image = layers_[depth];
    if (image.width() < pixels.width() || image.height() < pixels.height() ||
        image.devicePixelRatio() != dpr) {
        image =
            QImage(std::max(image.width(), pixels.width()),
                   std::max(image.height(), pixels.height()), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
    }
    return image;
}

const QFont& ScenePainter::font(float size, uint16_t weight, qreal dpi) {
    const auto key = std::make_tuple(size, weight, dpi);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // Once more than 256 fonts are cached, the whole cache is dropped, and fonts are made
        // again on demand.
        if (fonts_.size() > 256) fonts_.clear();
        it = fonts_.emplace(key, scene_font(size, weight, dpi)).first;
    }
    return it->second;
}

void ScenePainter::paint(QPainter& root, const Frame& frame, float width, float height) {
    // Keep the texts of the previous frame only.
    previous_texts_ = std::move(texts_);
    // A moved-from map is valid but unspecified, so it is cleared before this frame fills it.
    texts_.clear();
    previous_widths_ = std::move(widths_);
    widths_.clear();
    root.save();
    root.setRenderHint(QPainter::Antialiasing);
    root.setRenderHint(QPainter::TextAntialiasing);
    root.setRenderHint(QPainter::SmoothPixmapTransform);
    root.fillRect(QRectF(0, 0, width, height), qcolor(frame.background));

    const QRectF device_rect(0, 0, width, height);
    std::vector<Group> groups;
    bool layered = false;
    QPainter* current = &root;
    // Logical-to-pixel scale of the target; a painter with no device counts as 1.
    const qreal dpr = root.device() ? root.device()->devicePixelRatioF() : 1.0;

    // Closes the innermost group only if its kind matches: PopClip closes only a clip, while
    // PopOpacity closes either an Opacity or a Layer group. A clip or plain opacity group just
    // restores the painter state saved when it opened.
    auto pop = [&](Group::Kind want) {
        if (groups.empty()) return;
        Group& group = groups.back();
        const bool is_clip = group.kind == Group::Kind::Clip;
        if (is_clip != (want == Group::Kind::Clip)) return;  // mismatched pop: ignore it
        if (group.kind == Group::Kind::Layer) {
            group.painter->end();
            // Back to the nearest enclosing layer's painter, or the root.
            current = &root;
            // Starts at the group just below the one being closed, so the layer's own painter is
            // never chosen.
            for (size_t i = groups.size() - 1; i-- > 0;) {
                if (groups[i].painter) {
                    current = groups[i].painter.get();
                    break;
                }
            }
            // The layer's opacity multiplies whatever opacity its target already has, so nested
            // translucent groups compound: 0.5 inside 0.5 ends at 0.25.
            current->save();
            current->setOpacity(current->opacity() * group.opacity);
            // The source is the used part in image pixels, since the image may be larger from an
            // earlier frame; the target is the aligned logical rectangle.
            current->drawImage(group.bounds, *group.image, QRectF(group.used));
            current->restore();
        } else {
            current->restore();
        }
        groups.pop_back();
    };

    for (size_t i = 0; i < frame.elements.size(); ++i) {
        const Element& element = frame.elements[i];
        if (const auto* push = std::get_if<PushClip>(&element)) {
            current->save();
            // IntersectClip narrows any clip already open, so nested clips can only shrink.
            current->setClipRect(qrect(push->rect), Qt::IntersectClip);
            groups.emplace_back(Group::Kind::Clip);
        } else if (std::holds_alternative<PopClip>(element)) {
            pop(Group::Kind::Clip);
        } else if (const auto* push = std::get_if<PushOpacity>(&element)) {
            // Clamped to 0..1 before it is used or stored.
            const float opacity = std::clamp(push->opacity, 0.0f, 1.0f);
            // Count what the group draws, up to its matching pop.
            int depth = 0;
            int children = 0;
            for (size_t j = i + 1; j < frame.elements.size(); ++j) {
                const Element& e = frame.elements[j];
                if (std::holds_alternative<PushOpacity>(e)) ++depth;
                // depth counts nested pushes. The post-decrement tests depth before lowering it,
                // so only a PopOpacity met at depth 0 ends the scan. Elements at every nesting
                // level count as children.
                if (std::holds_alternative<PopOpacity>(e) && depth-- == 0) break;
                if (drawable(e)) ++children;
            }
            // A group that is opaque, or draws at most one element, cannot show overlaps, so
            // lowering the painter's opacity gives the same picture as a layer would. A box plus a
            // text at 0.5 takes the layer path.
            if (opacity >= 1.0f || children <= 1) {
                current->save();
                current->setOpacity(current->opacity() * opacity);
                groups.emplace_back(Group::Kind::Opacity, opacity);
            } else {
                // The layer covers only what the group draws, cut to the surface and to any open
                // clip, since pixels outside those would be clipped anyway.
                QRectF bounds = group_bounds(frame, i, current->device()->logicalDpiY())
                                    .intersected(device_rect);
                if (current->hasClipping())
                    bounds = bounds.intersected(current->clipBoundingRect());
                // Align to device pixels so the layer lands on the surface without resampling.
                const QRectF aligned(std::floor(bounds.left() * dpr) / dpr,
                                     std::floor(bounds.top() * dpr) / dpr,
                                     std::ceil(std::max(bounds.width(), 1.0) * dpr + 1) / dpr,
                                     std::ceil(std::max(bounds.height(), 1.0) * dpr + 1) / dpr);
                // Marks that this frame used a layer, so the layer images survive the frame's end.
                // In the alignment above, left 10.3 at ratio 2 becomes floor(20.6) ÷ 2 = 10.0 and
                // width 5.2 becomes ceil(10.4 + 1) ÷ 2 = 6. The extra pixel covers what flooring
                // the left edge shifted, and the 1.0 minimum keeps an empty group a pixel wide.
                layered = true;
                Group group(Group::Kind::Layer, opacity, aligned);
                // The layer images live from frame to frame: a fading group paints into the
                // same memory every frame instead of a new image each time.
                const size_t depth = static_cast<size_t>(
                    std::count_if(groups.begin(), groups.end(),
                                  [](const Group& g) { return g.kind == Group::Kind::Layer; }));
                // The layer's size in whole pixels; the image may be larger, and only this part is
                // composited.
                group.used = QRect(0, 0, static_cast<int>(std::lround(aligned.width() * dpr)),
                                   static_cast<int>(std::lround(aligned.height() * dpr)));
                group.image = &layer_image(depth, group.used.size(), dpr);
                group.painter = std::make_unique<QPainter>(group.image);
                // Source mode writes transparency over whatever the reused image held from an
                // earlier frame; drawing then switches back to normal blending.
                group.painter->setCompositionMode(QPainter::CompositionMode_Source);
                group.painter->fillRect(QRectF(0, 0, aligned.width(), aligned.height()),
                                        Qt::transparent);
                group.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
                // Clips to the layer's own extent in case the image is larger than this group,
                // then translates so that the group's elements, given in surface coordinates, land
                // at the image's origin.
                group.painter->setClipRect(QRectF(0, 0, aligned.width(), aligned.height()));
                group.painter->setRenderHints(root.renderHints());
                group.painter->translate(-aligned.topLeft());
                current = group.painter.get();
                groups.push_back(std::move(group));
            }
        } else if (std::holds_alternative<PopOpacity>(element)) {
            pop(Group::Kind::Opacity);
        } else if (const auto* b = std::get_if<BoxElement>(&element)) {
            box(*current, *b);
        } else if (std::holds_alternative<PolygonElement>(element)) {
            // polygons may consume a run of following polygon elements and moves i to the last of
            // them.
            polygons(*current, frame, i);
        } else if (const auto* t = std::get_if<TextElement>(&element)) {
            text(*current, *t);
        } else if (const auto* s = std::get_if<ShadowElement>(&element)) {
            shadow(*current, *s);
        }
    }
    // Groups still open at the end close innermost first, each with a pop of its own kind, so none
    // is ignored as mismatched.
    while (!groups.empty()) {
        pop(groups.back().kind == Group::Kind::Clip ? Group::Kind::Clip : Group::Kind::Opacity);
    }
    root.restore();
    // A frame without layers gives their memory back: what stands still keeps none.
    if (!layered) layers_.clear();
}

void ScenePainter::box(QPainter& painter, const BoxElement& box) {
    const QRectF rect = qrect(box.rect);
    // Zero, negative or NaN sizes draw nothing.
    if (!(rect.width() > 0 && rect.height() > 0)) return;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    // The radius is held to half the shorter side: a 10 × 4 box that asks for radius 8 gets 2.
    const qreal radius = std::clamp<qreal>(box.radius, 0, half);
    if (visible(box.fill)) {
        if (radius > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(qcolor(box.fill));
            painter.drawRoundedRect(rect, radius, radius);
        } else {
            painter.fillRect(rect, qcolor(box.fill));
        }
    }
    if (box.border_width > 0 && visible(box.border)) {
        const qreal width = std::min<qreal>(box.border_width, half);
        QPainterPath ring;
        // The border is filled, not stroked: an outer rounded rectangle plus one inset by the
        // border width, with odd-even fill leaving the inside empty. The width is held to half the
        // shorter side, and the inner corners shrink by the width, so radius 6 with width 2 gives
        // 4.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(rect, radius, radius);
        const qreal inner_radius = std::max<qreal>(radius - width, 0);
        ring.addRoundedRect(rect.adjusted(width, width, -width, -width), inner_radius,
                            inner_radius);
        painter.fillPath(ring, qcolor(box.border));
    }
}

// Consecutive polygons of one colour are filled as one path: where strokes of a translucent icon
// overlap, the overlap is not darker than the rest.
void ScenePainter::polygons(QPainter& painter, const Frame& frame, size_t& index) {
    // Collects the run of consecutive polygons whose fill equals the first's; end is one past the
    // run.
    const auto& first = std::get<PolygonElement>(frame.elements[index]);
    size_t end = index + 1;
    while (end < frame.elements.size()) {
        const auto* next = std::get_if<PolygonElement>(&frame.elements[end]);
        if (!next || !(next->fill == first.fill)) break;
        ++end;
    }
    // An invisible fill still consumes the whole run, so those elements are skipped too.
    if (visible(first.fill)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(qcolor(first.fill));
        if (end == index + 1) {
            // Fewer than three points enclose no area and are skipped, here and in the merged
            // path.
            if (first.points.size() >= 3) {
                painter.drawPolygon(qpolygon(first.points, false), Qt::WindingFill);
            }
        } else {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (size_t k = index; k < end; ++k) {
                const auto& polygon = std::get<PolygonElement>(frame.elements[k]);
                if (polygon.points.size() < 3) continue;
                // One winding direction for all, so the union is filled and nothing cancels out.
                path.addPolygon(qpolygon(polygon.points, signed_area(polygon.points) < 0));
                path.closeSubpath();
            }
            painter.drawPath(path);
        }
    }
    // Leaves index on the run's last element; paint's loop increment then moves past the run.
    index = end - 1;
}

const ScenePainter::LaidOut& ScenePainter::laid_out(const TextElement& text, qreal dpi,
                                                    QPaintDevice* device) {
    // The key holds everything that changes shaping or line placement: the box width and
    // horizontal alignment set each line's x. Box position and vertical alignment are applied when
    // drawing, so texts that differ only there share one layout.
    TextKey key{text.text, text.size, line_height(text), text.box.w,
                text.weight, dpi, text.wrap, text.h_align};
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    if (auto it = previous_texts_.find(key); it != previous_texts_.end()) {
        // A layout from the previous frame is moved into the current generation, so texts still
        // shown survive the next rotation, and those no longer shown are dropped with it.
        return texts_.emplace(std::move(key), std::move(it->second)).first->second;
    }

    LaidOut result;
    result.layout = std::make_unique<QTextLayout>(qtext(text.text), font(text.size, text.weight, dpi),
                                                  device);
    QTextLayout& layout = *result.layout;
    QTextOption option;
    // Wrapping breaks at word boundaries and, for a word too long for the box, anywhere inside it.
    option.setWrapMode(text.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const qreal lh = line_height(text);
    const qreal box_w = text.box.w;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Non-wrapping lines get a width no text reaches, so they break only at newlines; a
        // wrapping box narrower than 1 still gets width 1.
        line.setLineWidth(text.wrap ? std::max<qreal>(box_w, 1) : 1e6);
        // The offset comes from each line's own natural width, so each wrapped line aligns on its
        // own.
        const qreal x = align_offset(text.h_align, box_w - line.naturalTextWidth());
        // The glyphs' ascent and descent sit centred in the line box, as on the web.
        line.setPosition(QPointF(x, y + (lh - (line.ascent() + line.descent())) / 2));
        // Lines sit lh apart whatever their glyphs: with lh 12 and ascent plus descent 10, each
        // line's top sits 1 below its box's top.
        y += lh;
    }
    layout.endLayout();
    // The text's height is its line count times lh, so three lines at 12 make 36.
    result.height = y;
    return texts_.emplace(std::move(key), std::move(result)).first->second;
}

void ScenePainter::text(QPainter& painter, const TextElement& text) {
    // Empty text, an invisible colour, or a non-positive or NaN size draws nothing and lays
    // nothing out.
    if (text.text.empty() || !visible(text.color) || !(text.size > 0)) return;
    // Layouts are keyed on the device's logical DPI, so a text painted onto a device with another
    // DPI is laid out anew.
    const LaidOut& laid = laid_out(text, painter.device()->logicalDpiY(), painter.device());
    // Vertical alignment uses the laid-out height, which may exceed the box; centred text then
    // rises above the box's top.
    const qreal top = text.box.y + align_offset(text.v_align, text.box.h - laid.height);
    const qreal opacity = painter.opacity();
    if (opacity >= 1) {
        painter.setPen(qcolor(text.color));
        laid.layout->draw(&painter, QPointF(text.box.x, top));
        return;
    }
    // The same pixels, faster: the group's opacity goes into the pen's colour. At an opacity
    // below 1 Qt blends glyphs pixel by pixel, in pieces handed to its thread pool.
    QColor color = qcolor(text.color);
    color.setAlphaF(color.alphaF() * opacity);
    painter.save();
    painter.setOpacity(1);
    painter.setPen(color);
    laid.layout->draw(&painter, QPointF(text.box.x, top));
    painter.restore();
}

void ScenePainter::shadow(QPainter& painter, const ShadowElement& shadow) {
    if (!visible(shadow.color)) return;
    // Spread grows the shape on every side: a 100 × 40 rectangle with spread 4 becomes 108 × 48.
    const qreal w = shadow.rect.w + 2 * shadow.spread;
    const qreal h = shadow.rect.h + 2 * shadow.spread;
    if (!(w > 0 && h > 0)) return;
    const qreal dpr = painter.device()->devicePixelRatioF();
    const qreal blur = std::max(0.0f, shadow.blur);
    const qreal margin =
        std::ceil(blur * 1.5);  // the Gaussian (sigma = blur ÷ 2) has faded by 3 sigma
    // The key leaves out position and offset, so equal shadows at different places share one
    // image.
    const ShadowKey key{shadow.rect.w, shadow.rect.h,    shadow.radius,      shadow.blur,
                        shadow.spread, shadow.color.rgb, shadow.color.alpha, dpr};
    auto it = shadows_.find(key);
    if (it == shadows_.end()) {
        // Past 16 cached images, the whole cache is dropped before the new one is added.
        if (shadows_.size() > 16) shadows_.clear();
        // The mask is in device pixels and has the margin on every side, so the blur fades out
        // before the image's edge. Blur 8 at ratio 2 gives a margin of 12 and a sigma of 8 pixels.
        const int pw = static_cast<int>(std::ceil((w + 2 * margin) * dpr));
        const int ph = static_cast<int>(std::ceil((h + 2 * margin) * dpr));
        QImage mask(pw, ph, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            const qreal radius =
                std::clamp<qreal>(shadow.radius + shadow.spread, 0, std::min(w, h) / 2);
            p.drawRoundedRect(QRectF(margin, margin, w, h), radius, radius);
        }
        blur_alpha(mask, blur / 2 * dpr);
        QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
        // The image is filled with the colour; DestinationIn then keeps it only where the blurred
        // mask has alpha, scaled by that alpha.
        image.fill(qcolor(shadow.color));
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
        // Tagged with the ratio, so drawImage places it in logical units.
        image.setDevicePixelRatio(dpr);
        it = shadows_.emplace(key, std::move(image)).first;
    }
    // Drawn back by spread and margin, so the unblurred shape lands at rect plus offset.
    painter.drawImage(QPointF(shadow.rect.x + shadow.offset_x - shadow.spread - margin,
                              shadow.rect.y + shadow.offset_y - shadow.spread - margin),
                      it->second);
}

// Push and pop markers have no area and give an empty rectangle, which callers skip.
QRectF ScenePainter::element_bounds(const Element& e, qreal dpi) {
    QRectF r;
    if (const auto* b = std::get_if<BoxElement>(&e)) {
        r = qrect(b->rect);
    } else if (const auto* p = std::get_if<PolygonElement>(&e)) {
        if (!p->points.empty()) r = qpolygon(p->points, false).boundingRect();
    } else if (const auto* t = std::get_if<TextElement>(&e)) {
        // The box, widened to the text's own extent when it overflows, plus room for
        // glyph overhangs.
        const Extent extent = text_extent(*t, dpi);
        const qreal widest = extent.widest;
        // A non-wrapping text is as wide as its widest line or its box, whichever is wider.
        const qreal w = t->wrap ? t->box.w : std::max<qreal>(widest, t->box.w);
        qreal count = static_cast<qreal>(extent.lines);
        // For a wrapping text whose widest line is 250 in a box 100 wide, this adds ceil(2.5) = 3
        // to the line count, as room for the lines that wrapping can add.
        if (t->wrap && t->box.w > 0) count += std::ceil(widest / t->box.w);
        const qreal h = std::max<qreal>(count * line_height(*t), t->box.h);
        const qreal x = t->box.x + align_offset(t->h_align, t->box.w - w);
        const qreal y = t->box.y + align_offset(t->v_align, t->box.h - h);
        // The pad equals the font size on each side, so size 16 grows the rectangle by 16 all
        // round.
        const qreal pad = t->size;
        r = QRectF(x - pad, y - pad, w + 2 * pad, h + 2 * pad);
    } else if (const auto* s = std::get_if<ShadowElement>(&e)) {
        // The same margin shadow() gives its image, plus the spread, around the offset rectangle.
        const qreal grow = s->spread + std::ceil(s->blur * 1.5);
        r = QRectF(s->rect.x + s->offset_x, s->rect.y + s->offset_y, s->rect.w, s->rect.h)
                .adjusted(-grow, -grow, grow, grow);
    }
    return r;
}

// Checks this frame's cache, then the previous frame's, and only then measures with font metrics;
// either way the result is stored in the current generation.
ScenePainter::Extent ScenePainter::text_extent(const TextElement& t, qreal dpi) {
    WidthKey key{t.text, t.size, t.weight, dpi};
    if (const auto it = widths_.find(key); it != widths_.end()) return it->second;
    Extent extent;
    if (const auto it = previous_widths_.find(key); it != previous_widths_.end()) {
        extent = it->second;
    } else {
        const QFontMetricsF metrics(font(t.size, t.weight, dpi));
        const QStringList lines = qtext(t.text).split(QChar::LineSeparator);
        // Lines are counted at the same separators laid_out breaks at; an empty text still counts
        // as one line.
        extent.lines = lines.size();
        for (const QString& line : lines)
            extent.widest = std::max(extent.widest, metrics.horizontalAdvance(line));
    }
    // Frames compared but never painted do not rotate the generations: stay bounded anyway.
    if (widths_.size() > 4096) widths_.clear();
    widths_.emplace(std::move(key), extent);
    return extent;
}

// Unites the bounds of everything up to the push's matching pop, nested groups included; the
// result is a null rectangle when nothing inside has area.
QRectF ScenePainter::group_bounds(const Frame& frame, size_t push_index, qreal dpi) {
    QRectF bounds;
    int depth = 0;
    for (size_t j = push_index + 1; j < frame.elements.size(); ++j) {
        const Element& e = frame.elements[j];
        if (std::holds_alternative<PushOpacity>(e)) ++depth;
        if (std::holds_alternative<PopOpacity>(e) && depth-- == 0) break;
        const QRectF r = element_bounds(e, dpi);
        if (!r.isEmpty()) bounds = bounds.isNull() ? r : bounds.united(r);
    }
    return bounds;
}

QRectF ScenePainter::changed_area(const Frame& previous, const Frame& next, float width,
                                  float height, qreal dpi) {
    const QRectF whole(0, 0, width, height);
    // A new background or a different element count can move everything, so the whole surface is
    // reported.
    if (!(previous.background == next.background) ||
        previous.elements.size() != next.elements.size()) {
        return whole;
    }
    QRectF area;
    auto add = [&area](const QRectF& r) {
        if (!r.isEmpty()) area = area.isNull() ? r : area.united(r);
    };
    for (size_t i = 0; i < next.elements.size(); ++i) {
        const Element& before = previous.elements[i];
        const Element& after = next.elements[i];
        // Elements are compared index by index; unchanged ones add nothing.
        if (before == after) continue;
        // A change of kind, or of a clip's rectangle, affects elements whose bounds this index
        // does not cover, so the whole surface counts.
        if (before.index() != after.index() || std::holds_alternative<PushClip>(after)) {
            return whole;
        }
        if (std::holds_alternative<PushOpacity>(after)) {
            // A group's opacity changed: everything in it looks different.
            add(group_bounds(previous, i, dpi));
            add(group_bounds(next, i, dpi));
        } else {
            // Both the old and the new bounds are added, since the old place must be repainted as
            // well as the new.
            add(element_bounds(before, dpi));
            add(element_bounds(after, dpi));
        }
    }
    // Antialiased edges reach into the next pixel.
    return area.isNull() ? QRectF() : area.adjusted(-2, -2, 2, 2).intersected(whole);
}

// The pixel size rounds up, so 101 logical pixels at ratio 1.5 become ceil(151.5) = 152. A fresh
// ScenePainter is used, so nothing cached survives the call.
QImage render_frame(const Frame& frame, int width, int height, qreal device_pixel_ratio) {
    QImage image(static_cast<int>(std::ceil(width * device_pixel_ratio)),
                 static_cast<int>(std::ceil(height * device_pixel_ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_pixel_ratio);
    // Cleared to transparent first, because a new QImage's contents are uninitialised.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ScenePainter scene;
    scene.paint(painter, frame, static_cast<float>(width), static_cast<float>(height));
    painter.end();
    return image;
}

}  // namespace tallyrow
