#include "core/reference.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tallyrow::reference {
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
        if (reference::solve(reduced, target, without_one(pool, op), false)) return true;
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

std::optional<Row> solve(std::span<const uint8_t> digits, int64_t target, std::span<const Op> pool,
                         bool require_operator) {
    if (digits.empty()) return std::nullopt;
    std::array<std::size_t, 4> available{};  // in OPERATOR_ORDER
    for (Op op : pool) ++available[order_index(op)];
    std::vector<Op> kinds;
    for (Op op : OPERATOR_ORDER) {
        if (available[order_index(op)] > 0) kinds.push_back(op);
    }
    const std::size_t base = kinds.size() + 1;
    const std::size_t gaps = digits.size() - 1;

    std::vector<uint8_t> arrangement(digits.begin(), digits.end());
    std::sort(arrangement.begin(), arrangement.end());
    // The filling number f, written in base `base` least significant digit first: fill[j] is the
    // content of gap j (0 = the digits join). Counting it like an odometer avoids computing
    // base^gaps, which would overflow for long digit lists.
    std::vector<std::size_t> fill(gaps);
    Row row;
    row.reserve(2 * digits.size());
    do {
        std::fill(fill.begin(), fill.end(), 0);
        bool more = true;
        if (require_operator) {
            // Filling 1; with no gaps or no kinds there is no filling 1 and nothing to try.
            if (gaps == 0 || base == 1)
                more = false;
            else
                fill[0] = 1;
        }
        while (more) {
            row.clear();
            row.push_back(Token::digit(arrangement[0]));
            std::array<std::size_t, 4> used{};
            bool within_pool = true;
            for (std::size_t j = 0; j < gaps; ++j) {
                if (fill[j] != 0) {
                    Op op = kinds[fill[j] - 1];
                    row.push_back(Token::op(op));
                    if (++used[order_index(op)] > available[order_index(op)]) within_pool = false;
                }
                row.push_back(Token::digit(arrangement[j + 1]));
            }
            auto value = evaluate(row);
            if (value && value->num == target && value->den == 1 && within_pool) return row;
            // Next filling.
            more = false;
            for (std::size_t j = 0; j < gaps; ++j) {
                if (++fill[j] < base) {
                    more = true;
                    break;
                }
                fill[j] = 0;
            }
        }
    } while (std::next_permutation(arrangement.begin(), arrangement.end()));
    return std::nullopt;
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

}  // namespace tallyrow::reference
