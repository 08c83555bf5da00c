// The save notice: its words for each problem, and that it stands on every screen while saving
// fails, as a drawn text and as a notice node, and leaves with the problem. The notice of a
// damaged history, which takes the same form.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <variant>

#include "game/state/clock.hpp"
#include "game/store/host.hpp"
#include "game/view/keys.hpp"
#include "game/view/save_notice.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

TEST(SaveNotice, SaysWhyInWords) {
    struct Case {
        SaveProblem problem;
        const char* text;
    };
    const Case cases[] = {
        {{SaveProblem::Kind::Taken, 0},
         "Your progress can't be saved: another Tallyrow game is using the same files."},
        {{SaveProblem::Kind::Failed, ENOSPC}, "Your progress can't be saved: the disk is full."},
        {{SaveProblem::Kind::Failed, EROFS},
         "Your progress can't be saved: the disk is read-only."},
        {{SaveProblem::Kind::Failed, ENOTDIR},
         "Your progress can't be saved: the game's folder can't be made."},
    };
    for (const Case& c : cases) EXPECT_EQ(save_problem_text(c.problem), c.text);
}

bool draws(const Frame& frame, const std::string& text) {
    for (const Element& e : frame.elements) {
        if (const auto* t = std::get_if<TextElement>(&e); t && t->text == text) return true;
    }
    return false;
}

TEST(SaveNotice, StandsOnEveryScreenWhileSavingFails) {
    auto owned = std::make_unique<MemoryHost>();
    MemoryHost& host = *owned;
    ManualClock wall(1.7e9);
    const FixedMeasure measure;
    GameView view = GameView::restore(std::move(owned), wall, measure);
    EXPECT_EQ(view.save_problem(), std::nullopt);

    host.problem = SaveProblem{SaveProblem::Kind::Failed, ENOSPC};
    const std::string text = "Your progress can't be saved: the disk is full.";
    EXPECT_EQ(view.save_problem(), text);
    for (float width : {320.0f, 430.0f, 1280.0f}) {
        const Frame frame = view.draw(width, 860, 1);
        EXPECT_TRUE(draws(frame, text)) << width;
        const std::vector<Node>& nodes = view.nodes();
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(nodes.back().role, NodeRole::Notice);
        EXPECT_EQ(nodes.back().name, text);
        EXPECT_GE(nodes.back().rect.x, 0);
        EXPECT_LE(nodes.back().rect.x + nodes.back().rect.w, width);
    }
    host.problem.reset();
    EXPECT_FALSE(draws(view.draw(430, 860, 2), text));
    for (const Node& node : view.nodes()) EXPECT_NE(node.name, text);
}

// A start that found the history damaged says so across the foot of the window (above the save
// notice when both stand), as text and as a notice node, until the player's first press or key.
TEST(HistoryNotice, StandsFromAStartWithADamagedHistoryUntilThePlayerActs) {
    const std::string text = "Part of the history could not be read";
    const std::string whole = R"([{"puzzle":{"digits":[1,2],"solution":[{"Digit":1},{"Op":"Add"},)"
                              R"({"Digit":2}],"target":3,"ops":["Add"]},"solved":null,"streak":0}])";
    ManualClock wall(1.7e9);
    const FixedMeasure measure;
    const auto start = [&](const std::string& history) {
        auto host = std::make_unique<MemoryHost>();
        host->documents["tallyrow/history"] = history;
        return GameView::restore(std::move(host), wall, measure);
    };
    const auto notice_node = [&](GameView& view) -> const Node* {
        for (const Node& node : view.nodes()) {
            if (node.id == "history-damaged") return &node;
        }
        return nullptr;
    };

    GameView intact = start(whole);
    EXPECT_EQ(intact.history_notice(), std::nullopt);
    EXPECT_FALSE(draws(intact.draw(430, 860, 1), text));

    for (bool by_key : {false, true}) {
        GameView view = start(whole.substr(0, whole.size() - 1));
        EXPECT_EQ(view.history_notice(), text);
        EXPECT_TRUE(draws(view.draw(430, 860, 1), text));
        const Node* node = notice_node(view);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role, NodeRole::Notice);
        EXPECT_EQ(node->name, text);
        const Rect alone = node->rect;

        // A save problem takes the foot; this notice stands above it.
        static_cast<MemoryHost&>(view.host()).problem = SaveProblem{SaveProblem::Kind::Failed, ENOSPC};
        view.draw(430, 860, 2);
        node = notice_node(view);
        ASSERT_NE(node, nullptr);
        EXPECT_LT(node->rect.y + node->rect.h, alone.y + 1);
        static_cast<MemoryHost&>(view.host()).problem.reset();

        if (by_key) {
            view.key(KeyPress::of(Key::Tab), 3);
        } else {
            view.press({1, 1}, 3);
            view.release({1, 1}, 3);
        }
        EXPECT_EQ(view.history_notice(), std::nullopt);
        EXPECT_FALSE(draws(view.draw(430, 860, 4), text));
        EXPECT_EQ(notice_node(view), nullptr);
    }
}

}  // namespace
}  // namespace tallyrow
