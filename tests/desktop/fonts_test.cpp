/*
 * Tests the desktop font setup: registering the bundled Inter Medium and Bold faces, measuring
 * text widths with them, and checking that those faces hold every character the screens and
 * translations draw. Most tests call register_fonts first and rely on a repeated call being
 * harmless. Two tests run in a child process, because use_bundled_fonts_only has to run before
 * anything reads the font configuration; there the font database holds only the bundled faces.
 * Comparisons with the installed Debian Inter files are skipped when that package is absent.
 */
#include "desktop/fonts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>
#include <QStringList>

#include "desktop/game_port.hpp"
#include "desktop/samples.hpp"
#include "game/store/host.hpp"
#include "game/view/theme.hpp"

namespace tallyrow {
namespace {

TEST(FontsTest, BundledInterRegistersWithBothWeights) {
    // Success is an empty optional. Each test registers on its own, whether or not an earlier test
    // in this process already did.
    ASSERT_EQ(register_fonts(), std::nullopt);
    EXPECT_EQ(register_fonts(), std::nullopt);  // again: nothing changes
    EXPECT_EQ(text_family(), "Inter");
    const QStringList styles = QFontDatabase::styles("Inter");
    EXPECT_TRUE(styles.contains("Medium")) << styles.join(", ").toStdString();
    EXPECT_TRUE(styles.contains("Bold")) << styles.join(", ").toStdString();
    // Each weight must resolve to Inter at exactly the requested weight, not to a nearby or
    // substituted face.
    for (uint16_t weight : {500, 700}) {
        const QFontInfo info(scene_font(20, weight, 96));
        EXPECT_EQ(info.family(), "Inter");
        EXPECT_EQ(info.weight(), weight);
    }
}

TEST(FontsTest, MeasuredWidthsScaleWithSizeAndWeight) {
    ASSERT_EQ(register_fonts(), std::nullopt);
    const FontTextMeasure measure;
    // A digit at size 20 must be between 8 and 16 wide, which rules out a zero-width fallback and
    // a size taken as much larger.
    const float one = measure.width("8", 20, 500);
    EXPECT_GT(one, 8.0f);
    EXPECT_LT(one, 16.0f);
    // Four eights must measure four times one within 0.01, so the test expects no kerning or
    // rounding between repeated digits.
    EXPECT_NEAR(measure.width("8888", 20, 500), 4 * one, 0.01);
    // Qt sizes glyphs in whole pixels: a fractional size measures within half a pixel's worth.
    EXPECT_NEAR(measure.width("8", 30.5f, 500), one * 30.5f / 20, one / 20 * 0.5f + 0.01f);
    // Bold must measure wider than Medium for the same text, showing that the weight reaches the
    // measurement.
    EXPECT_GT(measure.width("Tallyrow", 20, 700), measure.width("Tallyrow", 20, 500));
    // An empty text measures exactly zero.
    EXPECT_EQ(measure.width("", 20, 500), 0.0f);
}

TEST(FontsTest, RememberedWidthsStayTheWidthsAFreshMeasureTakes) {
    ASSERT_EQ(register_fonts(), std::nullopt);
    const FontTextMeasure busy;
    // More texts than it keeps, so it starts afresh on the way.
    for (int i = 0; i < 5000; ++i) busy.width(std::to_string(i) + " solved", 20, 500);
    // The fresh measure starts with nothing kept, so its widths are measured directly. Equality
    // shows that widths kept before and after the busy measure started afresh are the ones a
    // direct measurement gives.
    const FontTextMeasure fresh;
    for (const char* text : {"4999 solved", "12 solved", "Tallyrow", "0 solved"}) {
        for (const uint16_t weight : {500, 700}) {
            EXPECT_EQ(busy.width(text, 20, weight), fresh.width(text, 20, weight)) << text;
            // The second request is served from what the measure kept, and it must equal the
            // first.
            EXPECT_EQ(busy.width(text, 20, weight), busy.width(text, 20, weight)) << text;
        }
    }
}

// The empty font configuration has to come before the text system reads the system's, so it is
// tried in a child process of its own: there the font database then holds Inter and nothing else.
TEST(FontsDeathTest, EmptyConfigurationLeavesOnlyTheBundledFaces) {
    // The threadsafe style re-runs the test binary for just this test instead of forking, so the
    // child starts without the font state this process may already hold.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs only in the child. The exit code is the only thing checked; the empty pattern
    // accepts any stderr, which only explains a failure.
    EXPECT_EXIT(
        {
            const bool empty = use_bundled_fonts_only();
            const bool registered = !register_fonts();
            // Besides Inter's own names, only the generic names Qt always provides.
            QStringList others = QFontDatabase::families();
            others.removeIf([](const QString& family) {
                // Any family whose name begins with Inter counts as bundled.
                return family.startsWith("Inter") || family == "Monospace" ||
                       family == "Sans Serif" || family == "Serif";
            });
            std::fprintf(stderr, "empty %d registered %d others [%s]\n", empty, registered,
                         others.join(", ").toUtf8().constData());
            const QFontInfo info(scene_font(20, 700, 96));
            // _Exit: the probe ends here, without the leak check that would count the font
            // database the toolkit never tears down in a process ended this way.
            std::_Exit(empty && registered && others.isEmpty() && info.family() == "Inter" &&
                              info.weight() == 700
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FontsTest, ConfigurationChosenByTheUserIsKept) {
    // A FONTCONFIG_FILE already set in the environment must make use_bundled_fonts_only decline
    // and return false, even for a path that doesn't exist. The variable is cleared afterwards so
    // later tests see the usual environment.
    qputenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf");
    EXPECT_FALSE(use_bundled_fonts_only());
    qunsetenv("FONTCONFIG_FILE");
}

// Debian's fonts-inter, which the bundled faces are cut from.
const char* const DEBIAN_INTER = "/usr/share/fonts/opentype/inter/Inter-%1.otf";
// Each weight fills the %1 in both the bundled resource path and DEBIAN_INTER.
const char* const WEIGHTS[] = {"Medium", "Bold"};

// The data is read decompressed from the Qt resource system; the tests check the resulting
// QRawFont for validity.
QByteArray bundled_face(const char* weight) {
    const QResource resource(QStringLiteral(":/tallyrow/fonts/Inter-%1.otf").arg(weight));
    return resource.uncompressedData();
}

// Returns an empty array when the file can't be opened, which the tests take to mean the package
// is not installed.
QByteArray debian_face(const char* weight) {
    QFile file(QString::fromLatin1(DEBIAN_INTER).arg(weight));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every text of every screen, as the view draws them, also while help and settings animate.
std::vector<std::string> drawn_texts() {
    std::vector<std::string> texts;
    for (const char* scene : {"board", "solved", "drag", "menu", "help", "settings", "history"}) {
        // Each scene gets its own manual clock, which then moves into the game.
        auto clock = std::make_unique<ManualClock>(SAMPLE_TIME);
        auto state = sample_state(scene, *clock);
        // Scene names without a sample state are skipped.
        if (!state) continue;
        GamePort game(std::make_unique<MemoryHost>(), std::move(*state), theme_by_name("autumn"),
                      std::move(clock));
        // Twelve frames, at 1000 to 1002.75 in quarter steps, catch texts that show only partway
        // through an animation. Repeats are kept, so a text appears once per frame that draws it.
        for (double t = 0; t < 3; t += 0.25) {
            for (const Element& element : game.draw(430, 860, 1000 + t).elements) {
                if (const auto* text = std::get_if<TextElement>(&element)) {
                    texts.push_back(text->text);
                }
            }
        }
    }
    return texts;
}

TEST(FontsTest, TheBundledFacesHoldEveryCharacterTheScreensDraw) {
    const std::vector<std::string> texts = drawn_texts();
    std::set<char32_t> characters;
    for (const std::string& text : texts) {
        // Decoding through QString turns UTF-8 into code points, so a character such as U+2212
        // counts once rather than as its bytes.
        for (const char32_t c : QString::fromStdString(text).toStdU32String()) characters.insert(c);
    }
    // More than 50 texts ensures scenes were actually drawn, so the coverage check below cannot
    // pass on an empty set.
    ASSERT_GT(texts.size(), 50u);
    EXPECT_TRUE(characters.count(U'\u2212') && characters.count(U'\u00B7'));  // − and ·
    for (const char* weight : WEIGHTS) {
        const QRawFont face(bundled_face(weight), 20);
        ASSERT_TRUE(face.isValid()) << weight;
        for (const char32_t c : characters) {
            EXPECT_TRUE(face.supportsCharacter(c)) << weight << " lacks U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
}

// Every character the catalogues translate into: the translations' letters, quotation marks and
// spaces (the English of the msgid lines is drawn above).
TEST(FontsTest, TheBundledFacesHoldEveryCharacterOfTheTranslations) {
    std::set<char32_t> characters;
    // LINGUAS holds whitespace-separated language codes, and each code names a catalogue
    // po/<lang>.po.
    std::ifstream languages(std::string(TALLYROW_SOURCE_DIR) + "/po/LINGUAS");
    std::string lang;
    int catalogues = 0;
    while (languages >> lang) {
        std::ifstream po(std::string(TALLYROW_SOURCE_DIR) + "/po/" + lang + ".po");
        ASSERT_TRUE(po) << lang;
        ++catalogues;
        for (std::string line; std::getline(po, line);) {
            // Blank lines, comments and msgid lines are skipped; what remains, mainly msgstr text,
            // is collected.
            if (line.empty() || line[0] == '#' || line.starts_with("msgid")) continue;
            for (const char32_t c : QString::fromStdString(line).toStdU32String()) {
                characters.insert(c);
            }
        }
    }
    // At least ten catalogues, plus Latin Extended and Cyrillic letters among the characters,
    // confirm that the files were found and decoded as UTF-8.
    EXPECT_GE(catalogues, 10);
    EXPECT_TRUE(characters.count(U'ł') && characters.count(U'ř') && characters.count(U'ж') &&
                characters.count(U'ї'));
    for (const char* weight : WEIGHTS) {
        const QRawFont face(bundled_face(weight), 20);
        ASSERT_TRUE(face.isValid()) << weight;
        for (const char32_t c : characters) {
            EXPECT_TRUE(face.supportsCharacter(c))
                << weight << " lacks U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
}

// Names, metrics, outlines and advances must match exactly, so the bundled faces keep the
// installed glyphs unchanged.
TEST(FontsTest, TheBundledGlyphsAreDebiansInter) {
    for (const char* weight : WEIGHTS) {
        const QByteArray full = debian_face(weight);
        // GTEST_SKIP ends the whole test, not just this weight.
        if (full.isEmpty()) GTEST_SKIP() << "Debian's fonts-inter is not installed";
        // With hinting off, outlines and advances compare as designed rather than fitted to the
        // pixel grid.
        const QRawFont ours(bundled_face(weight), 64, QFont::PreferNoHinting);
        const QRawFont theirs(full, 64, QFont::PreferNoHinting);
        ASSERT_TRUE(ours.isValid() && theirs.isValid()) << weight;
        EXPECT_EQ(ours.familyName(), theirs.familyName());
        EXPECT_EQ(ours.styleName(), theirs.styleName());
        EXPECT_EQ(ours.ascent(), theirs.ascent());
        EXPECT_EQ(ours.descent(), theirs.descent());
        EXPECT_EQ(ours.leading(), theirs.leading());
        EXPECT_EQ(ours.unitsPerEm(), theirs.unitsPerEm());
        int compared = 0;
        // The ranges cover ASCII, Latin-1, Latin Extended-A, basic Cyrillic, U+0490 and U+0491,
        // general punctuation, arrows and mathematical operators.
        for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x20, 0x7E},
                                          {0xA0, 0xFF},
                                          {0x100, 0x17F},
                                          {0x400, 0x45F},
                                          {0x490, 0x491},
                                          {0x2000, 0x206F},
                                          {0x2190, 0x21FF},
                                          {0x2200, 0x22FF}}) {
            for (char32_t c = first; c <= last; ++c) {
                // Only characters the installed face has are compared, and the bundled face must
                // have each of them as well.
                if (!theirs.supportsCharacter(c)) continue;
                ASSERT_TRUE(ours.supportsCharacter(c)) << weight << " lacks U+" << std::hex << static_cast<uint32_t>(c);
                const QString text = QString::fromUcs4(&c, 1);
                const auto our_glyphs = ours.glyphIndexesForString(text);
                const auto their_glyphs = theirs.glyphIndexesForString(text);
                // Each character must map to exactly one glyph in both faces, so the glyphs can be
                // compared one to one.
                ASSERT_EQ(our_glyphs.size(), 1);
                ASSERT_EQ(their_glyphs.size(), 1);
                EXPECT_EQ(ours.pathForGlyph(our_glyphs[0]), theirs.pathForGlyph(their_glyphs[0]))
                    << weight << " U+" << std::hex << static_cast<uint32_t>(c);
                EXPECT_EQ(ours.advancesForGlyphIndexes(our_glyphs),
                          theirs.advancesForGlyphIndexes(their_glyphs))
                    << weight << " U+" << std::hex << static_cast<uint32_t>(c);
                ++compared;
            }
        }
        // More than 250 compared characters shows that the installed face actually covered the
        // ranges.
        EXPECT_GT(compared, 250) << weight;
    }
}

// Kerning and shaping: every text the screens draw measures the same with the bundled faces as
// with Debian's. In a child with the empty configuration, so that no other Inter takes part.
TEST(FontsDeathTest, TextsMeasureAsWithDebiansInter) {
    // The skip is checked here, before a child is started.
    if (debian_face("Medium").isEmpty()) GTEST_SKIP() << "Debian's fonts-inter is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool ready = use_bundled_fonts_only() && !register_fonts();
            const std::vector<std::string> texts = drawn_texts();
            // A measure of its own for each set of faces: a measure keeps what it measured.
            auto widths = [&] {
                const FontTextMeasure measure;
                std::vector<float> result;
                for (const std::string& text : texts) {
                    for (const float size : {13.0f, 20.0f, 37.5f}) {
                        for (const uint16_t weight : {500, 700}) {
                            result.push_back(measure.width(text, size, weight));
                        }
                    }
                }
                return result;
            };
            const std::vector<float> ours = widths();
            QFontDatabase::removeAllApplicationFonts();
            bool added = true;
            for (const char* weight : WEIGHTS) {
                // The call comes before "&& added", so the second face is still added when the
                // first one fails.
                added = QFontDatabase::addApplicationFontFromData(debian_face(weight)) >= 0 && added;
            }
            const std::vector<float> theirs = widths();
            std::size_t differing = 0;
            for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
                if (ours[i] != theirs[i]) {
                    if (++differing <= 5) {
                        // Each text contributes six widths, three sizes by two weights, so i / 6
                        // finds its text; for example, i = 13 belongs to texts[2].
                        std::fprintf(stderr, "\"%s\": %g vs %g\n", texts[i / 6].c_str(), ours[i],
                                     theirs[i]);
                    }
                }
            }
            std::fprintf(stderr, "ready %d added %d texts %zu differing %zu\n", ready, added,
                         texts.size(), differing);
            std::_Exit(ready && added && ours.size() == theirs.size() && differing == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tallyrow
