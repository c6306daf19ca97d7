// Tokens of one source line of the assembler dialect. Names are compared without regard to case:
// every name token carries its upper-case form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace asm51 {

enum class Tok : uint8_t {
    End,    // end of the line (a ';' comment ends it too)
    Name,   // letters, digits, '_' and '?', not starting with a digit
    Number, // 0x1F, 1FH, 101B, 17O, 17Q, 10D, 10
    String, // 'text' with '' for a quote
    Dollar, // the location counter
    Punct,  // one of + - * / ( ) , : # @ . = and '<' '>' pairs
    Bad     // a character or number the dialect does not have
};

struct Token {
    Tok kind = Tok::End;
    std::string text; // names upper-cased; string contents; the punctuation
    uint32_t value = 0;
};

inline bool IsPunct(const Token &t, char c) { return t.kind == Tok::Punct && t.text[0] == c; }

// Splits a line into tokens; a bad character ends the list with a Bad token.
std::vector<Token> Tokenize(std::string_view line);

} // namespace asm51
