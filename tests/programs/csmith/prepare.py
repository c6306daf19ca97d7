#!/usr/bin/env python3
"""Prepares a program that csmith generated (16-bit int, platform.info) for the 8051 dialect and for
the reference roads: the same text builds with tamsk, SDCC, avr-gcc and the host's C compiler.

    prepare.py [--xdata] [--verbose] CSMITH.c > PROGRAM.c

- The safe-math helpers the program calls are written into it, sized for 16-bit int (csmith's
  own runtime header is not part of the Debian package, and its helpers assume 32-bit int).
- The printf of the array indices becomes a call of print_indexN (support/csmith_crc.c), which
  prints through the serial port; --verbose prints every hashed value with its checksum.
- What the dialect refuses is written in the form it takes, with the same meaning:
  `!(relation)` used as a value becomes `(0 == (relation))`; `(1 ^ 0)` and the other bitwise
  operations of the constants 0 and 1 become their value; a relation with an unsigned long
  constant reads the constant from a const variable; a local array's initialiser that is not
  made of constants (the address of a local) becomes assignments behind the block's
  declarations.
- --xdata places the file-scope variables and the local arrays in XDATA (CSMITH_XDATA, empty on
  the reference roads): SMALL has 128 bytes of DATA for them, the locals, the registers and the
  stack.
"""
import re
import sys

# The types of the safe-math helpers: name -> (bits, signed).
TYPES = {
    "int8_t": (8, True),
    "int16_t": (16, True),
    "int32_t": (32, True),
    "uint8_t": (8, False),
    "uint16_t": (16, False),
    "uint32_t": (32, False),
}

# The width of int: an operand narrower than int is promoted to it, one as wide as long is not.
INT_BITS = 16
LONG_BITS = 32

HELPER_RE = re.compile(
    r"\bsafe_(unary_minus|add|sub|mul|div|mod|lshift|rshift)_func_(u?int(?:8|16|32)_t)_([su])(?:_([su]))?\b"
)


def limits(type_name):
    bits, signed = TYPES[type_name]
    stem = type_name[:-2].upper()
    return (stem + "_MIN" if signed else "0"), stem + "_MAX"


def promoted_bits(type_name):
    """The width an operand of this type is computed in: int for the narrower types."""
    return LONG_BITS if TYPES[type_name][0] == LONG_BITS else INT_BITS


def wide_type(type_name):
    """A signed type that holds every sum and product of two values of a narrower type."""
    return "int16_t" if TYPES[type_name][0] == 8 else "int32_t"


def helper(op, type_name, left_sign, right_sign):
    """The text of one helper: the result of the operation, or the left operand where C leaves
    the result undefined (overflow of a signed type, division by zero, a shift count out of
    range), as csmith's own helpers do."""
    name = "safe_%s_func_%s_%s%s" % (op, type_name, left_sign, "_" + right_sign if right_sign else "")
    lo, hi = limits(type_name)
    bits, signed = TYPES[type_name]
    t = type_name
    if op == "unary_minus":
        body = "(si == %s) ? si : -si" % lo if signed else "-ui"
        param = "si" if signed else "ui"
        return "static %s %s(%s %s)\n{\n    return %s;\n}\n" % (t, name, t, param, body)
    if op in ("lshift", "rshift"):
        count_type = "int16_t" if right_sign == "s" else "uint16_t"
        width = promoted_bits(t)
        out_of_range = []
        if signed:
            out_of_range.append("(left < 0)")
        if right_sign == "s":
            out_of_range.append("(right < 0)")
        out_of_range.append("(right >= %d)" % width)
        if op == "lshift":
            out_of_range.append("(left > (%s >> right))" % hi)
        shift = "<<" if op == "lshift" else ">>"
        return "static %s %s(%s left, %s right)\n{\n    return (%s) ? left : (left %s right);\n}\n" % (
            t, name, t, count_type, " || ".join(out_of_range), shift)
    a, b = ("si1", "si2") if signed else ("ui1", "ui2")
    params = "%s %s, %s %s" % (t, a, t, b)
    if op in ("div", "mod"):
        sign = "/" if op == "div" else "%"
        undefined = "(%s == 0)" % b
        if signed:
            undefined += " || ((%s == %s) && (%s == -1))" % (a, lo, b)
        return "static %s %s(%s)\n{\n    return (%s) ? %s : (%s %s %s);\n}\n" % (
            t, name, params, undefined, a, a, sign, b)
    sign = {"add": "+", "sub": "-", "mul": "*"}[op]
    if not signed:
        # Unsigned arithmetic wraps; the operands of a product are made unsigned int first, as
        # two uint8_t promoted to a 16-bit int may overflow it.
        if op == "mul" and bits < LONG_BITS:
            return "static %s %s(%s)\n{\n    return (unsigned int)%s * (unsigned int)%s;\n}\n" % (
                t, name, params, a, b)
        return "static %s %s(%s)\n{\n    return %s %s %s;\n}\n" % (t, name, params, a, sign, b)
    if bits < LONG_BITS:
        # The exact result in a wider type, then compared with the type's range.
        w = wide_type(t)
        return ("static %s %s(%s)\n{\n    %s r = (%s)%s %s (%s)%s;\n"
                "    return ((r < %s) || (r > %s)) ? %s : (%s)r;\n}\n") % (
            t, name, params, w, w, a, sign, w, b, lo, hi, a, t)
    # 32 bits: no wider type; the operands decide whether the result fits.
    if op == "add":
        undefined = "((%s > 0) && (%s > %s - %s)) || ((%s < 0) && (%s < %s - %s))" % (
            b, a, hi, b, b, a, lo, b)
    elif op == "sub":
        undefined = "((%s < 0) && (%s > %s + %s)) || ((%s > 0) && (%s < %s + %s))" % (
            b, a, hi, b, b, a, lo, b)
    else:
        undefined = (
            "((%(a)s > 0) && (%(b)s > 0) && (%(a)s > %(hi)s / %(b)s)) || "
            "((%(a)s > 0) && (%(b)s <= 0) && (%(b)s < %(lo)s / %(a)s)) || "
            "((%(a)s <= 0) && (%(b)s > 0) && (%(a)s < %(lo)s / %(b)s)) || "
            "((%(a)s < 0) && (%(b)s < 0) && (%(b)s < %(hi)s / %(a)s))") % {
                "a": a, "b": b, "hi": hi, "lo": lo}
    return "static %s %s(%s)\n{\n    return (%s) ? %s : (%s %s %s);\n}\n" % (
        t, name, params, undefined, a, a, sign, b)


def safe_math(text):
    """The helpers the program calls, each once, in the order of their names."""
    seen = sorted(set(m.group(0) for m in HELPER_RE.finditer(text)))
    out = []
    for name in seen:
        m = HELPER_RE.fullmatch(name)
        out.append(helper(m.group(1), m.group(2), m.group(3), m.group(4)))
    return "\n".join(out)


PRINTF_RE = re.compile(r'printf\("index = ((?:\[%d\])+)\\n", ([^;]*)\);')


def print_indices(text):
    def call(m):
        return "print_index%d(%s);" % (m.group(1).count("%d"), m.group(2))
    return PRINTF_RE.sub(call, text)


GLOBAL_RE = re.compile(r"^(static\s+|const\s+|volatile\s+)*(?:struct\s+S\d+|u?int\d+_t|long)\b[^=;(]*?\b(g_\d+|__undefined)\b")


def in_xdata(lines):
    """File-scope variable definitions with CSMITH_XDATA before the name."""
    out = []
    for line in lines:
        m = GLOBAL_RE.match(line)
        if m:
            start = m.start(2)
            line = line[:start] + "CSMITH_XDATA " + line[start:]
        out.append(line)
    return out


# Tokens of csmith's expressions: names and numbers, the operators of two characters, others.
TOKEN_RE = re.compile(r"[A-Za-z_]\w*|0[xX][0-9A-Fa-f]+\w*|\d+\w*|<<=|>>=|<<|>>|<=|>=|==|!=|&&|\|\||->|\+\+|--|[-+*/%&|^]=|\S")
RELATIONS = {"<", ">", "<=", ">="}
# Operators whose result is a truth value: ! of an operand whose top level holds one becomes bit.
TRUTH_OPERATORS = {"<", ">", "<=", ">=", "==", "!=", "&&", "||", "!"}


def unsigned_long_constant(token):
    """Whether an integer constant has type unsigned long with 16-bit int (C89's rules: a
    decimal constant without suffix is int, long, unsigned long; an octal or hexadecimal one int,
    unsigned int, long, unsigned long; U adds unsigned, L makes it at least long)."""
    m = re.fullmatch(r"(0[xX][0-9A-Fa-f]+|0[0-7]*|[1-9]\d*)([uUlL]*)", token)
    if not m:
        return False
    value = int(m.group(1), 0) if not re.fullmatch(r"0[0-7]+", m.group(1)) else int(m.group(1), 8)
    suffix = m.group(2).lower()
    unsigned, long_ = "u" in suffix, "l" in suffix
    decimal = not m.group(1).startswith("0")
    if not long_ and value < 2 ** 15 and not unsigned:
        return False
    if not long_ and value < 2 ** 16 and (unsigned or not decimal):
        return False
    if value < 2 ** 31 and not unsigned:
        return False
    return True


def matching(tokens, i):
    """The index of the parenthesis that closes the one at i."""
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j] == "(":
            depth += 1
        elif tokens[j] == ")":
            depth -= 1
            if depth == 0:
                return j
    sys.exit("prepare.py: unbalanced parentheses")


def truth_valued(tokens):
    """Whether an operand's top level holds a relation, equality, logical operator or !."""
    depth = 0
    for t in tokens:
        if t == "(":
            depth += 1
        elif t == ")":
            depth -= 1
        elif depth == 0 and t in TRUTH_OPERATORS:
            return True
    return False


def rewrite_not(tokens):
    """!(E) with a truth-valued E, which the dialect types as a bit that arithmetic and relations
    refuse, becomes (0 == (E)): the same int value."""
    out = []
    i = 0
    while i < len(tokens):
        if tokens[i] == "!" and i + 1 < len(tokens) and tokens[i + 1] == "(":
            end = matching(tokens, i + 1)
            inner = tokens[i + 2:end]
            if truth_valued(inner):
                out += ["(", "0", "==", "("] + rewrite_not(inner) + [")", ")"]
                i = end + 1
                continue
        out.append(tokens[i])
        i += 1
    return out


BIT_CONSTANT_RE = re.compile(r"([01])([uUlL]*)")


def fold_bit_constants(tokens):
    """(A op B) of two constants 0 or 1 and &, | or ^, which the dialect types as a bit that
    relations, %, unary minus and *= refuse, becomes its value, (1 ^ 0) (1): the constant that C's
    int (or the operands' unsigned or long type, kept by the suffix) holds."""
    operations = {"&": lambda a, b: a & b, "|": lambda a, b: a | b, "^": lambda a, b: a ^ b}
    out = list(tokens)
    changed = True
    while changed:
        changed = False
        for i in range(len(out) - 4):
            a, b = BIT_CONSTANT_RE.fullmatch(out[i + 1]), BIT_CONSTANT_RE.fullmatch(out[i + 3])
            if out[i] == "(" and out[i + 4] == ")" and out[i + 2] in operations and a and b:
                suffixes = (a.group(2) + b.group(2)).lower()
                suffix = ("U" if "u" in suffixes else "") + ("L" if "l" in suffixes else "")
                value = operations[out[i + 2]](int(a.group(1)), int(b.group(1)))
                # The parentheses go too, so that an enclosing operation folds, unless they
                # are a call's.
                call = i > 0 and re.fullmatch(r"\w+|\)|\]", out[i - 1])
                folded = "%d%s" % (value, suffix)
                out[i:i + 5] = ["(", folded, ")"] if call else [folded]
                changed = True
                break
    return out


def constant_span(tokens, i):
    """The first and last index of the widest parenthesised group around token i that holds only
    constants and operators ((4294967294U | 0U) folds to an unsigned long constant too), or i, i."""
    first, last = i, i
    while True:
        depth, open_ = 0, first - 1
        while open_ >= 0 and (tokens[open_] != "(" or depth > 0):
            depth += {")": 1, "(": -1}.get(tokens[open_], 0)
            open_ -= 1
        if open_ < 0:
            return first, last
        close = matching(tokens, open_)
        if any(re.match(r"[A-Za-z_]", t) for t in tokens[open_ + 1:close]):
            return first, last
        first, last = open_, close


def constant_operands(tokens, constants):
    """An unsigned long constant that is an operand of a relation, alone or in a constant
    expression, is read from a const variable (a relation between a long and an unsigned long
    constant is error 292 in the dialect)."""
    out = list(tokens)
    for i, t in enumerate(tokens):
        if not unsigned_long_constant(t):
            continue
        first, last = constant_span(tokens, i)
        left = first - 1
        while left >= 0 and tokens[left] == "(":
            left -= 1
        right = last + 1
        while right < len(tokens) and tokens[right] == ")":
            right += 1
        if (left >= 0 and tokens[left] in RELATIONS) or (right < len(tokens) and tokens[right] in RELATIONS):
            if t not in constants:
                constants[t] = "csmith_constant_%d" % len(constants)
            out[i] = constants[t]
    return out


def join(tokens):
    return " ".join(tokens)


DECLARATION_RE = re.compile(r"^\s*((const|volatile|static)\s+)*(u?int\d+_t|int|struct\s+S\d+)\b")
# What makes an initialiser other than an address constant: a local's name, or a variable as an
# index (&g_7[g_40]).
NOT_CONSTANT_RE = re.compile(r"\b([lp]_\d+|[ijk])\b|\[[^\]]*[A-Za-z_]")
LOCAL_ARRAY_NAME_RE = re.compile(r"^([^=]*?)\b(l_\d+\s*\[)")
LOCAL_ARRAY_RE = re.compile(r"^(\s*)(.*?)\b(l_\d+)((?:\[\d+\])+)\s*=\s*(\{.*\});\s*$")


def split_elements(init):
    """The elements of a brace initialiser {a,b,...} at its top level."""
    assert init[0] == "{" and init[-1] == "}"
    parts, depth, start = [], 0, 1
    for k, ch in enumerate(init[1:-1], 1):
        if ch in "{(":
            depth += 1
        elif ch in "})":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(init[start:k].strip())
            start = k + 1
    parts.append(init[start:-1].strip())
    return parts


def element_assignments(name, dims, init):
    """name[i]...[k] = element; for each element of an array initialiser."""
    if not dims:
        return ["%s = %s;" % (name, init)]
    out = []
    for k, element in enumerate(split_elements(init)):
        out += element_assignments("%s[%d]" % (name, k), dims[1:], element)
    return out


def local_declarations(lines, xdata):
    """An array initialiser that is not made of constants (an address of a local, an element with
    a variable index: error 247, as C89 wants) becomes the array's declaration and assignments of
    its elements behind the declarations of its block; a const array loses its const, to be
    assigned. With xdata, local arrays go to XDATA (a SMALL function's locals share 128 bytes of
    DATA with the registers and the stack), the memory word after the const that goes."""
    out, pending = [], []
    for line in lines:
        if DECLARATION_RE.match(line):
            m = LOCAL_ARRAY_RE.match(line)
            if m and NOT_CONSTANT_RE.search(m.group(5)):
                indent, declared, name, dims, init = m.groups()
                declared = re.sub(r"\s*\bconst\s*$", "", declared.rstrip()) + " "
                line = "%s%s%s%s;" % (indent, declared, name, dims)
                pending += [indent + a for a in element_assignments(name, re.findall(r"\d+", dims), init)]
            if xdata:
                line = LOCAL_ARRAY_NAME_RE.sub(r"\1CSMITH_XDATA \2", line, count=1)
        elif pending:
            out += pending
            pending = []
        out.append(line)
    return out


def prepare(text, xdata, verbose):
    lines = text.split("\n")
    # The file-scope variables: the lines between csmith's section comments.
    try:
        first = lines.index("/* --- GLOBAL VARIABLES --- */")
        last = lines.index("/* --- FORWARD DECLARATIONS --- */")
        functions = lines.index("/* --- FUNCTIONS --- */")
    except ValueError:
        sys.exit("prepare.py: not a csmith program")
    if xdata:
        lines[first:last] = in_xdata(lines[first:last])
        lines = [("static long CSMITH_XDATA __undefined;" if l == "static long __undefined;" else l)
                 for l in lines]
    # The functions: the dialect's forms, line by line (csmith writes each statement and each
    # declaration on a line of its own).
    constants = {}
    body = []
    for line in local_declarations(lines[functions:], xdata):
        code, comment = line, ""
        if "/*" in line:
            code, comment = line[:line.index("/*")], line[line.index("/*"):]
        if '"' not in code and re.search(r"[!<>]|\b\d", code):
            indent = code[:len(code) - len(code.lstrip())]
            tokens = TOKEN_RE.findall(code)
            rewritten = constant_operands(fold_bit_constants(rewrite_not(tokens)), constants)
            if rewritten != tokens:
                line = indent + join(rewritten) + " " + comment
        body.append(line.rstrip())
    memory = "CSMITH_XDATA " if xdata else ""
    declarations = ["static const uint32_t %s%s = %s;" % (memory, name, value)
                    for value, name in constants.items()]
    lines = lines[:functions] + declarations + body
    text = print_indices("\n".join(lines))
    if verbose:
        text = re.sub(r"int print_hash_value = 0 ?;", "int print_hash_value = 1;", text)
    include = '#include "csmith.h"\n'
    if include not in text:
        sys.exit("prepare.py: no csmith.h include")
    helpers = "/* --- SAFE MATH (prepare.py, 16-bit int) --- */\n" + safe_math(text)
    return text.replace(include, include + "\n" + helpers, 1)


def main():
    args = sys.argv[1:]
    xdata = "--xdata" in args
    verbose = "--verbose" in args
    files = [a for a in args if not a.startswith("--")]
    if len(files) != 1 or len(files) + xdata + verbose != len(args):
        sys.exit("usage: prepare.py [--xdata] [--verbose] CSMITH.c")
    with open(files[0]) as f:
        sys.stdout.write(prepare(f.read(), xdata, verbose))


if __name__ == "__main__":
    main()
