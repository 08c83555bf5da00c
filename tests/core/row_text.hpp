/*
 * Test helpers that convert between rows and short strings. row reads one token per character and
 * text writes a row back in the same alphabet, so a round trip keeps the string. digit_text prints
 * a bare digit list, letting results be compared as strings such as "3*4".
 */
#pragma once

#include <string>
#include <string_view>

#include "core/eval.hpp"

namespace tallyrow::testing {

// "42-7" as a row: digit characters become digits, "+-*/" operators.
inline Row row(std::string_view text) {
    Row r;
    for (char c : text) {
        switch (c) {
            case '+':
                r.push_back(Token::op(Op::Add));
                break;
            case '-':
                r.push_back(Token::op(Op::Sub));
                break;
            case '*':
                r.push_back(Token::op(Op::Mul));
                break;
            case '/':
                r.push_back(Token::op(Op::Div));
                break;
            default:
                // Any other character is taken as a digit, its value its distance from '0'.
                r.push_back(Token::digit(static_cast<uint8_t>(c - '0')));
                break;
        }
    }
    return r;
}

inline std::string text(const Row& r) {
    std::string s;
    for (const Token& t : r) {
        // A token is either a digit or an operator, so each non-digit reaches the switch, which
        // covers the four Op values row produces.
        if (t.is_digit()) {
            s += static_cast<char>('0' + t.as_digit());
            continue;
        }
        switch (t.as_op()) {
            case Op::Add:
                s += '+';
                break;
            case Op::Sub:
                s += '-';
                break;
            case Op::Mul:
                s += '*';
                break;
            case Op::Div:
                s += '/';
                break;
        }
    }
    return s;
}

inline std::string digit_text(const std::vector<uint8_t>& digits) {
    std::string s;
    for (uint8_t d : digits) s += static_cast<char>('0' + d);
    return s;
}

}  // namespace tallyrow::testing
