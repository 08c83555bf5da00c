#include "core/solve.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/row_text.hpp"

namespace tallyrow {
namespace {

using testing::text;

std::vector<Op> ops(std::string_view chars) {
    std::vector<Op> pool;
    for (char c : chars) pool.push_back(testing::row(std::string("1") + c + "1")[1].as_op());
    return pool;
}

struct SolveCase {
    std::vector<uint8_t> digits;
    int64_t target;
    const char* pool;
    bool require_operator;
    const char* want;  // "" for no row
};

TEST(Solve, FirstHitInSearchOrder) {
    const SolveCase cases[] = {
        SolveCase{{3, 4}, 12, "*", false, "3*4"},
        SolveCase{{1, 2}, 12, "+", false, "12"},  // filling 0 joins
        SolveCase{{1, 2}, 12, "+", true, ""}, SolveCase{{2, 2, 2}, 6, "++", false, "2+2+2"},
        SolveCase{{2, 2, 2}, 6, "+", false, ""},  // two + blocks would be needed
        SolveCase{{2, 2, 2}, 222, "", false, "222"}, SolveCase{{2, 2, 2}, 222, "", true, ""},
        SolveCase{{8, 4}, 2, "/", false, "8/4"},  // 4/8 comes first and is 1/2
        SolveCase{{7}, 7, "+", true, ""},         // one digit has no gap for an operator
        SolveCase{{7}, 7, "", false, "7"},
        // Order: arrangements ascending, then fillings with the first gap counting fastest, kinds
        // in × ÷ + − order.
        SolveCase{{1, 2, 3}, 6, "*/+-", true, "2/1*3"},  // 1*2*3 would need two × blocks
        SolveCase{{1, 2, 3}, 6, "**", true, "1*2*3"},
        SolveCase{{3, 2, 1}, 5, "*/+-", true, "1*2+3"},
        SolveCase{{1, 2, 3}, 0, "*/+-", true, "1+2-3"}, SolveCase{{1, 2, 3}, 3, "+-", true, ""},
        SolveCase{{2, 2, 2}, 8, "*+", false, ""}, SolveCase{{5, 2}, -3, "*/+-", true, "2-5"},
        SolveCase{{1, 2}, -1, "-", true, "1-2"}, SolveCase{{9, 9}, 99, "*/+-", true, ""},
        SolveCase{{1, 2, 3, 4, 5}, 7, "*/+-", true, "13-2*5+4"},
        SolveCase{{9, 8, 7, 6, 5}, 1, "*/+-", true, "56-7*9+8"}};
    for (const SolveCase& c : cases) {
        auto got = solve(c.digits, c.target, ops(c.pool), c.require_operator);
        EXPECT_EQ(got ? text(*got) : std::string(), c.want);
    }
}

}  // namespace
}  // namespace tallyrow
