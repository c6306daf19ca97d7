// Integer constant expressions of #if, #elif and #line: 32-bit values with an unsigned flag,
// C precedence, short-circuit && || and ?:, "defined", C character constants; a conditional
// nested unparenthesised in another's operand gives warning 323.
#include <cctype>
#include <cstring>

#include "preprocessor/preprocessor_state.h"

namespace {

// Turns the text of a condition into a number in one pass, with no syntax tree. Next() keeps one
// current token, and a recursive descent from Conditional() to Primary() computes each Value while
// it parses. A Value is 32 bits in v, with u telling whether they are read as unsigned. Operands
// that C would not evaluate are still parsed, and unevaluated_ lets Apply() accept a zero divisor
// in them. An error sets failed_ and ends the token stream, so the open calls unwind, and
// Evaluate() then reports it once for both entry points at the end.
struct Value {
    int32_t v = 0;
    bool u = false;
};

// Numbered from 256 because op_ also holds single-character operators as their own character
// codes, and the two must not collide.
enum Op : int { OP_NONE = 0, OP_LE = 256, OP_GE, OP_EQ, OP_NE, OP_SHL, OP_SHR, OP_ANDAND, OP_OROR };

enum TokenKind { TK_NUMBER, TK_NAME, TK_OP, TK_END, TK_BAD };

// Nested parentheses, conditionals and unary operators are parsed by recursion; deeper nesting
// than this is refused as an invalid expression instead of exhausting the stack.
constexpr int kMaxIfNesting = 256;

class IfParser {
  public:
    // Reads the first token, since the parse steps expect the current token to be loaded already.
    // The text is kept by reference and must outlive the parser.
    explicit IfParser(const std::string &text) : s_(text) { Next(); }

    // Parses one expression; false after an error.
    bool Parse(Value &result) {
        result = Conditional();
        return !failed_;
    }
    // Where the expression ended; a character that is no token there is an error.
    size_t Stop() const { return start_; }
    // Needed besides the result of Parse(): in "1 @" the value 1 parses without failure and only
    // the token after it is bad.
    bool StoppedAtBadCharacter() const { return kind_ == TK_BAD; }
    // A conditional stood unparenthesised in an operand of another.
    bool NestedConditional() const { return nestedConditional_; }

  private:
    const std::string &s_;
    size_t pos_ = 0;
    size_t start_ = 0; // where the current token begins
    TokenKind kind_ = TK_END;
    int op_ = OP_NONE;
    Value number_;
    std::string name_;
    bool failed_ = false;
    bool quiet_ = false;             // no warnings after a "defined"
    int unevaluated_ = 0;            // inside the operand that && || ?: do not evaluate
    int nesting_ = 0;                // open recursive parses (Nested)
    bool inBranch_ = false;          // parsing an operand of ?: outside parentheses
    bool nestedConditional_ = false; // a ?: met there

    // Forcing TK_END makes every later IsOp() test false, so loops stop and callers return without
    // reading on.
    Value Fail() {
        failed_ = true;
        kind_ = TK_END;
        return {};
    }

    // Gives 0 past the end, so lookahead needs no length checks. The unsigned result keeps bytes
    // above 127 from reaching isxdigit as negative numbers.
    unsigned char At(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }

    void Next() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || static_cast<unsigned char>(s_[pos_]) == kNoExpandMark))
            ++pos_;
        start_ = pos_;
        unsigned char c = At(pos_);
        // A double quote ends the expression without an error. In `10 "a.c"` Stop() gives 3, the
        // position of the quote, and the caller can go on from there.
        if (c == 0 || c == '"') {
            kind_ = TK_END;
            return;
        }
        if (IsDigit(c)) return LexNumber();
        if (c == '\'') return LexChar();
        if (IsIdentStart(c)) {
            kind_ = TK_NAME;
            name_.clear();
            while (IsIdentChar(At(pos_))) name_.push_back(static_cast<char>(s_[pos_++]));
            return;
        }
        kind_ = TK_OP;
        unsigned char d = At(pos_ + 1);
        static const struct {
            char a, b;
            int op;
        } pairs[] = {{'<', '=', OP_LE},  {'>', '=', OP_GE},  {'=', '=', OP_EQ},     {'!', '=', OP_NE},
                     {'<', '<', OP_SHL}, {'>', '>', OP_SHR}, {'&', '&', OP_ANDAND}, {'|', '|', OP_OROR}};
        // Pairs go before single characters; otherwise "<=" would give '<' and then a '=', which
        // is no operator alone.
        for (const auto &p : pairs)
            if (c == p.a && d == p.b) {
                op_ = p.op;
                pos_ += 2;
                return;
            }
        // strchr would also match the terminating zero, but c is not 0 here because that case has
        // returned above.
        if (std::strchr("+-*/%<>!~&|^?:()", c)) {
            op_ = c;
            ++pos_;
            return;
        }
        kind_ = TK_BAD;
    }

    void LexNumber() {
        uint64_t value = 0;
        bool overflow = false, badDigit = false;
        unsigned base = 10;
        if (At(pos_) == '0' && (At(pos_ + 1) == 'x' || At(pos_ + 1) == 'X')) {
            base = 16;
            pos_ += 2;
            if (!std::isxdigit(At(pos_))) badDigit = true;
        } else if (At(pos_) == '0') {
            base = 8;
        }
        for (;; ++pos_) {
            unsigned char c = At(pos_);
            unsigned digit;
            if (IsDigit(c))
                digit = c - '0';
            else if (base == 16 && std::isxdigit(c))
                digit = (c | 0x20) - 'a' + 10;
            else
                break;
            if (digit >= base) badDigit = true;
            value = value * base + digit;
            // Kept as a flag because a long run of digits can wrap the 64-bit value back into
            // range.
            if (value > 0xFFFFFFFFu) overflow = true;
        }
        bool isUnsigned = false, isLong = false;
        // Takes one U and one L in either order. In "10LL" the second L stays unread, and the
        // check below then rejects the number.
        for (int i = 0; i < 2; ++i) {
            unsigned char c = At(pos_);
            if ((c == 'u' || c == 'U') && !isUnsigned)
                isUnsigned = true;
            else if ((c == 'l' || c == 'L') && !isLong)
                isLong = true;
            else
                break;
            ++pos_;
        }
        // A fraction, an exponent, an F suffix or any other glued character makes no integer.
        if (badDigit || overflow || IsIdentChar(At(pos_)) || At(pos_) == '.') {
            kind_ = TK_BAD;
            return;
        }
        kind_ = TK_NUMBER;
        number_.v = static_cast<int32_t>(static_cast<uint32_t>(value));
        // A value over 0x7FFFFFFF is unsigned even in decimal and without a suffix: 4294967295 is
        // stored as v = -1 with u set.
        number_.u = isUnsigned || value > 0x7FFFFFFFu;
    }

    void LexChar() {
        ++pos_;
        int count = 0;
        uint32_t value = 0;
        while (At(pos_) != '\'') {
            unsigned char c = At(pos_);
            if (c == 0 || c == '\n') {
                kind_ = TK_BAD;
                return;
            }
            ++pos_;
            // Escape() consumes the escaped character, so the quote in '\'' does not end the loop.
            if (c == '\\') c = Escape();
            value = c;
            ++count;
        }
        ++pos_;
        if (count != 1) {
            kind_ = TK_BAD;
            return;
        }
        kind_ = TK_NUMBER;
        // '\377' is 255 as a byte and becomes -1 here.
        number_.v = static_cast<int8_t>(value); // plain char is signed
        number_.u = false;
    }

    // The character of an escape sequence; the backslash has been read.
    unsigned char Escape() {
        unsigned char c = At(pos_);
        if (c >= '0' && c <= '7') {
            unsigned v = 0;
            for (int i = 0; i < 3 && At(pos_) >= '0' && At(pos_) <= '7'; ++i) v = v * 8 + (At(pos_++) - '0');
            return static_cast<unsigned char>(v);
        }
        // Without a hex digit after it, \x falls through to the default case and means a plain x.
        if (c == 'x' && std::isxdigit(At(pos_ + 1))) {
            ++pos_;
            unsigned v = 0;
            // Takes all the hex digits that follow and keeps the low 8 bits: '\x141' gives 0x41.
            while (std::isxdigit(At(pos_))) {
                unsigned char h = At(pos_++);
                v = v * 16 + (IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            return static_cast<unsigned char>(v);
        }
        // Nothing is consumed at the end of the text, so LexChar() meets the 0 next and rejects
        // the constant.
        if (c == 0) return '\\';
        ++pos_;
        switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'v': return '\v';
        case 'b': return '\b';
        case 'r': return '\r';
        case 'f': return '\f';
        case 'a': return '\a';
        default: return c;
        }
    }

    bool IsOp(int op) const { return kind_ == TK_OP && op_ == op; }

    // Runs one recursive parse step within the nesting limit.
    template <typename Step> Value Nested(Step step) {
        // The count falls again on return, so it limits depth and not the total number of
        // parentheses. The outermost Conditional() uses one step, which leaves room for 255 nested
        // pairs.
        if (nesting_ == kMaxIfNesting) return Fail();
        ++nesting_;
        Value v = step();
        --nesting_;
        return v;
    }

    Value Conditional() {
        return Nested([this] { return ConditionalBody(); });
    }

    Value ConditionalBody() {
        Value cond = LogicalOr();
        if (!IsOp('?')) return cond;
        // Must run before inBranch_ is set below, as it asks about the enclosing conditional. "1 ?
        // 2 : 3 ? 4 : 5" sets the flag at the second '?'.
        nestedConditional_ = nestedConditional_ || inBranch_;
        Next();
        bool pick = cond.v != 0;
        const bool outer = inBranch_;
        inBranch_ = true;
        // A counter and not a flag, so that leaving an inner skipped operand does not end an outer
        // one. With it "1 ? 5 : 1 / 0" gives 5.
        unevaluated_ += !pick;
        Value a = Conditional();
        unevaluated_ -= !pick;
        if (!IsOp(':')) return Fail();
        Next();
        unevaluated_ += pick;
        Value b = Conditional();
        unevaluated_ -= pick;
        inBranch_ = outer;
        Value r = pick ? a : b;
        // The operand not chosen still decides the signedness: "(1 ? -1 : 0u) > 0" compares
        // 0xFFFFFFFF with 0 and is true.
        r.u = a.u || b.u;
        return r;
    }

    Value LogicalOr() {
        Value left = LogicalAnd();
        while (IsOp(OP_OROR)) {
            Next();
            // The right side is parsed even when the left decides, because its tokens must be
            // consumed; a syntax error there still fails the whole expression.
            bool decided = left.v != 0;
            unevaluated_ += decided;
            Value right = LogicalAnd();
            unevaluated_ -= decided;
            left = {decided || right.v != 0, false};
        }
        return left;
    }

    Value LogicalAnd() {
        Value left = Binary(0);
        while (IsOp(OP_ANDAND)) {
            Next();
            bool decided = left.v == 0;
            unevaluated_ += decided;
            Value right = Binary(0);
            unevaluated_ -= decided;
            left = {!decided && right.v != 0, false};
        }
        return left;
    }

    // The left-associative levels from | down to * / %.
    static int Level(int op) {
        switch (op) {
        case '|': return 0;
        case '^': return 1;
        case '&': return 2;
        case OP_EQ:
        case OP_NE: return 3;
        case '<':
        case '>':
        case OP_LE:
        case OP_GE: return 4;
        case OP_SHL:
        case OP_SHR: return 5;
        case '+':
        case '-': return 6;
        case '*':
        case '/':
        case '%': return 7;
        // Matches no level, so tokens such as ')' , ':' and && end the loops in Binary().
        default: return -1;
        }
    }

    // The right operand is parsed one level tighter and the loop folds to the left, so "10 - 4 -
    // 3" is (10 - 4) - 3 = 3.
    Value Binary(int level) {
        if (level > 7) return Unary();
        Value left = Binary(level + 1);
        while (kind_ == TK_OP && Level(op_) == level) {
            // Saved because Next() overwrites op_.
            int op = op_;
            Next();
            Value right = Binary(level + 1);
            if (failed_) return {};
            left = Apply(op, left, right);
        }
        return left;
    }

    Value Apply(int op, Value a, Value b) {
        // Sums and products are formed in uint32_t, where wrapping is defined; signed overflow in
        // C++ is not.
        uint32_t x = static_cast<uint32_t>(a.v), y = static_cast<uint32_t>(b.v);
        bool u = a.u || b.u;
        auto make = [](uint32_t v, bool unsignedFlag) { return Value{static_cast<int32_t>(v), unsignedFlag}; };
        auto truth = [](bool t) { return Value{t ? 1 : 0, false}; };
        switch (op) {
        case '|': return make(x | y, u);
        case '^': return make(x ^ y, u);
        case '&': return make(x & y, u);
        case OP_EQ: return truth(x == y);
        case OP_NE: return truth(x != y);
        case '<': return truth(u ? x < y : a.v < b.v);
        case '>': return truth(u ? x > y : a.v > b.v);
        case OP_LE: return truth(u ? x <= y : a.v <= b.v);
        case OP_GE: return truth(u ? x >= y : a.v >= b.v);
        // The mask keeps the count below 32, as C++ requires: "1 << 33" gives 2. Only the left
        // operand decides the signedness of a shift.
        case OP_SHL: return make(x << (y & 31), a.u);
        case OP_SHR: return a.u ? make(x >> (y & 31), true) : Value{a.v >> (y & 31), false};
        case '+': return make(x + y, u);
        case '-': return make(x - y, u);
        case '*': return make(x * y, u);
        default: break;
        }
        // Division and remainder.
        if (y == 0) {
            if (unevaluated_) return {0, u};
            return Fail();
        }
        if (u) return make(op == '/' ? x / y : x % y, true);
        // This quotient does not fit in int32_t and can trap on the host. It is reached by
        // "(-2147483647 - 1) / -1" and wraps to INT32_MIN, with remainder 0.
        if (a.v == INT32_MIN && b.v == -1) return make(op == '/' ? x : 0, false);
        return Value{op == '/' ? a.v / b.v : a.v % b.v, false};
    }

    Value Unary() {
        if (kind_ == TK_OP && (op_ == '+' || op_ == '-' || op_ == '!' || op_ == '~')) {
            int op = op_;
            Next();
            // Counted as nesting because a long run of signs recurses just as parentheses do.
            Value v = Nested([this] { return Unary(); });
            uint32_t x = static_cast<uint32_t>(v.v);
            switch (op) {
            case '-': return {static_cast<int32_t>(0u - x), v.u};
            case '!': return {v.v == 0, false};
            case '~': return {static_cast<int32_t>(~x), v.u};
            default: return v;
            }
        }
        return Primary();
    }

    Value Primary() {
        if (kind_ == TK_NUMBER) {
            // Copied first, since Next() may load another number into number_.
            Value v = number_;
            Next();
            return v;
        }
        if (IsOp('(')) {
            Next();
            // Parentheses make a conditional inside an operand the dialect's form.
            const bool outer = inBranch_;
            inBranch_ = false;
            Value v = Conditional();
            inBranch_ = outer;
            if (!IsOp(')')) return Fail();
            Next();
            return v;
        }
        if (kind_ != TK_NAME) return Fail();
        if (name_ == "defined") return Defined();
        if (name_ == "sizeof") return Fail();
        // A name that is still here counts as signed 0. The warning also comes in operands that
        // are not evaluated.
        if (!quiet_) QueuePreprocMessage(322, SEV_WARNING, "unknown identifier");
        Next();
        return {};
    }

    Value Defined() {
        // Stays set for the rest of the expression: "defined(A) && B" gives no warning for B,
        // while "B && defined(A)" does.
        quiet_ = true;
        Next();
        bool paren = IsOp('(');
        if (paren) Next();
        if (kind_ != TK_NAME) return Fail();
        RecordMacroRef(name_, CurrentLine(), false);
        // Looked up before Next(), which can replace name_.
        bool defined = LookupMacro(name_.c_str(), false) != nullptr;
        Next();
        if (paren) {
            if (!IsOp(')')) return Fail();
            Next();
        }
        return {defined ? 1 : 0, false};
    }
};

// Evaluates `text`; on an error queues 308 and reports the whole text as consumed.
bool Evaluate(const std::string &text, size_t *stop, Value &value) {
    IfParser parser(text);
    bool ok = parser.Parse(value) && !parser.StoppedAtBadCharacter();
    *stop = ok ? parser.Stop() : text.size();
    if (!ok) QueuePreprocMessage(308, SEV_ERROR, "invalid integer const expression");
    // Not this dialect's #if form (its operands hold no conditional without parentheses): warned,
    // and the value is C's.
    if (ok && parser.NestedConditional()) ExtraCharacters();
    return ok;
}

} // namespace

// An error gives 0, the same as a false condition; only the queued message tells them apart.
int EvalIfCondition(const std::string &text, size_t *stop) {
    Value v;
    return Evaluate(text, stop, v) && v.v != 0 ? 1 : 0;
}

long EvalLineNumber(const std::string &text, size_t *stop) {
    Value v;
    if (!Evaluate(text, stop, v)) return -1;
    // Going through uint32_t keeps large unsigned values positive where long has 64 bits.
    return v.u ? static_cast<long>(static_cast<uint32_t>(v.v)) : v.v;
}
