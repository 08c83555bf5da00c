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
    // The defaulted equality lets whole vectors of Seen be compared in one EXPECT_EQ.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets gtest print a Seen when an expectation fails, with the role shown as its number.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{role " << static_cast<int>(seen.role) << ", \"" << seen.name << "\"}";
}

// Short role names so the expected tables below read like the tree they describe.
constexpr auto Button = QAccessible::PushButton;
constexpr auto Label = QAccessible::StaticText;

// Runs the real game in a window with a manual clock and an in-memory host, and reads and drives
// it only through the accessible tree a screen reader would walk.
class AccessibleScreensTest : public testing::Test {
  protected:
    void SetUp() override {
        register_fonts_or_log();
        auto host = std::make_unique<MemoryHost>();
        host->link = LINK;
        game = std::make_unique<GamePort>(
            std::move(host), std::make_unique<ManualClock>(static_cast<double>(TODAY) * 86400));
        // The window reads the time from now through this lambda, so animations advance only when
        // a test moves now and then draws.
        window = open_window(*game, WindowSettings{{430, 860}, {0, 0}, WINDOW_MINIMUM},
                             [this] { return now; });
        // A fatal ASSERT in SetUp ends SetUp, and gtest then skips the test body.
        ASSERT_NE(window, nullptr);
        window->setTitle("Tallyrow");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // One draw before any test reads, so the tree already holds the board.
        draw();
    }

    void TearDown() override {
        // The window was opened on *game, so it is destroyed first and never outlives the game it
        // draws.
        window.reset();
        game.reset();
    }

    // Draws the screen as it now is and brings the accessible tree up to date with it.
    void draw() {
        (void)window->render();
        // render comes first, so the tree is rebuilt from the frame just drawn; the tree follows
        // the game only when refresh_accessibility runs.
        refresh_accessibility(*window);
    }

    QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(window.get()); }

    // Every object of the tree below the window, depth first, as a client walking it meets them.
    static void walk(QAccessibleInterface* at, std::vector<QAccessibleInterface*>& out) {
        // Each step also checks that parent and indexOfChild agree with the child just fetched, so
        // a broken link fails any test that walks past it.
        for (int i = 0; i < at->childCount(); ++i) {
            QAccessibleInterface* c = at->child(i);
            EXPECT_EQ(c->parent(), at);
            EXPECT_EQ(at->indexOfChild(c), i);
            out.push_back(c);
            walk(c, out);
        }
    }
    std::vector<QAccessibleInterface*> all() {
        std::vector<QAccessibleInterface*> out;
        walk(root(), out);
        return out;
    }

    // Flattens the tree into (role, name) pairs in walk order, the form the expected tables use.
    std::vector<Seen> seen() {
        std::vector<Seen> out;
        for (QAccessibleInterface* c : all()) {
            out.push_back({c->role(), c->text(QAccessible::Name).toStdString()});
        }
        return out;
    }

    // Returns the first match in depth-first order, or nullptr; a test that needs a later
    // duplicate walks all() itself, as the operator loop below does.
    QAccessibleInterface* find(QAccessible::Role role, const std::string& name) {
        for (QAccessibleInterface* c : all()) {
            if (c->role() == role && c->text(QAccessible::Name).toStdString() == name) return c;
        }
        return nullptr;
    }

    // Presses a child through its action, as a screen reader's "click" does.
    void press(QAccessible::Role role, const std::string& name) {
        // ASSERT in a void helper only returns from press; the failure is recorded and the test
        // goes on.
        QAccessibleInterface* c = find(role, name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_NE(c->actionInterface(), nullptr) << name;
        c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        now += 1.0;  // past every opening animation
        draw();
    }

    // Takes the first EditableText in walk order as the row.
    QAccessibleInterface* row() {
        for (QAccessibleInterface* c : all()) {
            if (c->role() == QAccessible::EditableText) return c;
        }
        return nullptr;
    }

    std::unique_ptr<GamePort> game;
    std::unique_ptr<GameWindow> window;
    // The fixture's clock for animations. It starts at 100 seconds; press and the tests add to it
    // so timed effects finish or expire before the next read.
    double now = 100.0;
};

constexpr auto Tab = QAccessible::PageTab;
constexpr auto Item = QAccessible::ListItem;
constexpr auto Check = QAccessible::CheckBox;
constexpr auto Text = QAccessible::EditableText;
constexpr auto Heading = QAccessible::Heading;
constexpr auto Panel = QAccessible::Pane;
constexpr auto TabList = QAccessible::PageTabList;

TEST_F(AccessibleScreensTest, BoardReadsAsHeaderTrayRowAndStatus) {
    // Walk order is the board's reading order: the panel, the header buttons, the four operator
    // buttons, then the row and the status text.
    const std::vector<Seen> expected = {{Panel, "Board"},
                                        {Button, "Menu"},
                                        {Button, "Share"},
                                        {Button, "History"},
                                        {Button, "Skip puzzle"},
                                        {Button, "times"},
                                        {Button, "divided by"},
                                        {Button, "plus"},
                                        {Button, "minus"},
                                        {Text, ""},
                                        {Label, "time to beat 0:42"}};
    EXPECT_EQ(seen(), expected);
    EXPECT_EQ(root()->role(), QAccessible::Window);
    EXPECT_EQ(root()->text(QAccessible::Name), "Tallyrow");
    // focusChild is compared by pointer, which works because the adapter hands out one object per
    // child.
    EXPECT_EQ(root()->focusChild(), row()) << "the board's focus starts on the row";
    EXPECT_EQ(row()->textInterface()->text(0, -1), "4 2 7 1 equals 35");
    // Offset 0 is the first digit, the 4.
    EXPECT_EQ(row()->textInterface()->cursorPosition(), 0);
}

TEST_F(AccessibleScreensTest, EveryScreenNamesItsControlsByRole) {
    // press advances now by one second and redraws, so the menu's opening animation has ended
    // before it is read.
    press(Button, "Menu");
    EXPECT_EQ(seen(), (std::vector<Seen>{{Panel, ""},
                                         {Heading, "Tallyrow"},
                                         {Button, "Play"},
                                         {Button, "How to play"},
                                         {Button, "Settings"},
                                         {Button, "History"},
                                         {Button, "Statistics"}}));

    press(Button, "How to play");
    std::vector<Seen> help = seen();
    // The help text goes on past these four objects; only its start is pinned.
    ASSERT_GE(help.size(), 4u);
    EXPECT_EQ(help[0], (Seen{Panel, "How to play"}));
    EXPECT_EQ(help[1], (Seen{Heading, "How to play"}));
    EXPECT_EQ(help[2], (Seen{Button, "Close"}));
    EXPECT_EQ(help[3], (Seen{Label, "Make the row of digits equal the number after the sign."}));
    // The root has a single child, so the panel contains every other object on this screen.
    EXPECT_EQ(root()->childCount(), 1) << "the panel holds the screen";
    press(Button, "Close");

    press(Button, "Settings");
    std::vector<Seen> settings = seen();
    EXPECT_EQ(settings[0], (Seen{Panel, "Settings"}));
    // Settings is checked for membership, not order, so these controls may move around each other.
    for (const Seen& s :
         {Seen{Button, "Close"}, Seen{Button, "times, up to 3"}, Seen{Button, "More digits"},
          Seen{Label, "4 digits"}, Seen{Check, "7"}, Seen{Check, "Easy puzzles with a spare 1"},
          Seen{Check, "Running total"}}) {
        EXPECT_NE(std::find(settings.begin(), settings.end(), s), settings.end()) << s;
    }
    // Digit checks are named by the digit alone; in a fresh game 7 starts checked.
    QAccessibleInterface* seven = find(Check, "7");
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->state().checkable);
    EXPECT_TRUE(seven->state().checked);
    // The digits sit in a group named and labelled by their heading.
    QAccessibleInterface* digits = seven->parent();
    EXPECT_EQ(digits->role(), QAccessible::Grouping);
    EXPECT_EQ(digits->child(0)->role(), Heading);
    EXPECT_EQ(digits->child(0)->text(QAccessible::Name), digits->text(QAccessible::Name));
    // Ten children, the heading first.
    EXPECT_EQ(digits->childCount(), 10);
    press(Check, "7");
    // Looked up again after the press, since the refresh may rebuild objects; the next line shows
    // it kept this one.
    EXPECT_FALSE(find(Check, "7")->state().checked) << "pressed like a tap: 7 no longer comes up";
    EXPECT_EQ(find(Check, "7")->parent(), digits) << "one control, one object";

    // An operator turned off is a value of the setting: still a control that acts.
    for (int i = 0; i < 8 && !find(Button, "times, off"); ++i) {
        QAccessibleInterface* times = nullptr;
        // The name changes with each value, so the button is found by its "times, " prefix; the
        // last match in walk order is kept.
        for (QAccessibleInterface* c : all()) {
            if (c->text(QAccessible::Name).startsWith("times, ")) times = c;
        }
        ASSERT_NE(times, nullptr);
        times->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        now += 1.0;
        draw();
    }
    QAccessibleInterface* off = find(Button, "times, off");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->state().disabled);
    press(Button, "Close");

    press(Button, "History");
    std::vector<Seen> history = seen();
    ASSERT_GE(history.size(), 8u);
    // The first seven objects are compared in order; the list's rows follow from the eighth on.
    EXPECT_EQ(std::vector<Seen>(history.begin(), history.begin() + 7),
              (std::vector<Seen>{{Panel, "History"},
                                 {Heading, "History"},
                                 {TabList, "Show"},
                                 {Tab, "All"},
                                 {Tab, "Solved"},
                                 {Tab, "Skipped"},
                                 {Button, "Close"}}));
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

TEST_F(AccessibleScreensTest, APanelsControlsAreNotTheBoardsRenamed) {
    QAccessibleInterface* skip = find(Button, "Skip puzzle");
    ASSERT_NE(skip, nullptr);
    // The id is kept rather than the pointer, since accessibleInterface(id) turns nullptr once the
    // object is gone, while a stale pointer cannot be checked.
    const QAccessible::Id skip_id = QAccessible::uniqueId(skip);
    press(Button, "History");
    QAccessibleInterface* close = find(Button, "Close");
    ASSERT_NE(close, nullptr);
    EXPECT_NE(QAccessible::uniqueId(close), skip_id);
    EXPECT_EQ(QAccessible::accessibleInterface(skip_id), nullptr) << "the board's button is gone";
}

TEST_F(AccessibleScreensTest, TrayButtonsAndTheCaretSolveTheLinkedPuzzle) {
    QAccessibleInterface* line = row();
    QAccessibleTextInterface* text = line->textInterface();
    // While the puzzle is being played, a press on the row would do nothing, so the row offers
    // only setFocus.
    EXPECT_EQ(line->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::setFocusAction()})
        << "a press on a row being played does nothing, so it offers none";
    // Offsets in "4 2 7 1 equals 35": 4 at 0, 2 at 2, 7 at 4, 1 at 6. A caret set on the space at
    // 3 moves on to 4.
    text->setCursorPosition(3);  // the space between 2 and 7
    draw();
    EXPECT_EQ(text->cursorPosition(), 4) << "at the 7, the block after the caret";
    // The operator goes in at the caret, between 2 and 7. "minus" takes offsets 4–8, so the 7
    // moves to 10.
    press(Button, "minus");
    EXPECT_EQ(text->text(0, -1), "4 2 minus 7 1 equals 35");
    EXPECT_EQ(text->cursorPosition(), 10) << "at the 7 after the operator placed";
    // The 1 now sits at 12.
    text->setCursorPosition(12);  // on the 1: the gap before it
    draw();
    EXPECT_EQ(text->cursorPosition(), 12);
    // times between 7 and 1 makes 42 − 7 × 1 = 35, which solves the puzzle.
    press(Button, "times");

    // The same pointer as before the move to Solved, so a reader keeps its place in the row.
    EXPECT_EQ(row(), line) << "the row stays the same object";
    EXPECT_EQ(text->text(0, -1), "4 2 minus 7 times 1 equals 35, solved");
    EXPECT_EQ(game->view().state().phase, Phase::Solved);
    EXPECT_EQ(find(Button, "Skip puzzle"), nullptr);
    ASSERT_NE(find(Button, "Next puzzle"), nullptr);
    EXPECT_NE(find(Label, "1 solved"), nullptr);
    EXPECT_TRUE(
        line->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << "solved, the row's press moves on as Enter does";
    // The result against the time to beat, in words.
    bool result = false;
    for (QAccessibleInterface* c : all()) {
        const QString name = c->text(QAccessible::Name);
        result = result || (name.startsWith("solved in 0:") && name.endsWith("faster than 0:42"));
    }
    EXPECT_TRUE(result);

    // One control, one object: the count is not renamed into the menu's title.
    QAccessibleInterface* count = find(Label, "1 solved");
    // The id is kept because the menu replaces the board's objects and the pointer would dangle.
    const QAccessible::Id count_id = QAccessible::uniqueId(count);
    press(Button, "Menu");
    EXPECT_EQ(QAccessible::accessibleInterface(count_id), nullptr);
    // Escape closes the menu by key rather than through the tree, followed by the usual second and
    // redraw.
    QTest::keyClick(window.get(), Qt::Key_Escape);  // back to the board
    now += 1.0;
    draw();

    press(Button, "Next puzzle");
    EXPECT_EQ(game->view().state().phase, Phase::Playing);
    EXPECT_NE(row()->text(QAccessible::Name).toStdString().rfind("4 2 minus", 0), 0u);
}

// A caret set on a gap or a space reads back as the block after it.
TEST_F(AccessibleScreensTest, CaretOffsetsNameTheBlockAfterTheCaret) {
    QAccessibleTextInterface* text = row()->textInterface();
    struct Case {
        int set;
        int read;
        const char* at;  // the character at the caret
    };
    // "4 2 7 1 equals 35"
    for (const Case c : {Case{0, 0, "4"}, Case{1, 2, "2"}, Case{2, 2, "2"}, Case{5, 6, "1"},
                         Case{6, 6, "1"}, Case{7, 7, " "}, Case{99, 7, " "}}) {
        SCOPED_TRACE(c.set);
        text->setCursorPosition(c.set);
        draw();
        EXPECT_EQ(text->cursorPosition(), c.read);
        EXPECT_EQ(text->text(c.read, c.read + 1), c.at);
    }
    text->setCursorPosition(1);
    draw();
    // The caret reads 2, on the 2, so "divided by" goes between 4 and 2.
    press(Button, "divided by");
    EXPECT_EQ(text->text(0, -1), "4 divided by 2 7 1 equals 35");
    EXPECT_EQ(text->cursorPosition(), 13) << "at the 2 after the two words of one operator";
    text->setCursorPosition(5);  // inside "divided": the gap before it
    draw();
    // "divided" spans 2–8 and "by" 10–11, so any offset inside the operator's words reads back as
    // 2, where its first word starts.
    EXPECT_EQ(text->cursorPosition(), 2);
}

TEST_F(AccessibleScreensTest, EachCharacterOfTheRowHasItsOwnBox) {
    QAccessibleInterface* line = row();
    QAccessibleTextInterface* text = line->textInterface();
    // characterRect gives one box per character offset, in screen coordinates.
    const QRect four = text->characterRect(0), two = text->characterRect(2);
    const QRect space = text->characterRect(1);
    EXPECT_TRUE(line->rect().contains(four));
    // A box much narrower than the row shows the boxes are per character, not the row's own rect.
    EXPECT_LT(four.width(), line->rect().width() / 4);
    // right() < left() + 1 means right() ≤ left(): neighbouring boxes may touch but keep their
    // left-to-right order.
    EXPECT_LT(four.right(), space.left() + 1);
    EXPECT_LT(space.right(), two.left() + 1);
    EXPECT_EQ(four.top(), two.top());
    EXPECT_EQ(text->offsetAtPoint(two.center()), 2);
    // The last offset is 16.
    const int last = text->characterCount() - 1;  // the 5 of 35
    EXPECT_GT(text->characterRect(last).left(), two.right());
}

TEST_F(AccessibleScreensTest, LinkCopiedIsANotificationWhileItShows) {
    press(Button, "Share");  // the desktop shares through the clipboard
    // The notification comes last in walk order, after the board's own objects.
    EXPECT_EQ(seen().back(), (Seen{QAccessible::Notification, "Link copied"}));
    // 3.5 seconds after the press, the notification has gone from the tree.
    now += 2.5;
    draw();
    EXPECT_EQ(find(QAccessible::Notification, "Link copied"), nullptr);
}

TEST_F(AccessibleScreensTest, KeysMoveTheAccessibleFocus) {
    // The Tab key, sent as a real key press, moves the game's focus; after a draw, the tree's
    // focused states follow.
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
    // setFocusAction on the History button moves the game's focus there, and the draw carries it
    // back into focusChild.
    history->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    draw();
    EXPECT_EQ(root()->focusChild(), history);
}

}  // namespace
}  // namespace tallyrow
