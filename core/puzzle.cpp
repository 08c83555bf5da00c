#include "core/puzzle.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "core/solve.hpp"

namespace tallyrow {
namespace {

// What the settings fix before any draw: the pool, the operator counts, the range of operator
// counts and the digits that may come up.
struct Plan {
    std::size_t n = 1;
    std::array<std::size_t, 4> counts{};  // in OPERATOR_ORDER
    std::vector<Op> pool;
    std::size_t lo = 0;
    std::size_t hi = 0;
    std::vector<uint8_t> allowed;
};

Plan make_plan(const Settings& s) {
    Plan p;
    p.n = s.length < 1 ? 1 : static_cast<std::size_t>(s.length);
    const std::size_t gaps = p.n - 1;
    bool any = false;
    for (std::size_t k = 0; k < 4; ++k) {
        p.counts[k] = s.limits[k] ? std::min<std::size_t>(*s.limits[k], gaps) : gaps;
        any = any || p.counts[k] > 0;
    }
    if (!any) p.counts.fill(gaps);
    for (std::size_t k = 0; k < 4; ++k) p.pool.insert(p.pool.end(), p.counts[k], OPERATOR_ORDER[k]);
    p.hi = std::min<uint64_t>({gaps, s.max_ops, p.pool.size()});
    p.lo = std::min<uint64_t>(p.hi, s.min_ops);
    for (uint8_t d = 1; d <= 9; ++d) {
        if (std::find(s.numbers.begin(), s.numbers.end(), d) != s.numbers.end())
            p.allowed.push_back(d);
    }
    if (p.allowed.empty()) {
        for (uint8_t d = 1; d <= 9; ++d) p.allowed.push_back(d);
    }
    return p;
}

// Answers of the spare-1 test already computed in one `generate` call. The answer depends on the
// reduced digits as a multiset, the target and the pool, and within one call the pool is fixed.
class SpareOneTest {
  public:
    // `gaps`: the gaps of a row of the reduced digits.
    SpareOneTest(const std::vector<Op>& pool, std::size_t gaps) : gaps_(gaps) {
        for (Op op : {Op::Mul, Op::Div}) {
            auto at = std::find(pool.begin(), pool.end(), op);
            if (at == pool.end()) continue;
            std::vector<Op> rest = pool;
            rest.erase(rest.begin() + (at - pool.begin()));
            // Without a × the pool without one ÷ may still hold the same kinds and enough blocks:
            // then the second search would repeat the first.
            if (!variants_.empty() && same_for(variants_.back(), rest)) continue;
            variants_.push_back(std::move(rest));
        }
    }

    // The puzzle can still be solved without one 1 and one × or ÷ block.
    bool spare(const std::vector<uint8_t>& digits, int64_t target) {
        auto one = std::find(digits.begin(), digits.end(), uint8_t{1});
        if (one == digits.end() || variants_.empty()) return false;
        reduced_.assign(digits.begin(), digits.end());
        reduced_.erase(reduced_.begin() + (one - digits.begin()));
        if (reduced_.empty()) return false;
        std::sort(reduced_.begin(), reduced_.end());
        // Up to 16 digits of 1 to 9 pack into one word; longer lists are rare enough to search
        // every time.
        if (reduced_.size() > 16) return search(target);
        uint64_t packed = 0;
        for (uint8_t d : reduced_) packed = packed << 4 | d;
        auto [it, fresh] = known_.try_emplace({packed, target}, false);
        if (fresh) it->second = search(target);
        return it->second;
    }

  private:
    bool search(int64_t target) const {
        for (const auto& pool : variants_) {
            if (has_solution(reduced_, target, pool, false)) return true;
        }
        return false;
    }

    // Two pools allow the same rows of `gaps` gaps when every kind has min(blocks, gaps) alike.
    bool same_for(const std::vector<Op>& a, const std::vector<Op>& b) const {
        for (Op op : OPERATOR_ORDER) {
            auto ca = static_cast<std::size_t>(std::count(a.begin(), a.end(), op));
            auto cb = static_cast<std::size_t>(std::count(b.begin(), b.end(), op));
            if (std::min(ca, gaps_) != std::min(cb, gaps_)) return false;
        }
        return true;
    }

    std::size_t gaps_;
    std::vector<std::vector<Op>> variants_;
    std::vector<uint8_t> reduced_;
    std::map<std::pair<uint64_t, int64_t>, bool> known_;
};

// Attempts 1 … `last_attempt` of the generator; empty when none of them succeeds.
std::optional<Puzzle> run_attempts(const Settings& settings, Rng& rng, uint32_t last_attempt) {
    const Plan p = make_plan(settings);
    SpareOneTest spare_one(p.pool, p.n >= 2 ? p.n - 2 : 0);
    std::vector<uint8_t> digits(p.n);
    std::vector<Op> chosen;
    // Groups are chains of digit positions: first and last position, and each position's
    // successor, so joining two groups is one link instead of copying digits.
    struct Group {
        std::size_t first;
        std::size_t last;
    };
    std::vector<Group> groups;
    std::vector<std::size_t> next_in_group(p.n);
    Row row;
    row.reserve(2 * p.n);
    for (uint32_t attempt = 1; attempt <= last_attempt; ++attempt) {
        for (auto& d : digits) d = p.allowed[rng.below(p.allowed.size())];
        const std::size_t k_ops = p.lo + rng.below(p.hi - p.lo + 1);

        std::array<std::size_t, 4> remaining = p.counts;
        chosen.clear();
        for (std::size_t i = 0; i < k_ops; ++i) {
            std::array<std::size_t, 4> open{};
            std::size_t open_count = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                if (remaining[k] > 0) open[open_count++] = k;
            }
            std::size_t k = open[rng.below(open_count)];
            --remaining[k];
            chosen.push_back(OPERATOR_ORDER[k]);
        }

        groups.clear();
        for (std::size_t i = 0; i < p.n; ++i) {
            groups.push_back({i, i});
            next_in_group[i] = p.n;
        }
        std::size_t front = 0;  // groups before `front` have been joined away
        while (groups.size() - front > k_ops + 1) {
            rng.shuffle(std::span(groups).subspan(front));
            Group a = groups[front];
            Group b = groups[front + 1];
            next_in_group[a.last] = b.first;
            front += 2;
            groups.push_back({a.first, b.last});
        }
        auto live = std::span(groups).subspan(front);
        rng.shuffle(live);

        row.clear();
        for (std::size_t g = 0; g < live.size(); ++g) {
            if (g > 0) row.push_back(Token::op(chosen[g - 1]));
            for (std::size_t i = live[g].first; i != p.n; i = next_in_group[i]) {
                row.push_back(Token::digit(digits[i]));
            }
        }

        auto value = evaluate(row);
        if (!value || value->den != 1) continue;
        const int64_t target = value->num;
        if (attempt < MAX_ATTEMPTS) {
            // The range is tested before the spare 1: both only fail the attempt and draw nothing,
            // and the range is far cheaper.
            if (settings.target_min && target < *settings.target_min) continue;
            if (settings.target_max && target > *settings.target_max) continue;
            if (settings.no_trivial && spare_one.spare(digits, target)) continue;
        }
        std::vector<uint8_t> shown = digits;
        rng.shuffle(std::span(shown));
        return Puzzle{std::move(shown), row, target, p.pool};
    }
    return std::nullopt;
}

}  // namespace

std::vector<Op> default_ops() {
    std::vector<Op> ops;
    for (Op op : OPERATOR_ORDER) ops.insert(ops.end(), 4, op);
    return ops;
}

Puzzle generate(const Settings& settings, Rng& rng) {
    if (auto puzzle = run_attempts(settings, rng, GIVE_UP_ATTEMPTS)) return std::move(*puzzle);
    // No candidate of these settings had a whole-number value in GIVE_UP_ATTEMPTS attempts (only ÷
    // in every gap and digits that never divide evenly, say): such settings may have none at all,
    // so the generator where it stands makes a default puzzle instead of searching for ever.
    if (auto puzzle = run_attempts(Settings{}, rng, GIVE_UP_ATTEMPTS)) return std::move(*puzzle);
    // Unreachable in practice (a single + or − between four digits is always whole), but the loop
    // above is bounded, so end with a puzzle that is sound by construction.
    return Puzzle{{1, 2},
                  {Token::digit(1), Token::op(Op::Add), Token::digit(2)},
                  3,
                  {Op::Mul, Op::Div, Op::Add, Op::Sub}};
}

Puzzle daily_puzzle(uint64_t day) {
    Rng rng = Rng::with_state(day ^ 0x9E3779B9A55B0C15ULL);
    return generate(Settings{}, rng);
}

}  // namespace tallyrow
