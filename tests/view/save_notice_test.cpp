// The save notice: its words for each problem, and that it stands on every screen while saving
// fails, as a drawn text and as a notice node, and leaves with the problem.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <variant>

#include "game/state/clock.hpp"
#include "game/store/host.hpp"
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

}  // namespace
}  // namespace tallyrow
