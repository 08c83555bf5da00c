#include "game/store/documents.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>

#include "game/store/host.hpp"
#include "game/store/json.hpp"

namespace tallyrow {
namespace {

using json = nlohmann::json;

// ---- Writing ----

std::string_view op_name(Op op) {
    switch (op) {
        case Op::Add:
            return "Add";
        case Op::Sub:
            return "Sub";
        case Op::Mul:
            return "Mul";
        case Op::Div:
            return "Div";
    }
    return "Add";
}

constexpr std::pair<DayState, std::string_view> DAY_STATE_NAMES[] = {
    {DayState::Skipped, "skipped"},
    {DayState::SolvedLater, "later"},
    {DayState::SolvedOnDay, "on_day"},
};

std::string_view day_state_name(DayState state) {
    for (const auto& [value, name] : DAY_STATE_NAMES) {
        if (value == state) return name;
    }
    return "skipped";
}

class Writer {
  public:
    std::string take() { return std::move(out_); }

    Writer& raw(std::string_view text) {
        out_ += text;
        return *this;
    }
    // Opens a member: a comma unless it is the first of its object, then "name":.
    Writer& key(std::string_view name, bool first = false) {
        if (!first) out_ += ',';
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return *this;
    }
    template <class Int>
    Writer& integer(Int value) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
        out_.append(buf, end);
        return *this;
    }
    Writer& f64(double value) {
        append_f64(out_, value);
        return *this;
    }
    Writer& f32(float value) {
        append_f32(out_, value);
        return *this;
    }
    Writer& boolean(bool value) { return raw(value ? "true" : "false"); }
    Writer& name(std::string_view text) {
        out_ += '"';
        out_ += text;
        out_ += '"';
        return *this;
    }
    template <class T, class Fn>
    Writer& optional(const std::optional<T>& value, Fn&& write) {
        if (value) return write(*value);
        return raw("null");
    }
    template <class Range, class Fn>
    Writer& array(const Range& items, Fn&& write) {
        out_ += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first) out_ += ',';
            first = false;
            write(item);
        }
        out_ += ']';
        return *this;
    }

    Writer& token(const Token& t) {
        if (t.is_digit()) return raw("{\"Digit\":").integer(t.as_digit()).raw("}");
        return raw("{\"Op\":").name(op_name(t.as_op())).raw("}");
    }
    Writer& tokens(std::span<const Token> row) {
        return array(row, [&](const Token& t) { token(t); });
    }
    Writer& digits(std::span<const uint8_t> digits) {
        return array(digits, [&](uint8_t d) { integer(d); });
    }

    Writer& puzzle(const Puzzle& p) {
        raw("{").key("digits", true).digits(p.digits);
        key("solution").tokens(p.solution);
        key("target").integer(p.target);
        key("ops").array(p.ops, [&](Op op) { name(op_name(op)); });
        return raw("}");
    }

    Writer& settings(const Settings& s) {
        raw("{").key("length", true).integer(s.length);
        key("min_ops").integer(s.min_ops);
        key("max_ops").integer(s.max_ops);
        key("limits").array(s.limits, [&](const std::optional<uint8_t>& cap) {
            optional(cap, [&](uint8_t c) -> Writer& { return integer(c); });
        });
        key("numbers").digits(s.numbers);
        key("no_trivial").boolean(s.no_trivial);
        key("target_min").optional(s.target_min, [&](int64_t v) -> Writer& { return integer(v); });
        key("target_max").optional(s.target_max, [&](int64_t v) -> Writer& { return integer(v); });
        return raw("}");
    }

    Writer& stats(const Stats& s) {
        raw("{").key("solved", true).integer(s.solved);
        key("streak").integer(s.streak);
        key("best_streak").integer(s.best_streak);
        key("daily_streak").integer(s.daily_streak);
        key("best_daily_streak").integer(s.best_daily_streak);
        key("last_daily").integer(s.last_daily);
        return raw("}");
    }

    Writer& entry(const Entry& e) {
        raw("{").key("puzzle", true).puzzle(e.puzzle);
        key("solved").optional(e.solved, [&](const Row& row) -> Writer& { return tokens(row); });
        key("streak").integer(e.streak);
        key("started").f64(e.started);
        key("time").optional(e.time, [&](float t) -> Writer& { return f32(t); });
        key("daily").optional(e.daily, [&](uint64_t d) -> Writer& { return integer(d); });
        return raw("}");
    }

    Writer& day(const DailyDay& d) {
        raw("[").integer(d.day).raw(",").name(day_state_name(d.state)).raw(",");
        optional(d.time, [&](float t) -> Writer& { return f32(t); }).raw(",");
        f64(d.solved_at).raw(",").name(d.digits);
        return raw("]");
    }

    Writer& game(const SavedGame& g) {
        raw("{").key("puzzle", true).puzzle(g.puzzle);
        key("row").tokens(g.row);
        key("phase").name(g.phase == Phase::Playing ? "Playing" : "Solved");
        key("stats").stats(g.stats);
        key("started").f64(g.started);
        key("taken").optional(g.taken, [&](double t) -> Writer& { return f64(t); });
        key("challenge").optional(g.challenge, [&](uint32_t c) -> Writer& { return integer(c); });
        key("daily_day").integer(g.daily_day);
        key("daily_of").optional(g.daily_of, [&](uint64_t d) -> Writer& { return integer(d); });
        key("settings").settings(g.settings);
        key("show_total").boolean(g.show_total);
        // Left out while they say nothing, so that an ordinary game reads as it always did.
        if (g.detour) key("detour").boolean(true);
        if (g.retry_of) key("retry_of").f64(*g.retry_of);
        if (g.paused_daily) {
            key("paused_daily").raw("{").key("day", true).integer(g.paused_daily->day);
            key("started").f64(g.paused_daily->started);
            key("row").tokens(g.paused_daily->row).raw("}");
        }
        if (!g.solved_by_machine.empty()) {
            key("solved_by_machine").raw("{");
            bool first = true;
            for (const auto& [machine, count] : g.solved_by_machine) {
                // Machine names are the game's own hexadecimal words: nothing to escape.
                key(machine, first).integer(count);
                first = false;
            }
            raw("}");
        }
        if (g.saved != 0.0) key("saved").f64(g.saved);
        if (g.settings_changed != 0.0) key("settings_changed").f64(g.settings_changed);
        return raw("}");
    }

  private:
    std::string out_;
};

// ---- Reading ----
//
// Every reader returns false to reject the whole document. Values of the wrong JSON type, and
// the marker that the parser leaves for a key given twice, are rejected alike.

template <class Unsigned>
bool read_unsigned(const json& j, Unsigned& out) {
    if (j.type() == json::value_t::number_unsigned) {
        const uint64_t v = j.get<uint64_t>();
        if (v > std::numeric_limits<Unsigned>::max()) return false;
        out = static_cast<Unsigned>(v);
        return true;
    }
    // Non-negative integers arrive as unsigned; a signed one is negative or "-0".
    if (j.type() == json::value_t::number_integer && j.get<int64_t>() == 0) {
        out = 0;
        return true;
    }
    return false;
}

bool read_i64(const json& j, int64_t& out) {
    if (j.type() == json::value_t::number_integer) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.type() == json::value_t::number_unsigned) {
        const uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(v);
        return true;
    }
    return false;
}

bool read_f64(const json& j, double& out) {
    switch (j.type()) {
        case json::value_t::number_float:
            out = j.get<double>();
            return true;
        case json::value_t::number_integer:
            out = static_cast<double>(j.get<int64_t>());
            return true;
        case json::value_t::number_unsigned:
            out = static_cast<double>(j.get<uint64_t>());
            return true;
        default:
            return false;
    }
}

// A history time. Only a float's range can be written back as itself: a value that would round
// to infinity (or is not finite) reads as no time, as null does; one just above the largest
// float rounds down to it, as it would in a correctly rounded conversion.
std::optional<float> time_from(double wide) {
    // Halfway between the largest float and 2^128: from here on, rounding reaches infinity.
    constexpr double ROUNDS_TO_INFINITY = 0x1.ffffffp127;
    if (!(std::fabs(wide) < ROUNDS_TO_INFINITY)) return std::nullopt;
    if (std::fabs(wide) > static_cast<double>(FLT_MAX)) return wide > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(wide);
}

bool read_time(const json& j, std::optional<float>& out) {
    out.reset();
    if (j.is_null()) return true;
    double wide = 0;
    if (!read_f64(j, wide)) return false;
    out = time_from(wide);
    return true;
}

bool read_bool(const json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

template <class T, class Read>
bool read_nullable(const json& j, std::optional<T>& out, Read&& read) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    T value{};
    if (!read(j, value)) return false;
    out = std::move(value);
    return true;
}

template <class T, class Read>
bool read_array(const json& j, std::vector<T>& out, Read&& read) {
    if (!j.is_array()) return false;
    out.clear();
    out.reserve(j.size());
    for (const json& item : j) {
        T value{};
        if (!read(item, value)) return false;
        out.push_back(std::move(value));
    }
    return true;
}

bool read_op(const json& j, Op& out) {
    if (!j.is_string()) return false;
    const auto& text = j.get_ref<const std::string&>();
    for (Op op : OPERATOR_ORDER) {
        if (text == op_name(op)) {
            out = op;
            return true;
        }
    }
    return false;
}

bool read_token(const json& j, Token& out) {
    if (!j.is_object() || j.size() != 1) return false;
    const auto member = j.begin();
    const std::string& name = member.key();
    const json& value = member.value();
    if (name == "Digit") {
        uint8_t d = 0;
        if (!read_unsigned(value, d)) return false;
        out = Token::digit(d);
        return true;
    }
    if (name == "Op") {
        Op op{};
        if (!read_op(value, op)) return false;
        out = Token::op(op);
        return true;
    }
    return false;
}

bool read_tokens(const json& j, Row& out) {
    return read_array(j, out, read_token);
}

bool read_digits(const json& j, std::vector<uint8_t>& out) {
    return read_array(j, out, read_unsigned<uint8_t>);
}

bool read_phase(const json& j, Phase& out) {
    if (!j.is_string()) return false;
    const auto& text = j.get_ref<const std::string&>();
    if (text == "Playing") {
        out = Phase::Playing;
    } else if (text == "Solved" || text == "GaveUp") {
        // Older games had a given-up phase; it ends a puzzle just like a solve.
        out = Phase::Solved;
    } else {
        return false;
    }
    return true;
}

enum class Need : uint8_t {
    Optional,         // missing or left off the end: the default
    Required,         // in both forms
    RequiredInArray,  // may be missing from an object, must be given in the array form
};

struct Field {
    const char* name;
    Need need;
    std::function<bool(const json&)> read;
};

// A record as an object of named fields (unknown names ignored) or as an array of the fields'
// values in declared order, of which trailing optional ones may be left off.
bool read_record(const json& j, std::initializer_list<Field> fields) {
    if (j.is_object()) {
        for (const Field& field : fields) {
            auto found = j.find(field.name);
            if (found == j.end()) {
                if (field.need == Need::Required) return false;
                continue;
            }
            if (!field.read(*found)) return false;
        }
        return true;
    }
    if (j.is_array()) {
        if (j.size() > fields.size()) return false;
        std::size_t index = 0;
        for (const Field& field : fields) {
            if (index < j.size()) {
                if (!field.read(j[index])) return false;
            } else if (field.need != Need::Optional) {
                return false;
            }
            ++index;
        }
        return true;
    }
    return false;
}

bool read_puzzle(const json& j, Puzzle& out) {
    out = Puzzle{};
    out.ops = default_ops();
    return read_record(
        j,
        {
            {"digits", Need::Required, [&](const json& v) { return read_digits(v, out.digits); }},
            {"solution", Need::Required,
             [&](const json& v) { return read_tokens(v, out.solution); }},
            {"target", Need::Required, [&](const json& v) { return read_i64(v, out.target); }},
            {"ops", Need::Optional, [&](const json& v) { return read_array(v, out.ops, read_op); }},
        });
}

bool read_limits(const json& j, std::array<std::optional<uint8_t>, 4>& out) {
    if (!j.is_array() || j.size() != out.size()) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!read_nullable(j[i], out[i], read_unsigned<uint8_t>)) return false;
    }
    return true;
}

bool read_settings(const json& j, Settings& out) {
    out = Settings{};
    return read_record(
        j,
        {
            {"length", Need::Optional, [&](const json& v) { return read_unsigned(v, out.length); }},
            {"min_ops", Need::Optional,
             [&](const json& v) { return read_unsigned(v, out.min_ops); }},
            {"max_ops", Need::Optional,
             [&](const json& v) { return read_unsigned(v, out.max_ops); }},
            {"limits", Need::Optional, [&](const json& v) { return read_limits(v, out.limits); }},
            {"numbers", Need::Optional, [&](const json& v) { return read_digits(v, out.numbers); }},
            {"no_trivial", Need::Optional,
             [&](const json& v) { return read_bool(v, out.no_trivial); }},
            {"target_min", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.target_min, read_i64); }},
            {"target_max", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.target_max, read_i64); }},
        });
}

bool read_stats(const json& j, Stats& out) {
    out = Stats{};
    auto counter = [](uint32_t& field) {
        return [&field](const json& v) { return read_unsigned(v, field); };
    };
    return read_record(j, {
                              {"solved", Need::Optional, counter(out.solved)},
                              {"streak", Need::Optional, counter(out.streak)},
                              {"best_streak", Need::Optional, counter(out.best_streak)},
                              {"daily_streak", Need::Optional, counter(out.daily_streak)},
                              {"best_daily_streak", Need::Optional, counter(out.best_daily_streak)},
                              {"last_daily", Need::Optional,
                               [&](const json& v) { return read_unsigned(v, out.last_daily); }},
                          });
}

bool read_entry(const json& j, Entry& out) {
    out = Entry{};
    return read_record(
        j,
        {
            {"puzzle", Need::Required, [&](const json& v) { return read_puzzle(v, out.puzzle); }},
            {"solved", Need::RequiredInArray,
             [&](const json& v) { return read_nullable(v, out.solved, read_tokens); }},
            {"streak", Need::Required, [&](const json& v) { return read_unsigned(v, out.streak); }},
            {"started", Need::Optional, [&](const json& v) { return read_f64(v, out.started); }},
            {"time", Need::Optional, [&](const json& v) { return read_time(v, out.time); }},
            {"daily", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.daily, read_unsigned<uint64_t>); }},
        });
}

bool read_paused(const json& j, PausedDaily& out);
bool read_counts(const json& j, std::map<std::string, uint32_t, std::less<>>& out) {
    if (!j.is_object()) return false;
    for (const auto& [name, value] : j.items()) {
        uint32_t count = 0;
        if (!read_unsigned(value, count)) return false;
        // Only names the game writes, which need no escaping when written back; a count under
        // any other name is passed over, the game's other figures with it still good.
        if (std::all_of(name.begin(), name.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            })) {
            out.insert_or_assign(name, count);
        }
    }
    return true;
}

bool read_saved_game(const json& j, SavedGame& out) {
    out = SavedGame{};
    return read_record(
        j,
        {
            {"puzzle", Need::Required, [&](const json& v) { return read_puzzle(v, out.puzzle); }},
            {"row", Need::Required, [&](const json& v) { return read_tokens(v, out.row); }},
            {"phase", Need::Required, [&](const json& v) { return read_phase(v, out.phase); }},
            {"stats", Need::Optional, [&](const json& v) { return read_stats(v, out.stats); }},
            {"history", Need::Optional,
             [&](const json& v) { return read_array(v, out.history, read_entry); }},
            {"skipped", Need::Optional,
             [&](const json& v) { return read_array(v, out.skipped, read_puzzle); }},
            {"started", Need::Optional, [&](const json& v) { return read_f64(v, out.started); }},
            {"taken", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.taken, read_f64); }},
            {"challenge", Need::Optional,
             [&](const json& v) {
                 return read_nullable(v, out.challenge, read_unsigned<uint32_t>);
             }},
            {"daily_day", Need::Optional,
             [&](const json& v) { return read_unsigned(v, out.daily_day); }},
            {"daily_of", Need::Optional,
             [&](const json& v) {
                 return read_nullable(v, out.daily_of, read_unsigned<uint64_t>);
             }},
            {"settings", Need::Optional,
             [&](const json& v) { return read_settings(v, out.settings); }},
            {"show_total", Need::Optional,
             [&](const json& v) { return read_bool(v, out.show_total); }},
            {"detour", Need::Optional, [&](const json& v) { return read_bool(v, out.detour); }},
            {"retry_of", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.retry_of, read_f64); }},
            {"paused_daily", Need::Optional,
             [&](const json& v) { return read_nullable(v, out.paused_daily, read_paused); }},
            {"solved_by_machine", Need::Optional,
             [&](const json& v) { return read_counts(v, out.solved_by_machine); }},
            {"saved", Need::Optional, [&](const json& v) { return read_f64(v, out.saved); }},
            {"settings_changed", Need::Optional,
             [&](const json& v) { return read_f64(v, out.settings_changed); }},
        });
}

bool read_paused(const json& j, PausedDaily& out) {
    return read_record(
        j, {
               {"day", Need::Required, [&](const json& v) { return read_unsigned(v, out.day); }},
               {"started", Need::Required,
                [&](const json& v) { return read_f64(v, out.started); }},
               {"row", Need::Required, [&](const json& v) { return read_tokens(v, out.row); }},
           });
}

bool read_digits_text(const json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return out.size() <= 64 &&
           std::all_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// False for a day that is not readable; `known` false for a state that a later version may
// have added, which is passed over rather than rejecting the record.
bool read_day(const json& j, DailyDay& out, bool& known) {
    out = DailyDay{};
    std::string state;
    const bool read = read_record(
        j, {
               {"day", Need::Required, [&](const json& v) { return read_unsigned(v, out.day); }},
               {"state", Need::Required,
                [&](const json& v) {
                    if (!v.is_string()) return false;
                    state = v.get<std::string>();
                    return true;
                }},
               {"time", Need::Optional, [&](const json& v) { return read_time(v, out.time); }},
               {"solved_at", Need::Optional,
                [&](const json& v) { return read_f64(v, out.solved_at); }},
               {"digits", Need::Optional,
                [&](const json& v) { return read_digits_text(v, out.digits); }},
           });
    if (!read) return false;
    known = false;
    for (const auto& [value, name] : DAY_STATE_NAMES) {
        if (name == state) {
            out.state = value;
            known = true;
        }
    }
    if (!std::isfinite(out.solved_at) || out.solved_at < 0) out.solved_at = 0;
    return true;
}

// Reads an entry in exactly the form write_history gives it: keys in their order, no spaces, no
// escapes, numbers as the writer spells them. That is nearly every entry there is, and reading it
// straight into an Entry is many times faster than building a JSON tree first, which matters for
// a history file of many thousands of entries. Whatever this reader turns down goes to the
// general one, so the two only have to agree on what this one accepts.
class CompactEntry {
  public:
    CompactEntry(std::string_view text, std::size_t at)
        : begin_(text.data()), p_(text.data() + at), end_(text.data() + text.size()) {}

    // Where the entry ends, or none when it is not in the compact form.
    std::optional<std::size_t> read(Entry& out) {
        Puzzle& puzzle = out.puzzle;
        const bool read =
            literal(R"({"puzzle":{"digits":)") && digits(puzzle.digits) &&
            literal(R"(,"solution":)") && tokens(puzzle.solution) && literal(R"(,"target":)") &&
            signed_integer(puzzle.target) && literal(R"(,"ops":)") && ops(puzzle.ops) &&
            literal(R"(},"solved":)") && (literal("null") || tokens(out.solved.emplace())) &&
            literal(R"(,"streak":)") && unsigned_integer(out.streak) &&
            literal(R"(,"started":)") && number(out.started) && literal(R"(,"time":)") &&
            time(out.time) && literal(R"(,"daily":)") &&
            (literal("null") || unsigned_integer(out.daily.emplace())) && literal("}");
        if (!read) return std::nullopt;
        return static_cast<std::size_t>(p_ - begin_);
    }

  private:
    bool literal(std::string_view text) {
        if (static_cast<std::size_t>(end_ - p_) < text.size() ||
            std::memcmp(p_, text.data(), text.size()) != 0) {
            return false;
        }
        p_ += text.size();
        return true;
    }
    bool digit_here() const { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; }

    // A JSON integer without sign; a leading zero stands alone, so "07" fails at the 7.
    template <class Unsigned>
    bool unsigned_integer(Unsigned& out) {
        if (!digit_here()) return false;
        const char* first = p_;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (digit_here()) ++p_;
        }
        const auto [last, ec] = std::from_chars(first, p_, out);
        return ec == std::errc{} && last == p_;
    }
    bool signed_integer(int64_t& out) {
        const char* first = p_;
        // "-0" is an integer that only the general reader turns into 0.
        if (literal("-") && (!digit_here() || *p_ == '0')) return false;
        uint64_t magnitude = 0;
        if (!unsigned_integer(magnitude)) return false;
        const auto [last, ec] = std::from_chars(first, p_, out);
        return ec == std::errc{} && last == p_;
    }
    // A JSON number with a fraction or an exponent, as the writer spells every float. The
    // library reads those with a correctly rounded conversion, and so does from_chars.
    bool number(double& out) {
        const char* first = p_;
        literal("-");
        uint64_t whole = 0;
        // A long run of digits overflows here and goes to the general reader.
        if (!unsigned_integer(whole)) return false;
        bool fraction = false;
        bool exponent = false;
        if (literal(".")) {
            if (!digit_here()) return false;
            while (digit_here()) ++p_;
            fraction = true;
        }
        if (literal("e") || literal("E")) {
            if (!literal("+")) literal("-");
            if (!digit_here()) return false;
            while (digit_here()) ++p_;
            exponent = true;
        }
        if (!fraction && !exponent) return false;
        const auto [last, ec] = std::from_chars(first, p_, out);
        return ec == std::errc{} && last == p_ && std::isfinite(out);
    }
    bool time(std::optional<float>& out) {
        if (literal("null")) return true;
        double wide = 0;
        if (!number(wide)) return false;
        out = time_from(wide);
        return true;
    }
    bool op(Op& out) {
        for (Op candidate : OPERATOR_ORDER) {
            const std::string_view name = op_name(candidate);
            if (static_cast<std::size_t>(end_ - p_) > name.size() + 1 && p_[0] == '"' &&
                std::memcmp(p_ + 1, name.data(), name.size()) == 0 && p_[name.size() + 1] == '"') {
                p_ += name.size() + 2;
                out = candidate;
                return true;
            }
        }
        return false;
    }
    bool token(Token& out) {
        if (literal(R"({"Digit":)")) {
            uint8_t d = 0;
            if (!unsigned_integer(d)) return false;
            out = Token::digit(d);
        } else if (literal(R"({"Op":)")) {
            Op o{};
            if (!op(o)) return false;
            out = Token::op(o);
        } else {
            return false;
        }
        return literal("}");
    }
    template <class T, class Item>
    bool list(std::vector<T>& out, Item&& item) {
        out.clear();
        if (!literal("[")) return false;
        if (literal("]")) return true;
        do {
            T value{};
            if (!item(value)) return false;
            out.push_back(value);
        } while (literal(","));
        return literal("]");
    }
    bool tokens(Row& out) {
        return list(out, [&](Token& t) { return token(t); });
    }
    bool digits(std::vector<uint8_t>& out) {
        return list(out, [&](uint8_t& d) { return unsigned_integer(d); });
    }
    bool ops(std::vector<Op>& out) {
        return list(out, [&](Op& o) { return op(o); });
    }

    const char* begin_;
    const char* p_;
    const char* end_;
};

bool json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && json_space(text[at])) ++at;
    return at;
}

bool delimits(char c) {
    return json_space(c) || c == ',' || c == ']' || c == '}' || c == '[' || c == '{' || c == '"';
}

// Where the JSON value that starts at `at` ends, going by its brackets and strings alone (the
// value is read properly later), or npos when it runs off the end of the text, is empty, or the
// scan has used up `budget`, the bytes it may still look at.
std::size_t value_end(std::string_view text, std::size_t at, std::size_t& budget) {
    const std::size_t limit = at + std::min(budget, text.size() - at);
    std::size_t end = std::string_view::npos;
    std::size_t i = at;
    const char first = text[at];
    if (first == '{' || first == '[' || first == '"') {
        std::size_t depth = 0;
        bool in_string = false;
        for (; i < limit; ++i) {
            const char c = text[i];
            if (in_string) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    in_string = false;
                    if (depth == 0) {
                        end = i + 1;
                        break;
                    }
                }
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                end = i + 1;
                break;
            }
        }
    } else {
        while (i < limit && !delimits(text[i])) ++i;
        if (i > at && (i < limit || limit == text.size())) end = i;
    }
    budget -= std::min(budget, i - at + 1);
    return end;
}

// Hands every entry of a history document that reads to `keep` (with whether there was damage
// before it); true when the text was a well-formed history whose
// every entry read. A damaged text is read as far as it goes: an entry that does not read is
// skipped, and where the array itself is broken (cut off, overwritten in part) the reading picks
// up again at the next entry in the form the game writes.
template <class Keep>
bool read_entries(std::string_view text, Keep&& keep) {
    constexpr std::string_view ENTRY_START = R"({"puzzle":)";
    constexpr std::size_t npos = std::string_view::npos;
    bool whole = true;
    // Scans that run far and find nothing end the reading once they have looked at every byte a
    // few times over, so no text keeps the start waiting.
    std::size_t budget = 3 * text.size() + 4096;
    const auto pick_up = [&](std::size_t from) {
        whole = false;
        const std::size_t found = text.find(ENTRY_START, std::min(from, text.size()));
        return found == npos ? text.size() : found;
    };

    std::size_t at = skip_space(text, 0);
    if (at < text.size() && text[at] == '[') {
        at = skip_space(text, at + 1);
        if (at < text.size() && text[at] == ']') return skip_space(text, at + 1) == text.size();
    } else {
        at = pick_up(at);
    }
    while (at < text.size()) {
        Entry entry;
        std::size_t end = npos;
        if (const auto compact = CompactEntry(text, at).read(entry)) {
            end = *compact;
            keep(std::move(entry), !whole);
        } else {
            end = value_end(text, at, budget);
            if (end == npos) {
                if (budget == 0) return false;
                at = pick_up(at + 1);
                continue;
            }
            entry = Entry{};
            const auto doc = parse_json(text.substr(at, end - at), DuplicateKeys::Poison);
            if (doc && read_entry(*doc, entry)) {
                keep(std::move(entry), !whole);
            } else {
                whole = false;
                // An entry that lost a closing bracket runs on over the entries after it, until
                // some later bracket happens to close it: those are read on their own.
                const std::size_t next = text.substr(0, end).find(ENTRY_START, at + 1);
                if (next != npos) {
                    at = next;
                    continue;
                }
            }
        }
        at = skip_space(text, end);
        if (at < text.size() && text[at] == ',') {
            at = skip_space(text, at + 1);
        } else if (at < text.size() && text[at] == ']') {
            // What follows the end of the array is not part of it, not even entries that read:
            // they would be the rest of an older file that a shorter one was written over.
            return whole && skip_space(text, at + 1) == text.size();
        } else {
            at = pick_up(at);
        }
    }
    return false;
}

template <class T, class Read>
std::optional<T> read_document(std::string_view text, Read&& read) {
    auto doc = parse_json(text, DuplicateKeys::Poison);
    if (!doc) return std::nullopt;
    try {
        T value{};
        if (!read(*doc, value)) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

SavedGame saved_game(const GameState& state) {
    SavedGame game;
    game.puzzle = state.puzzle;
    game.row.reserve(state.row.size());
    for (const Slot& slot : state.row) game.row.push_back(slot.token);
    game.phase = state.phase;
    game.stats = state.stats;
    game.started = state.started;
    game.taken = state.taken;
    game.challenge = state.challenge;
    game.daily_day = state.daily_day;
    game.daily_of = state.daily_of;
    game.settings = state.settings;
    game.show_total = state.show_total;
    game.detour = state.detour;
    game.retry_of = state.retry_of;
    game.paused_daily = state.paused_daily;
    return game;
}

std::string write_game(const SavedGame& game) {
    return Writer().game(game).take();
}

std::string write_game(const GameState& state) {
    return write_game(saved_game(state));
}

std::string write_history(std::span<const Entry> history) {
    Writer writer;
    writer.array(history, [&](const Entry& e) { writer.entry(e); });
    return writer.take();
}

std::string write_daily_record(std::span<const DailyDay> record) {
    Writer writer;
    writer.array(record, [&](const DailyDay& d) { writer.day(d); });
    return writer.take();
}

std::optional<DailyRecord> read_daily_record(std::string_view text) {
    try {
        DailyRecord record;
        const bool read = parse_json_array(text, DuplicateKeys::Poison, [&](json&& item) {
            DailyDay day;
            bool known = true;
            if (!read_day(item, day, known)) return false;
            if (known) note_day(record, std::move(day));
            return true;
        });
        if (!read) return std::nullopt;
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DailyRecord> read_history_days(std::string_view text) {
    try {
        DailyRecord record;
        const bool read = parse_json_array(text, DuplicateKeys::Poison, [&](json&& item) {
            Entry entry;
            if (!read_entry(item, entry)) return false;
            if (std::optional<DailyDay> day = day_of_entry(entry)) {
                note_day(record, std::move(*day));
            }
            return true;
        });
        if (!read) return std::nullopt;
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<SavedGame> read_game(std::string_view text) {
    return read_document<SavedGame>(text, read_saved_game);
}

HistoryRead salvage_history(std::string_view text) {
    HistoryRead out;
    // Only the last HISTORY_LIMIT entries that read are kept, so a long file costs no more
    // memory than the history the game keeps.
    std::deque<Entry> kept;
    // For each class of matching puzzles (target and sorted digits), the longest time among
    // the entries dropped: the kept ones start from it, as if the whole history were there
    // when their times are made to never improve on an earlier solve.
    std::map<std::pair<int64_t, std::vector<uint8_t>>, float> dropped;
    std::pair<int64_t, std::vector<uint8_t>> key;
    const auto keep = [&](Entry&& entry, bool resumed) {
        // Past damage the reading may have come upon the rest of an older copy of the file,
        // whose entries are already here.
        if (resumed && std::find(kept.begin(), kept.end(), entry) != kept.end()) return;
        kept.push_back(std::move(entry));
        if (kept.size() <= HISTORY_LIMIT) return;
        const Entry& oldest = kept.front();
        if (oldest.time) {
            key.first = oldest.puzzle.target;
            key.second.assign(oldest.puzzle.digits.begin(), oldest.puzzle.digits.end());
            std::sort(key.second.begin(), key.second.end());
            auto found = dropped.find(key);
            if (found == dropped.end()) {
                dropped.emplace(key, *oldest.time);
            } else {
                found->second = std::max(found->second, *oldest.time);
            }
        }
        kept.pop_front();
    };
    try {
        out.damaged = !read_entries(text, keep);
    } catch (const std::exception&) {
        // Out of memory on the way: what was read so far stands, the rest is lost.
        out.damaged = true;
    }
    out.entries.assign(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    if (!dropped.empty()) {
        for (Entry& entry : out.entries) {
            if (!entry.time) continue;
            key.first = entry.puzzle.target;
            key.second.assign(entry.puzzle.digits.begin(), entry.puzzle.digits.end());
            std::sort(key.second.begin(), key.second.end());
            auto found = dropped.find(key);
            if (found != dropped.end()) entry.time = std::max(*entry.time, found->second);
        }
    }
    return out;
}

std::optional<std::vector<Entry>> read_history(std::string_view text) {
    HistoryRead read = salvage_history(text);
    if (read.damaged) return std::nullopt;
    return std::move(read.entries);
}

std::string_view read_theme(std::string_view text) {
    if (text == "dark") return "dark";
    if (text == "white") return "white";
    return "autumn";
}

std::optional<std::string_view> chosen_theme(std::string_view text) {
    for (std::string_view name : {"autumn", "dark", "white"}) {
        if (text == name) return name;
    }
    return std::nullopt;
}

void save_theme(Host& host, std::optional<std::string_view> name) {
    const std::optional<std::string_view> chosen = name ? chosen_theme(*name) : std::nullopt;
    if (chosen) {
        host.save(THEME_KEY, *chosen);
    } else {
        host.remove(THEME_KEY);
    }
}

void save_game(Host& host, const GameState& state) {
    host.save(GAME_KEY, write_game(state));
}

void save_history(Host& host, const GameState& state) {
    // The record first: a history saved without it would leave days that only a later start
    // files again.
    host.save(DAILY_KEY, write_daily_record(state.daily_record));
    host.save(HISTORY_KEY, write_history(state.history));
}

}  // namespace tallyrow
