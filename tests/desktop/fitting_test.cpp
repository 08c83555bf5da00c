// Every screen fits in every language: the scenes the view makes for each screen, size and
// language, their texts laid out with the bundled fonts as the painter lays them out. No text may
// be wider than its box (or, wrapping, taller), and no two texts may overlap where they show.
// The pseudo-language (scripts/pseudo-po: every text about 40 % longer, accented, in brackets)
// stands for languages not shipped yet.
#include <gtest/gtest.h>

#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <QTextLayout>

#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "desktop/language.hpp"
#include "desktop/samples.hpp"
#include "game/store/host.hpp"
#include "game/view/text.hpp"
#include "game/view/theme.hpp"

extern "C" int _nl_msg_cat_cntr;  // gettext's cache generation: bumped after LANGUAGE changes

namespace tallyrow {
namespace {

constexpr float SLACK = 0.5f;  // a hair of rounding between the layouts

struct Extent {
    float widest = 0;
    float height = 0;
    std::vector<Rect> lines;  // where each line's glyphs stand in the window
};

// The painter's layout of a text (ScenePainter::laid_out): the same font, options and alignment.
Extent extent_of(const TextElement& text) {
    const float lh = text.line_height > 0 ? text.line_height : 1.2f * text.size;
    QTextLayout layout(QString::fromStdString(text.text), scene_font(text.size, text.weight, 96));
    QTextOption option;
    option.setWrapMode(text.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    Extent e;
    std::vector<float> widths;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(text.wrap ? std::max(text.box.w, 1.0f) : 1e6);
        widths.push_back(static_cast<float>(line.naturalTextWidth()));
        e.widest = std::max(e.widest, widths.back());
        e.height += lh;
    }
    layout.endLayout();
    const auto offset = [](int align, float free) {
        return align == 0 ? 0 : align == 1 ? free / 2 : free;
    };
    float y = text.box.y + offset(static_cast<int>(text.v_align), text.box.h - e.height);
    for (const float w : widths) {
        const float x = text.box.x + offset(static_cast<int>(text.h_align), text.box.w - w);
        e.lines.push_back(Rect{x, y + 0.15f * lh, w, 0.7f * lh});  // the glyphs, not the leading
        y += lh;
    }
    return e;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::optional<Rect> intersection(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 - x0 <= SLACK || y1 - y0 <= SLACK) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

struct Shown {
    const TextElement* text;
    std::vector<Rect> visible;  // its lines, cut to the clip they are drawn in
};

// What in one frame does not fit, one line each.
std::vector<std::string> misfits(const Frame& frame, float width, float height) {
    std::vector<std::string> found;
    std::vector<Shown> shown;
    std::vector<Rect> clips{Rect{0, 0, width, height}};
    for (const Element& element : frame.elements) {
        if (const auto* push = std::get_if<PushClip>(&element)) {
            clips.push_back(intersection(clips.back(), push->rect).value_or(Rect{}));
            continue;
        }
        if (std::holds_alternative<PopClip>(element)) {
            if (clips.size() > 1) clips.pop_back();
            continue;
        }
        if (const auto* box = std::get_if<BoxElement>(&element)) {
            // An opaque box hides the texts under it (the clear dialog's band over the list).
            if (box->fill.alpha >= 1) {
                for (Shown& s : shown) {
                    std::erase_if(s.visible, [&](const Rect& r) {
                        return intersection(r, box->rect).has_value();
                    });
                }
            }
            continue;
        }
        const auto* text = std::get_if<TextElement>(&element);
        if (!text || text->text.empty() || !(text->color.alpha > 0) || !(text->size > 0)) continue;
        const Extent e = extent_of(*text);
        std::ostringstream what;
        if (!text->wrap && e.widest > text->box.w + SLACK) {
            what << "\"" << text->text << "\" is " << e.widest << " wide in a box of "
                 << text->box.w;
        } else if (text->wrap && e.height > text->box.h + SLACK) {
            what << "\"" << text->text << "\" wraps to " << e.height << " high in a box of "
                 << text->box.h;
        } else if (text->wrap) {
            // Wrapping breaks a word too long for the line inside it ("Spielanleitun-g").
            for (const std::string& word : words_of(text->text)) {
                TextElement alone = *text;
                alone.text = word;
                alone.wrap = false;
                const float wide = extent_of(alone).widest;
                if (wide > text->box.w + SLACK) {
                    what << "\"" << word << "\" in \"" << text->text << "\" is " << wide
                         << " wide in a wrapping box of " << text->box.w;
                    break;
                }
            }
        }
        if (!what.str().empty()) found.push_back(what.str());
        Shown s{text, {}};
        for (const Rect& line : e.lines) {
            if (const auto cut = intersection(line, clips.back())) s.visible.push_back(*cut);
        }
        if (!s.visible.empty()) shown.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            bool overlap = false;
            for (const Rect& a : shown[i].visible) {
                for (const Rect& b : shown[j].visible) overlap = overlap || intersection(a, b);
            }
            if (overlap) {
                found.push_back("\"" + shown[i].text->text + "\" overlaps \"" +
                                shown[j].text->text + "\"");
            }
        }
    }
    return found;
}

// The screens as a player meets them; the history panel once more with its clear dialog open,
// the board of a long-time player, whose counts are long numbers, the statistics of a player with
// no history yet (a sentence in place of the chart), and the shortcuts overlay as Ctrl+? opens it
// over the board.
struct Screen {
    const char* name;
    const char* sample;
    bool dialog = false;
    bool long_counts = false;
    bool shortcuts = false;
    bool no_history = false;
};
constexpr Screen SCREENS[] = {{"board", "board"},
                              {"solved", "solved"},
                              {"menu", "menu"},
                              {"help", "help"},
                              {"settings", "settings"},
                              {"history", "history"},
                              {"clear dialog", "history", true},
                              {"board, long counts", "board", false, true},
                              {"statistics", "stats"},
                              {"statistics, long counts", "stats", false, true},
                              {"statistics, no history", "stats", false, false, false, true},
                              {"shortcuts", "board", false, false, true}};
constexpr struct { int w, h; } SIZES[] = {{320, 400}, {430, 860}, {1920, 1080}};

std::vector<std::string> misfits_in_every_screen() {
    std::vector<std::string> found;
    for (const auto& size : SIZES) {
        for (const Screen& screen : SCREENS) {
            auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
            std::optional<GameState> state = sample_state(screen.sample, *clock);
            if (!state) {
                found.push_back(std::string("no sample ") + screen.sample);
                continue;
            }
            if (screen.dialog) state->open_overlay(Overlay::ClearDialog);
            if (screen.no_history) state->history.clear();
            if (screen.long_counts) {
                state->stats.solved = 123456;
                state->stats.streak = 98765;
                state->stats.best_streak = 98765;
            }
            GamePort game(std::make_unique<MemoryHost>(), std::move(*state),
                          theme_by_name("autumn"), std::move(clock));
            const auto w = static_cast<float>(size.w), h = static_cast<float>(size.h);
            if (screen.shortcuts) {
                game.draw(w, h, 1000);  // keys reach a view that has been laid out
                KeyPress ask = KeyPress::typed(U'?');
                ask.control = true;
                game.key(ask, 1000);
                if (!game.view().shortcuts_shown()) found.push_back("Ctrl+? shows no shortcuts");
            }
            for (const std::string& misfit : misfits(game.draw(w, h, 1000), w, h)) {
                found.push_back(std::to_string(size.w) + "x" + std::to_string(size.h) + " " +
                                screen.name + ": " + misfit);
            }
        }
    }
    return found;
}

std::vector<std::string> languages() {
    std::vector<std::string> all{"en", "pseudo"};
    std::ifstream list(std::string(TALLYROW_SOURCE_DIR) + "/po/LINGUAS");
    for (std::string lang; list >> lang;) all.push_back(lang);
    return all;
}

class FittingTest : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_EQ(register_fonts(), std::nullopt);
        saved_language_ = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
        setenv("LANGUAGE", GetParam().c_str(), 1);
        std::setlocale(LC_ALL, "C.UTF-8");
        bindtextdomain(TEXT_DOMAIN, GetParam() == "pseudo" ? TALLYROW_PSEUDO_LOCALEDIR
                                                           : TALLYROW_BUILD_LOCALEDIR);
        bind_textdomain_codeset(TEXT_DOMAIN, "UTF-8");
        ++_nl_msg_cat_cntr;
    }
    void TearDown() override {
        setenv("LANGUAGE", saved_language_.c_str(), 1);
        bindtextdomain(TEXT_DOMAIN, "/nonexistent");
        ++_nl_msg_cat_cntr;
    }

  private:
    std::string saved_language_;
};

TEST_P(FittingTest, EveryTextFitsItsBoxOnEveryScreenAndSize) {
    if (GetParam() != "en") {
        // The catalogue is in use: a text every screen has comes back translated.
        ASSERT_NE(tr("Settings"), "Settings") << "no catalogue for " << GetParam();
    }
    const std::vector<std::string> found = misfits_in_every_screen();
    std::string listed;
    for (std::size_t i = 0; i < found.size() && i < 40; ++i) listed += "\n  " + found[i];
    EXPECT_TRUE(found.empty()) << found.size() << " misfits in " << GetParam() << ":" << listed;
}

INSTANTIATE_TEST_SUITE_P(Languages, FittingTest, testing::ValuesIn(languages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace tallyrow
