// The lexer: turns the lines of the expanded text into tokens for the parser. Keywords come
// from a hash of 127 buckets; identifiers are told from typedef names through the symbol table
// and the typedef-name flag that the parser maintains.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"

struct ExprNode;

constexpr int kTokenTextSize = 511; // token text kept for diagnostics (510 characters)
constexpr int kMaxIdentifierLength = 255;
constexpr size_t kMaxStringLength = 65530;
constexpr int kKeywordBuckets = 127;
constexpr int kKeywordCount = 57;

// Token codes shared with the grammar.
enum TokenCode : int {
    TOK_EOF = 0,
    TOK_ERROR = 256,
    TOK_CONSTANT = 257,
    TOK_STRING = 258,
    TOK_IDENTIFIER = 259,
    TOK_TYPEDEF_NAME = 260,
    TOK_STRUCT = 289,
    TOK_UNION = 290,
    TOK_ENUM = 293,
    TOK_ELLIPSIS = 313,
    TOK_ASM = 335,
    TOK_FAR = 337,
    TOK_SYSCALL = 338,
    TOK_ACC = 339,
};

// Value of the token just read.
struct TokenValueRec {
    ExprNode *expr;     // constants
    const char *name;   // identifiers (interned)
    TypeRec *type;      // typedef names
    const char *string; // string literals: 16-bit count (characters + 1), characters, NUL
};

extern TokenValueRec TokenValue;
extern char TokenText[kTokenTextSize + 1];
extern uint16_t TokenLine;
extern bool TypedefNameFlag; // an identifier that names a typedef is a TYPEDEF-NAME
extern bool StatementLatch;  // latch the next token's line as the statement line
extern const char *AsmText;  // rest of the line after __asm (pool 4)

int NextToken();
const char *TokenName(int token);
void InitKeywords();
// Token code of a keyword available under the current settings, else 0.
int LookupKeyword(const char *name, size_t length);
// Length of a string literal value (characters, without the terminating zero).
inline size_t StringLiteralLength(const char *value) {
    return static_cast<size_t>(static_cast<uint8_t>(value[0]) | (static_cast<uint8_t>(value[1]) << 8)) - 1;
}
inline const char *StringLiteralChars(const char *value) { return value + 2; }

void ResetLexer();
