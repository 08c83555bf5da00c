#include "game/store/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tallyrow {
namespace {

// Lays out the shortest digits the way most JSON writers do: plain notation for moderate
// exponents, with ".0" on whole values, scientific otherwise.
template <class Float>
void append_float(std::string& out, Float value, int max_plain, int min_plain) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc{}) {
        out += "null";
        return;
    }
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e_pos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exp_text = text.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    // value = digits × 10^k; kk is the position of the decimal point relative to the digits.
    const int n = static_cast<int>(digits.size());
    const int kk = exponent + 1;
    const int k = kk - n;
    if (k >= 0 && kk <= max_plain) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= max_plain) {
        out.append(digits, 0, static_cast<std::size_t>(kk));
        out += '.';
        out.append(digits, static_cast<std::size_t>(kk));
    } else if (kk > min_plain && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits.front();
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
}

using json = nlohmann::json;

// Deepest valid document: game › history › entry › puzzle › solution › token, six containers.
constexpr std::size_t MAX_DEPTH = 64;

// Builds the document tree from the library's event parser, which never recurses. The builder
// stops descending at MAX_DEPTH and only counts brackets below that.
class Builder {
  public:
    explicit Builder(DuplicateKeys duplicates, const std::function<bool(json&&)>* each = nullptr)
        : duplicates_(duplicates), each_(each) {}

    json take() { return std::move(root_); }

    bool null() { return value(json(nullptr)); }
    bool boolean(bool v) { return value(json(v)); }
    bool number_integer(json::number_integer_t v) { return value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return value(json(v)); }
    bool string(json::string_t& v) { return value(json(std::move(v))); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        if (skipping_ > 0) return true;
        Frame& frame = frames_.back();
        json& object = *frame.node;
        auto found = object.find(name);
        if (found != object.end() && duplicates_ == DuplicateKeys::Poison) {
            frame.duplicates.push_back(name);
        }
        slot_ = &object[name];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    struct Frame {
        json* node;
        std::vector<std::string> duplicates;
    };

    // Puts a finished value where the parser is: the root, the end of an array or the member
    // named by the last key.
    json* place(json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *frames_.back().node;
        if (each_ && frames_.size() == 1) {
            element_ = std::move(v);
            return &element_;
        }
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    bool value(json&& v) {
        if (skipping_ > 0) return true;
        if (each_ && frames_.empty()) return false;  // not an array
        place(std::move(v));
        return frames_.size() == 1 && each_ ? hand_over() : true;
    }

    bool open(json&& container) {
        if (each_ && frames_.empty() && !container.is_array()) return false;
        if (skipping_ > 0 || frames_.size() >= MAX_DEPTH) {
            if (skipping_++ == 0) place(json(json::value_t::discarded));
            return true;
        }
        // An array's element keeps its address while it is open: nothing else joins that array
        // until it closes.
        frames_.push_back(Frame{place(std::move(container)), {}});
        return true;
    }

    bool close() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        Frame& frame = frames_.back();
        for (const std::string& name : frame.duplicates) {
            (*frame.node)[name] = json(json::value_t::discarded);
        }
        frames_.pop_back();
        return frames_.size() == 1 && each_ ? hand_over() : true;
    }

    // A finished element of the streamed array goes to the caller and is not kept.
    bool hand_over() {
        json element = std::move(element_);
        element_ = json();
        return (*each_)(std::move(element));
    }

    DuplicateKeys duplicates_;
    const std::function<bool(json&&)>* each_;  // set: the root is an array streamed to it
    json element_;                             // the streamed array's element being read
    json root_;
    std::vector<Frame> frames_;
    json* slot_ = nullptr;
    std::size_t skipping_ = 0;
};

}  // namespace

void append_f64(std::string& out, double value) {
    append_float(out, value, 16, -5);
}

void append_f32(std::string& out, float value) {
    append_float(out, value, 13, -6);
}

bool parse_json_array(std::string_view text, DuplicateKeys duplicates,
                      const std::function<bool(json&&)>& each) {
    if (text.starts_with("\xEF\xBB\xBF")) return false;
    if (text.find('\0') != std::string_view::npos) return false;
    try {
        Builder builder(duplicates, &each);
        return json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                               /*strict=*/true, /*ignore_comments=*/false);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<json> parse_json(std::string_view text, DuplicateKeys duplicates) {
    // The library skips a byte-order mark; a stored document never starts with one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // The library stops reading at a NUL byte, which would let anything after it pass unseen.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    try {
        Builder builder(duplicates);
        const bool ok = json::sax_parse(text.begin(), text.end(), &builder,
                                        json::input_format_t::json, /*strict=*/true,
                                        /*ignore_comments=*/false);
        if (!ok) return std::nullopt;
        return builder.take();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tallyrow
