#include "game/store/merge.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>

#include "game/state/history.hpp"
#include "game/state/settings.hpp"
#include "game/store/restore.hpp"

namespace tallyrow {
namespace {

std::strong_ordering compare_rows(const Row& a, const Row& b) {
    return std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(), [](const Token& x, const Token& y) {
            if (auto c = x.kind <=> y.kind; c != 0) return c;
            return x.value <=> y.value;
        });
}

std::strong_ordering compare_puzzles(const Puzzle& a, const Puzzle& b) {
    if (auto c = a.target <=> b.target; c != 0) return c;
    if (auto c = a.digits <=> b.digits; c != 0) return c;
    if (auto c = compare_rows(a.solution, b.solution); c != 0) return c;
    return std::lexicographical_compare_three_way(a.ops.begin(), a.ops.end(), b.ops.begin(),
                                                  b.ops.end());
}

// The order of the merged history: when the puzzle was begun, then the puzzle itself, so that
// two plays begun in the same instant on two machines still come in one order.
std::strong_ordering compare_identity(const Entry& a, const Entry& b) {
    if (a.started < b.started) return std::strong_ordering::less;
    if (a.started > b.started) return std::strong_ordering::greater;
    return compare_puzzles(a.puzzle, b.puzzle);
}

// Of two entries for one play, the one to keep: a solve over a skip (a skipped puzzle reopened
// and solved keeps when it was begun), then the longer time (times are only ever repaired
// upwards), then whatever tells them apart, so that the choice never depends on the order.
bool preferred(const Entry& a, const Entry& b) {
    if (a.solved.has_value() != b.solved.has_value()) return a.solved.has_value();
    const float ta = a.time.value_or(-1.0f);
    const float tb = b.time.value_or(-1.0f);
    if (ta != tb) return ta > tb;
    if (a.streak != b.streak) return a.streak > b.streak;
    if (a.daily != b.daily) return a.daily > b.daily;
    if (a.solved && b.solved) return compare_rows(*a.solved, *b.solved) >= 0;
    return true;
}

uint64_t sum_of(const std::map<std::string, uint32_t, std::less<>>& counts) {
    uint64_t sum = 0;
    for (const auto& [machine, count] : counts) sum += count;
    return sum;
}

uint32_t clamp_u32(uint64_t value) {
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// The first day of the daily streak that ends at last_daily; none without a streak.
std::optional<uint64_t> streak_start(const Stats& s) {
    if (s.daily_streak == 0) return std::nullopt;
    return s.last_daily + 1 > s.daily_streak ? s.last_daily + 1 - s.daily_streak : 0;
}

}  // namespace

std::vector<Entry> merge_histories(std::span<const Entry> a, std::span<const Entry> b) {
    std::vector<const Entry*> all;
    all.reserve(a.size() + b.size());
    for (const Entry& e : a) all.push_back(&e);
    for (const Entry& e : b) all.push_back(&e);
    std::sort(all.begin(), all.end(), [](const Entry* x, const Entry* y) {
        if (auto c = compare_identity(*x, *y); c != 0) return c < 0;
        // One play twice: the kept one first, so that the rest of its group is dropped.
        return preferred(*x, *y) && !(*x == *y);
    });
    std::vector<Entry> merged;
    merged.reserve(std::min(all.size(), HISTORY_LIMIT));
    const Entry* last = nullptr;
    // Only the newest HISTORY_LIMIT plays are kept: count the plays from the end.
    std::vector<const Entry*> unique;
    unique.reserve(all.size());
    for (const Entry* e : all) {
        if (last && compare_identity(*last, *e) == 0) continue;
        unique.push_back(e);
        last = e;
    }
    // A skip that a later solve of the same puzzle retried was taken out on the machine that
    // solved it; a copy still holding it must not bring it back.
    std::set<std::tuple<int64_t, std::vector<uint8_t>, std::vector<Op>>> solved_later;
    std::vector<bool> retried(unique.size(), false);
    for (std::size_t i = unique.size(); i-- > 0;) {
        const Entry& e = *unique[i];
        std::vector<uint8_t> digits = e.puzzle.digits;
        std::vector<Op> ops = e.puzzle.ops;
        std::sort(digits.begin(), digits.end());
        std::sort(ops.begin(), ops.end());
        auto key = std::make_tuple(e.puzzle.target, std::move(digits), std::move(ops));
        if (!e.is_skipped()) {
            solved_later.insert(std::move(key));
        } else {
            retried[i] = solved_later.contains(key);
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        if (!retried[i]) unique[kept++] = unique[i];
    }
    unique.resize(kept);
    const std::size_t skip = unique.size() > HISTORY_LIMIT ? unique.size() - HISTORY_LIMIT : 0;
    for (std::size_t i = skip; i < unique.size(); ++i) merged.push_back(*unique[i]);
    return merged;
}

SavedGame with_solves_claimed(SavedGame game) {
    const uint64_t claimed = sum_of(game.solved_by_machine);
    if (claimed < game.stats.solved) {
        uint32_t& unclaimed = game.solved_by_machine[""];
        unclaimed = clamp_u32(uint64_t{unclaimed} + (game.stats.solved - claimed));
    }
    game.stats.solved = clamp_u32(sum_of(game.solved_by_machine));
    return game;
}

SavedGame merge_games(const SavedGame& a0, const SavedGame& b0) {
    const SavedGame a = with_solves_claimed(a0);
    const SavedGame b = with_solves_claimed(b0);
    // The board of the later save; a tie goes to the greater text, whichever comes first.
    const bool a_later = a.saved != b.saved ? a.saved > b.saved : write_game(a) >= write_game(b);
    SavedGame out = a_later ? a : b;
    out.history.clear();
    out.skipped.clear();

    const bool a_settings = a.settings_changed != b.settings_changed
                                ? a.settings_changed > b.settings_changed
                                : a_later;
    out.settings = a_settings ? a.settings : b.settings;
    out.show_total = a_settings ? a.show_total : b.show_total;
    out.settings_changed = std::max(a.settings_changed, b.settings_changed);

    // Each machine's count at its largest. The solves no machine claims are at least each
    // side's own; a document an older version wrote has no counts at all, only its total, which
    // holds whatever it read plus its own solves: the merge keeps at least that total.
    std::map<std::string, uint32_t, std::less<>> counts;
    for (const SavedGame* side : {&a, &b}) {
        for (const auto& [machine, count] : side->solved_by_machine) {
            if (machine.empty()) continue;
            uint32_t& most = counts[machine];
            most = std::max(most, count);
        }
    }
    const uint64_t named = sum_of(counts);
    uint64_t unclaimed = 0;
    for (const SavedGame* raw : {&a0, &b0}) {
        const SavedGame& side = raw == &a0 ? a : b;
        if (raw->solved_by_machine.empty()) {
            if (side.stats.solved > named) unclaimed = std::max(unclaimed, side.stats.solved - named);
        } else if (auto found = side.solved_by_machine.find(""); found != side.solved_by_machine.end()) {
            unclaimed = std::max<uint64_t>(unclaimed, found->second);
        }
    }
    if (unclaimed > 0) counts[""] = clamp_u32(unclaimed);
    out.solved_by_machine = std::move(counts);
    out.stats.solved = clamp_u32(sum_of(out.solved_by_machine));
    out.stats.best_streak = std::max({a.stats.best_streak, b.stats.best_streak, out.stats.streak});

    // Each side's daily streak is a run of days ending at its last_daily: where the two runs
    // meet or overlap, the merged streak runs from the earlier start to the later end.
    const bool a_newer = a.stats.last_daily != b.stats.last_daily
                             ? a.stats.last_daily > b.stats.last_daily
                             : a.stats.daily_streak >= b.stats.daily_streak;
    const Stats& hi = a_newer ? a.stats : b.stats;
    const Stats& lo = a_newer ? b.stats : a.stats;
    out.stats.last_daily = hi.last_daily;
    out.stats.daily_streak = hi.daily_streak;
    const auto hi_start = streak_start(hi);
    const auto lo_start = streak_start(lo);
    if (hi_start && lo_start && lo.last_daily + 1 >= *hi_start) {
        out.stats.daily_streak = clamp_u32(hi.last_daily - std::min(*hi_start, *lo_start) + 1);
    }
    out.stats.best_daily_streak =
        std::max({a.stats.best_daily_streak, b.stats.best_daily_streak, out.stats.daily_streak});

    out.daily_day = std::max(a.daily_day, b.daily_day);
    out.saved = std::max(a.saved, b.saved);
    return out;
}

SavedGame stamp_game(SavedGame fresh, const std::optional<SavedGame>& previous,
                     std::string_view machine, double now) {
    const std::string name(machine);
    std::map<std::string, uint32_t, std::less<>> counts;
    uint32_t mine_before = 0;
    if (previous) {
        counts = with_solves_claimed(*previous).solved_by_machine;
        if (auto found = counts.find(name); found != counts.end()) {
            mine_before = found->second;
            counts.erase(found);
        }
    }
    const uint64_t others = sum_of(counts);
    const uint64_t mine = fresh.stats.solved > others ? fresh.stats.solved - others : 0;
    counts[name] = std::max(mine_before, clamp_u32(mine));
    fresh.solved_by_machine = std::move(counts);
    fresh.stats.solved = clamp_u32(sum_of(fresh.solved_by_machine));
    fresh.history.clear();
    fresh.skipped.clear();
    fresh.saved = now;
    if (!previous) {
        fresh.settings_changed = 0.0;
    } else if (previous->settings == fresh.settings && previous->show_total == fresh.show_total) {
        fresh.settings_changed = previous->settings_changed;
    } else {
        fresh.settings_changed = now;
    }
    return fresh;
}

std::optional<std::string> merge_game_texts(const Version& ours, const Version& theirs) {
    const std::optional<SavedGame> b = read_game(theirs.text);
    if (!b) return std::nullopt;
    const std::optional<SavedGame> a = read_game(ours.text);
    if (!a) return write_game(with_solves_claimed(*b));
    return write_game(merge_games(*a, *b));
}

std::optional<std::string> merge_history_texts(const Version& ours, const Version& theirs) {
    const std::optional<std::vector<Entry>> b = read_history(theirs.text);
    if (!b) return std::nullopt;
    const std::optional<std::vector<Entry>> a = read_history(ours.text);
    if (!a) return write_history(merge_histories(*b, {}));
    return write_history(merge_histories(*a, *b));
}

std::optional<std::string> merge_daily_texts(const Version& ours, const Version& theirs) {
    const std::optional<DailyRecord> b = read_daily_record(theirs.text);
    if (!b) return std::nullopt;
    const std::optional<DailyRecord> a = read_daily_record(ours.text);
    if (!a) return write_daily_record(*b);
    return write_daily_record(merge_daily_record(*a, *b));
}

std::optional<std::string> merge_theme_texts(const Version& ours, const Version& theirs) {
    const std::optional<std::string_view> b = chosen_theme(theirs.text);
    if (!b) return std::nullopt;
    const std::optional<std::string_view> a = chosen_theme(ours.text);
    if (!a) return std::string(*b);
    if (ours.modified != theirs.modified) {
        return std::string(ours.modified > theirs.modified ? *a : *b);
    }
    return std::string(std::max(*a, *b));
}

std::string stamp_game_text(std::string_view fresh, std::optional<std::string_view> previous,
                            std::string_view machine, double now) {
    std::optional<SavedGame> game = read_game(fresh);
    if (!game) return std::string(fresh);
    std::optional<SavedGame> before = previous ? read_game(*previous) : std::nullopt;
    return write_game(stamp_game(std::move(*game), before, machine, now));
}

const SyncedDocument* synced_document(std::string_view key) {
    for (const SyncedDocument& doc : SYNCED_DOCUMENTS) {
        if (doc.key == key) return &doc;
    }
    return nullptr;
}

namespace {

bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
    if (text.size() < at + count) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" at `at`.
bool date_at(std::string_view text, std::size_t at) {
    return digits_at(text, at, 4) && text.size() > at + 4 && text[at + 4] == '-' &&
           digits_at(text, at + 5, 2) && text.size() > at + 7 && text[at + 7] == '-' &&
           digits_at(text, at + 8, 2);
}

}  // namespace

std::optional<std::string_view> conflict_copy_of(std::string_view name) {
    // Syncthing: NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE (the device id's first characters).
    if (const std::size_t at = name.find(".sync-conflict-"); at != std::string_view::npos && at > 0) {
        const std::string_view tail = name.substr(at + 15);
        if (digits_at(tail, 0, 8) && tail.size() > 16 && tail[8] == '-' && digits_at(tail, 9, 6) &&
            tail[15] == '-' && tail.size() > 16 &&
            std::all_of(tail.begin() + 16, tail.end(),
                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); })) {
            return name.substr(0, at);
        }
        return std::nullopt;
    }
    if (!name.ends_with(')')) return std::nullopt;
    // Nextcloud: NAME (conflicted copy YYYY-MM-DD HHMMSS)
    constexpr std::string_view NEXTCLOUD = " (conflicted copy ";
    if (const std::size_t at = name.rfind(NEXTCLOUD); at != std::string_view::npos && at > 0) {
        const std::string_view tail = name.substr(at + NEXTCLOUD.size());
        if (tail.size() == 18 && date_at(tail, 0) && tail[10] == ' ' && digits_at(tail, 11, 6)) {
            return name.substr(0, at);
        }
    }
    // Dropbox: NAME (DEVICE's conflicted copy YYYY-MM-DD)
    constexpr std::string_view DROPBOX = "'s conflicted copy ";
    if (const std::size_t mark = name.rfind(DROPBOX); mark != std::string_view::npos) {
        const std::string_view tail = name.substr(mark + DROPBOX.size());
        const std::size_t open = name.rfind(" (", mark);
        if (tail.size() == 11 && date_at(tail, 0) && open != std::string_view::npos && open > 0 &&
            open + 2 < mark) {
            return name.substr(0, open);
        }
    }
    return std::nullopt;
}

bool absorb_document(GameState& state, std::string_view key, std::string_view text) {
    if (key == HISTORY_KEY) {
        std::optional<std::vector<Entry>> history = read_history(text);
        if (!history) return false;
        state.history = std::move(*history);
        repair_times(state.history);
        // Another machine's history may know of days that its record does not (an older version).
        state.file_history_days();
        return true;
    }
    if (key == DAILY_KEY) {
        std::optional<DailyRecord> record = read_daily_record(text);
        if (!record) return false;
        state.daily_record = merge_daily_record(state.daily_record, *record);
        state.file_history_days();
        return true;
    }
    if (key == GAME_KEY) {
        std::optional<SavedGame> game = read_game(text);
        if (!game) return false;
        // The board stays the one being played here; what the other machine adds is counted.
        state.stats = game->stats;
        state.settings = game->settings;
        state.settings.length = std::min(state.settings.length, MAX_LENGTH);
        state.show_total = game->show_total;
        state.daily_day = std::max(state.daily_day, game->daily_day);
        // The daily streak is the record's to tell.
        state.file_history_days();
        return true;
    }
    return false;
}

}  // namespace tallyrow
