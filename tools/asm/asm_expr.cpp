// Expressions of the assembler: numbers, names, '$', the arithmetic, logical and relational
// operators, HIGH and LOW, and the bit selection byte.bit. A relocatable value (a segment offset or
// an external) allows only what a fixup can carry: adding or subtracting a number, the difference
// of two places in one segment, and HIGH or LOW of the whole.
#include <climits>

#include "asm/assembler.h"

namespace asm51 {

namespace {

// Values are 32 bits wide; arithmetic wraps around instead of overflowing.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Binary operators by precedence level, lowest first.
const std::vector<std::vector<std::string>> kLevels = {
    {"OR", "XOR"}, {"AND"}, {"EQ", "NE", "LT", "LE", "GT", "GE"}, {"+", "-"}, {"*", "/", "MOD", "SHL", "SHR"}};

// Only Name and Punct tokens can be operators, so a quoted 'OR' stays an operand. op is written on
// a match and is otherwise left as it was.
bool OperatorAt(const Token &t, const std::vector<std::string> &ops, std::string &op) {
    if (t.kind != Tok::Name && t.kind != Tok::Punct) return false;
    for (const std::string &o : ops)
        if (t.text == o) {
            op = o;
            return true;
        }
    return false;
}

} // namespace

// Leaves pos on the first token that is not part of the expression, so the caller has to test for
// the end or a comma itself. The list must close with an End token, because toks[pos] is read
// without a length check.
Value Assembler::Expression(const std::vector<Token> &toks, size_t &pos, int line) {
    return Binary(toks, pos, line, 0);
}

// Each level reads its operands one level higher, so tighter operators are combined first: in
// 2+3*4 the right operand of '+' comes back as 12. The loop groups equal levels from the left, so
// 10-3-2 is (10-3)-2 = 5. Past the last level Unary takes over.
Value Assembler::Binary(const std::vector<Token> &toks, size_t &pos, int line, int level) {
    if (level == static_cast<int>(kLevels.size())) return Unary(toks, pos, line);
    Value left = Binary(toks, pos, line, level + 1);
    std::string op;
    while (OperatorAt(toks[pos], kLevels[level], op)) {
        ++pos;
        Value right = Binary(toks, pos, line, level + 1);
        left = Combine(op, left, right, line);
    }
    return left;
}

// Prefix operators bind tighter than the binary ones: HIGH 1234H+1 is 12H+1 = 13H, and
// HIGH(1234H+1) is 12H.
Value Assembler::Unary(const std::vector<Token> &toks, size_t &pos, int line) {
    const Token &t = toks[pos];
    if (IsPunct(t, '-') || IsPunct(t, '+') || (t.kind == Tok::Name && t.text == "NOT")) {
        const char which = t.kind == Tok::Name ? '~' : t.text[0];
        ++pos;
        Value v = Unary(toks, pos, line);
        if (which == '+') return v;
        // No fixup can carry a negated or complemented address. After the report the value goes on
        // as a plain number, so the operators around it do not report the same operand again.
        if (v.base != Value::Absolute) {
            if (v.known && !quiet_) diags_.Report(D_BAD_RELOCATION, line);
            v.base = Value::Absolute;
        }
        // Negating in 64 bits keeps the most negative number from overflowing; Wrap brings it back
        // to itself.
        v.num = which == '-' ? Wrap(-static_cast<int64_t>(v.num)) : ~v.num;
        return v;
    }
    if (t.kind == Tok::Name && (t.text == "HIGH" || t.text == "LOW")) {
        const bool high = t.text == "HIGH";
        ++pos;
        Value v = Unary(toks, pos, line);
        if (v.base == Value::Absolute) {
            v.num = high ? (v.num >> 8) & 0xFF : v.num & 0xFF;
        } else if (v.select != Value::Whole) {
            if (v.known && !quiet_) diags_.Report(D_BAD_RELOCATION, line);
        } else {
            // The final address is not known here, so num keeps the whole offset and select
            // records which byte is wanted. Resolve accepts such a value only for an 8-bit
            // immediate.
            v.select = high ? Value::High : Value::Low;
        }
        return v;
    }
    return Primary(toks, pos, line);
}

Value Assembler::Primary(const std::vector<Token> &toks, size_t &pos, int line) {
    Value v;
    const Token &t = toks[pos];
    if (t.kind == Tok::Number) {
        v.num = static_cast<int32_t>(t.value);
        ++pos;
    } else if (t.kind == Tok::String && t.text.size() <= 2 && !t.text.empty()) {
        // The first character becomes the high byte: 'AB' gives 4142H. Longer and empty strings
        // are not numbers and end in the syntax report below.
        for (unsigned char c : t.text) v.num = (v.num << 8) | c;
        ++pos;
    } else if (t.kind == Tok::Dollar) {
        // '$' reads dollar_ and dollarSegment_. Line sets them for the statement at hand and
        // Resolve sets them again for each pending operand, so both passes see the address that
        // belongs to the text.
        if (dollarSegment_ < 0) {
            if (!quiet_) diags_.Report(D_NO_SEGMENT, line);
        } else if (segments_[dollarSegment_].absolute) {
            v.num = static_cast<int32_t>(segments_[dollarSegment_].base + dollar_);
        } else {
            v.base = Value::Segment;
            v.index = static_cast<uint16_t>(dollarSegment_);
            v.num = static_cast<int32_t>(dollar_);
        }
        ++pos;
    } else if (IsPunct(t, '(')) {
        ++pos;
        v = Binary(toks, pos, line, 0);
        if (!IsPunct(toks[pos], ')')) {
            if (!quiet_) diags_.Report(D_SYNTAX, line);
            v.known = false;
            return v;
        }
        ++pos;
    } else if (t.kind == Tok::Name) {
        auto it = symbols_.find(t.text);
        ++pos;
        if (it == symbols_.end() || (it->second.kind == SymbolInfo::Label && it->second.line == 0)) {
            if (!quiet_) diags_.Report(D_UNDEFINED_SYMBOL, line, t.text);
            v.known = false;
        } else if (it->second.kind == SymbolInfo::SegmentName) {
            // A segment's name stands for its start (this module's part of it).
            const SegmentInfo &seg = segments_[it->second.value.index];
            if (seg.absolute) {
                v.num = static_cast<int32_t>(seg.base);
            } else {
                v.base = Value::Segment;
                v.index = it->second.value.index;
            }
        } else {
            // The stored value is taken with its base and index, so a name equated to a
            // relocatable place stays relocatable.
            v = it->second.value;
        }
    } else {
        if (!quiet_) diags_.Report(D_SYNTAX, line);
        v.known = false;
        // The End token is not stepped over, otherwise the next read of toks[pos] would run past
        // the list.
        if (t.kind != Tok::End) ++pos;
        return v;
    }
    // The dot binds tighter than any prefix operator, and the bit is itself a primary, so a name
    // or a parenthesis may stand there: P1.3 is 90H+3 = 93H.
    if (IsPunct(toks[pos], '.')) { // byte.bit
        ++pos;
        Value bit = Primary(toks, pos, line);
        return BitSelect(v, bit, line);
    }
    return v;
}

// The bit address of bit n of a bit-addressable byte: 20H..2FH in the internal RAM, or an SFR
// whose address is a multiple of 8.
Value Assembler::BitSelect(Value byte, Value bit, int line) {
    Value v;
    v.known = byte.known && bit.known;
    if (!v.known) return v;
    if (bit.base != Value::Absolute || bit.num < 0 || bit.num >= kBitsPerByte) {
        if (!quiet_) diags_.Report(D_OUT_OF_RANGE, line);
        v.known = false;
        return v;
    }
    if (byte.base != Value::Absolute) {
        // A byte of a bit-addressable segment: the linker converts its address, the offset
        // carries the byte's offset times 8 plus the bit.
        if (byte.base != Value::Segment || byte.select != Value::Whole ||
            segments_[byte.index].reloc != RL_BITADDRESSABLE) {
            if (!quiet_) diags_.Report(D_BAD_RELOCATION, line);
            v.known = false;
            return v;
        }
        // Byte 2, bit 3 of the segment becomes offset 2*8+3 = 19, counted in bits. convertedBit
        // marks the value as already being in that unit.
        v = byte;
        v.num = Wrap(static_cast<int64_t>(byte.num) * kBitsPerByte + bit.num);
        v.convertedBit = true;
        return v;
    }
    if (byte.num >= 0 && byte.num < kBitAreaFirst) {
        // The compiler's form of a bit of the bit area: its bit address divided by 8, and the bit.
        v.num = Wrap(static_cast<int64_t>(byte.num) * kBitsPerByte + bit.num);
    } else if (byte.num >= kBitAreaFirst && byte.num <= kBitAreaLast) {
        // 25H.3 gives 5*8+3 = 43, the same bit address that 5.3 gives in the branch above; 2FH.7
        // gives 127, the last of the area.
        v.num = (byte.num - kBitAreaFirst) * kBitsPerByte + bit.num;
    } else if (byte.num >= kSfrFirst && byte.num <= kSfrLast && byte.num % kBitsPerByte == 0) {
        v.num = byte.num + bit.num;
    } else {
        if (!quiet_) diags_.Report(D_OUT_OF_RANGE, line);
        v.known = false;
    }
    return v;
}

// An unknown operand makes the result unknown without a further report, since the place that found
// it unknown has already reported it unless quiet_ is set.
Value Assembler::Combine(const std::string &op, Value a, Value b, int line) {
    Value v;
    v.known = a.known && b.known;
    if (!v.known) return v;
    const bool relA = a.base != Value::Absolute, relB = b.base != Value::Absolute;
    // HIGH and LOW must come last: LOW(BUF+1) can be carried by a fixup, but LOW BUF+1 adds to a
    // selected byte and is reported.
    if (a.select != Value::Whole || b.select != Value::Whole) {
        if (!quiet_) diags_.Report(D_BAD_RELOCATION, line);
        v.known = false;
        return v;
    }
    if (op == "+" && !(relA && relB)) {
        // Copying the relocatable side keeps its base and index; only the number changes.
        v = relA ? a : b;
        v.num = Wrap(static_cast<int64_t>(a.num) + b.num);
        return v;
    }
    if (op == "-" && (!relB || (relA && a.base == b.base && a.index == b.index))) {
        // Two places in one segment move together, so their distance is a plain number: offsets 12
        // and 5 give 7 wherever the linker puts the segment.
        v = relB ? Value{} : a;
        v.num = Wrap(static_cast<int64_t>(a.num) - b.num);
        return v;
    }
    if (relA || relB) {
        if (!quiet_) diags_.Report(D_BAD_RELOCATION, line);
        v.known = false;
        return v;
    }
    const int32_t x = a.num, y = b.num;
    // The 64-bit copies keep products, and the most negative number divided by -1, from
    // overflowing before Wrap cuts them to 32 bits.
    const int64_t wx = x, wy = y;
    if ((op == "/" || op == "MOD") && y == 0) {
        if (!quiet_) diags_.Report(D_DIVIDE_BY_ZERO, line);
        v.known = false;
        return v;
    }
    // Shift counts outside 0..31 give 0, as C++ does not define such shifts. SHR shifts in zeros,
    // so -1 SHR 28 is 15. Relations compare signed values and give kTrue or 0.
    if (op == "+")
        v.num = Wrap(wx + wy);
    else if (op == "-")
        v.num = Wrap(wx - wy);
    else if (op == "*")
        v.num = Wrap(wx * wy);
    else if (op == "/")
        v.num = Wrap(wx / wy);
    else if (op == "MOD")
        v.num = Wrap(wx % wy);
    else if (op == "SHL")
        v.num = y >= 32 || y < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(x) << y);
    else if (op == "SHR")
        v.num = y >= 32 || y < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(x) >> y);
    else if (op == "AND")
        v.num = x & y;
    else if (op == "OR")
        v.num = x | y;
    else if (op == "XOR")
        v.num = x ^ y;
    else if (op == "EQ")
        v.num = x == y ? kTrue : 0;
    else if (op == "NE")
        v.num = x != y ? kTrue : 0;
    else if (op == "LT")
        v.num = x < y ? kTrue : 0;
    else if (op == "LE")
        v.num = x <= y ? kTrue : 0;
    else if (op == "GT")
        v.num = x > y ? kTrue : 0;
    else if (op == "GE")
        v.num = x >= y ? kTrue : 0;
    return v;
}

} // namespace asm51
