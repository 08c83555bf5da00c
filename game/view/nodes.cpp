// What every screen's nodes are made of: the list builder, the panel around a screen's nodes, the
// row and numbers in words. Each screen builds its own nodes beside its drawing.
#include "game/view/nodes.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "game/view/text.hpp"

namespace tallyrow {

Rect bounding(const Rect& a, const Rect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rect{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

std::size_t open_panel(NodeList& list, const Layout& layout, std::string title,
                       const Rect& title_box) {
    const std::size_t panel = list.open(NodeRole::Panel, title,
                                        Rect{0, 0, layout.width, layout.height}, "panel " + title);
    list.text("title " + title, title, title_box).heading = true;
    return panel;
}

void open_screen(NodeList& list, const Layout& layout, std::string id, std::string name) {
    list.open(NodeRole::Panel, std::move(name), Rect{0, 0, layout.width, layout.height},
              std::move(id));
}

std::string number_in_words(int64_t value) {
    if (value >= 0) return std::to_string(value);
    return fill(tr_context("negative number", "minus {1}"),
                {std::to_string(0 - static_cast<uint64_t>(value))});
}

std::string value_in_words(const Ratio& value) {
    const std::string shown = display_value(value);
    if (shown.empty() || shown.front() != '-') return shown;
    return fill(tr_context("negative number", "minus {1}"), {shown.substr(1)});
}

std::string spoken_text(std::string_view text) {
    static constexpr std::string_view DOT = "\u00B7", DASH = "\u2013";
    const auto trim_back = [](std::string& out) {
        while (!out.empty() && out.back() == ' ') out.pop_back();
    };
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(DOT)) {
            trim_back(out);
            out += ", ";
            i += DOT.size();
            while (i < text.size() && text[i] == ' ') ++i;
        } else if (rest.starts_with(DASH)) {
            trim_back(out);
            out += ' ';
            // TRANSLATORS: between the two ends of a range as a screen reader says it: "0:20
            // to 0:30".
            out += tr_context("range", "to");
            out += ' ';
            i += DASH.size();
            while (i < text.size() && text[i] == ' ') ++i;
        } else if (text[i] == '(') {
            trim_back(out);
            if (!out.empty()) out += ", ";
            ++i;
        } else if (text[i] == ')') {
            ++i;
        } else {
            out += text[i++];
        }
    }
    return out;
}

Rect top_left_box(const Layout& layout) {
    const float x = layout.side_left + 0.4f * layout.header_size();
    const float room = std::max(layout.header_button(Header::Menu).x - x - layout.gap, 0.0f);
    return Rect{x, layout.header_y, room, layout.header_size()};
}

Rect block_rect(Point at, float edge) {
    return Rect{at.x, at.y, edge, edge};
}

void add_close(NodeList& list, const Layout& layout) {
    list.control(NodeRole::Button, std::string(tr("Close")), layout.header_button(Header::Primary),
                 control::HeaderButton{Header::Primary})
        .key_binding = "Escape";
}

const char* operator_name(Op op) {
    switch (op) {
        case Op::Mul:
            return tr_context("operator", "times").data();
        case Op::Div:
            return tr_context("operator", "divided by").data();
        case Op::Add:
            return tr_context("operator", "plus").data();
        case Op::Sub:
            return tr_context("operator", "minus").data();
    }
    return "";
}

const char* operator_sign(Op op) {
    switch (op) {
        case Op::Mul:
            return "\u00D7";
        case Op::Div:
            return "\u00F7";
        case Op::Add:
            return "+";
        case Op::Sub:
            // The minus sign, not the hyphen a reader calls "dash".
            return "\u2212";
    }
    return "";
}

std::size_t character_count(std::string_view text) {
    // Every byte but a UTF-8 continuation byte starts a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::size_t caret_character(std::span<const Token> row, std::size_t gap) {
    gap = std::min(gap, row.size());
    const std::size_t before = character_count(row_in_words(row.first(gap)));
    // The space after the words before it, but for the first block and after the last.
    return gap == 0 || gap == row.size() ? before : before + 1;
}

std::size_t caret_gap(std::span<const Token> row, std::size_t character) {
    // A gap begins at the space before its block: that space is the gap itself.
    const auto begins = [&](std::size_t gap) {
        const std::size_t at = caret_character(row, gap);
        return gap == 0 || gap == row.size() ? at : at - 1;
    };
    std::size_t gap = 0;
    while (gap < row.size() && begins(gap + 1) <= character) ++gap;
    return gap;
}

std::string row_in_words(std::span<const Token> row) {
    std::string words;
    for (const Token& token : row) {
        if (!words.empty()) words += ' ';
        if (token.is_digit()) {
            words += static_cast<char>('0' + token.as_digit() % 10);
        } else {
            words += operator_name(token.as_op());
        }
    }
    return words;
}

}  // namespace tallyrow
