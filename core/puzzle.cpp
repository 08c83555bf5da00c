#include "core/puzzle.hpp"

#include <algorithm>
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

std::vector<Op> without_one(const std::vector<Op>& pool, Op op) {
    std::vector<Op> rest = pool;
    rest.erase(std::find(rest.begin(), rest.end(), op));
    return rest;
}

// The spare-1 test: the puzzle stays solvable without one 1 and one × or ÷ block.
bool has_spare_one(const std::vector<uint8_t>& digits, int64_t target,
                   const std::vector<Op>& pool) {
    auto one = std::find(digits.begin(), digits.end(), uint8_t{1});
    if (one == digits.end()) return false;
    std::vector<uint8_t> reduced = digits;
    reduced.erase(reduced.begin() + (one - digits.begin()));
    if (reduced.empty() || pool.empty()) return false;
    for (Op op : {Op::Mul, Op::Div}) {
        if (std::find(pool.begin(), pool.end(), op) == pool.end()) continue;
        if (solve(reduced, target, without_one(pool, op), false)) return true;
    }
    return false;
}

// Attempts 1 … `last_attempt` of the generator; empty when none of them succeeds.
std::optional<Puzzle> run_attempts(const Settings& settings, Rng& rng, uint32_t last_attempt) {
    const Plan p = make_plan(settings);
    std::vector<uint8_t> digits(p.n);
    std::vector<Op> chosen;
    std::vector<std::vector<uint8_t>> groups;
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

        groups.assign(p.n, {});
        for (std::size_t i = 0; i < p.n; ++i) groups[i] = {digits[i]};
        while (groups.size() > k_ops + 1) {
            rng.shuffle(std::span(groups));
            std::vector<uint8_t> joined = std::move(groups[0]);
            joined.insert(joined.end(), groups[1].begin(), groups[1].end());
            groups.erase(groups.begin(), groups.begin() + 2);
            groups.push_back(std::move(joined));
        }
        rng.shuffle(std::span(groups));

        Row row;
        row.reserve(p.n + k_ops);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0) row.push_back(Token::op(chosen[g - 1]));
            for (uint8_t d : groups[g]) row.push_back(Token::digit(d));
        }

        auto value = evaluate(row);
        if (!value || value->den != 1) continue;
        const int64_t target = value->num;
        if (attempt < MAX_ATTEMPTS) {
            if (settings.no_trivial && has_spare_one(digits, target, p.pool)) continue;
            if (settings.target_min && target < *settings.target_min) continue;
            if (settings.target_max && target > *settings.target_max) continue;
        }
        std::vector<uint8_t> shown = digits;
        rng.shuffle(std::span(shown));
        return Puzzle{std::move(shown), std::move(row), target, p.pool};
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
