#include "desktop/fonts.hpp"

#include <algorithm>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QStringList>

#include "desktop/log.hpp"

namespace tallyrow {

namespace {

constexpr const char* FONT_FILES[] = {":/tallyrow/fonts/Inter-Medium.otf",
                                      ":/tallyrow/fonts/Inter-Bold.otf"};

QString& registered_family() {
    static QString family;
    return family;
}

// Whether the resource holds OpenType or TrueType data (the first four bytes of the file).
bool looks_like_a_font(const char* path) {
    const QResource resource(QString::fromLatin1(path));
    if (!resource.isValid()) return false;
    const QByteArray head = resource.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray(reinterpret_cast<const char*>(resource.data()),
                                             std::min<qint64>(resource.size(), 4))
                                : resource.uncompressedData().left(4);
    return head == "OTTO" || head == QByteArray("\0\1\0\0", 4) || head == "true";
}

}  // namespace

bool use_bundled_fonts_only() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) return false;
    for (const char* path : FONT_FILES) {
        if (!looks_like_a_font(path)) return false;
    }
    // Parsing the system's configuration and mapping its font caches costs start-up time and
    // about a megabyte, for fonts the game never draws.
    FcConfig* empty = FcConfigCreate();
    if (!empty) return false;
    const bool set = FcConfigSetCurrent(empty) == FcTrue;
    FcConfigDestroy(empty);  // the current configuration keeps its own reference
    return set;
}

std::optional<std::string> register_fonts() {
    if (!registered_family().isEmpty()) return std::nullopt;
    QString family;
    for (const char* path : FONT_FILES) {
        // The font database keeps the bytes it is given: hand it the program's own copy rather
        // than a second one on the heap.
        const QResource resource(QString::fromLatin1(path));
        if (!resource.isValid()) return "cannot read " + std::string(path) + ": no such resource";
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                          static_cast<qsizetype>(resource.size()))
                : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) return "the font database refused " + std::string(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) return "no font family in " + std::string(path);
        family = families.front();
    }
    registered_family() = family;
    return std::nullopt;
}

void register_fonts_or_log() {
    if (auto error = register_fonts()) {
        game_logger()->error("failed to load bundled fonts: {}", *error);
    }
}

QString text_family() {
    const QString& family = registered_family();
    return family.isEmpty() ? QGuiApplication::font().family() : family;
}

QFont scene_font(float size, uint16_t weight, qreal dpi) {
    QFont font(text_family());
    font.setPointSizeF(std::max(0.01, static_cast<qreal>(size) * 72.0 / dpi));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(weight, 100, 900)));
    // Unhinted glyphs keep advances proportional to the size, so measuring and painting agree
    // at every size and scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

namespace {

const QImage& measure_device() {
    static const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return image;
}

}  // namespace

FontTextMeasure::FontTextMeasure() : dpi_(measure_device().logicalDpiY()) {}

float FontTextMeasure::width(std::string_view text, float size, uint16_t weight) const {
    Key key{std::string(text), size, weight};
    if (const auto it = widths_.find(key); it != widths_.end()) return it->second;
    const QFontMetricsF metrics(scene_font(size, weight, dpi_), &measure_device());
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const auto width = static_cast<float>(metrics.horizontalAdvance(qtext));
    // Texts that change (times, counts) would pile up: start afresh now and then.
    if (widths_.size() >= 4096) widths_.clear();
    widths_.emplace(std::move(key), width);
    return width;
}

}  // namespace tallyrow
