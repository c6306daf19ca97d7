/*
 * Cuts one source line into tokens for the parser, which walks them by index without checking the
 * length. Tokenize therefore closes each list with an End token, even for an empty line. The first
 * character of a token picks its branch, and digits go through ParseNumber. A Bad token stops the
 * scan, so it is always the last one before End, where the caller looks for it.
 */
#include "asm/asm_lexer.h"

#include <cctype>

namespace asm51 {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?'; }
bool IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// A number with the dialect's suffixes, or the C form 0x...; false when a digit does not fit.
bool ParseNumber(std::string_view text, uint32_t &value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else {
        switch (std::toupper(static_cast<unsigned char>(text.back()))) {
        case 'H': base = 16; break;
        case 'B': base = 2; break;
        case 'O':
        case 'Q': base = 8; break;
        case 'D': base = 10; break;
        default: break;
        }
        if (!std::isdigit(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    }
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (d < 0 || d >= base) return false;
        v = v * base + d;
        // Checked after each digit, so v is below 2^32 before the next multiplication and the
        // 64-bit product cannot overflow.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

} // namespace

std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Reached only between tokens, so a ';' inside quotes does not start a comment.
        if (c == ';') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        // Tested before digits, so a hexadecimal number must begin with a digit: FFH is a name,
        // 0FFH is 255.
        if (IsNameStart(c)) {
            size_t j = i;
            while (j < line.size() && IsNameChar(line[j])) ++j;
            t.kind = Tok::Name;
            t.text.assign(line.substr(i, j - i));
            for (char &ch : t.text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
            t.text.assign(line.substr(i, j - i));
            t.kind = ParseNumber(t.text, t.value) ? Tok::Number : Tok::Bad;
            i = j;
        } else if (c == '\'') {
            // Bad until the closing quote is found; an unclosed string thus stays Bad and swallows
            // the rest of the line. A doubled quote adds one quote and goes on.
            t.kind = Tok::Bad;
            for (size_t j = i + 1; j < line.size(); ++j) {
                if (line[j] != '\'') {
                    t.text += line[j];
                } else if (j + 1 < line.size() && line[j + 1] == '\'') {
                    t.text += '\'';
                    ++j;
                } else {
                    t.kind = Tok::String;
                    i = j + 1;
                    break;
                }
            }
            if (t.kind == Tok::Bad) i = line.size();
        } else if (c == '$') {
            t.kind = Tok::Dollar;
            ++i;
        } else if (std::string_view("+-*/(),:#@.=").find(c) != std::string_view::npos) {
            t.kind = Tok::Punct;
            t.text = c;
            ++i;
        } else {
            t.kind = Tok::Bad;
            t.text = c;
            i = line.size();
        }
        out.push_back(std::move(t));
        if (out.back().kind == Tok::Bad) break;
    }
    out.push_back(Token{});
    return out;
}

} // namespace asm51
