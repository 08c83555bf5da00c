// The window as assistive technology sees it, through Qt's accessibility interfaces: a view with
// a list of nodes the test sets, so each rule of the adapter shows on its own.
#include "desktop/accessible.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

#include "desktop/app.hpp"
#include "desktop/window.hpp"
#include "tests/view/node_builders.hpp"

namespace tallyrow {

namespace {

// A ViewPort that draws nothing and serves a node list the test writes directly. It records each
// activation, focus request and caret change, so each adapter rule can be checked without a game
// behind it.
class ListedView final : public ViewPort {
  public:
    Frame draw(float, float, double) override {
        // Counted so draw_once can wait until a paint has actually happened.
        ++draws;
        return {};
    }
    void press(Point, double) override {}
    void move(Point, double) override {}
    void release(Point, double) override {}
    void cancel(double) override {}
    void wheel(Point, float, WheelUnit, double) override {}
    std::optional<std::string> take_clipboard_text() override {
        // std::exchange hands out the pending value and clears it. Each clipboard text,
        // announcement and undo is therefore taken once, and a second refresh finds nothing new.
        return std::exchange(clipboard, std::nullopt);
    }
    std::vector<Node> nodes() override {
        // Counted so a test can show the adapter never asks for nodes while no client listens.
        ++node_reads;
        return list;
    }
    // Only the node's index is kept; the time argument is ignored.
    void activate(std::size_t index, double) override { pressed.push_back(index); }
    void focus_node(std::size_t index) override { focused.push_back(index); }
    // nullopt until a test or set_caret_offset sets it; the row test shows the adapter then
    // reporting offset 0.
    std::optional<std::size_t> caret_offset() override { return caret; }
    void set_caret_offset(std::size_t offset, double) override { caret = offset; }
    std::optional<std::string> take_announcement() override {
        return std::exchange(announcement, std::nullopt);
    }
    bool take_undone() override { return std::exchange(undone, false); }

    std::vector<Node> list;
    std::optional<std::string> announcement;
    bool undone = false;
    std::vector<std::size_t> pressed;
    std::vector<std::size_t> focused;
    std::optional<std::size_t> caret;
    std::optional<std::string> clipboard;
    int draws = 0;
    int node_reads = 0;
};

using namespace node_builders;

class AccessibleTest : public testing::Test {
  protected:
    void SetUp() override {
        // Nodes 0 to 3 are two buttons, the "3 solved" label and the row; tests below refer to
        // them by these list indices.
        view.list = {button("Skip puzzle", {300, 10, 40, 40}, 0),
                     button("History", {250, 10, 40, 40}, 1), label("3 solved", {10, 10, 80, 20}),
                     row("4 2 7 1 equals 35", {20, 200, 260, 60})};
        // Opened without a time source, unlike the game fixture.
        window = open_window(view, WindowSettings{{360, 600}, {40, 30}, WINDOW_MINIMUM});
        ASSERT_NE(window, nullptr);
        window->setTitle("Tallyrow");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Lets pending events such as the first paint run before the test body starts.
        QCoreApplication::processEvents();
    }

    void draw_once() {
        const int before = view.draws;
        window->update();
        // update only schedules a paint, so this processes events for up to 5 seconds until draws
        // has grown.
        QTRY_VERIFY_WITH_TIMEOUT(view.draws > before, 5000);
    }

    QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(window.get()); }

    ListedView view;
    std::unique_ptr<GameWindow> window;
};

TEST_F(AccessibleTest, WindowIsAFrameNamedByItsTitleAmongTheApplicationsWindows) {
    QAccessibleInterface* w = root();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window);
    EXPECT_EQ(w->text(QAccessible::Name), "Tallyrow");
    // The window's rect is its client area in global coordinates, with its top-left mapped from
    // window point (0, 0).
    EXPECT_EQ(w->rect(), QRect(window->mapToGlobal(QPoint()), window->size()));

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    // The application object lists this window as its first child and is its parent, so a client
    // reaching the app finds the game window.
    EXPECT_EQ(app->indexOfChild(w), 0);
    EXPECT_EQ(app->child(0), w);
    EXPECT_EQ(w->parent(), app);
}

TEST_F(AccessibleTest, ChildrenAreTheNodesWithRoleNameStatesAndScreenExtents) {
    QAccessibleInterface* w = root();
    ASSERT_EQ(w->childCount(), 4);
    struct Expected {
        QAccessible::Role role;
        const char* name;
        bool action;
        bool text;
    };
    const Expected expected[] = {{QAccessible::PushButton, "Skip puzzle", true, false},
                                 {QAccessible::PushButton, "History", true, false},
                                 {QAccessible::StaticText, "3 solved", false, false},
                                 {QAccessible::EditableText, "", true, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* c = w->child(i);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isValid());
        EXPECT_EQ(c->role(), expected[i].role);
        // The row's name is empty; its words are its text, as a later test shows.
        EXPECT_EQ(c->text(QAccessible::Name), expected[i].name);
        EXPECT_EQ(c->actionInterface() != nullptr, expected[i].action);
        EXPECT_EQ(c->textInterface() != nullptr, expected[i].text);
        EXPECT_EQ(c->parent(), w);
        EXPECT_EQ(w->indexOfChild(c), i);
        // Pointer equality: a second child(i) call returns the same cached object.
        EXPECT_EQ(w->child(i), c) << "the same object each time";
    }
    const QPoint origin = window->mapToGlobal(QPoint());
    // Node rects are in window coordinates; the accessible rect adds the window's global origin,
    // so History's {250, 10, 40, 40} becomes origin + (250, 10).
    EXPECT_EQ(w->child(1)->rect(), QRect(origin + QPoint(250, 10), QSize(40, 40)));
    // (260, 20) lies inside History's box, x 250–290 and y 10–50.
    EXPECT_EQ(w->childAt(origin.x() + 260, origin.y() + 20), w->child(1));
    EXPECT_TRUE(w->child(0)->state().focusable);
    EXPECT_FALSE(w->child(0)->state().focused);
    // A label is read-only.
    EXPECT_TRUE(w->child(2)->state().readOnly);
}

TEST_F(AccessibleTest, StatesFollowTheNodes) {
    Node check;
    check.role = NodeRole::CheckBox;
    check.name = "Easy puzzles";
    check.rect = {10, 300, 100, 30};
    check.tap = control::SettingsPlace{1, 0};
    check.checked = true;
    // dimmed should surface as disabled.
    check.dimmed = true;
    // A list row scrolled below its list's area, though still inside the window.
    Node far = label("Old entry", {10, 500, 100, 30});
    // The clip spans y 100–400, while far starts at y 500, still within the window's 600.
    far.clip = Rect{0, 100, 360, 300};
    view.list = {tab("All", 0, true), tab("Solved", 1, false), check, far};
    view.list[1].focused = true;
    // The tree follows view.list only when refreshed.
    refresh_accessibility(*window);
    QAccessibleInterface* w = root();
    ASSERT_EQ(w->childCount(), 4);
    EXPECT_EQ(w->child(0)->role(), QAccessible::PageTab);
    EXPECT_TRUE(w->child(0)->state().selected);
    EXPECT_FALSE(w->child(1)->state().selected);
    EXPECT_TRUE(w->child(1)->state().focused);
    // focusChild follows whichever node is marked focused.
    EXPECT_EQ(w->focusChild(), w->child(1));
    EXPECT_EQ(w->child(2)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(w->child(2)->state().checkable);
    EXPECT_TRUE(w->child(2)->state().checked);
    EXPECT_TRUE(w->child(2)->state().disabled);
    // offscreen comes from the node's clip, not from the window's bounds.
    EXPECT_TRUE(w->child(3)->state().offscreen);
    EXPECT_FALSE(w->child(0)->state().offscreen);
}

TEST_F(AccessibleTest, PressDoesWhatATapDoesOnThatNode) {
    QAccessibleInterface* history = root()->child(1);
    ASSERT_NE(history->actionInterface(), nullptr);
    EXPECT_EQ(history->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::setFocusAction()}));
    history->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // increase is not among the offered actions, so doing it reaches nothing; only the press
    // arrived at the view.
    history->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // activate gets the node's index in the list, 1 for History.
    EXPECT_EQ(view.pressed, std::vector<std::size_t>{1});
    history->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(view.focused, std::vector<std::size_t>{1});
}

TEST_F(AccessibleTest, RowIsTextWithTheBoardsCaret) {
    QAccessibleTextInterface* text = root()->child(3)->textInterface();
    ASSERT_NE(text, nullptr);
    // "4 2 7 1 equals 35" has 17 characters, offsets 0–16.
    EXPECT_EQ(text->characterCount(), 17);
    EXPECT_EQ(text->text(0, -1), "4 2 7 1 equals 35");
    EXPECT_EQ(text->text(8, 14), "equals");
    // Bounds outside the text are clamped to it, so −3 to 99 gives the whole row.
    EXPECT_EQ(text->text(-3, 99), "4 2 7 1 equals 35");
    // view.caret is unset here, and the cursor reads 0.
    EXPECT_EQ(text->cursorPosition(), 0);
    view.caret = 3;
    // cursorPosition asks the view each time, so a new caret shows without a refresh.
    EXPECT_EQ(text->cursorPosition(), 3);
    text->setCursorPosition(5);
    EXPECT_EQ(view.caret, 5u);
    int start = -1, end = -1;
    // Offset 9 falls inside "equals", which spans 8–13.
    EXPECT_EQ(text->textAtOffset(9, QAccessible::WordBoundary, &start, &end), "equals");
}

TEST_F(AccessibleTest, ACharacterReadAloneIsTheSignItsWordStandsFor) {
    Node line = row("4 minus 2 equals 2", {20, 200, 300, 40});
    // Each sign covers a half-open range [start, end) of the row's text and gives the character
    // read in its place.
    line.signs = {{2, 7, "\u2212"}, {9, 16, "="}};
    view.list = {line};
    refresh_accessibility(*window);
    QAccessibleTextInterface* text = root()->child(0)->textInterface();
    struct Case {
        int offset;
        QString said;
        int start, end;
    };
    // Any offset in a sign's range returns the sign, with the whole range as bounds: offsets 2 and
    // 6 both give 2–7. Offsets outside every range, such as 0, 7 and 17, read as their own single
    // character.
    for (const Case& c : {Case{0, "4", 0, 1}, Case{2, QString(QChar(0x2212)), 2, 7},
                          Case{6, QString(QChar(0x2212)), 2, 7}, Case{7, " ", 7, 8},
                          Case{9, "=", 9, 16}, Case{17, "2", 17, 18}}) {
        SCOPED_TRACE(c.offset);
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(c.offset, QAccessible::CharBoundary, &start, &end), c.said);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    int start = -1, end = -1;
    // Word boundaries ignore the signs and still give the word itself.
    EXPECT_EQ(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), "minus");
}

TEST_F(AccessibleTest, NothingIsReadWhileNoAssistiveTechnologyListens) {
    // No client is active in this test, so repeated paints must not make the adapter build nodes.
    ASSERT_FALSE(QAccessible::isActive());
    const int reads = view.node_reads;
    draw_once();
    draw_once();
    EXPECT_EQ(view.node_reads, reads);
}

TEST_F(AccessibleTest, AnotherScreenReplacesTheChildren) {
    QAccessibleInterface* w = root();
    QAccessibleInterface* history = w->child(1);
    const QAccessible::Id old_child = QAccessible::uniqueId(history);
    view.list[1].name = "History, 2 skipped";
    refresh_accessibility(*window);
    // A name change on the same screen keeps the child object and updates its name in place.
    EXPECT_EQ(w->child(1), history) << "the same screen keeps its children";
    EXPECT_EQ(history->text(QAccessible::Name), "History, 2 skipped");

    // One more status text at the front: the others keep their objects at their new places.
    view.list.insert(view.list.begin(), label("streak of 2", {10, 30, 80, 20}));
    view.list[0].group = 7;
    refresh_accessibility(*window);
    EXPECT_EQ(w->child(2), history);
    EXPECT_EQ(w->indexOfChild(history), 2);
    EXPECT_EQ(history->text(QAccessible::Name), "History, 2 skipped");

    view.list = {tab("All", 0, true), tab("Solved", 1, false), tab("Skipped", 2, false),
                 button("Close", {300, 10, 40, 40}, 0)};
    refresh_accessibility(*window);
    // A list of other nodes replaces every child, and the old child's id no longer resolves.
    EXPECT_EQ(QAccessible::accessibleInterface(old_child), nullptr) << "the old child is gone";
    ASSERT_EQ(w->childCount(), 4);
    EXPECT_EQ(w->child(2)->text(QAccessible::Name), "Skipped");
    EXPECT_EQ(w->child(2)->role(), QAccessible::PageTab);
}

// Places n under the node at list index parent.
Node inside(Node n, std::size_t parent) {
    n.parent = parent;
    return n;
}

// A node with only role, name and rect, and with its id copied from its name.
Node container(NodeRole role, std::string name, Rect r) {
    Node n;
    n.role = role;
    n.name = std::move(name);
    n.rect = r;
    n.id = n.name;
    return n;
}

TEST_F(AccessibleTest, ContainersHoldTheirNodesAndAListOnlyTheRowsInSight) {
    // The list's visible area runs from y 100 to 400.
    const Rect area{0, 100, 360, 300};
    Node title = inside(label("History", {10, 10, 100, 30}), 0);
    title.heading = true;
    // List indices: panel 0, title 1, list 2, entry 3, share 4, far 5; the numbers given to inside
    // point at these.
    Node list = inside(container(NodeRole::List, "All", area), 0);
    list.set_size = 60;
    list.description = "60 items";
    Node entry = inside(label("4 2 7 1 equals 35", {10, 120, 250, 40}), 2);
    entry.role = NodeRole::ListItem;
    entry.tap = control::HistoryTab{0};
    entry.clip = area;
    entry.position = 3;
    entry.description = "3 of 60";
    Node share = inside(button("Share 4 2 7 1 equals 35", {270, 120, 60, 40}, 2), 3);
    share.clip = area;
    // far copies entry, so it keeps its clip, role and parent, and differs in name, tap, y and
    // position.
    Node far = inside(entry, 2);
    far.name = "1 2 3 4 equals 10";
    far.tap = control::HistoryTab{1};
    // y 900 is far below the clip's bottom at 400.
    far.rect.y = 900;
    far.position = 60;
    view.list = {
        container(NodeRole::Panel, "History", {0, 0, 360, 600}), title, list, entry, share, far};
    refresh_accessibility(*window);

    QAccessibleInterface* w = root();
    ASSERT_EQ(w->childCount(), 1);
    QAccessibleInterface* panel = w->child(0);
    EXPECT_EQ(panel->role(), QAccessible::Pane);
    EXPECT_EQ(panel->text(QAccessible::Name), "History");
    // Two children: the heading, then the list.
    ASSERT_EQ(panel->childCount(), 2);
    QAccessibleInterface* heading = panel->child(0);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->parent(), panel);
    // The heading inside the panel becomes the panel's Label relation, with Labelled pointing
    // back.
    const auto labels = panel->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first, heading) << "the heading labels its panel";
    const auto labelled = heading->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled[0].first, panel);

    QAccessibleInterface* rows = panel->child(1);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_EQ(rows->text(QAccessible::Description), "60 items");
    ASSERT_EQ(rows->childCount(), 1) << "the row out of sight is no object";
    QAccessibleInterface* item = rows->child(0);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Description), "3 of 60");
    EXPECT_EQ(item->parent(), rows);
    EXPECT_EQ(rows->indexOfChild(item), 0);
    // The share button is nested under its list item, not beside it.
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(QAccessible::Name), "Share 4 2 7 1 equals 35");
    EXPECT_EQ(item->child(0)->parent(), item);
    EXPECT_EQ(item->indexOfChild(item->child(0)), 0);

    // Scrolled: the far row comes into sight and the first one leaves; the list stays.
    view.list[3].rect.y = -200;
    view.list[4].rect.y = -200;
    view.list[5].rect.y = 150;
    refresh_accessibility(*window);
    // The list keeps its object; only its rows change.
    EXPECT_EQ(panel->child(1), rows);
    ASSERT_EQ(rows->childCount(), 1);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "1 2 3 4 equals 10");
}

TEST_F(AccessibleTest, TheClearDialogIsAModalAlertWithItsQuestion) {
    Node dialog = container(NodeRole::Dialog, "Clear history", {20, 200, 320, 200});
    dialog.description = "Clear your history?";
    Node cancel = inside(button("Cancel", {40, 330, 100, 40}, 0), 0);
    cancel.tap = control::ClearDialog{control::DialogButton::Cancel};
    view.list = {dialog, cancel};
    refresh_accessibility(*window);
    QAccessibleInterface* d = root()->child(0);
    // This dialog carries a description and reads as a modal AlertMessage, with its question as
    // the description.
    EXPECT_EQ(d->role(), QAccessible::AlertMessage);
    EXPECT_EQ(d->text(QAccessible::Description), "Clear your history?");
    EXPECT_TRUE(d->state().modal);
    EXPECT_EQ(d->child(0)->text(QAccessible::Name), "Cancel");
}

TEST_F(AccessibleTest, RowOffersNoPressThatDoesNothingAndBoxesEachCharacter) {
    Node line = row("4 2", {20, 200, 100, 40});
    // With pressable off, press is dropped from the actions, and doing it anyway reaches nothing.
    line.pressable = false;
    // One box per character of "4 2", in window coordinates; offset 3 has no box and gives an
    // empty QRect.
    line.character_boxes = {{20, 200, 40, 40}, {60, 200, 20, 40}, {80, 200, 40, 40}};
    view.list = {line};
    refresh_accessibility(*window);
    QAccessibleInterface* r = root()->child(0);
    EXPECT_EQ(r->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::setFocusAction()});
    r->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(view.pressed.empty());
    const QPoint origin = window->mapToGlobal(QPoint());
    QAccessibleTextInterface* text = r->textInterface();
    EXPECT_EQ(text->characterRect(2), QRect(origin + QPoint(80, 200), QSize(40, 40)));
    EXPECT_EQ(text->characterRect(3), QRect());
    // (65, 210) falls in the space's box {60, 200, 20, 40}, giving offset 1; (5, 5) is in no box
    // and gives −1.
    EXPECT_EQ(text->offsetAtPoint(origin + QPoint(65, 210)), 1);
    EXPECT_EQ(text->offsetAtPoint(origin + QPoint(5, 5)), -1);
}

// What a listening client is told, as (event, name) pairs.
std::vector<std::pair<QAccessible::Event, std::string>> heard;

// Records every event sent to the sink; an event with no source interface records an empty name.
void hear(QAccessibleEvent* event) {
    QAccessibleInterface* source = event->accessibleInterface();
    heard.emplace_back(event->type(),
                       source ? source->text(QAccessible::Name).toStdString() : std::string());
}

TEST_F(AccessibleTest, AScreenThatGoesOrComesIsOneChangeForAClient) {
    // Builds a panel titled title with rows buttons, the first named first. Every button carries
    // the id title, and the first is focused.
    const auto screen = [](const char* title, const char* first, std::size_t rows) {
        std::vector<Node> list = {container(NodeRole::Panel, title, {0, 0, 360, 600})};
        for (std::size_t i = 0; i < rows; ++i) {
            Node b = inside(
                button(i == 0 ? first : "row " + std::to_string(i),
                       {10, 50.0f + 40 * static_cast<float>(i), 100, 30}, static_cast<uint8_t>(i)),
                0);
            b.id = title;
            list.push_back(b);
        }
        list[1].focused = true;
        return list;
    };
    view.list = screen("Board", "Skip puzzle", 6);
    refresh_accessibility(*window);
    // Reads every child so the adapter has made objects that a change would have to tell about.
    for (QAccessibleInterface* panel = root()->child(0); int i : {0, 1, 2, 3, 4, 5}) {
        ASSERT_NE(panel->child(i), nullptr);  // a client has read every object
    }
    const QAccessible::Id old_focus = QAccessible::uniqueId(root()->child(0)->child(0));
    heard.clear();
    set_accessibility_sink(hear);
    view.list = screen("History", "All", 6);
    refresh_accessibility(*window);
    set_accessibility_sink(nullptr);
    // The screen change is told as one destroy of the old panel, one create of the new and one
    // focus, not as one event per child.
    const std::vector<std::pair<QAccessible::Event, std::string>> expected = {
        {QAccessible::ObjectDestroyed, "Board"},
        {QAccessible::ObjectCreated, "History"},
        {QAccessible::Focus, "All"}};
    EXPECT_EQ(heard, expected);

    // The focus it left still answers, as it was, outside the tree: a reader compares the two to
    // name the panel the focus entered, which it cannot do with an object already gone.
    QAccessibleInterface* left = QAccessible::accessibleInterface(old_focus);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(QAccessible::Name), "Skip puzzle");
    EXPECT_EQ(left->parent(), root());
    // Its parent is still the root, though the root no longer counts it among its children.
    EXPECT_EQ(root()->indexOfChild(left), -1);
    EXPECT_FALSE(left->state().focused);
    // Only a few stay, however often the screen changes.
    for (const char* title : {"A", "B", "C", "D", "E", "F"}) {
        view.list = screen(title, title, 2);
        refresh_accessibility(*window);
    }
    // Six more screen changes free the old focus object.
    EXPECT_EQ(QAccessible::accessibleInterface(old_focus), nullptr);
}

// A reader names the panel a focus enters, but never for a page tab: the panel's name is said
// first, once, as the panel comes.
TEST_F(AccessibleTest, APanelThatOpensOnAPageTabIsNamedBeforeIt) {
    // A first refresh settles the starting tree, so the events heard below come from the History
    // screen alone.
    refresh_accessibility(*window);
    const auto history = [] {
        Node all = inside(tab("All", 0, true), 0);
        all.focused = true;
        return std::vector<Node>{container(NodeRole::Panel, "History", {0, 0, 360, 600}), all,
                                 inside(tab("Solved", 1, false), 0)};
    };
    heard.clear();
    set_accessibility_sink(hear);
    view.list = history();
    refresh_accessibility(*window);
    std::vector<Node> other = history();
    other[1].focused = false;
    other[2].focused = true;  // another tab, in the same panel
    view.list = other;
    refresh_accessibility(*window);
    set_accessibility_sink(nullptr);
    const auto at = [](QAccessible::Event type, const std::string& name) {
        // Gives the index of the first match, or heard.size() when there is none, so a missing
        // event sorts last.
        return std::find(heard.begin(), heard.end(), std::pair{type, name}) - heard.begin();
    };
    const auto count = [](QAccessible::Event type, const std::string& name) {
        return std::count(heard.begin(), heard.end(), std::pair{type, name});
    };
    EXPECT_EQ(count(QAccessible::ObjectShow, "History"), 1) << "once, as it opens";
    EXPECT_LT(at(QAccessible::ObjectShow, "History"), at(QAccessible::Focus, "All"));
    // Moving between tabs in the same panel gives one focus and no second ObjectShow for the
    // panel.
    EXPECT_EQ(count(QAccessible::Focus, "Solved"), 1);
}

// An undo's sentence tells the row as it now stands; its text change is not told as well, or a
// reader would say "undo" and the whole row before the sentence.
TEST_F(AccessibleTest, AnUndoneRowIsToldByItsSentenceAlone) {
    refresh_accessibility(*window);
    (void)root()->child(3);  // a client has seen the row
    const auto text_changes = [] {
        // Counts all three kinds of text event together, whichever one the adapter sends.
        return std::count_if(heard.begin(), heard.end(), [](const auto& e) {
            return e.first == QAccessible::TextUpdated || e.first == QAccessible::TextInserted ||
                   e.first == QAccessible::TextRemoved;
        });
    };
    set_accessibility_sink(hear);
    heard.clear();
    view.list[3].name = "4 2 minus 7 1 equals 35";
    refresh_accessibility(*window);
    EXPECT_EQ(text_changes(), 1) << "a move is told as a text change";
    heard.clear();
    view.list[3].name = "4 2 7 1 equals 35";
    // The undo flag and the sentence are taken in the same refresh as the text change they cover.
    view.undone = true;
    view.announcement = "Undo: minus between 2 and 7, now 4 2 7 1";
    refresh_accessibility(*window);
    set_accessibility_sink(nullptr);
    EXPECT_EQ(text_changes(), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(),
                         std::pair{QAccessible::ObjectShow,
                                   std::string("Undo: minus between 2 and 7, now 4 2 7 1")}),
              1);
}

TEST_F(AccessibleTest, TheResultCardIsADialogAndNotAnAlert) {
    Node card = container(NodeRole::Dialog, "Solved in 0:42", {20, 100, 320, 400});
    view.list = {card, inside(button("Close", {40, 430, 100, 40}, 0), 0)};
    refresh_accessibility(*window);
    EXPECT_EQ(root()->child(0)->role(), QAccessible::Dialog);
}

TEST_F(AccessibleTest, WhatTheGameSaysComesToShowAsANewNotificationInTheStatusLine) {
    refresh_accessibility(*window);
    // The four children are the nodes; a status bar is added after them only once something is
    // said.
    ASSERT_EQ(root()->childCount(), 4) << "no status line before anything is said";
    heard.clear();
    set_accessibility_sink(hear);
    view.announcement = "minus between 2 and 7";
    refresh_accessibility(*window);
    // The status bar is created unnamed, then the sentence is shown as its notification.
    std::vector<std::pair<QAccessible::Event, std::string>> expected = {
        {QAccessible::ObjectCreated, ""}, {QAccessible::ObjectShow, "minus between 2 and 7"}};
    EXPECT_EQ(heard, expected);
    ASSERT_EQ(root()->childCount(), 5);
    QAccessibleInterface* status = root()->child(4);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->parent(), root());
    EXPECT_EQ(root()->indexOfChild(status), 4);
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface* said = status->child(0);
    EXPECT_EQ(said->role(), QAccessible::Notification);
    EXPECT_EQ(said->parent(), status);
    const QAccessible::Id first = QAccessible::uniqueId(said);

    heard.clear();
    view.announcement = "Link copied";
    refresh_accessibility(*window);
    // take_announcement cleared the sentence, so this refresh finds nothing to tell.
    refresh_accessibility(*window);  // nothing new: nothing said
    set_accessibility_sink(nullptr);
    expected = {{QAccessible::ObjectDestroyed, "minus between 2 and 7"},
                {QAccessible::ObjectCreated, "Link copied"},
                {QAccessible::ObjectShow, "Link copied"}};
    EXPECT_EQ(heard, expected);
    // Each sentence gets a new object, so a client is told of it as a new notification.
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr) << "a new object for each";
    ASSERT_EQ(status->childCount(), 1);
    EXPECT_EQ(status->child(0)->text(QAccessible::Name), "Link copied");
}

// The words a text update puts in, as a client that keeps the text is told them.
std::vector<QString> inserted;

void hear_text(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextUpdated) {
        // TextUpdated events are sent as QAccessibleTextUpdateEvent, so the cast holds only under
        // this check.
        inserted.push_back(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
    }
}

TEST_F(AccessibleTest, TheRowsWordsAreItsTextNotAlsoItsName) {
    refresh_accessibility(*window);
    QAccessibleInterface* r = root()->child(3);
    EXPECT_EQ(r->text(QAccessible::Name), "") << "a reader would say the words twice";
    EXPECT_EQ(r->textInterface()->text(0, -1), "4 2 7 1 equals 35");
    inserted.clear();
    set_accessibility_sink(hear_text);
    view.list[3].name = "4 2 minus 7 1 equals 35";
    refresh_accessibility(*window);
    set_accessibility_sink(nullptr);
    // The whole new row text is reported as inserted, not just the added word.
    EXPECT_EQ(inserted, std::vector<QString>{"4 2 minus 7 1 equals 35"});
}

TEST_F(AccessibleTest, TheLineUnderTheRowDescribesIt) {
    Node line = label("Daily puzzle of 1 December, time to beat 0:42", {20, 270, 260, 20});
    // The label given the id "line" becomes the row's description; the next check shows the label
    // at child 2 gets none.
    line.id = "line";
    view.list.push_back(line);
    refresh_accessibility(*window);
    EXPECT_EQ(root()->child(3)->text(QAccessible::Description),
              "Daily puzzle of 1 December, time to beat 0:42");
    EXPECT_EQ(root()->child(2)->text(QAccessible::Description), "") << "only the row";
}

// Tied to the row, the line and the running total are not loose texts a reader says again when
// the focus enters the board: the line labels the row, the row controls the total.
TEST_F(AccessibleTest, TheLineAndTheTotalAreTiedToTheRow) {
    Node line = label("Daily puzzle of 1 December", {20, 270, 260, 20});
    line.id = "line";
    // label_for and controlled_by hold the row's list index, 3.
    line.label_for = 3;
    Node total = label("running total 42", {20, 300, 260, 20});
    total.controlled_by = 3;
    view.list.push_back(line);
    view.list.push_back(total);
    refresh_accessibility(*window);
    QAccessibleInterface* r = root()->child(3);
    QAccessibleInterface* l = root()->child(4);
    QAccessibleInterface* t = root()->child(5);
    using Pairs = QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>;
    // Each tie is checked from both ends.
    EXPECT_EQ(r->relations(QAccessible::Label), (Pairs{{l, QAccessible::Label}}));
    EXPECT_EQ(l->relations(QAccessible::Labelled), (Pairs{{r, QAccessible::Labelled}}));
    EXPECT_EQ(r->relations(QAccessible::Controlled), (Pairs{{t, QAccessible::Controlled}}));
    EXPECT_EQ(t->relations(QAccessible::Controller), (Pairs{{r, QAccessible::Controller}}));
    // Child 2, the "3 solved" label, carries no relations of any kind.
    EXPECT_TRUE(root()->child(2)->relations().isEmpty()) << "nothing else is tied";
}

TEST_F(AccessibleTest, ChildrenOfAClosedWindowAreLetGo) {
    QAccessibleInterface* w = root();
    const QAccessible::Id child = QAccessible::uniqueId(w->child(0));
    const QAccessible::Id id = QAccessible::uniqueId(w);
    // Destroying the window unregisters both the window's interface and its children's.
    window.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(child), nullptr);
}

}  // namespace
}  // namespace tallyrow
