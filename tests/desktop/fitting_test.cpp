// Every screen fits in every language: the scenes the view makes for each screen, size and
// language, their texts laid out with the bundled fonts as the painter lays them out. No text may
// be wider than its box (or, wrapping, taller), and no two texts may overlap where they show.
// Nor may a text be shrunk past reading: a translation keeps at least 0.8 of the size its English
// has on the same screen, and no language goes under 8 px at 320 x 400 or 11 px at 430 x 860.
// "Link copied" is drawn on the screens that share, so that it too must leave every text readable.
// The pseudo-language (scripts/pseudo-po: every text about 40 % longer, accented, in brackets)
// stands for languages not shipped yet.
#include <gtest/gtest.h>

#include <libintl.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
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
#include "game/state/clock.hpp"
#include "game/state/control.hpp"
#include "game/store/host.hpp"
#include "game/view/dates.hpp"
#include "game/view/nodes.hpp"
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
// over the board. Then the states that add a text to a screen: the daily puzzle's last hour, the
// result card, a past day's puzzle (with its date, in another year), a save that fails; each with
// and without a time to beat beside it.
struct Screen {
    const char* name;
    const char* sample;
    bool dialog = false;
    bool long_counts = false;
    bool shortcuts = false;
    bool no_history = false;
    bool link_copied = false;  // the last share control pressed: "Link copied" shows
    bool last_hour = false;    // 23:01 UTC: "Today's puzzle ends in 59 min"
    bool time_to_beat = false;
    bool past_day = false;    // the daily puzzle of a day in the year before
    bool save_fails = false;  // the notice that saving fails, with its longest reason
};
constexpr Screen SCREENS[] = {
    {"board", "board"},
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
    {"shortcuts", "board", false, false, true},
    {"solved, link copied", "solved", false, false, false, false, true},
    {"history, link copied", "history", false, false, false, false, true},
    {.name = "board, last hour", .sample = "board", .last_hour = true},
    {.name = "board, last hour, time to beat",
     .sample = "board",
     .last_hour = true,
     .time_to_beat = true},
    {.name = "result card", .sample = "card"},
    {.name = "result card, time to beat", .sample = "card", .time_to_beat = true},
    {.name = "board, past day", .sample = "board", .past_day = true},
    {.name = "board, past day, time to beat",
     .sample = "board",
     .time_to_beat = true,
     .past_day = true},
    {.name = "solved, past day", .sample = "solved", .past_day = true},
    {.name = "solved, past day, time to beat",
     .sample = "solved",
     .time_to_beat = true,
     .past_day = true},
    {.name = "board, save fails", .sample = "board", .save_fails = true},
    {.name = "board, save fails, time to beat",
     .sample = "board",
     .time_to_beat = true,
     .save_fails = true}};
constexpr struct { int w, h; } SIZES[] = {{320, 400}, {430, 860}, {1920, 1080}};

struct Drawn {
    std::string where;  // "430x860 history"
    float width = 0, height = 0;
    Frame frame;
};

// Every screen at every size in the language gettext is set to; a screen that cannot be made
// comes back as a misfit.
std::vector<Drawn> every_screen(std::vector<std::string>& found) {
    std::vector<Drawn> drawn;
    for (const auto& size : SIZES) {
        for (const Screen& screen : SCREENS) {
            const std::string where =
                std::to_string(size.w) + "x" + std::to_string(size.h) + " " + screen.name;
            // Noon, or a minute into the daily puzzle's last hour.
            auto clock = std::make_unique<ManualClock>(SAMPLE_TIME +
                                                       (screen.last_hour ? 11 * 3600 + 60 : 0));
            std::optional<GameState> state = sample_state(screen.sample, *clock);
            if (!state) {
                found.push_back(std::string("no sample ") + screen.sample);
                continue;
            }
            if (screen.past_day) {
                const bool solved = state->phase == Phase::Solved;
                state->open_daily(day_number(*clock) - 400, *clock);
                if (solved) {
                    state->assign_row(state->puzzle.solution);
                    state->rebuild_tray();
                    state->record_solve(*clock);
                }
            }
            // Each state is what its name says, or the check would pass over its texts.
            if (screen.past_day && !past_daily_text(*state, *clock))
                found.push_back(where + ": no past day");
            if (screen.last_hour && !state->daily_ends_in_minutes(*clock)) {
                found.push_back(where + ": not the daily puzzle's last hour");
            }
            if (screen.time_to_beat) state->challenge = 3599;
            if (screen.dialog) state->open_overlay(Overlay::ClearDialog);
            if (screen.no_history) state->history.clear();
            if (screen.long_counts) {
                state->stats.solved = 123456;
                state->stats.streak = 98765;
                state->stats.best_streak = 98765;
            }
            auto host = std::make_unique<MemoryHost>();
            // The longest of the reasons in English, as most languages have it too.
            if (screen.save_fails) host->problem = SaveProblem{SaveProblem::Kind::Failed, EFBIG};
            GamePort game(std::move(host), std::move(*state), theme_by_name("autumn"),
                          std::move(clock));
            const auto w = static_cast<float>(size.w), h = static_cast<float>(size.h);
            if (screen.shortcuts) {
                game.draw(w, h, 1000);  // keys reach a view that has been laid out
                KeyPress ask = KeyPress::typed(U'?');
                ask.control = true;
                game.key(ask, 1000);
                if (!game.view().shortcuts_shown()) found.push_back("Ctrl+? shows no shortcuts");
            }
            if (screen.link_copied) {
                // The lowest share control on the screen: the notice must leave its row readable.
                game.draw(w, h, 1000);
                std::optional<std::size_t> last;
                const std::vector<Node> nodes = game.nodes();
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    if (!nodes[i].tap) continue;
                    const auto* header = std::get_if<control::HeaderButton>(&*nodes[i].tap);
                    const auto* row = std::get_if<control::HistoryListItem>(&*nodes[i].tap);
                    if ((header && header->button == Header::Share) || (row && row->share_area)) {
                        last = i;
                    }
                }
                if (last) game.activate(*last, 1000);
                if (!game.view().notice(1000)) found.push_back(where + ": no \"Link copied\"");
            }
            drawn.push_back(Drawn{where, w, h, game.draw(w, h, 1000)});
        }
    }
    return drawn;
}

std::vector<std::string> misfits_in_every_screen() {
    std::vector<std::string> found;
    for (const Drawn& d : every_screen(found)) {
        for (const std::string& misfit : misfits(d.frame, d.width, d.height)) {
            found.push_back(d.where + ": " + misfit);
        }
    }
    return found;
}

// The texts of a frame in drawing order, as the floor compares them: the badge's drawn mark
// ("24h") is part of a picture, not a text to read.
std::vector<const TextElement*> read_texts(const Frame& frame) {
    const std::string_view badge = tr_context("the daily badge", "24h");
    std::vector<const TextElement*> texts;
    for (const Element& element : frame.elements) {
        const auto* text = std::get_if<TextElement>(&element);
        if (!text || text->text.empty() || !(text->color.alpha > 0) || !(text->size > 0)) continue;
        if (text->text == badge) continue;
        texts.push_back(text);
    }
    return texts;
}

// What a text looks like apart from its words and its place: which element of a screen draws it.
struct Look {
    uint16_t weight;
    Color color;
    HAlign h_align;
    bool wrap;
    friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const TextElement& text) {
    return Look{text.weight, text.color, text.h_align, text.wrap};
}

// A text of an English screen as the floor remembers it.
struct EnglishText {
    Look look;
    Point centre;
    float size = 0;
};

Point centre_of(const TextElement& text) {
    return Point{text.box.x + text.box.w / 2, text.box.y + text.box.h / 2};
}

// The English text drawn by the same element as `text`. Where the screen draws as many texts as
// in English and each looks as its English does, the n-th is the n-th; else (a language whose
// texts wrap into more pieces, a line that another language leaves out) the English text of the
// same look nearest to it, so that no text goes unmatched while English has one like it.
std::vector<std::optional<float>> english_of(const std::vector<const TextElement*>& texts,
                                             const std::vector<EnglishText>& english) {
    std::vector<std::optional<float>> out(texts.size());
    const bool in_order =
        texts.size() == english.size() &&
        std::ranges::equal(texts, english, [](const TextElement* t, const EnglishText& e) {
            return look_of(*t) == e.look;
        });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (in_order) {
            out[i] = english[i].size;
            continue;
        }
        const Point c = centre_of(*texts[i]);
        float nearest = 0;
        for (const EnglishText& e : english) {
            if (!(e.look == look_of(*texts[i]))) continue;
            const float d = std::hypot(e.centre.x - c.x, e.centre.y - c.y);
            if (!out[i] || d < nearest) {
                out[i] = e.size;
                nearest = d;
            }
        }
    }
    return out;
}

// The English texts of every screen, drawn once.
const std::vector<std::vector<EnglishText>>& english_texts() {
    static const std::vector<std::vector<EnglishText>> all = [] {
        const std::string saved = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
        setenv("LANGUAGE", "en", 1);
        ++_nl_msg_cat_cntr;
        std::vector<std::string> ignored;
        std::vector<std::vector<EnglishText>> screens;
        for (const Drawn& d : every_screen(ignored)) {
            screens.emplace_back();
            for (const TextElement* text : read_texts(d.frame)) {
                screens.back().push_back(EnglishText{look_of(*text), centre_of(*text), text->size});
            }
        }
        setenv("LANGUAGE", saved.c_str(), 1);
        ++_nl_msg_cat_cntr;
        return screens;
    }();
    return all;
}

// The smallest a text may be drawn in a window of this size; none for sizes with room to spare.
float floor_of(float width, float height) {
    if (width == 320 && height == 400) return 8;
    if (width == 430 && height == 860) return 11;
    return 0;
}

constexpr float OF_ENGLISH = 0.8f;  // a translation may shrink its text to this much of English

struct Smallest {
    std::string where;
    std::string text;
    float size = 0;
    float english = 0;
};

// Texts shrunk past reading, one line each; `smallest` gets each screen's smallest text.
std::vector<std::string> shrunk_in_every_screen(std::vector<Smallest>& smallest) {
    std::vector<std::string> found;
    const std::vector<Drawn> drawn = every_screen(found);
    const std::vector<std::vector<EnglishText>>& english = english_texts();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        const std::vector<const TextElement*> texts = read_texts(d.frame);
        const std::vector<std::optional<float>> sizes =
            english_of(texts, i < english.size() ? english[i] : std::vector<EnglishText>{});
        const float least = floor_of(d.width, d.height);
        Smallest small{d.where, "", 0, 0};
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const float size = texts[t]->size;
            if (!sizes[t]) {
                found.push_back(d.where + ": \"" + texts[t]->text +
                                "\" has no English text of its look to be measured against");
            }
            const bool matched = sizes[t].has_value();
            const float en = sizes[t].value_or(0);
            if (small.text.empty() || size < small.size)
                small = {d.where, texts[t]->text, size, en};
            std::ostringstream what;
            if (size < least - 0.01f) {
                what << "\"" << texts[t]->text << "\" at " << size << " px, under " << least;
            } else if (matched && size < OF_ENGLISH * en - 0.01f) {
                what << "\"" << texts[t]->text << "\" at " << size << " px, " << size / en
                     << " of English " << en;
            }
            if (!what.str().empty()) found.push_back(d.where + ": " + what.str());
        }
        smallest.push_back(small);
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

// No text is shrunk past reading: not under 0.8 of the same text in English, nor under a floor
// for the small windows. Each screen's smallest text is listed in the test's output.
TEST_P(FittingTest, NoTextIsShrunkPastReading) {
    std::vector<Smallest> smallest;
    const std::vector<std::string> found = shrunk_in_every_screen(smallest);
    for (const Smallest& s : smallest) {
        std::printf("smallest %s %s: %.1f px (English %.1f) \"%s\"\n", GetParam().c_str(),
                    s.where.c_str(), s.size, s.english, s.text.c_str());
    }
    std::string listed;
    for (std::size_t i = 0; i < found.size() && i < 40; ++i) listed += "\n  " + found[i];
    EXPECT_TRUE(found.empty()) << found.size() << " shrunk texts in " << GetParam() << ":"
                               << listed;
}

// Where a language's tab names take a row of their own under the header, a press on each tab
// as drawn still picks it.
TEST_P(FittingTest, EachHistoryTabIsPickedWhereItIsDrawn) {
    for (const auto& size : SIZES) {
        auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
        std::optional<GameState> state = sample_state("history", *clock);
        ASSERT_TRUE(state);
        GamePort game(std::make_unique<MemoryHost>(), std::move(*state), theme_by_name("autumn"),
                      std::move(clock));
        const auto w = static_cast<float>(size.w), h = static_cast<float>(size.h);
        game.draw(w, h, 1000);
        std::vector<Rect> tabs;
        for (const Node& node : game.nodes()) {
            if (node.role == NodeRole::PageTab) tabs.push_back(node.rect);
        }
        ASSERT_EQ(tabs.size(), 3u);
        for (std::size_t i = tabs.size(); i-- > 0;) {
            const Point middle{tabs[i].x + tabs[i].w / 2, tabs[i].y + tabs[i].h / 2};
            game.press(middle, 1000);
            game.release(middle, 1000);
            game.draw(w, h, 1000);
            EXPECT_EQ(game.view().state().history_filter, i) << size.w << "x" << size.h;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FittingTest, testing::ValuesIn(languages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace tallyrow
