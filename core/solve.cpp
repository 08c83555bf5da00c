#include "core/solve.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace tallyrow {
namespace {

// The search walks the fillings of one arrangement depth first, gap by gap from the left, so
// rows that share their left part share its arithmetic. Each row is first tested with its value
// as an unreduced fraction n/d computed modulo 2^64: a row whose exact value is `target` has
// n = target·d as integers, hence also modulo 2^64, so a row failing that test is no hit. The
// rare row that passes is built and evaluated exactly, so overflow and division by zero keep
// their meaning. Because the walk does not visit fillings in ascending order, it keeps the
// smallest filling found so far.
class Search {
  public:
    Search(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
           bool require_operator, bool any_order)
        : target_(static_cast<uint64_t>(target)),
          exact_target_(target),
          require_operator_(require_operator),
          any_order_(any_order),
          arrangement_(digits.begin(), digits.end()),
          fill_(digits.size() - 1),
          best_fill_(digits.size() - 1) {
        for (Op op : pool) ++available_[order_index(op)];
        for (Op op : OPERATOR_ORDER) {
            if (available_[order_index(op)] > 0) kinds_[kind_count_++] = op;
        }
        std::sort(arrangement_.begin(), arrangement_.end());
    }

    std::optional<Row> run() {
        do {
            found_ = false;
            Node start;
            start.cur = arrangement_[0];
            walk(0, start);
            if (found_) return build(best_fill_);
        } while (std::next_permutation(arrangement_.begin(), arrangement_.end()));
        return std::nullopt;
    }

  private:
    // An unreduced fraction modulo 2^64.
    struct Frac {
        uint64_t n = 0;
        uint64_t d = 1;
    };

    // The fold after some digits: acc (pending low operator lop) and term (pending high operator
    // hop, none when cur starts the term), and the number being read.
    struct Node {
        Frac acc{0, 1};
        bool lop_sub = false;
        Frac term{0, 1};
        int hop = 0;  // 0 none, 1 ×, 2 ÷
        uint64_t cur = 0;
        std::size_t ops = 0;
    };

    static Frac close_term(const Node& s) {
        switch (s.hop) {
            case 1:
                return {s.term.n * s.cur, s.term.d};
            case 2:
                return {s.term.n, s.term.d * s.cur};
            default:
                return {s.cur, 1};
        }
    }

    static Frac fold(const Frac& acc, bool sub, const Frac& t) {
        uint64_t left = acc.n * t.d;
        uint64_t right = t.n * acc.d;
        return {sub ? left - right : left + right, acc.d * t.d};
    }

    static Frac finish(const Node& s) { return fold(s.acc, s.lop_sub, close_term(s)); }

    void walk(std::size_t gap, const Node& s) {
        if (gap == fill_.size()) {
            leaf(finish(s), s.ops);
            return;
        }
        // The gap before the last digit finishes its rows here, without a node per row: the
        // leaves are most of the work.
        const bool last = gap + 1 == fill_.size();
        const uint64_t next = arrangement_[gap + 1];
        // Empty gap: the next digit joins the number.
        fill_[gap] = 0;
        Node joined = s;
        joined.cur = s.cur * 10 + next;
        if (last)
            leaf(finish(joined), s.ops);
        else
            walk(gap + 1, joined);
        if (done()) return;

        const Frac closed = close_term(s);
        const Frac folded = fold(s.acc, s.lop_sub, closed);
        for (std::size_t k = 0; k < kind_count_; ++k) {
            const Op op = kinds_[k];
            const std::size_t i = order_index(op);
            if (used_[i] == available_[i]) continue;  // every row below would exceed the pool
            fill_[gap] = k + 1;
            if (last) {
                Frac value;
                switch (op) {
                    case Op::Mul:
                        value = fold(s.acc, s.lop_sub, {closed.n * next, closed.d});
                        break;
                    case Op::Div:
                        value = fold(s.acc, s.lop_sub, {closed.n, closed.d * next});
                        break;
                    case Op::Add:
                        value = {folded.n + next * folded.d, folded.d};
                        break;
                    case Op::Sub:
                        value = {folded.n - next * folded.d, folded.d};
                        break;
                }
                leaf(value, s.ops + 1);
            } else {
                ++used_[i];
                Node child;
                child.cur = next;
                child.ops = s.ops + 1;
                if (is_high(op)) {
                    child.acc = s.acc;
                    child.lop_sub = s.lop_sub;
                    child.term = closed;
                    child.hop = op == Op::Mul ? 1 : 2;
                } else {
                    child.acc = folded;
                    child.lop_sub = op == Op::Sub;
                }
                walk(gap + 1, child);
                --used_[i];
            }
            if (done()) return;
        }
        fill_[gap] = 0;
    }

    void leaf(const Frac& value, std::size_t ops) {
        if (require_operator_ && ops == 0) return;
        if (value.n != target_ * value.d) return;
        if (found_ && !earlier(fill_, best_fill_)) return;
        Row row = build(fill_);
        auto exact = evaluate(row);
        if (!exact || exact->num != exact_target_ || exact->den != 1) return;
        best_fill_ = fill_;
        found_ = true;
    }

    // Filling numbers compare by their last gap first.
    static bool earlier(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
        for (std::size_t j = a.size(); j-- > 0;) {
            if (a[j] != b[j]) return a[j] < b[j];
        }
        return false;
    }

    bool done() const { return any_order_ && found_; }

    Row build(const std::vector<std::size_t>& fill) const {
        Row row;
        row.reserve(2 * arrangement_.size());
        row.push_back(Token::digit(arrangement_[0]));
        for (std::size_t j = 0; j < fill.size(); ++j) {
            if (fill[j] != 0) row.push_back(Token::op(kinds_[fill[j] - 1]));
            row.push_back(Token::digit(arrangement_[j + 1]));
        }
        return row;
    }

    const uint64_t target_;
    const int64_t exact_target_;
    const bool require_operator_;
    const bool any_order_;
    std::array<std::size_t, 4> available_{};  // in OPERATOR_ORDER
    std::array<std::size_t, 4> used_{};
    std::array<Op, 4> kinds_{};
    std::size_t kind_count_ = 0;
    std::vector<uint8_t> arrangement_;
    std::vector<std::size_t> fill_;
    std::vector<std::size_t> best_fill_;
    bool found_ = false;
};

}  // namespace

std::optional<Row> solve(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                         bool require_operator) {
    if (digits.empty()) return std::nullopt;
    return Search(digits, target, pool, require_operator, false).run();
}

bool has_solution(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                  bool require_operator) {
    if (digits.empty()) return false;
    return Search(digits, target, pool, require_operator, true).run().has_value();
}

}  // namespace tallyrow
