// tallyrow-render: draws the game with the window's painter into a PNG, without a display.
//   tallyrow-render [--width W] [--height H] [--theme NAME] [--scale S] [--time SECONDS]
//                   [--scene board|solved|drag|menu|help|settings|history|stats|card|demo|icons]
//                   [--data DIR [--link LINK]] [--keys KEYS] [--language LANG] --out FILE.png
// --data draws the game stored in a data directory (as the game would start from it) instead of
// a sample scene; --time is how long after the first frame the picture is taken (animations);
// --keys presses keys after the first frame, comma-separated: tab, shift+tab, left, right, up,
// down, home, end, enter, space, escape, backspace, delete, or one character (comma: "comma"),
// each after "shift+", "ctrl+" or both ("ctrl+shift+?").
// --later moves a sample scene's wall clock on by that many seconds before the picture is taken
// (midnight UTC passing with the game open).
// --language draws in that language from the build's catalogues (de, pt_BR, …); without it the
// picture is English whatever the environment says.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QImage>

#include "desktop/demo.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "desktop/language.hpp"
#include "desktop/painter.hpp"
#include "desktop/samples.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"

namespace {

int usage() {
    std::fputs(
        "usage: tallyrow-render [--width W] [--height H] [--theme autumn|dark|white] [--scale S]\n"
        "         [--time SECONDS] [--scene "
        "board|solved|drag|menu|help|settings|history|stats|card|demo|icons]\n"
        "         [--data DIR [--link LINK]] [--keys KEYS] [--later SECONDS] [--language LANG]\n"
        "         --out FILE.png\n",
        stderr);
    return 2;
}

std::optional<tallyrow::KeyPress> parse_key(std::string_view name) {
    using tallyrow::Key;
    using tallyrow::KeyPress;
    struct Named {
        std::string_view name;
        Key key;
    };
    static constexpr Named NAMES[] = {
        {"tab", Key::Tab},       {"left", Key::Left},           {"right", Key::Right},
        {"up", Key::Up},         {"down", Key::Down},           {"home", Key::Home},
        {"end", Key::End},       {"enter", Key::Enter},         {"space", Key::Space},
        {"escape", Key::Escape}, {"backspace", Key::Backspace}, {"delete", Key::Delete},
        {"pageup", Key::PageUp}, {"pagedown", Key::PageDown}};
    bool shift = false;
    bool control = false;
    if (name.starts_with("ctrl+")) {
        control = true;
        name.remove_prefix(5);
    }
    if (name.starts_with("shift+")) {
        shift = true;
        name.remove_prefix(6);
    }
    for (const Named& n : NAMES) {
        if (n.name == name) {
            KeyPress press = KeyPress::of(n.key);
            press.shift = shift;
            press.control = control;
            return press;
        }
    }
    if (name == "comma") return KeyPress::typed(U',');
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (text.toUcs4().size() != 1) return std::nullopt;
    KeyPress press = KeyPress::typed(text.toUcs4().front());
    press.shift = shift;
    press.control = control;
    return press;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tallyrow;
    int width = 430;
    int height = 860;
    double scale = 1.0;
    double time = 0.0;
    double later = 0.0;
    std::string theme_name = "autumn";
    std::string scene = "board";
    std::optional<std::string> data;
    std::optional<std::string> link;
    std::string keys;
    std::string out;
    std::string language;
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
        else if (arg == "--time")
            time = std::atof(value);
        else if (arg == "--later")
            later = std::atof(value);
        else if (arg == "--theme")
            theme_name = value;
        else if (arg == "--scene")
            scene = value;
        else if (arg == "--data")
            data = value;
        else if (arg == "--link")
            link = value;
        else if (arg == "--keys")
            keys = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--language")
            language = value;
        else
            return usage();
    }
    if (out.empty() || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        !(scale > 0 && scale <= 8) || !(time >= 0 && time < 3600) ||
        !(later >= 0 && later <= 86400 * 366)) {
        return usage();
    }
    if (!language.empty()) {
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANGUAGE", language.c_str(), 1);
        choose_language(catalogue_dir());
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    register_fonts_or_log();

    const Theme& theme = theme_by_name(theme_name);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    Frame frame;
    std::unique_ptr<GamePort> game;
    ManualClock* wall = nullptr;  // a sample scene's clock, which the game holds
    if (data) {
        game =
            std::make_unique<GamePort>(std::make_unique<DesktopHost>(FileStore::open(*data), link));
    } else if (scene == "demo") {
        frame = demo_frame(w, h, theme);
    } else if (scene == "icons") {
        frame = icon_sheet(w, h, theme);
    } else {
        auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
        wall = clock.get();
        auto state = sample_state(scene, *clock);
        if (!state) return usage();
        game = std::make_unique<GamePort>(std::make_unique<MemoryHost>(), std::move(*state), theme,
                                          std::move(clock));
    }
    if (game) {
        // The first frame places everything; later ones run the animations up to `time`.
        const double start = 1000.0;
        frame = game->draw(w, h, start);
        std::string_view rest = keys;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::optional<KeyPress> press = parse_key(rest.substr(0, comma));
            if (!press) return usage();
            game->key(*press, start);
            frame = game->draw(w, h, start);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        if (wall && later > 0) {
            wall->advance(later);
            frame = game->draw(w, h, start);
        }
        for (double t = 1.0 / 60; t < time; t += 1.0 / 60) frame = game->draw(w, h, start + t);
        if (time > 0) frame = game->draw(w, h, start + time);
    }

    const QImage image = render_frame(frame, width, height, scale);
    if (!image.save(QString::fromStdString(out), "PNG")) {
        std::fprintf(stderr, "tallyrow-render: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
