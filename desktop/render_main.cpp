// tallyrow-render: draws a frame with the window's painter into a PNG, without a display.
//   tallyrow-render [--width W] [--height H] [--theme NAME] [--scale S] [--scene demo|drag|icons]
//                   --out FILE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QImage>

#include "desktop/demo.hpp"
#include "desktop/fonts.hpp"
#include "desktop/painter.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tallyrow-render [--width W] [--height H] [--theme autumn|dark|white]\n"
                 "                       [--scale S] [--scene demo|drag|icons] --out FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tallyrow;
    int width = 430;
    int height = 860;
    double scale = 1.0;
    std::string theme_name = "autumn";
    std::string scene = "demo";
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--width")
            width = std::atoi(value);
        else if (arg == "--height")
            height = std::atoi(value);
        else if (arg == "--scale")
            scale = std::atof(value);
        else if (arg == "--theme")
            theme_name = value;
        else if (arg == "--scene")
            scene = value;
        else if (arg == "--out")
            out = value;
        else
            return usage();
    }
    if (out.empty() || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        !(scale > 0 && scale <= 8)) {
        return usage();
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    register_fonts_or_log();

    const Theme& theme = theme_by_name(theme_name);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    Frame frame;
    if (scene == "demo")
        frame = demo_frame(w, h, theme);
    else if (scene == "drag")
        frame = demo_frame(w, h, theme, Point{w * 0.55f, h * 0.9f});
    else if (scene == "icons")
        frame = icon_sheet(w, h, theme);
    else
        return usage();

    const QImage image = render_frame(frame, width, height, scale);
    if (!image.save(QString::fromStdString(out), "PNG")) {
        std::fprintf(stderr, "tallyrow-render: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
