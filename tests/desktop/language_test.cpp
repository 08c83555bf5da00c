// The desktop's language becomes the game's: gettext's variables, also where the language's locale
// was never generated (this machine has only C and C.UTF-8), and the real window in German.
#include <gtest/gtest.h>

#include <libintl.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include <unistd.h>

#include <QTest>

#include "desktop/app.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "desktop/language.hpp"
#include "desktop/samples.hpp"
#include "game/state/clock.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/view/header.hpp"
#include "game/view/dates.hpp"
#include "game/view/panels/stats_layout.hpp"
#include "game/view/text.hpp"
#include "game/view/theme.hpp"

extern "C" int _nl_msg_cat_cntr;  // gettext's cache generation: bumped after LANGUAGE changes

namespace tallyrow {
namespace {

constexpr const char* VARIABLES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class LanguageTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : VARIABLES) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : VARIABLES) {
            if (saved_[name]) {
                setenv(name, saved_[name]->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        // Back to English for the tests that run after these in the same process.
        unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C.UTF-8");
        bindtextdomain(TEXT_DOMAIN, "/nonexistent");
        ++_nl_msg_cat_cntr;
    }
    static void choose(std::initializer_list<std::pair<const char*, const char*>> env) {
        for (const auto& [name, value] : env) setenv(name, value, 1);
        choose_language(TALLYROW_BUILD_LOCALEDIR);
        ++_nl_msg_cat_cntr;
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LanguageTest, FollowsGettextsVariablesWithOrWithoutTheLocale) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> env;
        const char* settings;
    };
    const Case cases[] = {
        // de_DE and de_AT were never generated here.
        {{{"LANG", "de_DE.UTF-8"}}, "Einstellungen"},
        {{{"LC_ALL", "de_AT.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "Einstellungen"},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "xx_YY.UTF-8"}}, "Einstellungen"},
        {{{"LANGUAGE", "de:en"}, {"LANG", "C.UTF-8"}}, "Einstellungen"},
        {{{"LANGUAGE", "xx:de"}, {"LANG", "en_US.UTF-8"}}, "Einstellungen"},
        // Portuguese of Portugal, or of nowhere in particular, reads the Brazilian catalogue, as
        // the share page does.
        {{{"LANG", "pt_PT.UTF-8"}}, "Configurações"},
        {{{"LANGUAGE", "pt"}, {"LANG", "en_US.UTF-8"}}, "Configurações"},
        // English, a language with no catalogue, and plain C (where gettext ignores LANGUAGE).
        {{{"LANG", "en_US.UTF-8"}}, "Settings"},
        {{{"LANG", "xx_YY.UTF-8"}}, "Settings"},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "Settings"},
        {{}, "Settings"},
        // English first stops at English, as the share page does, though English has no
        // catalogue for gettext to find.
        {{{"LANGUAGE", "en_US:en:fr"}, {"LANG", "en_US.UTF-8"}}, "Settings"},
        {{{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}}, "Settings"},
        {{{"LANGUAGE", "C:de"}, {"LANG", "de_DE.UTF-8"}}, "Settings"},
        {{{"LANGUAGE", "fr:en:de"}, {"LANG", "de_DE.UTF-8"}}, "Réglages"},
        // Names not shaped like a locale are passed over, the rest of the list still counts.
        {{{"LANGUAGE", "../x:de"}, {"LANG", "en_US.UTF-8"}}, "Einstellungen"},
        {{{"LANGUAGE", "/tmp/x"}, {"LANG", "de_DE.UTF-8"}}, "Einstellungen"},
        {{{"LC_ALL", "../../x"}, {"LANG", "de_DE.UTF-8"}}, "Einstellungen"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        choose(c.env);
        std::string described;
        for (const auto& [name, value] : c.env) described += std::string(name) + "=" + value + " ";
        EXPECT_EQ(tr("Settings"), c.settings) << described;
    }
}

TEST_F(LanguageTest, CountsTakeTheLanguagesPluralForms) {
    choose({{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 1), "{1} Tag in Folge");
    EXPECT_EQ(tr_plural("{1} day in a row", "{1} days in a row", 2), "{1} Tage in Folge");
    EXPECT_EQ(tr_context("operator", "times"), "mal");
    EXPECT_EQ(solved_count_text(1234567), "1.234.567 gelöst");
}

TEST_F(LanguageTest, TheFirstOfTheMonthIsAnOrdinalWhereTheLanguageWritesOne) {
    constexpr uint64_t NEW_YEAR_2026 = 20454;  // days since 1970-01-01
    struct Case {
        const char* lang;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", "1er janvier", "2 janvier"},
        {"it_IT.UTF-8", "1º gennaio", "2 gennaio"},
        {"de_DE.UTF-8", "1. Januar", "2. Januar"},
        {"C.UTF-8", "1 January", "2 January"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        choose({{"LANG", c.lang}});
        EXPECT_EQ(day_text(NEW_YEAR_2026, false), c.first) << c.lang;
        EXPECT_EQ(day_text(NEW_YEAR_2026 + 1, false), c.second) << c.lang;
    }
}

// What the program built beside the catalogues prints for `option`.
std::string program_output(const char* option) {
    const std::filesystem::path program =
        std::filesystem::path(TALLYROW_BUILD_LOCALEDIR).parent_path().parent_path() / "app" /
        "tallyrow";
    EXPECT_TRUE(std::filesystem::exists(program)) << program;
    const std::string command = program.string() + " " + option;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

TEST_F(LanguageTest, TheProgramAnswersHelpInTheDesktopsLanguage) {
    struct Case {
        const char* lang;
        const char* first_line;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "Aufruf: tallyrow [LINK]\n"},
        {"ru_RU.UTF-8", "Использование: tallyrow [ССЫЛКА]\n"},
        {"C.UTF-8", "Usage: tallyrow [LINK]\n"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        choose({{"LANG", c.lang}});
        const std::string text = usage_text();
        EXPECT_TRUE(text.starts_with(c.first_line)) << c.lang << ": " << text;
        EXPECT_NE(text.find("$XDG_DATA_HOME/tallyrow"), std::string::npos) << c.lang;
        // The program itself, launched in that language: the catalogue is bound before it answers.
        EXPECT_EQ(program_output("--help"), text) << c.lang;
        EXPECT_TRUE(program_output("--version").starts_with("tallyrow ")) << c.lang;
    }
}

// A terminal of 80 columns shows the answer to --help unbroken, in every language.
TEST_F(LanguageTest, HelpLinesKeepWithin80Columns) {
    std::vector<std::string> langs{"C"};
    std::ifstream list(std::string(TALLYROW_SOURCE_DIR) + "/po/LINGUAS");
    for (std::string lang; list >> lang;) langs.push_back(lang + ".UTF-8");
    for (const std::string& lang : langs) {
        TearDown();
        SetUp();
        choose({{"LANG", lang.c_str()}});
        const std::string text = usage_text();
        if (lang != "C") {
            EXPECT_FALSE(text.starts_with("Usage:")) << lang;
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const auto columns = std::ranges::count_if(
                line, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
            EXPECT_LE(columns, 80) << lang << ": " << line;
        }
    }
}

// The calendar's weeks start where the language starts them: on Sunday in Brazil. The panel as
// drawn: its first column is headed by that day, and the 1st of December 2026, a Tuesday, stands
// under Tuesday's heading.
TEST_F(LanguageTest, WeeksStartOnTheLanguagesFirstDay) {
    const std::pair<const char*, unsigned> cases[] = {
        {"pt_BR.UTF-8", 6}, {"pt_PT.UTF-8", 6}, {"de_DE.UTF-8", 0}, {"C.UTF-8", 0}};
    for (const auto& [lang, first] : cases) {
        TearDown();
        SetUp();
        choose({{"LANG", lang}});
        EXPECT_EQ(first_weekday(), first) << lang;
        auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
        std::optional<GameState> state = sample_state("stats", *clock);
        ASSERT_TRUE(state);
        GamePort game(std::make_unique<MemoryHost>(), std::move(*state), theme_by_name("autumn"),
                      std::move(clock));
        const Frame frame = game.draw(1920, 1080, 1000);
        const TextElement* leftmost = nullptr;
        const TextElement* tuesday = nullptr;
        for (const Element& e : frame.elements) {
            const auto* t = std::get_if<TextElement>(&e);
            if (!t) continue;
            for (unsigned d = 0; d < 7; ++d) {
                if (t->text != weekday_short(d)) continue;
                if (!leftmost || t->box.x < leftmost->box.x) leftmost = t;
                if (d == 1) tuesday = t;
            }
        }
        ASSERT_TRUE(leftmost && tuesday) << lang;
        EXPECT_EQ(leftmost->text, weekday_short(first)) << lang;
        const float column = tuesday->box.x + tuesday->box.w / 2;
        EXPECT_TRUE(std::ranges::any_of(frame.elements, [&](const Element& e) {
            const auto* t = std::get_if<TextElement>(&e);
            return t && t->text == "1" && t->box.y > tuesday->box.y &&
                   t->box.y < tuesday->box.y + 3 * tuesday->box.h &&
                   std::abs(t->box.x + t->box.w / 2 - column) < 1;
        })) << lang;
    }
}

// What the player reads is in the player's language; what the log says stays English, also the
// system's words for an error, which the C library would give in the player's language.
TEST_F(LanguageTest, PlayerMessagesAreTranslatedAndLogWordsStayEnglish) {
    choose({{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(second_game_message(false).summary, "Tallyrow läuft bereits");
    EXPECT_NE(second_game_message(true).body, second_game_message(false).body);
    EXPECT_EQ(error_text(ENOSPC), "No space left on device");
    EXPECT_EQ(error_text(EROFS), "Read-only file system");
}

// A locale variable with a path in it is gone before the C library reads it: LC_CTYPE=/x would
// load the character tables from there.
TEST_F(LanguageTest, LocaleVariablesWithPathsAreDropped) {
    for (const char* name : {"LC_CTYPE", "LC_TIME", "LC_NUMERIC", "LC_ALL", "LANG"}) {
        TearDown();
        SetUp();
        setenv(name, "/tmp/nowhere", 1);
        choose({{"LANGUAGE", "de"}, {"LC_MESSAGES", "de_DE.UTF-8"}});
        EXPECT_EQ(std::getenv(name), nullptr) << name;
        EXPECT_EQ(tr("Settings"), "Einstellungen") << name;
        unsetenv(name);
    }
    TearDown();
    SetUp();
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    choose({});
    EXPECT_STREQ(std::getenv("LC_TIME"), "de_DE.UTF-8");
    unsetenv("LC_TIME");
}

TEST(LanguageList, KeepsLocaleShapedNamesUpToEnglish) {
    struct Case {
        const char* list;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"de_AT:de", "de_AT:de"},
        {"en_US:en:fr", "en_US"},
        {"fr:en_GB.UTF-8:de", "fr:en_GB.UTF-8"},
        {"de:C:fr", "de:C"},
        {"../../tmp/x:pt_BR", "pt_BR"},
        {"::de::", "de"},
        {"english:de", "english:de"},  // a language code, if not one gettext has
        {"/tmp/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(screened_language_list(c.list), c.kept) << c.list;
}

TEST(LocaleName, OnlyLocaleShapedValuesCount) {
    for (const char* name : {"de", "de_DE", "de_DE.UTF-8", "pt_BR.utf8", "sr_RS@latin",
                             "ca_ES.UTF-8@valencia", "es_419", "ast_ES.ISO-8859-15"}) {
        EXPECT_TRUE(is_locale_name(name)) << name;
    }
    for (const char* name : {"", "C", "d", "../../../tmp/x", "de/../../x", "de_DE/x", "de_DE..x",
                             "de_DE.UTF-8/..", "/de", "de_DE.", "de_DE.UTF-8@", "de:en",
                             "de_DE.a.b", "de\\x", "de_DE.UTF-8@latin.x", "verylonglanguage"}) {
        EXPECT_FALSE(is_locale_name(name)) << name;
    }
}

// A catalogue planted where a locale variable with a path leads to is never read, nor a damaged
// one: not through LANG, nor LANGUAGE (which gettext reads outside plain C), nor LC_MESSAGES.
TEST_F(LanguageTest, ALocalePathReadsNoCatalogueFromElsewhere) {
    const std::filesystem::path planted =
        std::filesystem::temp_directory_path() / ("tallyrow-planted-" + std::to_string(getpid()));
    const std::filesystem::path messages = planted / "x" / "LC_MESSAGES";
    std::filesystem::create_directories(messages);
    const std::filesystem::path german =
        std::filesystem::path(TALLYROW_BUILD_LOCALEDIR) / "de" / "LC_MESSAGES" / "tallyrow.mo";
    // Far enough up from any catalogue directory to reach the root.
    std::string up;
    for (int i = 0; i < 32; ++i) up += "../";
    const std::string lang = up + planted.relative_path().string() + "/x";
    for (bool damaged : {false, true}) {
        std::filesystem::copy_file(german, messages / "tallyrow.mo",
                                   std::filesystem::copy_options::overwrite_existing);
        if (damaged) {
            // The table offsets point far beyond the file's end.
            std::FILE* mo = std::fopen((messages / "tallyrow.mo").c_str(), "r+b");
            ASSERT_NE(mo, nullptr);
            std::fseek(mo, 12, SEEK_SET);
            const unsigned char far[8] = {0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f};
            std::fwrite(far, 1, sizeof far, mo);
            std::fclose(mo);
        }
        for (const char* variable : {"LANG", "LANGUAGE", "LC_MESSAGES"}) {
            TearDown();
            SetUp();
            setenv("LANG", "C.UTF-8", 1);
            choose({{variable, lang.c_str()}});
            EXPECT_EQ(tr("Settings"), "Settings") << variable << " " << damaged;
            EXPECT_TRUE(program_output("--help").starts_with("Usage: tallyrow [LINK]\n"))
                << variable << " " << damaged;
        }
    }
    std::filesystem::remove_all(planted);
}

bool shows_text(const Frame& frame, std::string_view text) {
    return std::ranges::any_of(frame.elements, [&](const Element& e) {
        const auto* t = std::get_if<TextElement>(&e);
        return t && t->text == text;
    });
}

// The real window, opened as the program opens it, taps its way to the menu.
struct MenuRun {
    Frame frame;
    std::vector<Node> nodes;
    Frame settings;  // after a tap on the menu's settings button
    std::vector<Node> settings_nodes;
};

MenuRun menu_in_window() {
    register_fonts_or_log();
    auto clock = std::make_unique<ManualClock>(20833.0 * 86400 + 3600);
    GamePort game(std::make_unique<MemoryHost>(), std::move(clock));
    double now = 1;
    auto window = open_window(game, WindowSettings{{430, 860}, {0, 0}, WINDOW_MINIMUM},
                              [&now] { return now; });
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A first start may open on the menu; from the board, its menu button leads there.
    const std::vector<Node> first = game.nodes();
    const auto menu = std::ranges::find_if(first, [](const Node& n) {
        const auto* header = n.tap ? std::get_if<control::HeaderButton>(&*n.tap) : nullptr;
        return header && header->button == Header::Menu;
    });
    if (menu != first.end()) {
        const QPoint at(static_cast<int>(menu->rect.x + menu->rect.w / 2),
                        static_cast<int>(menu->rect.y + menu->rect.h / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
    }
    now += 1;
    EXPECT_FALSE(window->render().isNull());
    MenuRun run{game.draw(430, 860, now), game.nodes(), {}, {}};
    const auto settings = std::ranges::find_if(run.nodes, [](const Node& n) {
        const auto* item = n.tap ? std::get_if<control::MenuItem>(&*n.tap) : nullptr;
        return item && item->choice == control::MenuChoice::Settings;
    });
    EXPECT_NE(settings, run.nodes.end());
    if (settings == run.nodes.end()) return run;
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(settings->rect.x + settings->rect.w / 2),
                             static_cast<int>(settings->rect.y + settings->rect.h / 2)));
    now += 1;
    run.settings = game.draw(430, 860, now);
    run.settings_nodes = game.nodes();
    return run;
}

TEST_F(LanguageTest, TheWindowInGermanShowsAndNamesGermanTextsAndEnglishStaysAsItWas) {
    struct Case {
        const char* lang;
        std::vector<const char*> texts;
        const char* settings_text;
        const char* times_setting;  // a noun naming the setting, not the "mal" a row is read with
    };
    const Case cases[] = {
        {"de_DE.UTF-8", {"Spielanleitung", "Einstellungen", "Verlauf"}, "Beispiel",
         "Multiplikation, bis zu 3-mal"},
        {"C.UTF-8", {"How to play", "Settings", "History"}, "Example", "times, up to 3"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        choose({{"LANG", c.lang}});
        const MenuRun run = menu_in_window();
        for (const char* text : c.texts) {
            EXPECT_TRUE(shows_text(run.frame, text)) << c.lang << ": " << text;
            EXPECT_TRUE(
                std::ranges::any_of(run.nodes, [&](const Node& n) { return n.name == text; }))
                << c.lang << ": " << text;
        }
        EXPECT_TRUE(shows_text(run.settings, c.settings_text)) << c.lang;
        EXPECT_TRUE(std::ranges::any_of(run.settings_nodes, [&](const Node& n) {
            return n.name == c.times_setting;
        })) << c.lang;
    }
}

}  // namespace
}  // namespace tallyrow
