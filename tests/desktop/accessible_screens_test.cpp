// Every screen of the real game as assistive technology reads it through QAccessible: the
// window's children with their roles and names, and presses made through their actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

#include "desktop/accessible.hpp"
#include "desktop/app.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "game/state/clock.hpp"
#include "game/store/host.hpp"

namespace tallyrow {
namespace {

constexpr uint64_t TODAY = 20833;
constexpr const char* LINK = "https://tallyrow.github.io/#NDI3MT0zNX40Mg";  // 4 2 7 1 = 35

// A child as a client lists it: its role and name.
struct Seen {
    QAccessible::Role role;
    std::string name;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{role " << static_cast<int>(seen.role) << ", \"" << seen.name << "\"}";
}

constexpr auto Button = QAccessible::PushButton;
constexpr auto Label = QAccessible::StaticText;

class AccessibleScreensTest : public testing::Test {
  protected:
    void SetUp() override {
        register_fonts_or_log();
        auto host = std::make_unique<MemoryHost>();
        host->link = LINK;
        game = std::make_unique<GamePort>(
            std::move(host), std::make_unique<ManualClock>(static_cast<double>(TODAY) * 86400));
        window = open_window(*game, WindowSettings{{430, 860}, {0, 0}, WINDOW_MINIMUM},
                             [this] { return now; });
        ASSERT_NE(window, nullptr);
        window->setTitle("Tallyrow");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        draw();
    }

    void TearDown() override {
        window.reset();
        game.reset();
    }

    // Draws the screen as it now is and brings the accessible tree up to date with it.
    void draw() {
        (void)window->render();
        refresh_accessibility(*window);
    }

    QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(window.get()); }

    std::vector<Seen> seen() {
        std::vector<Seen> out;
        QAccessibleInterface* w = root();
        for (int i = 0; i < w->childCount(); ++i) {
            QAccessibleInterface* c = w->child(i);
            out.push_back({c->role(), c->text(QAccessible::Name).toStdString()});
        }
        return out;
    }

    QAccessibleInterface* find(QAccessible::Role role, const std::string& name) {
        QAccessibleInterface* w = root();
        for (int i = 0; i < w->childCount(); ++i) {
            QAccessibleInterface* c = w->child(i);
            if (c->role() == role && c->text(QAccessible::Name).toStdString() == name) return c;
        }
        return nullptr;
    }

    // Presses a child through its action, as a screen reader's "click" does.
    void press(QAccessible::Role role, const std::string& name) {
        QAccessibleInterface* c = find(role, name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_NE(c->actionInterface(), nullptr) << name;
        c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        now += 1.0;  // past every opening animation
        draw();
    }

    QAccessibleInterface* row() {
        QAccessibleInterface* w = root();
        for (int i = 0; i < w->childCount(); ++i) {
            if (w->child(i)->role() == QAccessible::EditableText) return w->child(i);
        }
        return nullptr;
    }

    std::unique_ptr<GamePort> game;
    std::unique_ptr<GameWindow> window;
    double now = 100.0;
};

constexpr auto Tab = QAccessible::PageTab;
constexpr auto Item = QAccessible::ListItem;
constexpr auto Check = QAccessible::CheckBox;
constexpr auto Text = QAccessible::EditableText;

TEST_F(AccessibleScreensTest, BoardReadsAsHeaderTrayRowAndStatus) {
    const std::vector<Seen> expected = {{Button, "Menu"},
                                        {Button, "Share"},
                                        {Button, "History"},
                                        {Button, "Skip puzzle"},
                                        {Button, "times"},
                                        {Button, "divided by"},
                                        {Button, "plus"},
                                        {Button, "minus"},
                                        {Text, "4 2 7 1 equals 35"},
                                        {Label, "time to beat 0:42"}};
    EXPECT_EQ(seen(), expected);
    EXPECT_EQ(root()->role(), QAccessible::Window);
    EXPECT_EQ(root()->text(QAccessible::Name), "Tallyrow");
    EXPECT_EQ(root()->focusChild(), row()) << "the board's focus starts on the row";
    EXPECT_EQ(row()->textInterface()->text(0, -1), "4 2 7 1 equals 35");
    EXPECT_EQ(row()->textInterface()->cursorPosition(), 0);
}

TEST_F(AccessibleScreensTest, EveryScreenNamesItsControlsByRole) {
    press(Button, "Menu");
    EXPECT_EQ(seen(), (std::vector<Seen>{{Label, "Tallyrow"},
                                         {Button, "Play"},
                                         {Button, "How to play"},
                                         {Button, "Settings"},
                                         {Button, "History"},
                                         {Button, "Statistics"}}));

    press(Button, "How to play");
    std::vector<Seen> help = seen();
    ASSERT_GE(help.size(), 3u);
    EXPECT_EQ(help[0], (Seen{Label, "How to play"}));
    EXPECT_EQ(help[1], (Seen{Button, "Close"}));
    EXPECT_EQ(help[2], (Seen{Label, "Make the row of digits equal the number after the sign."}));
    press(Button, "Close");

    press(Button, "Settings");
    std::vector<Seen> settings = seen();
    EXPECT_EQ(settings[0], (Seen{Button, "Close"}));
    for (const Seen& s :
         {Seen{Button, "times, up to 3"}, Seen{Button, "More digits"}, Seen{Label, "4 digits"},
          Seen{Check, "7"}, Seen{Check, "Easy puzzles with a spare 1"},
          Seen{Check, "Running total"}}) {
        EXPECT_NE(std::find(settings.begin(), settings.end(), s), settings.end()) << s;
    }
    QAccessibleInterface* seven = find(Check, "7");
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->state().checkable);
    EXPECT_TRUE(seven->state().checked);
    press(Check, "7");
    EXPECT_FALSE(find(Check, "7")->state().checked) << "pressed like a tap: 7 no longer comes up";
    press(Button, "Close");

    press(Button, "History");
    std::vector<Seen> history = seen();
    ASSERT_GE(history.size(), 5u);
    EXPECT_EQ(
        std::vector<Seen>(history.begin(), history.begin() + 4),
        (std::vector<Seen>{{Tab, "All"}, {Tab, "Solved"}, {Tab, "Skipped"}, {Button, "Close"}}));
    EXPECT_TRUE(find(Tab, "All")->state().selected);
    EXPECT_FALSE(find(Tab, "Skipped")->state().selected);
    EXPECT_NE(
        std::find_if(history.begin(), history.end(), [](const Seen& s) { return s.role == Item; }),
        history.end())
        << "the list's rows are list items";
    press(Tab, "Skipped");
    EXPECT_TRUE(find(Tab, "Skipped")->state().selected);
    EXPECT_FALSE(find(Tab, "All")->state().selected);
}

TEST_F(AccessibleScreensTest, TrayButtonsAndTheCaretSolveTheLinkedPuzzle) {
    QAccessibleInterface* line = row();
    QAccessibleTextInterface* text = line->textInterface();
    text->setCursorPosition(3);  // "4 2|": between 2 and 7
    draw();
    EXPECT_EQ(text->cursorPosition(), 3);
    press(Button, "minus");
    EXPECT_EQ(line->text(QAccessible::Name), "4 2 minus 7 1 equals 35");
    EXPECT_EQ(text->cursorPosition(), 9) << "just after the operator placed";
    text->setCursorPosition(12);  // a character into "1" still means the gap before it
    draw();
    EXPECT_EQ(text->cursorPosition(), 11);
    press(Button, "times");

    EXPECT_EQ(row(), line) << "the row stays the same object";
    EXPECT_EQ(line->text(QAccessible::Name), "4 2 minus 7 times 1 equals 35, solved");
    EXPECT_EQ(game->view().state().phase, Phase::Solved);
    EXPECT_EQ(find(Button, "Skip puzzle"), nullptr);
    ASSERT_NE(find(Button, "Next puzzle"), nullptr);
    EXPECT_NE(find(Label, "1 solved"), nullptr);

    press(Button, "Next puzzle");
    EXPECT_EQ(game->view().state().phase, Phase::Playing);
    EXPECT_NE(row()->text(QAccessible::Name).toStdString().rfind("4 2 minus", 0), 0u);
}

TEST_F(AccessibleScreensTest, CaretOffsetsFollowTheWordsOfTheRow) {
    QAccessibleTextInterface* text = row()->textInterface();
    text->setCursorPosition(1);  // "4|"
    draw();
    press(Button, "divided by");
    EXPECT_EQ(row()->text(QAccessible::Name), "4 divided by 2 7 1 equals 35");
    EXPECT_EQ(text->cursorPosition(), 12) << "after the two words of one operator";
    text->setCursorPosition(5);  // inside "divided": the gap before it
    draw();
    EXPECT_EQ(text->cursorPosition(), 1);
    text->setCursorPosition(14);  // "4 divided by 2|"
    draw();
    EXPECT_EQ(text->cursorPosition(), 14);
    text->setCursorPosition(99);  // past the row: its last gap, before "equals"
    draw();
    EXPECT_EQ(text->cursorPosition(), 18);
}

TEST_F(AccessibleScreensTest, LinkCopiedIsALabelWhileItShows) {
    press(Button, "Share");  // the desktop shares through the clipboard
    EXPECT_EQ(seen().back(), (Seen{Label, "Link copied"}));
    now += 2.5;
    draw();
    EXPECT_EQ(find(Label, "Link copied"), nullptr);
}

TEST_F(AccessibleScreensTest, KeysMoveTheAccessibleFocus) {
    QAccessibleInterface* before = root()->focusChild();
    ASSERT_NE(before, nullptr);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    draw();
    QAccessibleInterface* after = root()->focusChild();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->state().focused);
    EXPECT_FALSE(before->state().focused);

    // A client's "grab focus" moves the game's focus too.
    QAccessibleInterface* history = find(Button, "History");
    history->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    draw();
    EXPECT_EQ(root()->focusChild(), history);
}

}  // namespace
}  // namespace tallyrow
