/*
 * Drives a GameView with seeded random pointer events and checks the game's invariants after each
 * one. Each step first moves the frame time and the passed-in ManualClock, sometimes resizes the
 * window, and sometimes redraws to refresh the list of rectangles it aims at. It then sends one
 * event and passes the resulting state to broken_invariant. run stops at the first failure and
 * returns the StormReport it has built up. FixedMeasure gives text widths that don't depend on
 * fonts, LatestHost keeps documents in memory, and CountingHost counts saves on top of another
 * host.
 */
#pragma once

// Seeded random pointer input for the real GameView: presses, moves, releases, cancellations
// and wheel turns, mostly on what the latest frame drew, with the wall clock jumping around
// (across midnight UTC, before 1970). After every event the game's invariants are checked.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/rng.hpp"
#include "game/state/clock.hpp"
#include "game/state/history.hpp"
#include "game/state/state.hpp"
#include "game/store/documents.hpp"
#include "game/store/host.hpp"
#include "game/view/scene.hpp"
#include "game/view/view.hpp"

namespace tallyrow::reliability {

// Every text is 0.6 of its size wide per byte.
class FixedMeasure final : public TextMeasure {
public:
    // Counts bytes rather than characters, so a multi-byte UTF-8 character is wider than one ASCII
    // letter; the third argument is ignored. For example, "abc" at size 20 is 0.6 * 20 * 3 = 36
    // wide.
    float width(std::string_view text, float size, uint16_t) const override {
        return 0.6f * size * static_cast<float>(text.size());
    }
};

// Keeps only the latest document per key (a million events would otherwise pile up every save)
// and counts the saves.
class LatestHost final : public Host {
public:
    // The transparent std::less<> lets load find a string_view key without first building a
    // std::string.
    std::map<std::string, std::string, std::less<>> documents;
    uint64_t saves = 0;
    std::optional<std::string> link;

    std::optional<std::string> load(std::string_view key) override {
        auto found = documents.find(key);
        if (found == documents.end()) return std::nullopt;
        return found->second;
    }
    // Every call is counted, even one that stores the same value again, and it replaces whatever
    // the key held before.
    void save(std::string_view key, std::string_view value) override {
        ++saves;
        documents.insert_or_assign(std::string(key), std::string(value));
    }
    Insets insets() const override { return {}; }
    void feedback(uint8_t) override {}
    bool share(std::string_view) override { return false; }
    std::optional<std::string> launch_link() override { return link; }
};

// Hands every call to another host and counts the saves.
class CountingHost final : public Host {
public:
    explicit CountingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
    uint64_t saves = 0;

    std::optional<std::string> load(std::string_view key) override { return inner_->load(key); }
    // Counts before forwarding, and the inner save returns nothing, so failed saves are counted
    // too; the hostile tests rely on this to expect one warning per save.
    void save(std::string_view key, std::string_view value) override {
        ++saves;
        inner_->save(key, value);
    }
    // Forwarded so the wrapper reports the inner store's save problem instead of hiding it.
    std::optional<SaveProblem> save_problem() const override { return inner_->save_problem(); }
    Insets insets() const override { return inner_->insets(); }
    void feedback(uint8_t kind) override { inner_->feedback(kind); }
    bool share(std::string_view text) override { return inner_->share(text); }
    std::optional<std::string> launch_link() override { return inner_->launch_link(); }

private:
    std::unique_ptr<Host> inner_;
};

// What must hold after every event; empty when it does, else what broke.
inline std::string broken_invariant(const GameState& state, std::size_t history_before) {
    // Row and tray slot ids go into one set, so an id shared between the row and the tray also
    // counts as a duplicate.
    std::vector<uint8_t> row_digits;
    std::array<std::size_t, 4> used{};
    std::set<uint64_t> ids;
    for (const Slot& slot : state.row) {
        if (slot.token.is_digit()) row_digits.push_back(slot.token.as_digit());
        if (slot.token.is_op()) ++used[order_index(slot.token.as_op())];
        if (!ids.insert(slot.id).second) return "a slot id appears twice";
    }
    std::vector<uint8_t> digits = state.puzzle.digits;
    std::sort(row_digits.begin(), row_digits.end());
    std::sort(digits.begin(), digits.end());
    if (row_digits != digits) return "the row does not hold exactly the puzzle's digits";

    // Guards the size() - 1 underflow on an empty puzzle; for digits {4, 2, 7} there are 2 gaps,
    // so at most 2 operators may sit in the row.
    const std::size_t gaps = digits.empty() ? 0 : digits.size() - 1;
    const std::size_t ops = used[0] + used[1] + used[2] + used[3];
    if (ops > gaps) return "more operators in the row than gaps";
    for (Op op : OPERATOR_ORDER) {
        const auto pool = static_cast<std::size_t>(
            std::count(state.puzzle.ops.begin(), state.puzzle.ops.end(), op));
        if (used[order_index(op)] > pool) return "more operators of a kind than the pool holds";
    }

    std::array<bool, 4> offered{};
    for (const Slot& slot : state.tray) {
        if (!slot.token.is_op()) return "a digit in the tray";
        bool& seen = offered[order_index(slot.token.as_op())];
        if (seen) return "the tray offers a kind twice";
        seen = true;
        if (!ids.insert(slot.id).second) return "a slot id appears twice";
    }

    // The bound is checked only when the event made the history longer, so a history that was
    // already above the limit and did not grow passes.
    if (state.history.size() > history_before && state.history.size() > HISTORY_LIMIT) {
        return "the history holds more than 1000 entries after an append";
    }
    return {};
}

enum class Shown { Menu, Help, Settings, History, Board };

// ClearDialog is shown over the history, so it counts as History; every overlay not listed here
// counts as the board.
inline Shown shown(const GameState& state) {
    switch (state.overlay) {
        case Overlay::Settings:
            return Shown::Settings;
        case Overlay::History:
        case Overlay::ClearDialog:
            return Shown::History;
        case Overlay::Help:
            return Shown::Help;
        case Overlay::Menu:
            return Shown::Menu;
        default:
            return Shown::Board;
    }
}

struct StormReport {
    uint64_t events = 0;
    uint64_t draws = 0;
    uint64_t puzzles = 0;  // times the puzzle on the board changed
    uint64_t solves = 0;
    std::size_t most_history = 0;
    std::set<Shown> screens;
    std::string failure;  // the first broken invariant, with the event that broke it
};

enum class ClockMoves {
    Wild,     // small steps, jumps of days, midnight UTC, before 1970, back to now
    Forward,  // small steps only
};

class Storm {
public:
    // The view and clock are held by reference and must outlive the storm; with the same seed and
    // the same starting view, the events repeat exactly.
    Storm(GameView& view, ManualClock& wall, uint64_t seed, ClockMoves moves = ClockMoves::Wild)
        : view_(view), wall_(wall), rng_(seed), moves_(moves) {}

    // Drives `events` events, stopping at the first broken invariant.
    StormReport run(uint64_t events) {
        // report_ carries over between calls, so a second run keeps adding to the totals, and once
        // a failure is recorded, later runs send no events.
        for (uint64_t i = 0; i < events && report_.failure.empty(); ++i) step();
        return report_;
    }

private:
    static constexpr std::array<std::array<float, 2>, 5> SIZES = {
        {{430, 860}, {320, 480}, {1000, 700}, {1920, 1080}, {360, 1400}}};

    float uniform(float lo, float hi) {
        // A 24-bit draw fits exactly in a float mantissa and is scaled into [lo, hi); a draw of
        // 2^23 gives uniform(0, 3) = 1.5.
        return lo + (hi - lo) * static_cast<float>(rng_.below(1u << 24)) / float(1u << 24);
    }
    bool chance(uint64_t percent) { return rng_.below(100) < percent; }

    void draw() {
        frame_ = view_.draw(width_, height_, now_);
        ++report_.draws;
        targets_.clear();
        for (const Element& e : frame_.elements) {
            // Only boxes and text boxes become targets; other element kinds are never aimed at
            // directly.
            if (const auto* box = std::get_if<BoxElement>(&e)) targets_.push_back(box->rect);
            if (const auto* text = std::get_if<TextElement>(&e)) targets_.push_back(text->box);
        }
    }

    // Mostly somewhere on a drawn box or text, sometimes anywhere, now and then off the window.
    Point position() {
        // 70% of positions land on a target. Of the rest, one in ten (3% overall) may fall up to
        // 200 beyond the window's edges.
        if (!targets_.empty() && chance(70)) {
            const Rect& r = targets_[rng_.below(targets_.size())];
            return {uniform(r.x, r.x + r.w), uniform(r.y, r.y + r.h)};
        }
        if (chance(10)) return {uniform(-200, width_ + 200), uniform(-200, height_ + 200)};
        return {uniform(0, width_), uniform(0, height_)};
    }

    void advance_clocks() {
        // The frame time moves forward only, independently of the wall clock.
        now_ += uniform(0, 0.4f);
        const uint64_t pick = rng_.below(1000);
        const double t = wall_.seconds_since_epoch();
        // Out of 1000 picks: 900 are small steps, 50 jump up to three days, 30 land near midnight,
        // 13 go before 1970 and 7 return near 1.7e9. Forward mode takes a small step every time.
        if (pick < 900 || moves_ == ClockMoves::Forward) {
            wall_.advance(uniform(0, 3));
        } else if (pick < 950) {
            wall_.advance(uniform(0, 3 * 86400));
        } else if (pick < 980) {
            // Just before the next midnight UTC, so the next steps cross it.
            const double next = (std::floor(std::max(t, 0.0) / 86400) + 1) * 86400;
            wall_.set(next - uniform(0, 2));
        } else if (pick < 993) {
            wall_.set(-uniform(0, 2e9));  // before 1970
        } else {
            wall_.set(1.7e9 + uniform(0, 3e8));
        }
    }

    void step() {
        advance_clocks();
        if (chance(1)) {
            const auto& size = SIZES[rng_.below(SIZES.size())];
            width_ = size[0];
            height_ = size[1];
        }
        // With a 30% chance of redrawing, targets often come from an older frame, so events also
        // hit places that are no longer drawn.
        if (targets_.empty() || chance(30)) draw();

        // state is a reference that the event will change, so the values compared afterwards are
        // copied first.
        const GameState& state = view_.state();
        const std::size_t history_before = state.history.size();
        const Puzzle puzzle_before = state.puzzle;
        const Phase phase_before = state.phase;

        // 25% presses, 35% moves, 25% releases, 5% cancels and 10% wheel turns.
        const uint64_t kind = rng_.below(100);
        std::string what;
        if (kind < 25) {
            what = "press";
            view_.press(position(), now_);
        } else if (kind < 60) {
            what = "move";
            view_.move(position(), now_);
        } else if (kind < 85) {
            what = "release";
            view_.release(position(), now_);
        } else if (kind < 90) {
            what = "cancel";
            view_.cancel(now_);
        } else {
            what = "wheel";
            float delta = chance(50) ? uniform(-5, 5) : uniform(-800, 800);
            // 1% of wheel turns carry an infinite or NaN delta.
            if (chance(1)) delta = chance(50) ? INFINITY : NAN;
            view_.wheel(position(), delta, chance(50) ? ScrollUnit::Lines : ScrollUnit::Pixels,
                        now_);
        }
        ++report_.events;

        const GameState& after = view_.state();
        report_.screens.insert(shown(after));
        report_.most_history = std::max(report_.most_history, after.history.size());
        // puzzles counts events that changed the board's puzzle; solves counts only
        // Playing-to-Solved transitions within one event.
        if (!(after.puzzle == puzzle_before)) ++report_.puzzles;
        if (phase_before == Phase::Playing && after.phase == Phase::Solved) ++report_.solves;
        if (std::string broken = broken_invariant(after, history_before); !broken.empty()) {
            // The message names the event's number, kind and wall clock so a failing seed can be
            // traced.
            report_.failure = "event " + std::to_string(report_.events) + " (" + what +
                              ", wall clock " + std::to_string(wall_.seconds_since_epoch()) +
                              "): " + broken;
        }
    }

    GameView& view_;
    ManualClock& wall_;
    Rng rng_;
    ClockMoves moves_;
    // The starting size matches the first entry of SIZES.
    double now_ = 1000.0;
    float width_ = 430;
    float height_ = 860;
    Frame frame_;
    std::vector<Rect> targets_;
    StormReport report_;
};

}  // namespace tallyrow::reliability
