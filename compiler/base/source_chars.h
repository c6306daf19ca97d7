// Character classes of C source text, shared by the preprocessor and the lexer.
#pragma once

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool IsIdentStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsIdentChar(int c) { return IsIdentStart(c) || IsDigit(c); }
