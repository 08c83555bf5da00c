/*
 * Turns the game state into a list of drawing elements for the board: the sign and target blocks,
 * the tray and row blocks, the lines of text under the row, and the take-out zone while an
 * operator is dragged. The geometry helpers (row_left_for, block_targets, index_in_row) place
 * blocks, and hit_block and the drop helpers read those same positions back from the pointer, so
 * drawing and input always agree. BlockMotion keeps each block's last drawn point from frame to
 * frame and eases it toward its new target. draw_board returns whether anything is still moving,
 * and it schedules a wake on WakeSchedule for the next idle-hint wave.
 */
#include "game/view/board.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ratio.hpp"
#include "game/view/dates.hpp"
#include "game/view/frame_clock.hpp"
#include "game/view/label.hpp"
#include "game/view/shapes.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

namespace {

// Block measurements below are written for a block of UNITS pixels; unit(s) scales them, e.g. s =
// 54.8 gives u = 2, so the face square of 19u is 38 px.
constexpr float UNITS = 27.4f;

float unit(float s) {
    return s / UNITS;
}

std::size_t operators_in_row(const GameState& state) {
    return static_cast<std::size_t>(std::count_if(state.row.begin(), state.row.end(),
                                                  [](const Slot& s) { return s.token.is_op(); }));
}

// The places between digits where operators can go; e.g. 4 digits give 3. The empty check keeps
// size() - 1 from wrapping around to a huge unsigned value.
std::size_t gaps(const GameState& state) {
    return state.puzzle.digits.empty() ? 0 : state.puzzle.digits.size() - 1;
}

}  // namespace

// ---- Blocks ----

void draw_digit_block(std::vector<Element>& out, float x, float y, float s, uint8_t digit,
                      Color body, Color digit_ink, const Theme& theme, bool raised) {
    // The face and digit are appended after the body, so a renderer that paints in order draws
    // them over it.
    paint_block(out, x, y, s, body, theme.light, raised);
    const float u = unit(s);
    const Rect face{x + 5.4f * u, y + 3 * u, 19 * u, 19 * u};
    out.emplace_back(BoxElement{face, theme.light, 0, 0, {}});
    TextElement text;
    text.box = face;
    // digit % 10 keeps the label a single character in '0'..'9', whatever value the token carries.
    text.text = std::string(1, static_cast<char>('0' + digit % 10));
    text.size = 17 * u;
    text.line_height = 19 * u;
    text.weight = 700;
    text.color = digit_ink;
    out.emplace_back(std::move(text));
}

void draw_operator_symbol(std::vector<Element>& out, float x, float y, float s, Op op,
                          Color color) {
    const float u = unit(s);
    const Point c = block_face_centre(x, y, s);
    const float half = 10 * u, thick = 2.5f * u;
    switch (op) {
        case Op::Add:
            paint_stroke(out, {c.x - half, c.y}, {c.x + half, c.y}, thick, color);
            paint_stroke(out, {c.x, c.y - half}, {c.x, c.y + half}, thick, color);
            break;
        case Op::Sub:
            paint_stroke(out, {c.x - half, c.y}, {c.x + half, c.y}, thick, color);
            break;
        case Op::Mul: {
            // With both diagonal offsets at half·√2/2, each arm of the cross measures half from
            // the centre, like the plus sign's arms; with half = 10u, d ≈ 7.07u.
            const float d = half * std::numbers::sqrt2_v<float> / 2;
            paint_stroke(out, {c.x - d, c.y - d}, {c.x + d, c.y + d}, thick, color);
            paint_stroke(out, {c.x + d, c.y - d}, {c.x - d, c.y + d}, thick, color);
            break;
        }
        case Op::Div:
            paint_stroke(out, {c.x - half, c.y}, {c.x + half, c.y}, thick, color);
            // Division is the minus bar with one disc 6.5u above and one 6.5u below the centre.
            paint_disc(out, {c.x, c.y - 6.5f * u}, 2.8f * u, color);
            paint_disc(out, {c.x, c.y + 6.5f * u}, 2.8f * u, color);
            break;
    }
}

void draw_operator_block(std::vector<Element>& out, float x, float y, float s, Op op, Color body,
                         const Theme& theme, bool raised) {
    paint_block(out, x, y, s, body, theme.light, raised);
    draw_operator_symbol(out, x, y, s, op, theme.light);
}

void draw_token_block(std::vector<Element>& out, float x, float y, float s, Token token,
                      const Theme& theme, bool raised) {
    if (token.is_digit()) {
        draw_digit_block(out, x, y, s, token.as_digit(), theme.digit_block, theme.digit_text, theme,
                         raised);
    } else {
        draw_operator_block(out, x, y, s, token.as_op(), theme.operator_block, theme, raised);
    }
}

void draw_sign(std::vector<Element>& out, float x, float y, float s, Color body,
               const Theme& theme) {
    // The sign is an unraised block carrying two bars 9u apart in the window colour, i.e. an
    // equals sign.
    paint_block(out, x, y, s, body, theme.light, false);
    const float u = unit(s);
    const Point c = block_face_centre(x, y, s);
    for (float dy : {-4.5f * u, 4.5f * u}) {
        paint_stroke(out, {c.x - 10 * u, c.y + dy}, {c.x + 10 * u, c.y + dy}, 2.5f * u,
                     theme.window);
    }
}

void draw_target_blocks(std::vector<Element>& out, float x, float y, float s, float pitch,
                        int64_t target, Color body, const Theme& theme) {
    // Each character of the decimal target becomes one block at the given pitch, and a leading '-'
    // becomes a Sub block; e.g. -12 gives three blocks. Digit blocks get body as their ink too.
    const std::string text = std::to_string(target);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const float bx = x + static_cast<float>(k) * pitch;
        if (text[k] == '-') {
            draw_operator_block(out, bx, y, s, Op::Sub, body, theme, false);
        } else {
            draw_digit_block(out, bx, y, s, static_cast<uint8_t>(text[k] - '0'), body, body, theme,
                             false);
        }
    }
}

// ---- Geometry ----

bool tray_shown(const GameState& state) {
    // The tray hides once every gap holds an operator; e.g. 4 digits with 3 operators in the row
    // leave no tray.
    return state.phase == Phase::Playing && operators_in_row(state) < gaps(state);
}

// When layout.fits, the row shares its line with the target. The centred span is (L +
// target_cells)·(N + G): the row, the doubled gap that sign_position leaves, and target_cells
// further cells. Otherwise only the row is centred: L blocks and L - 1 gaps, e.g. width 600, N =
// 50, G = 10, L = 3 gives (600 - 20 - 150)/2 = 215.
float row_left_for(std::size_t count, const Layout& layout) {
    const float L = static_cast<float>(count);
    const float N = layout.block, G = layout.gap;
    if (layout.fits) {
        const float cells = L + static_cast<float>(layout.target_cells);
        return (layout.width - cells * G - cells * N) / 2;
    }
    return (layout.width - (L - 1) * G - L * N) / 2;
}

float row_left(const GameState& state, const Layout& layout) {
    return row_left_for(state.row.size(), layout);
}

// Either the sign follows the row after one extra gap, or the sign and target are centred on their
// own line at tail_y.
Point sign_position(const GameState& state, const Layout& layout) {
    const float N = layout.block, G = layout.gap;
    if (layout.fits) {
        return {row_left(state, layout) + static_cast<float>(state.row.size()) * (N + G) + G,
                layout.tail_y};
    }
    const float A = static_cast<float>(layout.target_cells);
    return {(layout.width - (A - 1) * G - A * N) / 2, layout.tail_y};
}

// Tray slots come first, then row slots, each carrying its index in its own list. hit_block relies
// on this order, and draw_board steps motion through it. A row slot being dragged is placed at the
// pointer less the grab offset, so it stays under the point that was pressed.
std::vector<PlacedSlot> block_targets(const GameState& state, const Layout& layout) {
    const float N = layout.block, G = layout.gap;
    std::vector<PlacedSlot> placed;
    placed.reserve(state.tray.size() + state.row.size());
    if (tray_shown(state)) {
        const float n = static_cast<float>(state.tray.size());
        const float left = (layout.width - ((n - 1) * G + n * N)) / 2;
        for (std::size_t i = 0; i < state.tray.size(); ++i) {
            placed.push_back(
                {state.tray[i], true, i, {left + static_cast<float>(i) * (N + G), layout.tray_y}});
        }
    }
    const float left = row_left(state, layout);
    for (std::size_t j = 0; j < state.row.size(); ++j) {
        Point at{left + static_cast<float>(j) * (N + G), layout.row_y};
        if (state.drag && state.drag->slot_id == state.row[j].id) {
            at = {state.drag->pointer_x - state.drag->grab_x,
                  state.drag->pointer_y - state.drag->grab_y};
        }
        placed.push_back({state.row[j], false, j, at});
    }
    return placed;
}

// In half pitches: far below a pixel, far above the rounding of float positions.
constexpr double TIE_TOLERANCE = 1e-3;

// Maps a block's centre x to the nearest of count places in a row of count blocks. Trace with
// first centre 100, pitch 60, centre_x 130: halves = 1.0, an exact tie. Float error may give
// 0.9999, which is snapped to 1, and round(0.5) gives place 1. Without the snap, 0.49995 would
// round to 0.
std::size_t index_in_row(float centre_x, std::size_t count, const Layout& layout) {
    if (count == 0) return 0;
    const float pitch = layout.block + layout.gap;
    const float first_centre = row_left_for(count, layout) + 0.5f * layout.block;
    // A zero, negative or NaN pitch returns place 0 instead of dividing by it.
    if (!(pitch > 0)) return 0;
    // Counted in half pitches, a centre exactly between two places is a whole number; the float
    // arithmetic of the positions leaves it a hair to either side, depending on the window size,
    // so a count that close to whole is taken as whole before rounding half away from zero.
    const double halves = 2.0 * (static_cast<double>(centre_x) - first_centre) / pitch;
    const double whole = std::round(halves);
    const double counted = std::abs(halves - whole) < TIE_TOLERANCE ? whole : halves;
    const double raw = std::round(counted / 2);
    if (!(raw > 0)) return 0;  // also catches NaN
    // Capping raw at 1e6 keeps the cast to size_t in range, and the result is clamped to the last
    // place.
    return std::min(static_cast<std::size_t>(std::min(raw, 1e6)), count - 1);
}

std::size_t insert_index(float centre_x, const GameState& state, const Layout& layout) {
    // An inserted block makes the row one longer, so places are counted for the grown row; a row
    // of 3 offers places 0..3.
    return index_in_row(centre_x, state.row.size() + 1, layout);
}

std::size_t move_index(float pointer_x, const DragState& drag, const GameState& state,
                       const Layout& layout) {
    // pointer_x - grab_x is the dragged block's left edge, and half a block more is its centre.
    // The row keeps its length during a move.
    return index_in_row(pointer_x - drag.grab_x + 0.5f * layout.block, state.row.size(), layout);
}

// Only while playing. A candidate counts when the point is within reach of its centre on both
// axes, and the nearest by squared distance wins. Row blocks are tried first, and tray blocks only
// when can_place(). The strict < keeps the earlier candidate on a tie, so a row block wins an
// exact tie with a tray block.
std::optional<control::Pickup> hit_block(Point p, const GameState& state, const Layout& layout) {
    if (state.phase != Phase::Playing) return std::nullopt;
    const float N = layout.block;
    const float reach = 0.8f * N + 0.5f * layout.gap;
    const std::vector<PlacedSlot> placed = block_targets(state, layout);
    const bool trays = state.can_place();
    const PlacedSlot* best = nullptr;
    float best_distance = 0;
    auto consider = [&](const PlacedSlot& candidate) {
        const float dx = p.x - (candidate.at.x + 0.5f * N);
        const float dy = p.y - (candidate.at.y + 0.5f * N);
        if (std::abs(dx) > reach || std::abs(dy) > reach) return;
        const float distance = dx * dx + dy * dy;
        if (!best || distance < best_distance) {
            best = &candidate;
            best_distance = distance;
        }
    };
    for (const PlacedSlot& c : placed) {
        if (!c.in_tray) consider(c);
    }
    if (trays) {
        for (const PlacedSlot& c : placed) {
            if (c.in_tray) consider(c);
        }
    }
    if (!best) return std::nullopt;
    control::Pickup pickup;
    pickup.from = best->in_tray ? control::Pickup::From::Tray : control::Pickup::From::Row;
    pickup.index = best->index;
    // A tray pickup starts with the row place straight under the tray block's centre; row pickups
    // carry 0.
    pickup.insert_index = best->in_tray ? insert_index(best->at.x + 0.5f * N, state, layout) : 0;
    pickup.grab = {p.x - best->at.x, p.y - best->at.y};
    pickup.pointer = {p.x, p.y};
    return pickup;
}

// Above the line midway between a tray block's centre (tray_y + N/2) and a row block's centre
// (row_y + N/2); e.g. tray_y 100, row_y 200, N 50 give 175, halfway between 125 and 225.
bool in_take_out(Point p, const Layout& layout) {
    return layout.take_out_zone.contains(p) ||
           p.y < 0.5f * layout.block + (layout.tray_y + layout.row_y) / 2;
}

// ---- Motion ----

std::optional<Point> BlockMotion::drawn(uint64_t id) const {
    const auto it = drawn_.find(id);
    if (it == drawn_.end()) return std::nullopt;
    return it->second;
}

// A block drawn last frame and not dragged moves factor of the way to its target: factor 0.25 from
// x 0 toward 100 gives 25. Within 0.3 on both axes it snaps to the target. New and dragged blocks
// jump straight there. moving is only ever set, never cleared.
Point BlockMotion::step(uint64_t id, Point target, bool dragged, float factor, bool& moving) {
    Point used = target;
    const auto it = drawn_.find(id);
    if (it != drawn_.end() && !dragged) {
        const Point old = it->second;
        const Point next{old.x + (target.x - old.x) * factor, old.y + (target.y - old.y) * factor};
        if (std::abs(next.x - target.x) > 0.3f || std::abs(next.y - target.y) > 0.3f) {
            used = next;
            moving = true;
        }
    }
    next_[id] = used;
    return used;
}

// The points stepped this frame become the drawn ones. An id not stepped this frame is forgotten,
// so when it reappears it starts at its target. Call once per frame, after every step.
void BlockMotion::commit() {
    drawn_.swap(next_);
    next_.clear();
}

// ---- Hint ----

double hint_threshold(const GameState& state) {
    // Seconds of idleness before the hint: 5 until the first solve, 18 after it.
    return state.stats.solved == 0 ? 5.0 : 18.0;
}

namespace {

bool hint_may_run(const GameState& state) {
    return state.phase == Phase::Playing && state.overlay == Overlay::None && !state.drag;
}

// While gaps still lack operators and the tray holds blocks, the tray is hinted; otherwise the
// operators already in the row are.
std::vector<uint64_t> hinted_slots(const GameState& state) {
    std::vector<uint64_t> ids;
    if (operators_in_row(state) < gaps(state) && !state.tray.empty()) {
        for (const Slot& s : state.tray) ids.push_back(s.id);
    } else {
        for (const Slot& s : state.row) {
            if (s.token.is_op()) ids.push_back(s.id);
        }
    }
    return ids;
}

}  // namespace

// Each hinted slot gets a lift from 0 to 1. With still set, every one is held at 1. Otherwise a
// wave starts every 10 s after the threshold and lasts 1.2 s. Block i starts i·spread later and
// follows half a sine over 0.5 s. With 3 ids, spread is 0.35, so the last starts at 0.7 and ends
// at 1.2. The max(…, 2) keeps a single id from dividing by zero.
std::unordered_map<uint64_t, float> hint_lifts(const GameState& state, double idle, bool still) {
    std::unordered_map<uint64_t, float> lifts;
    const double threshold = hint_threshold(state);
    // Written as !(idle >= threshold) so that a NaN idle also gives no lifts.
    if (!hint_may_run(state) || !(idle >= threshold)) return lifts;
    if (still) {
        for (const uint64_t id : hinted_slots(state)) lifts[id] = 1.0f;
        return lifts;
    }
    const double t = std::fmod(idle - threshold, 10.0);
    if (t >= 1.2) return lifts;
    const std::vector<uint64_t> ids = hinted_slots(state);
    const double spread = 0.7 / static_cast<double>(std::max<std::size_t>(ids.size(), 2) - 1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const double phase = std::clamp(2 * (t - static_cast<double>(i) * spread), 0.0, 1.0);
        lifts[ids[i]] = static_cast<float>(std::sin(std::numbers::pi * phase));
    }
    return lifts;
}

// ---- The board ----

Rect solved_date_box(const Layout& lay) {
    const float N = lay.block, G = lay.gap, T = lay.text_unit, W = lay.width;
    const float info_y = std::max(lay.row_y + 1.3f * N + 0.5f * G, lay.tail_y + N + 2 * G);
    return Rect{0.05f * W, info_y + 1.5f * T, 0.9f * W, 1.2f * T};
}

std::string daily_ends_text(uint32_t minutes) {
    // TRANSLATORS: shown under today's daily puzzle in the last hour of its day (UTC); {1} is
    // the number of minutes left.
    return fill(
        tr_plural("Today's puzzle ends in {1} min", "Today's puzzle ends in {1} min", minutes),
        {std::to_string(minutes)});
}

namespace {

void draw_take_out_zone(std::vector<Element>& out, const BoardScene& scene) {
    const GameState& state = scene.state;
    if (!state.drag) return;
    // A dragged tray slot is not in the row, so it shows no zone; neither does a dragged digit.
    const auto dragged = std::find_if(state.row.begin(), state.row.end(),
                                      [&](const Slot& s) { return s.id == state.drag->slot_id; });
    if (dragged == state.row.end() || !dragged->token.is_op()) return;
    const Rect zone = scene.layout.take_out_zone;
    const bool inside = zone.contains({state.drag->pointer_x, state.drag->pointer_y});
    const Theme& theme = scene.theme;
    out.emplace_back(BoxElement{
        zone, mix(theme.window, theme.operator_block, inside ? 0.95f : 0.75f), 0, 0, {}});
    const float g = std::min(zone.w, zone.h) / 1.5f;
    const Point centre{zone.x + zone.w / 2, zone.y + zone.h / 2};
    // The border lies inside the circle's edge, as a bordered box's does.
    paint_ring(out, centre, g / 2 - g / 60, g / 30, theme.window);
    paint_take_out_chevron(out, centre, g, theme.window);
}

// The line under the row while playing: the daily badge, its day when past, the time to beat.
std::vector<LabelRun> information_runs(const BoardScene& scene) {
    const GameState& state = scene.state;
    std::vector<LabelRun> runs;
    // The runs go in this order: daily icon, last-hour notice, past day, then dot and time to
    // beat. draw_lines relies on the notice being the first run without an icon.
    if (state.daily_of) runs.push_back(LabelRun::of_icon(DAILY_ICON));
    if (scene.ends_in_minutes) {
        runs.push_back(LabelRun::of_text(daily_ends_text(*scene.ends_in_minutes)));
    }
    if (scene.past_day) runs.push_back(LabelRun::of_text(*scene.past_day));
    if (state.challenge) {
        runs.push_back(LabelRun::of_icon(DOT_ICON));
        runs.push_back(LabelRun::of_text(time_text(*state.challenge)));
    }
    return runs;
}

// With a time to beat and a time taken, shows the rounded time, a less-than icon only when it
// strictly beat the challenge, then the challenge; e.g. 41.6 s rounds to 42 against 45 and gets
// LESS_ICON. Without a challenge, a time under 2 s shows the check alone. A negative time counts
// as 0.
std::vector<LabelRun> solved_runs(const GameState& state) {
    std::vector<LabelRun> runs;
    if (state.challenge && state.taken) {
        const double seconds = std::round(std::max(*state.taken, 0.0));
        runs.push_back(LabelRun::of_text(time_text(seconds)));
        runs.push_back(LabelRun::of_icon(
            seconds < static_cast<double>(*state.challenge) ? LESS_ICON : AT_LEAST_ICON));
        runs.push_back(LabelRun::of_text(time_text(*state.challenge)));
    } else if (state.taken && *state.taken >= 2.0) {
        runs.push_back(LabelRun::of_icon(CHECK_ICON));
        runs.push_back(LabelRun::of_text(time_text(*state.taken)));
    } else {
        runs.push_back(LabelRun::of_icon(CHECK_ICON));
    }
    return runs;
}

void draw_lines(std::vector<Element>& out, const BoardScene& scene) {
    const GameState& state = scene.state;
    const Layout& lay = scene.layout;
    const Theme& theme = scene.theme;
    const float N = lay.block, G = lay.gap, T = lay.text_unit, W = lay.width;
    const Rect info{0.05f * W, std::max(lay.row_y + 1.3f * N + 0.5f * G, lay.tail_y + N + 2 * G),
                    0.9f * W, 1.2f * T};
    const LabelStyle secondary{T, 500, theme.ink, theme.label_opacity(0.6f)};
    if (state.phase == Phase::Solved) {
        const float F = std::max(0.55f * N, T);
        const std::vector<LabelRun> runs = solved_runs(state);
        // The solved label takes the tray's line, centred vertically in the block height there.
        draw_label(out, Rect{0, lay.tray_y + (N - 1.2f * F) / 2, W, 1.2f * F}, runs,
                   LabelStyle{F, 700, theme.solved, 1}, scene.measure);
        const LabelRun arrow[] = {LabelRun::of_icon(ARROW_ICON)};
        draw_label(out, info, arrow, secondary, scene.measure);
        // A past day's puzzle keeps saying which day it was, under the arrow.
        if (scene.past_day) {
            const LabelRun date[] = {LabelRun::of_icon(DAILY_ICON),
                                     LabelRun::of_text(*scene.past_day)};
            const Rect box = solved_date_box(lay);
            draw_label(out, box, date, label_style_to_fit(date, secondary, scene.measure, box.w),
                       scene.measure);
        }
        return;
    }
    std::vector<LabelRun> runs = information_runs(scene);
    // The first run without an icon is the last-hour notice, since information_runs pushes it
    // before the other texts. It moves to the line under the information line, and the rest stay
    // on the information line.
    if (scene.ends_in_minutes && label_width(runs, secondary, scene.measure) > info.w) {
        // The last hour's notice takes a line of its own under the rest where the two do not fit
        // side by side (a longer language, a time to beat, a narrow window).
        const auto notice =
            std::ranges::find_if(runs, [](const LabelRun& r) { return r.icon < 0; });
        const LabelRun alone[] = {*notice};
        runs.erase(notice);
        const Rect below = solved_date_box(lay);
        draw_label(out, below, alone, label_style_to_fit(alone, secondary, scene.measure, below.w),
                   scene.measure);
    }
    draw_label(out, info, runs, label_style_to_fit(runs, secondary, scene.measure, info.w),
               scene.measure);

    // No total is drawn for a hidden total, an empty row, or a row that evaluate does not give a
    // value for.
    if (!state.show_total || state.row.empty()) return;
    const Row tokens = state.row_tokens();
    const std::optional<Ratio> value = evaluate(tokens);
    if (!value) return;
    const float size = 0.85f * T;
    const float left = row_left(state, lay);
    const float right = left + static_cast<float>(state.row.size()) * (N + G) - G;
    const float w = size * 6, h = size * 1.2f;
    // The box of height h is centred in the space between the tray's bottom (tray_y + N) and the
    // row's top, and horizontally over the row, six text sizes wide.
    const float top = (lay.tray_y + N + lay.row_y - h) / 2;
    std::string text = "(";
    text.append(display_value(*value)).append(")");
    const LabelRun total[] = {LabelRun::of_text(std::move(text))};
    draw_label(out, Rect{(left + right - w) / 2, top, w, h}, total,
               LabelStyle{size, 500, theme.ink, theme.label_opacity(0.6f)}, scene.measure);
}

// A focused row is a text field with the focus: a tinted well with an outline around its
// blocks, where the caret stands, so that it looks unlike a row whose focus is on the tray.
void draw_row_focus(std::vector<Element>& out, const std::vector<PlacedSlot>& targets,
                    const Layout& lay, const Theme& theme) {
    const float N = lay.block;
    // An empty row falls back to one block's box, centred on the row line.
    float left = lay.width / 2 - N / 2, top = lay.row_y, right = left + N, bottom = top + N;
    bool any = false;
    for (const PlacedSlot& p : targets) {
        if (p.in_tray) continue;
        // The first row block replaces the fallback box instead of joining it, so the fallback
        // never widens a real row. A dragged row block counts at its pointer position.
        left = any ? std::min(left, p.at.x) : p.at.x;
        top = any ? std::min(top, p.at.y) : p.at.y;
        right = any ? std::max(right, p.at.x + N) : p.at.x + N;
        bottom = any ? std::max(bottom, p.at.y + N) : p.at.y + N;
        any = true;
    }
    const float pad = std::max(0.22f * N, lay.gap);
    const Rect row{left, top, right - left, bottom - top};
    const float line = std::max(2.0f, 0.04f * N);
    out.emplace_back(BoxElement{Rect{row.x - pad, row.y - pad, row.w + 2 * pad, row.h + 2 * pad},
                                Color{theme.ink.rgb, 0.07f}, 0.3f * N, line,
                                Color{theme.ink.rgb, 0.55f}});
}

}  // namespace

// Elements go in painting order: zone, sign and target, text lines, focus well, resting blocks,
// and the dragged block last so it covers the others. Returns true while any block is still easing
// or a hint wave runs, so the caller keeps drawing frames.
bool draw_board(std::vector<Element>& out, const BoardScene& scene, BlockMotion& motion,
                WakeSchedule& wake) {
    const GameState& state = scene.state;
    const Layout& lay = scene.layout;
    const Theme& theme = scene.theme;
    const float N = lay.block;
    bool moving = false;

    draw_take_out_zone(out, scene);

    const Color sign_colour = state.phase == Phase::Solved ? theme.solved : theme.ink;
    const Point sign = sign_position(state, lay);
    draw_sign(out, sign.x, sign.y, N, sign_colour, theme);
    draw_target_blocks(out, sign.x + N + lay.gap, sign.y, N, N + lay.gap, state.puzzle.target,
                       sign_colour, theme);

    draw_lines(out, scene);

    // The idle hint: wave the blocks the player should try next, then wait for the next wave.
    const std::unordered_map<uint64_t, float> lifts = hint_lifts(state, scene.idle, scene.still);
    // With still set, lifts are held without animation, so the only wake needed is at the
    // threshold.
    if (scene.still) {
        if (hint_may_run(state) && scene.idle < hint_threshold(state)) {
            wake.schedule_wake(hint_threshold(state) - scene.idle);
        }
    } else if (!lifts.empty()) {
        moving = true;
    } else if (hint_may_run(state)) {
        const double threshold = hint_threshold(state);
        if (scene.idle < threshold) {
            wake.schedule_wake(threshold - scene.idle);
        } else {
            // Between waves, wakes at the next wave's start; e.g. threshold 5 and idle 17 give
            // fmod(12, 10) = 2, so the wake comes 8 s later, at idle 25.
            wake.schedule_wake(10.0 - std::fmod(scene.idle - threshold, 10.0));
        }
    }

    const std::vector<PlacedSlot> targets = block_targets(state, lay);
    if (scene.row_focused) draw_row_focus(out, targets, lay, theme);

    std::optional<std::pair<Point, Token>> dragged;
    for (const PlacedSlot& placed : targets) {
        const bool is_dragged = state.drag && state.drag->slot_id == placed.slot.id;
        // Every block, the dragged one included, is stepped so motion records its point for the
        // next frame. The dragged block is only drawn after the loop.
        const Point at = motion.step(placed.slot.id, placed.at, is_dragged, scene.factor, moving);
        if (is_dragged) {
            dragged = {at, placed.slot.token};
            continue;
        }
        const auto lift = lifts.find(placed.slot.id);
        const float v = lift == lifts.end() ? 0.0f : lift->second;
        // A lift raises the block by up to a quarter block. Above 0.05 it is drawn raised and 8%
        // larger, moved by 0.04N, which is (1.08N - N)/2, so it grows around its own centre.
        const float y = at.y - 0.25f * N * v;
        if (v > 0.05f) {
            draw_token_block(out, at.x - 0.04f * N, y - 0.04f * N, 1.08f * N, placed.slot.token,
                             theme, true);
        } else {
            draw_token_block(out, at.x, y, N, placed.slot.token, theme, false);
        }
    }
    // Commit after every slot has been stepped; the dragged block's point was already captured in
    // the loop.
    motion.commit();
    if (dragged) {
        const auto [at, token] = *dragged;
        draw_token_block(out, at.x - 0.04f * N, at.y - 0.04f * N, 1.08f * N, token, theme, true);
    }
    return moving;
}

}  // namespace tallyrow
