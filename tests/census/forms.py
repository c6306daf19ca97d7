#!/usr/bin/env python3
"""The census's forms: small C functions over operators x scalar types x storage x value used or
dropped, each with a runner that calls it with the chosen values of its types and puts what it
returns (and what it left in memory) into census_put (census.h). The same source built for the
host (CENSUS_HOST, fixed-width types) gives the expected values; the dialect's documented rules
are written into the host's side where they give another value than C (the "mix" forms).

    forms.py [--count] [--write DIR] [--id-list]

Every case has a stable id, FAMILY.OPERATOR.TYPE.STORAGE (e.g. "op.postinc-used.s16.pgen"),
which known-faults.txt names, and a number that its output line "F<number> <sum>" carries.
"""
import argparse
import os
import sys

# The 8051's scalar types by their census names (census.h typedefs), with the ranges C gives them.
INT_TYPES = {
    "s8": (8, True), "u8": (8, False), "s16": (16, True), "u16": (16, False),
    "s32": (32, True), "u32": (32, False),
}
SCALARS = list(INT_TYPES) + ["f32"]
SIZE = {"s8": 1, "u8": 1, "s16": 2, "u16": 2, "s32": 4, "u32": 4, "f32": 4, "bit": 0}
POINTER_SIZE = {"gen": 3, "genc": 3, "data": 1, "idata": 1, "pdata": 1, "xdata": 2, "code": 2}


def minimum(t):
    bits, signed = INT_TYPES[t]
    return -(1 << (bits - 1)) if signed else 0


def maximum(t):
    bits, signed = INT_TYPES[t]
    return (1 << (bits - 1)) - 1 if signed else (1 << bits) - 1


# The values each operand takes: the edges of the type and a few ordinary ones.
A_VALUES = {
    "s8": [0, 1, -1, 127, -128, 90, -100],
    "u8": [0, 1, 255, 128, 127, 200],
    "s16": [0, 1, -1, 32767, -32768, 0x80, 0x1234, -300],
    "u16": [0, 1, 65535, 32768, 0x80, 0x1234, 300],
    "s32": [0, 1, -1, 2147483647, -2147483648, 0x80, 0x12345678, -70000],
    "u32": [0, 1, 0xFFFFFFFF, 0x80000000, 0x80, 0x12345678, 70000],
    "f32": [0.0, 1.0, -1.0, 0.5, 1.5, -2.25, 1000.5, 65536.0, -70000.5],
}
B_VALUES = {
    "s8": [1, -1, 3, -128, 127, 0],
    "u8": [1, 3, 255, 128, 0],
    "s16": [1, -1, 7, 0x100, -32768, 0],
    "u16": [1, 7, 0x100, 0xFFFF, 0],
    "s32": [1, -1, 7, 0x10000, -2147483648, 0],
    "u32": [1, 7, 0x10000, 0xFFFFFFFF, 0],
    "f32": [1.0, -1.0, 0.375, 3.0, 0.0],
}
# Shift counts within the type's width (C leaves wider ones undefined).
SHIFT_VALUES = {8: [0, 1, 3, 7], 16: [0, 1, 7, 8, 15], 32: [0, 1, 8, 15, 16, 31]}

BINARY = [("add", "+"), ("sub", "-"), ("mul", "*"), ("div", "/"), ("mod", "%"), ("and", "&"),
          ("or", "|"), ("xor", "^"), ("shl", "<<"), ("shr", ">>"), ("lt", "<"), ("le", "<="),
          ("gt", ">"), ("ge", ">="), ("eq", "=="), ("ne", "!="), ("land", "&&"), ("lor", "||")]
RELATIONAL = {"lt", "le", "gt", "ge", "eq", "ne", "land", "lor"}
INTEGER_ONLY = {"mod", "and", "or", "xor", "shl", "shr", "com"}
UNARY = [("neg", "-"), ("not", "!"), ("com", "~")]
STEPS = [("preinc", "++{p}"), ("predec", "--{p}"), ("postinc", "{p}++"), ("postdec", "{p}--")]
COMPOUND = [("add", "+="), ("sub", "-="), ("mul", "*="), ("div", "/="), ("mod", "%="), ("and", "&="),
            ("or", "|="), ("xor", "^="), ("shl", "<<="), ("shr", ">>=")]

# The storage of the operand a form works on. For each: the function's parameter (or None), its
# local declaration, the place the form names, whether the function is reentrant, and how the
# runner gives it the value (argument, statement before the call, place read after the call).
STORAGES = ["param", "local", "reg", "static", "gdata", "gidata", "gpdata", "gxdata", "code",
            "pgen", "pdata", "pidata", "ppdata", "pxdata", "pcode", "arr", "member", "pmember",
            "rparam", "rlocal", "rarr"]
READ_ONLY = {"code", "pcode"}
# The global a pointer of each kind points to (a generic pointer: the XDATA one).
POINTED = {"pgen": "gxdata", "pdata": "gdata", "pidata": "gidata", "ppdata": "gpdata", "pxdata": "gxdata"}
SPACE = {"gdata": "data", "gidata": "idata", "gpdata": "pdata", "gxdata": "xdata"}


class Case:
    """One function and its runner; decls are the shared declarations it needs (by key)."""

    def __init__(self, case_id, function, runner_body, decls, data_bytes):
        self.id = case_id
        self.number = None
        self.function = function
        self.runner_body = runner_body
        self.decls = decls
        self.data_bytes = data_bytes


def literal(t, v):
    """v as a C constant of type t, without a constant that overflows its type."""
    if t == "f32":
        return repr(float(v))
    if t == "bit":
        return str(v)
    suffix = {"s8": "", "u8": "", "s16": "", "u16": "U", "s32": "L", "u32": "UL"}[t]
    if v == minimum(t) and v < 0:
        return "(%d%s - 1)" % (v + 1, suffix)
    text = "%d%s" % (v, suffix) if v >= 0 else "%d%s" % (v, suffix)
    if t in ("s8", "u8"):
        return "(%s)%s" % (t, text if v >= 0 else "(%s)" % text)
    return text if v >= 0 else "(%s)" % text


def table_decl(name, t, values):
    body = ", ".join(literal(t, v) for v in values)
    return ("table:" + name, "static const %s code %s[%d] = {%s};" % (t, name, len(values), body))


def values_of(t):
    return "A_" + t, A_VALUES[t]


def shift_table(t):
    bits = INT_TYPES[t][0]
    return "SH_%d" % bits, SHIFT_VALUES[bits]


def put(t, expr):
    if t == "f32":
        return "census_putf(%s);" % expr
    return "census_put((u32)(%s));" % expr


class Place:
    """The operand's storage for a scalar type t: see STORAGES."""

    def __init__(self, storage, t):
        self.storage = storage
        self.t = t
        self.params = []
        self.locals = []
        self.setup = []
        self.attr = ""
        self.args = []
        self.before = []
        self.after = None
        self.decls = []
        a_name = "A_" + t
        self.decls.append(table_decl(a_name, t, A_VALUES[t]))
        value = "%s[ci]" % a_name
        self.data_bytes = 0
        if storage in ("param", "rparam"):
            self.params.append("%s a" % t)
            self.place = "a"
            self.args.append(value)
            self.data_bytes += SIZE[t]
        elif storage in ("local", "reg", "static", "rlocal"):
            keyword = {"local": "", "reg": "register ", "static": "static ", "rlocal": ""}[storage]
            self.params.append("%s a0" % t)
            self.locals.append("%s%s a;" % (keyword, t))
            self.setup.append("a = a0;")
            self.place = "a"
            self.args.append(value)
            self.data_bytes += 2 * SIZE[t] if storage != "static" else SIZE[t]
        elif storage == "rarr":
            self.params += ["%s a0" % t, "u8 k"]
            self.locals.append("%s a[3];" % t)
            self.setup.append("a[k] = a0;")
            self.place = "a[k]"
            self.args += [value, "1"]
        elif storage in SPACE:
            name = "G%s_%s" % (SPACE[storage], t)
            self.decls.append(("global:" + name, "%s %s %s;" % (t, SPACE[storage], name)))
            self.place = name
            self.before.append("%s = %s;" % (name, value))
            self.after = name
        elif storage == "code":
            self.params.append("u8 i")
            self.place = "%s[i]" % a_name
            self.args.append("ci")
            self.data_bytes += 1
        elif storage in POINTED:
            target = POINTED[storage]
            name = "G%s_%s" % (SPACE[target], t)
            kind = "" if storage == "pgen" else SPACE[target] + " "
            self.decls.append(("global:" + name, "%s %s %s;" % (t, SPACE[target], name)))
            self.params.append("%s %s*p" % (t, kind))
            self.place = "(*p)"
            self.before.append("%s = %s;" % (name, value))
            self.args.append("&" + name)
            self.after = name
            self.data_bytes += 3 if storage == "pgen" else 2
        elif storage == "pcode":
            self.params.append("const %s code *p" % t)
            self.place = "(*p)"
            self.args.append("&%s[ci]" % a_name)
            self.data_bytes += 2
        elif storage == "arr":
            name = "AR_" + t
            self.decls.append(("global:" + name, "%s idata %s[3];" % (t, name)))
            self.params.append("u8 k")
            self.place = "%s[k]" % name
            self.before.append("%s[1] = %s;" % (name, value))
            self.args.append("1")
            self.after = name + "[1]"
            self.data_bytes += 1
        elif storage in ("member", "pmember"):
            name = "SM_" + t
            self.decls.append(("struct:M_" + t, "struct M_%s { u8 pad; %s m; u8 tail; };" % (t, t)))
            self.decls.append(("global:" + name, "struct M_%s pdata %s;" % (t, name)))
            self.before.append("%s.m = %s;" % (name, value))
            self.after = name + ".m"
            if storage == "member":
                self.place = name + ".m"
            else:
                self.params.append("struct M_%s *s" % t)
                self.place = "s->m"
                self.args.append("&" + name)
                self.data_bytes += 3
        else:
            raise ValueError("no storage " + storage)
        if storage in ("rparam", "rlocal", "rarr"):
            self.attr = " reentrant"


def function_text(number, ret, params, attr, locals_, body):
    params_text = ", ".join(params) if params else "void"
    lines = ["static %s F%d(%s)%s" % (ret, number, params_text, attr), "{"]
    lines += ["    " + line for line in locals_ + body]
    lines.append("}")
    return "\n".join(lines)


def runner_loops(inner_count, statements, skip=None):
    """The runner's calls: ci over the a values (count given), cj over the b values (or once)."""
    a_count, b_count = inner_count
    lines = ["for (ci = 0; ci < %d; ++ci)" % a_count]
    lines.append("    for (cj = 0; cj < %d; ++cj) {" % b_count)
    if skip:
        lines.append("        if (%s)" % skip)
        lines.append("            continue;")
    lines += ["        " + s for s in statements]
    lines.append("    }")
    return lines


class Builder:
    def __init__(self):
        self.cases = []

    def add(self, case_id, make):
        """make(number) -> (function text, runner lines, decls, data bytes)."""
        self.cases.append((case_id, make))


def division_skip(t, op, a_expr, b_expr):
    """The pairs C leaves undefined for / and %: a zero divisor, the minimum by -1."""
    if t == "f32":
        return "%s == 0.0" % b_expr
    conditions = ["%s == 0" % b_expr]
    if INT_TYPES[t][1]:
        conditions.append("(%s == %s && %s == -1)" % (a_expr, literal(t, minimum(t)), b_expr))
    return " || ".join(conditions)


def scalar_forms(builder):
    """op.*: every operator on every scalar type in every storage, value used or dropped."""
    for t in SCALARS:
        for storage in STORAGES:
            for name, op in BINARY:
                if t == "f32" and name in INTEGER_ONLY:
                    continue
                builder.add("op.%s.%s.%s" % (name, t, storage), make_binary(t, storage, name, op))
            for name, op in UNARY:
                if t == "f32" and name in INTEGER_ONLY:
                    continue
                builder.add("op.%s.%s.%s" % (name, t, storage), make_unary(t, storage, op))
            for target in SCALARS:
                if target != t:
                    builder.add("op.cast-%s.%s.%s" % (target, t, storage), make_cast(t, storage, target))
            if storage in READ_ONLY:
                continue
            for use in ("used", "dropped"):
                for name, form in STEPS:
                    builder.add("op.%s-%s.%s.%s" % (name, use, t, storage),
                                make_assignment(t, storage, form, None, use))
                for name, op in COMPOUND:
                    if t == "f32" and name in INTEGER_ONLY:
                        continue
                    builder.add("op.%s-eq-%s.%s.%s" % (name, use, t, storage),
                                make_assignment(t, storage, "{p} %s b" % op, name, use))
                builder.add("op.assign-%s.%s.%s" % (use, t, storage),
                            make_assignment(t, storage, "{p} = b", "assign", use))


def b_operand(t, name):
    """The second operand's type, table and skip condition for operator name on type t."""
    if name in ("shl", "shr"):
        table, values = shift_table(t)
        return "u8", table, values, None
    return t, "B_" + t, B_VALUES[t], (division_skip(t, name, "A_%s[ci]" % t, "B_%s[cj]" % t)
                                      if name in ("div", "mod") else None)


def make_binary(t, storage, name, op):
    def make(number):
        place = Place(storage, t)
        b_type, b_table, b_values, skip = b_operand(t, name)
        ret = "s16" if name in RELATIONAL else t
        text = function_text(number, ret, place.params + ["%s b" % b_type], place.attr, place.locals,
                             place.setup + ["return %s %s b;" % (place.place, op)])
        calls = place.before + [put(ret, "F%d(%s)" % (number, ", ".join(place.args + ["%s[cj]" % b_table])))]
        decls = place.decls + [table_decl(b_table, b_type if b_type != "u8" else "u8", b_values)]
        return text, runner_loops((len(A_VALUES[t]), len(b_values)), calls, skip), decls, \
            place.data_bytes + SIZE[b_type]
    return make


def make_unary(t, storage, op):
    def make(number):
        place = Place(storage, t)
        ret = "s16" if op == "!" else t
        text = function_text(number, ret, place.params, place.attr, place.locals,
                             place.setup + ["return %s%s;" % (op, place.place)])
        calls = place.before + [put(ret, "F%d(%s)" % (number, ", ".join(place.args)))]
        return text, runner_loops((len(A_VALUES[t]), 1), calls), place.decls, place.data_bytes
    return make


def make_cast(t, storage, target):
    def make(number):
        place = Place(storage, t)
        text = function_text(number, target, place.params, place.attr, place.locals,
                             place.setup + ["return (%s)%s;" % (target, place.place)])
        calls = place.before + [put(target, "F%d(%s)" % (number, ", ".join(place.args)))]
        skip = "!FITS_%s(A_f32[ci])" % target if t == "f32" else None
        return text, runner_loops((len(A_VALUES[t]), 1), calls, skip), place.decls, place.data_bytes
    return make


def make_assignment(t, storage, form, name, use):
    """A step, compound assignment or assignment: its value returned (used), or the statement
    alone and the place returned after it (dropped); the runner also reads a visible place."""
    def make(number):
        place = Place(storage, t)
        expr = form.format(p=place.place)
        params = list(place.params)
        b_table = b_values = skip = None
        decls = list(place.decls)
        data_bytes = place.data_bytes
        if "b" in form.split():
            b_type, b_table, b_values, skip = (t, "B_" + t, B_VALUES[t], None) if name == "assign" \
                else b_operand(t, name)
            params.append("%s b" % b_type)
            decls.append(table_decl(b_table, b_type, b_values))
            data_bytes += SIZE[b_type]
        body = ["return %s;" % expr] if use == "used" else ["%s;" % expr, "return %s;" % place.place]
        text = function_text(number, t, params, place.attr, place.locals, place.setup + body)
        args = place.args + (["%s[cj]" % b_table] if b_table else [])
        calls = place.before + [put(t, "F%d(%s)" % (number, ", ".join(args)))]
        if place.after:
            calls.append(put(t, place.after))
        return text, runner_loops((len(A_VALUES[t]), len(b_values) if b_values else 1), calls, skip), \
            decls, data_bytes
    return make


def constant_forms(builder):
    """const.*: a binary operator with one operand a constant (each b value, either side), and
    fold.*: both operands constants, every pair, which the constant folder computes."""
    for t in SCALARS:
        for name, op in BINARY:
            if t == "f32" and name in INTEGER_ONLY:
                continue
            _, _, b_values, _ = b_operand(t, name)
            for index, value in enumerate(b_values):
                for side in ("right", "left"):
                    if side == "left" and name in ("shl", "shr"):
                        continue
                    builder.add("const.%s-%s%d.%s.param" % (name, side, index, t),
                                make_constant(t, name, op, value, side))
            builder.add("fold.%s.%s.none" % (name, t), make_fold(t, name, op))


def pair_defined(t, name, a, b):
    if name in ("div", "mod"):
        if b == 0:
            return False
        if t != "f32" and INT_TYPES[t][1] and a == minimum(t) and b == -1:
            return False
    return True


def make_constant(t, name, op, value, side):
    def make(number):
        ret = "s16" if name in RELATIONAL else t
        b_type = "u8" if name in ("shl", "shr") else t
        constant = literal(b_type, value)
        expr = "a %s %s" % (op, constant) if side == "right" else "%s %s a" % (constant, op)
        text = function_text(number, ret, ["%s a" % t], "", [], ["return %s;" % expr])
        skip = None
        if name in ("div", "mod") and side == "right":
            if value == 0:
                return None
            if t != "f32" and not pair_defined(t, name, minimum(t), value):
                skip = "A_%s[ci] == %s" % (t, literal(t, minimum(t)))
        if name in ("div", "mod") and side == "left":
            skip = division_skip(t, name, constant, "A_%s[ci]" % t)
        calls = [put(ret, "F%d(A_%s[ci])" % (number, t))]
        return text, runner_loops((len(A_VALUES[t]), 1), calls, skip), \
            [table_decl("A_" + t, t, A_VALUES[t])], SIZE[t]
    return make


def make_fold(t, name, op):
    def make(number):
        ret = "s16" if name in RELATIONAL else t
        b_type, _, b_values, _ = b_operand(t, name)
        body = []
        for a in A_VALUES[t]:
            for b in b_values:
                if pair_defined(t, name, a, b):
                    body.append(put(ret, "(%s)(%s %s %s)" % (ret, literal(t, a), op, literal(b_type, b))))
        text = function_text(number, "void", [], "", [], body)
        return text, ["F%d();" % number], [], 0
    return make


def mix_forms(builder):
    """mix.*: char operands of either sign with each other and with int, where the dialect's
    documented rules decide: an 8-bit signed division of two signed chars (-128 / -1 is -128),
    and a compound /=, %= or >>= that converts its right operand to the char type first."""
    pairs = [("s8", "s8"), ("s8", "u8"), ("u8", "s8"), ("u8", "u8"), ("s8", "s16"), ("u8", "s16"),
             ("s16", "u8")]
    for left, right in pairs:
        for name, op in [("add", "+"), ("sub", "-"), ("mul", "*"), ("div", "/"), ("mod", "%"),
                         ("lt", "<"), ("gt", ">"), ("eq", "=="), ("com-sub", "~")]:
            builder.add("mix.%s.%s-%s.param" % (name, left, right), make_mix(left, right, name, op))
    for left in ("s8", "u8"):
        for name, op in [("add", "+="), ("sub", "-="), ("mul", "*="), ("div", "/="), ("mod", "%="),
                         ("shr", ">>="), ("shl", "<<=")]:
            builder.add("mix.%s-eq.%s-s16.param" % (name, left), make_mix_compound(left, name, op))


def make_mix(left, right, name, op):
    def make(number):
        if name == "com-sub":
            expr = "~a - b"
        else:
            expr = "a %s b" % op
        # Every pair promotes to int, 16 bits wide on the 8051.
        host = "(s16)(%s)" % expr
        if name == "div" and left == right == "s8":
            host = "(s8)(a / b)"
        # README: a product of unsigned chars widened to long keeps its 16 bits unsigned.
        if name == "mul" and left == right == "u8":
            host = "(u16)(a * b)"
        text = "\n".join([
            "static s32 F%d(%s a, %s b)" % (number, left, right), "{",
            "#ifdef CENSUS_HOST", "    return %s;" % host, "#else", "    return %s;" % expr, "#endif", "}"])
        skip = None
        if name in ("div", "mod"):
            skip = "B_%s[cj] == 0" % right
        calls = [put("s32", "F%d(A_%s[ci], B_%s[cj])" % (number, left, right))]
        decls = [table_decl("A_" + left, left, A_VALUES[left]), table_decl("B_" + right, right, B_VALUES[right])]
        return text, runner_loops((len(A_VALUES[left]), len(B_VALUES[right])), calls, skip), decls, \
            SIZE[left] + SIZE[right]
    return make


def make_mix_compound(left, name, op):
    def make(number):
        plain = op[:-1]
        text = "\n".join([
            "static %s F%d(%s a, s16 b)" % (left, number, left), "{",
            "#ifdef CENSUS_HOST", "    a = (%s)(a %s (%s)b);" % (left, plain, left), "#else",
            "    a %s b;" % op, "#endif", "    return a;", "}"])
        if name in ("shl", "shr"):
            table, values = "SHM", SHIFT_VALUES[8]
            decls = [table_decl(table, "s16", values)]
            skip = None
        else:
            table, values = "B_s16", B_VALUES["s16"]
            decls = [table_decl(table, "s16", values)]
            skip = "(%s)B_s16[cj] == 0" % left if name in ("div", "mod") else None
        calls = [put(left, "F%d(A_%s[ci], %s[cj])" % (number, left, table))]
        decls.append(table_decl("A_" + left, left, A_VALUES[left]))
        return text, runner_loops((len(A_VALUES[left]), len(values)), calls, skip), decls, SIZE[left] + 2
    return make


BIT_STORAGES = ["param", "local", "static", "global", "sbit"]


def bit_place(storage):
    """A bit operand: parameter, local, static, global bit, or an sbit of a bdata byte."""
    decls = [table_decl("A_bit", "u8", [0, 1, 1, 0])]
    if storage == "param":
        return ["bit a"], [], [], "a", ["A_bit[ci]"], [], None, decls
    if storage in ("local", "static"):
        keyword = "static " if storage == "static" else ""
        return ["bit a0"], ["%sbit a;" % keyword], ["a = a0;"], "a", ["A_bit[ci]"], [], None, decls
    if storage == "global":
        decls.append(("global:GB", "BIT_GLOBAL(GB);"))
        return [], [], [], "GB", [], ["GB = A_bit[ci];"], "GB", decls
    decls.append(("global:BB", "#ifdef CENSUS_HOST\nstatic bit BB;\n#else\nu8 bdata BD;\nsbit BB = BD ^ 3;\n#endif"))
    return [], [], [], "BB", [], ["BB = A_bit[ci];"], "BB", decls


def bit_forms(builder):
    """bit.*: bits in every place they live, with the bit operators, conversions from every
    scalar type (a nonzero value is 1) and to them, and the compound &=, |=, ^=."""
    for storage in BIT_STORAGES:
        for name, op in [("and", "&"), ("or", "|"), ("xor", "^"), ("land", "&&"), ("lor", "||"),
                         ("eq", "=="), ("ne", "!=")]:
            builder.add("bit.%s.bit.%s" % (name, storage), make_bit(storage, "{p} %s b" % op, "bit", "s16"))
        builder.add("bit.not.bit.%s" % storage, make_bit(storage, "!{p}", None, "s16"))
        for t in SCALARS:
            builder.add("bit.cast-%s.bit.%s" % (t, storage), make_bit(storage, "(%s){p}" % t, None, t))
            builder.add("bit.from-%s.bit.%s" % (t, storage), make_bit(storage, "{p} = b", t, "s16", "dropped"))
        for name, op in [("and", "&="), ("or", "|="), ("xor", "^=")]:
            for use in ("used", "dropped"):
                builder.add("bit.%s-eq-%s.bit.%s" % (name, use, storage),
                            make_bit(storage, "{p} %s b" % op, "bit", "s16", use))
    for t in SCALARS:
        builder.add("bit.from-const-%s.bit.global" % t, make_bit_constants(t))


def make_bit(storage, form, b_type, ret, use="used"):
    def make(number):
        params, locals_, setup, place, args, before, after, decls = bit_place(storage)
        params = list(params)
        decls = list(decls)
        b_count = 1
        call_args = list(args)
        if b_type == "bit":
            params.append("bit b")
            call_args.append("A_bit[cj]")
            b_count = 4
        elif b_type:
            params.append("%s b" % b_type)
            decls.append(table_decl("A_" + b_type, b_type, A_VALUES[b_type]))
            call_args.append("A_%s[cj]" % b_type)
            b_count = len(A_VALUES[b_type])
        expr = form.format(p=place)
        body = ["return %s;" % expr] if use == "used" else ["%s;" % expr, "return %s;" % place]
        text = function_text(number, ret, params, "", locals_, setup + body)
        calls = before + [put(ret, "F%d(%s)" % (number, ", ".join(call_args)))]
        if after:
            calls.append(put("u8", after))
        return text, runner_loops((4 if args or before else 1, b_count), calls), decls, 2 + SIZE.get(b_type, 0)
    return make


def make_bit_constants(t):
    def make(number):
        decls = [("global:GB", "BIT_GLOBAL(GB);")]
        body = []
        for v in A_VALUES[t]:
            body += ["GB = %s;" % literal(t, v), put("u8", "GB")]
        return function_text(number, "void", [], "", [], body), ["F%d();" % number], decls, 0
    return make


# Bit-fields: read back unsigned, also the int one (the dialect's rule), so the host declares
# every field unsigned; the right operand is an unsigned int.
BITFIELD_TARGET = "struct BF { unsigned int f1 : 1; unsigned int f3 : 3; int f5 : 5; unsigned int f12 : 12; unsigned char c3 : 3; };"
BITFIELD_HOST = "struct BF { unsigned f1 : 1; unsigned f3 : 3; unsigned f5 : 5; unsigned f12 : 12; unsigned c3 : 3; };"
BITFIELDS = ["f1", "f3", "f5", "f12", "c3"]
BITFIELD_STORAGES = {"gdata": "data", "gidata": "idata", "gpdata": "pdata", "gxdata": "xdata", "gbdata": "bdata"}
BF_VALUES = [0, 1, 5, 31, 0xFFF, 0x1234]
BF_B = [1, 3, 0x10, 0]


def bitfield_forms(builder):
    for field in BITFIELDS:
        for storage in list(BITFIELD_STORAGES) + ["pgen", "pxdata", "local", "rlocal"]:
            for name, op in BINARY:
                if name in ("land", "lor", "le", "ge", "ne"):
                    continue
                builder.add("field.%s.%s.%s" % (name, field, storage), make_field(field, storage, "{p} %s b" % op, name))
            for name, op in UNARY:
                builder.add("field.%s.%s.%s" % (name, field, storage), make_field(field, storage, op + "{p}", name))
            for use in ("used", "dropped"):
                for name, form in STEPS:
                    builder.add("field.%s-%s.%s.%s" % (name, use, field, storage),
                                make_field(field, storage, form, name, use))
                for name, op in COMPOUND:
                    if name in ("mul", "mod", "shr"):
                        continue
                    builder.add("field.%s-eq-%s.%s.%s" % (name, use, field, storage),
                                make_field(field, storage, "{p} %s b" % op, name, use))
                builder.add("field.assign-%s.%s.%s" % (use, field, storage),
                            make_field(field, storage, "{p} = b", "assign", use))


def make_field(field, storage, form, name, use="used"):
    def make(number):
        decls = [("struct:BF", "#ifdef CENSUS_HOST\n%s\n#else\n%s\n#endif" % (BITFIELD_HOST, BITFIELD_TARGET)),
                 table_decl("A_bf", "u16", BF_VALUES)]
        params, locals_, setup, args, before = [], [], [], [], []
        after = None
        if storage in BITFIELD_STORAGES or storage in ("pgen", "pxdata"):
            space = BITFIELD_STORAGES.get(storage, "xdata")
            var = "BF_" + space
            decls.append(("global:" + var, "struct BF %s %s;" % (space, var)))
            before = ["%s.%s = A_bf[ci];" % (var, f) for f in BITFIELDS]
            after = var
            if storage in BITFIELD_STORAGES:
                place = "%s.%s" % (var, field)
            else:
                params.append("struct BF %s*s" % ("" if storage == "pgen" else "xdata "))
                args.append("&" + var)
                place = "s->" + field
        else:
            params.append("u16 a0")
            locals_.append("struct BF a;")
            setup = ["a.%s = a0;" % f for f in BITFIELDS]
            args.append("A_bf[ci]")
            place = "a." + field
        b_count = 1
        if "b" in form.split():
            if name in ("shl", "shr"):
                decls.append(table_decl("SH_bf", "u8", [0, 1, 3]))
                params.append("u8 b")
                args.append("SH_bf[cj]")
                b_count = 3
            else:
                decls.append(table_decl("B_bf", "u16", BF_B))
                params.append("u16 b")
                args.append("B_bf[cj]")
                b_count = len(BF_B)
        expr = form.format(p=place)
        if use == "used":
            body = ["return %s;" % expr]
        else:
            body = ["%s;" % expr, "return %s;" % place]
        if storage in ("local", "rlocal"):
            # The fields after the form, folded into the value returned.
            locals_.append("u16 r;")
            body = ["r = %s;" % expr] if use == "used" else ["%s;" % expr, "r = %s;" % place]
            body.append("return (u16)(r + a.f1 + a.f3 * 2 + a.f5 * 3 + a.c3 * 8 + a.f12 * 64);")
        text = function_text(number, "u16", params, " reentrant" if storage == "rlocal" else "", locals_,
                             setup + body)
        skip = "B_bf[cj] == 0" if name in ("div", "mod") else None
        calls = before + [put("u16", "F%d(%s)" % (number, ", ".join(args)))]
        if after:
            calls += [put("u16", "%s.%s" % (after, f)) for f in BITFIELDS]
        return text, runner_loops((len(BF_VALUES), b_count), calls, skip), decls, 4
    return make


# Pointers of each kind into an array of their space: what a form gives is printed as an offset
# from the array's start (a pointer) or the element it reads.
POINTER_KINDS = {"gen": ("", "xdata"), "genc": ("", "code"), "data": ("data ", "data"),
                 "idata": ("idata ", "idata"), "pdata": ("pdata ", "pdata"), "xdata": ("xdata ", "xdata"),
                 "code": ("code ", "code")}
POINTER_STORAGES = ["param", "local", "static", "gdata", "gxdata", "member", "rparam", "rlocal"]
PTR_OFFSETS = [2, 3, 5]
PTR_STEPS = [0, 1, 2]
ARRAY_LENGTH = 8
POINTEE = {"s8": [11, -12, 13, 127, -128, 16, 17, 18], "s16": [1000, -1001, 1002, 32767, -32768, 1005, 1006, 1007]}


def pointer_forms(builder):
    for kind in POINTER_KINDS:
        for pointee in ("s8", "s16"):
            if pointee == "s16" and kind not in ("gen", "xdata", "code", "idata"):
                continue
            writable = POINTER_KINDS[kind][1] != "code"
            for storage in POINTER_STORAGES:
                forms = [("add", "{p} + n", "ptr"), ("sub", "{p} - n", "ptr"), ("index", "{p}[n]", "val"),
                         ("deref", "*{p}", "val"), ("diff", "{p} - q", "int"), ("lt", "{p} < q", "int"),
                         ("eq", "{p} == q", "int"), ("ne", "{p} != q", "int"), ("ge", "{p} >= q", "int"),
                         ("deref-postinc", "*{p}++", "val"), ("deref-preinc", "*++{p}", "val"),
                         ("deref-postdec", "*{p}--", "val"), ("deref-predec", "*--{p}", "val"),
                         ("deref-add-eq", "*({p} += n)", "val")]
                for use in ("used", "dropped"):
                    forms += [("%s-%s" % (name, use), form, "ptr-" + use) for name, form in
                              [("preinc", "++{p}"), ("predec", "--{p}"), ("postinc", "{p}++"), ("postdec", "{p}--"),
                               ("add-eq", "{p} += n"), ("sub-eq", "{p} -= n")]]
                if writable:
                    forms += [("store", "*{p} = v", "store"), ("store-postinc", "*{p}++ = v", "store"),
                              ("store-index", "{p}[n] = v", "store")]
                for name, form, result in forms:
                    builder.add("ptr.%s.%s-%s.%s" % (name, kind, pointee, storage),
                                make_pointer(kind, pointee, storage, form, result))


def make_pointer(kind, pointee, storage, form, result):
    def make(number):
        qualifier, space = POINTER_KINDS[kind]
        const = "const " if space == "code" else ""
        ptype = "%s%s %s*" % (const, pointee, qualifier)
        array = "PA_%s_%s" % (space, pointee)
        initial = "PI_" + pointee
        decls = [table_decl(initial, pointee, POINTEE[pointee]), table_decl("PO", "u8", PTR_OFFSETS),
                 table_decl("PN", "s16", PTR_STEPS)]
        if space == "code":
            decls.append(("table:" + array, "static const %s code %s[%d] = {%s};" % (
                pointee, array, ARRAY_LENGTH, ", ".join(literal(pointee, v) for v in POINTEE[pointee]))))
        else:
            decls.append(("global:" + array, "%s %s %s[%d];" % (pointee, space, array, ARRAY_LENGTH)))
        params, locals_, setup, args, before = [], [], [], [], []
        # The offsets pass through idata bytes: an address plus a byte read from CODE is a fault
        # of its own (known-faults.txt), which the runner would otherwise meet in every case.
        value = "%s + co" % array
        after = None
        attr = " reentrant" if storage.startswith("r") else ""
        if storage in ("param", "rparam"):
            params.append("%sa" % ptype)
            place = "a"
            args.append(value)
        elif storage in ("local", "static", "rlocal"):
            params.append("%sa0" % ptype)
            locals_.append("%s%sa;" % ("static " if storage == "static" else "", ptype))
            setup.append("a = a0;")
            place = "a"
            args.append(value)
        elif storage in ("gdata", "gxdata"):
            var = "GP_%s_%s_%s" % (kind, pointee, storage)
            decls.append(("global:" + var, "%s%s %s;" % (ptype, SPACE[storage], var)))
            before.append("%s = %s;" % (var, value))
            place = var
            after = var
        else:
            struct = "PM_%s_%s" % (kind, pointee)
            decls.append(("struct:" + struct, "struct %s { u8 pad; %sm; };" % (struct, ptype)))
            decls.append(("global:V" + struct, "struct %s xdata V%s;" % (struct, struct)))
            before.append("V%s.m = %s;" % (struct, value))
            place = "V%s.m" % struct
            after = place
        before.insert(0, "co = PO[ci];")
        before.insert(1, "cq = PO[cj];")
        if space != "code":
            before.insert(0, "for (ck = 0; ck < %d; ++ck) %s[ck] = %s[ck];" % (ARRAY_LENGTH, array, initial))
        b_count = 1
        b_table = None
        if "n" in form.split() or "n]" in form or "n)" in form:
            params.append("s16 n")
            args.append("PN[cj]")
            b_count, b_table = len(PTR_STEPS), "PN"
        if "q" in form.split():
            params.append("%sq" % ptype)
            args.append("%s + cq" % array)
            b_count, b_table = len(PTR_OFFSETS), "PO"
        if "v" in form.split():
            params.append("%s v" % pointee)
            args.append("%s[cj]" % initial)
            b_count = 3
        expr = form.format(p=place)
        base = "(%s)%s" % (ptype, array)
        if result == "val":
            ret, body, shown = pointee, ["return %s;" % expr], None
        elif result == "int":
            ret, body, shown = "s16", ["return %s;" % expr], None
        elif result in ("ptr", "ptr-used"):
            ret, body, shown = ptype, ["return %s;" % expr], base
        elif result == "ptr-dropped":
            ret, body, shown = ptype, ["%s;" % expr, "return %s;" % place], base
        else:
            ret, body, shown = ptype, ["%s;" % expr, "return %s;" % place], base
        text = function_text(number, ret, params, attr, locals_, setup + body)
        call = "F%d(%s)" % (number, ", ".join(args))
        calls = list(before)
        if shown:
            calls.append(put("s16", "%s - %s" % (call, shown)))
        else:
            calls.append(put(ret, call))
        if after:
            calls.append(put("s16", "%s - %s" % (after, base)))
        if result == "store":
            calls.append("for (ck = 0; ck < %d; ++ck) %s" % (ARRAY_LENGTH, put(pointee, "%s[ck]" % array)))
        skip = None
        if form.startswith("{p} - q") or "q" in form.split():
            skip = None
        return text, runner_loops((len(PTR_OFFSETS), b_count), calls, skip), decls, \
            POINTER_SIZE[kind] * 2 + 2
    return make


# Array elements indexed by an expression: the index a variable of each index type, alone or
# with a constant added or subtracted (a char constant too, as in font[c - 'A']), the row and the
# column of a two-dimensional array each a variable or a constant. An array of each element type
# in each space, a CODE table read only, and reached through a generic and an xdata pointer (a
# two-dimensional one as the member of a structure: p->m[i][j]). Each shape's index values keep
# the C index within the array, a negative variable brought back by the constant (i + 4, i = -4).
INDEX_TYPES = ["s8", "u8", "s16", "u16"]
INDEX_STORAGES = ["data", "idata", "pdata", "xdata", "code", "pgen", "pxdata"]
# The arrays' sizes: a program of one element type holds a one- and a two-dimensional array of
# it in DATA and in IDATA beside the runner's bytes and the stack (144 bytes of s32).
INDEX_LENGTH = 8
INDEX_ROWS = 2
INDEX_COLUMNS = 5
# The elements a one-dimensional index reaches (an unsigned index with a constant added: those
# at or after it) and the rows and columns a two-dimensional one reaches.
INDEX_ELEMENTS_REACHED = [0, 3, INDEX_LENGTH - 1]
INDEX_ELEMENTS_UNSIGNED_ADD = [4, 5, INDEX_LENGTH - 1]
INDEX_ROWS_REACHED = list(range(INDEX_ROWS))
INDEX_COLUMN_VALUES = [0, 2, INDEX_COLUMNS - 1]
# The constant added by "add", and the one subtracted by "sub" (wider than a byte for the int
# index types).
INDEX_ADDEND = 4
INDEX_SUBTRAHEND = {8: 2, 16: 300}
# Shape: its index text ({A} the addend, {K} the subtrahend) and the index value that reaches
# element (or row) e, for a signed or unsigned index.
INDEX_SHAPES = [
    ("plain", "[i]", lambda e, k: e),
    ("add", "[i + {A}]", lambda e, k: e - INDEX_ADDEND),
    ("kadd", "[{A} + i]", lambda e, k: e - INDEX_ADDEND),
    ("sub", "[i - {K}]", lambda e, k: e + k),
    ("char", "[i - 'A']", lambda e, k: e + ord("A")),
    ("ij", "[i][j]", lambda e, k: e),
    ("ik", "[i][2]", lambda e, k: e),
    ("kj", "[1][j]", None),  # no variable row
    ("charj", "[i - 'A'][j]", lambda e, k: e + ord("A")),
]
# The element types, each with the member a form names (a structure's int after a byte), the
# scalar type of what is read or stored; and the values an array of each scalar type starts with
# (INDEX_CELLS, distinct, so that a wrong element shows; a structure takes the u8 and s16 ones).
INDEX_ELEMENTS = {"u8": ("u8", "", "u8"), "s16": ("s16", "", "s16"), "s32": ("s32", "", "s32"),
                  "st": ("struct IST", ".b", "s16")}
INDEX_ROTATION = ["u8", "s16", "s32"]
INDEX_STRUCT = ("struct:IST", "struct IST { u8 a; s16 b; };")
INDEX_CELLS = max(INDEX_LENGTH, INDEX_ROWS * INDEX_COLUMNS)
INDEX_INITIAL = {"u8": [3 + 17 * k for k in range(INDEX_CELLS)],
                 "s16": [-30000 + 4321 * k for k in range(INDEX_CELLS)],
                 "s32": [-2000000000 + 271828183 * k for k in range(INDEX_CELLS)]}
# The shapes whose store and compound assignment are run (the reads run every shape), and the
# values stored by a one-dimensional one at each index (A_ table entries from the second on).
INDEX_STORE_SHAPES = ["add", "sub", "ij"]
INDEX_STORED_VALUES = 2


def index_forms(builder):
    """index.*: every shape read, with every index type, in every storage; stores and += for some
    shapes. The element type turns with shape, index type and storage, so that each pair of them
    meets every element type; the structure element with a signed char index."""
    shape_names = [shape[0] for shape in INDEX_SHAPES]
    for shape_number, shape in enumerate(shape_names):
        for type_number, t in enumerate(INDEX_TYPES):
            for storage_number, storage in enumerate(INDEX_STORAGES):
                element = INDEX_ROTATION[(shape_number + type_number + storage_number) % len(INDEX_ROTATION)]
                operations = ["read"]
                if storage != "code" and shape in INDEX_STORE_SHAPES:
                    operations.append("store")
                    if shape == "add":
                        operations.append("add-eq")
                for operation in operations:
                    builder.add("index.%s-%s.%s-%s.%s" % (operation, shape, element, t, storage),
                                make_index(operation, shape, element, t, storage))
    for storage in INDEX_STORAGES:
        for operation in ("read", "store") if storage != "code" else ("read",):
            builder.add("index.%s-add.st-s8.%s" % (operation, storage),
                        make_index(operation, "add", "st", "s8", storage))


def index_initial(element):
    """The statements giving the element numbered ck (flat) its start value."""
    if element == "st":
        return ["{a}.a = IE_u8[ck];", "{a}.b = IE_s16[ck];"]
    return ["{a} = IE_%s[ck];" % element]


def index_elements(name, element, two_d, statements):
    """A loop over every element of array name (ck the flat number) doing statements."""
    if two_d:
        loop = "for (ck = 0; ck < %d; ++ck)" % (INDEX_ROWS * INDEX_COLUMNS)
        item = "%s[ck / %d][ck %% %d]" % (name, INDEX_COLUMNS, INDEX_COLUMNS)
    else:
        loop = "for (ck = 0; ck < %d; ++ck)" % INDEX_LENGTH
        item = "%s[ck]" % name
    return ["%s {" % loop] + ["    " + s.format(a=item) for s in statements] + ["}"]


def index_scalars(element):
    """The scalar types whose start values an array of element takes (a structure: u8, s16)."""
    return ["u8", "s16"] if element == "st" else [element]


def index_array(storage, element, two_d):
    """The array a form indexes: (the array the runner fills and reads, the place the function
    names, the function's parameters and the runner's arguments for it, declarations)."""
    ctype = INDEX_ELEMENTS[element][0]
    dims = "[%d][%d]" % (INDEX_ROWS, INDEX_COLUMNS) if two_d else "[%d]" % INDEX_LENGTH
    kind = "m" if two_d else "a"
    if storage == "code":
        array = "IC%s_%s" % (kind, element)
        count = INDEX_ROWS * INDEX_COLUMNS if two_d else INDEX_LENGTH
        flat = [INDEX_INITIAL[s][:count] for s in index_scalars(element)]
        if element == "st":
            items = ["{%s, %s}" % (literal("u8", a), literal("s16", b)) for a, b in zip(*flat)]
        else:
            items = [literal(element, v) for v in flat[0]]
        if two_d:
            items = ["{%s}" % ", ".join(items[r * INDEX_COLUMNS:(r + 1) * INDEX_COLUMNS]) for r in range(INDEX_ROWS)]
        return array, array, [], [], [("table:" + array, "static const %s code %s%s = {%s};" % (
            ctype, array, dims, ", ".join(items)))]
    if storage in ("pgen", "pxdata"):
        qualifier = "" if storage == "pgen" else "xdata "
        if two_d:
            struct = "IS_" + element
            return "V%s.m" % struct, "p->m", ["struct %s %s*p" % (struct, qualifier)], ["&V" + struct], [
                ("struct:" + struct, "struct %s { u8 pad; %s m%s; };" % (struct, ctype, dims)),
                ("global:V" + struct, "struct %s xdata V%s;" % (struct, struct))]
        array = "IA%s_xdata_%s" % (kind, element)
        return array, "p", ["%s %s*p" % (ctype, qualifier)], [array], [
            ("global:" + array, "%s xdata %s%s;" % (ctype, array, dims))]
    array = "IA%s_%s_%s" % (kind, storage, element)
    return array, array, [], [], [("global:" + array, "%s %s %s%s;" % (ctype, storage, array, dims))]


def make_index(operation, shape, element, t, storage):
    def make(number):
        text_of, value_of = next((text, value) for name, text, value in INDEX_SHAPES if name == shape)
        bits, signed = INT_TYPES[t]
        index = text_of.format(A=INDEX_ADDEND, K=INDEX_SUBTRAHEND[bits])
        two_d = index.count("[") == 2
        _, member, scalar = INDEX_ELEMENTS[element]
        array, place, params, args, decls = index_array(storage, element, two_d)
        decls += [table_decl("IE_" + s, s, INDEX_INITIAL[s]) for s in index_scalars(element)]
        if element == "st":
            decls.append(INDEX_STRUCT)
        before = [] if storage == "code" else index_elements(array, element, two_d, index_initial(element))
        a_count = b_count = 1
        if value_of:
            if two_d:
                reached = INDEX_ROWS_REACHED
            elif shape in ("add", "kadd") and not signed:
                reached = INDEX_ELEMENTS_UNSIGNED_ADD
            else:
                reached = INDEX_ELEMENTS_REACHED
            values = [value_of(e, INDEX_SUBTRAHEND[bits]) for e in reached]
            decls.append(table_decl("IX_%s_%s" % (shape, t), t, values))
            params.append("%s i" % t)
            args.append("IX_%s_%s[ci]" % (shape, t))
            a_count = len(values)
        if two_d and "j" in index:
            decls.append(table_decl("IJ", "u8", INDEX_COLUMN_VALUES))
            params.append("%s j" % t)
            args.append("IJ[cj]")
            b_count = len(INDEX_COLUMN_VALUES)
        elif operation != "read":
            b_count = INDEX_STORED_VALUES
        target = place + index + member
        if operation == "read":
            body = ["return %s;" % target]
        else:
            params.append("%s v" % scalar)
            args.append("A_%s[ci + cj + 1]" % scalar)
            decls.append(table_decl("A_" + scalar, scalar, A_VALUES[scalar]))
            body = ["return %s %s v;" % (target, "=" if operation == "store" else "+=")]
        text = function_text(number, scalar, params, "", [], body)
        calls = before + [put(scalar, "F%d(%s)" % (number, ", ".join(args)))]
        if operation != "read":
            fields = [".a", ".b"] if element == "st" else [""]
            calls += index_elements(array, element, two_d, [put("u32", "{a}" + f) for f in fields])
        return text, runner_loops((a_count, b_count), calls), decls, 2 * SIZE[t] + SIZE[scalar] + 3
    return make


NEST_PAIRS = [("s8", "s8"), ("s8", "u8"), ("u8", "s8"), ("u8", "u8")]
# The inner operations: a sum, difference, product and shift of a and b, and two over them that
# keep the int's high bits (an OR over a shift, the complement of a sum).
NEST_INNER = [("add", "(a + b)"), ("sub", "(a - b)"), ("mul", "(a * b)"), ("shl", "(a << b)"),
              ("join", "(a | (b << 4))"), ("cpl", "~(a + b)")]
# The third operand of a nested form: multipliers and shift counts of an int.
NEST_FACTORS = [0, 1, 2, 7, 200]
NEST_SHIFTS = [0, 1, 7, 8, 15]
NEST_DIVISORS = [3, 1, -1, 7, -56]
# A variable right shift's counts: within a byte's reach of the int (the dialect's unsigned
# shift of an unsigned char difference gives C's low byte up to 8).
NEST_RIGHT_SHIFTS = [0, 1, 3, 7, 8]
# The constant beside a nested form, by its outer operator.
NEST_CONSTANT = {"*": "3", "<<": "2", ">>": "1", "/": "2", "%": "8"}


def nest_forms(builder):
    """nest.*: a char sum, difference, product or shift (or an OR over a shift, the complement of
    a sum) as the operand of *, << (an int result: C's int bits), of * and << by a constant into a
    long (C's value, within int's range), of / and % with signed chars (C's quotient), and of >>,
    / and % into a byte again (an average (a + b) >> 1 returned as unsigned char; / and % where
    the dialect gives C's value: no negative unsigned char operand), and the inner operation
    alone returned as float. The inner operation is C's int, never its low byte: (u + 1) * 2 is
    512 for u = 255."""
    for left, right in NEST_PAIRS:
        for inner, op in NEST_INNER:
            if inner == "join" and right == "s8":
                continue  # a negative char shifted left: C leaves it undefined
            for outer, op2 in [("mul", "*"), ("shl", "<<")]:
                for third in ("var", "const"):
                    builder.add("nest.%s-%s.%s-%s.%s16" % (inner, outer, left, right, third),
                                make_nest(left, right, op, op2, third, "s16"))
            if inner in ("add", "sub"):
                for outer, op2 in [("mul", "*"), ("shl", "<<")]:
                    builder.add("nest.%s-%s.%s-%s.const32" % (inner, outer, left, right),
                                make_nest(left, right, op, op2, "const", "s32"))
    for inner, op in NEST_INNER[:3]:
        for outer, op2 in [("div", "/"), ("mod", "%")]:
            for third in ("var", "const"):
                builder.add("nest.%s-%s.s8-s8.%s16" % (inner, outer, third),
                            make_nest("s8", "s8", op, op2, third, "s16"))
    for left, right in NEST_PAIRS:
        for inner, op in NEST_INNER:
            if inner != "join" or right == "u8":
                builder.add("nest.%s-float.%s-%s.f32" % (inner, left, right),
                            make_nest(left, right, op, None, "const", "f32"))
    for left, right in NEST_PAIRS:
        ret = "s8" if left == right == "s8" else "u8"
        for inner, op in NEST_INNER:
            if inner == "shl" or (inner == "join" and right == "s8"):
                continue
            outers = [("shr", ">>")]
            if left == right and (left == "s8" or inner in ("add", "mul", "join")):
                outers += [("div", "/"), ("mod", "%")]
            for outer, op2 in outers:
                for third in ("var", "const"):
                    builder.add("nest.%s-%s.%s-%s.%s8" % (inner, outer, left, right, third),
                                make_nest(left, right, op, op2, third, ret))


def make_nest(left, right, op, op2, third, ret):
    def make(number):
        inner = op
        divided = op2 in ("/", "%")
        if op2 is None:  # the inner operation alone, converted to the return type
            k = None
            params = "%s a, %s b" % (left, right)
        elif third == "const":
            k = NEST_CONSTANT[op2]
            params = "%s a, %s b" % (left, right)
        else:
            k = "c"
            third_type = left if divided else "u8"
            params = "%s a, %s b, %s c" % (left, right, third_type)
        expr = inner if op2 is None else "%s %s %s" % (inner, op2, k)
        if ret == "f32":
            host = "(f32)%s" % inner
        elif ret == "s16" and not divided:
            # The low 16 bits of C's int result, computed without the host's signed overflow.
            host = "(s16)(u16)((u32)(s32)%s %s (u32)%s)" % (inner, op2, k)
        elif ret == "s32":
            # C's value: the constant's product or shift stays within int's range.
            factor = 1 << int(k) if op2 == "<<" else int(k)
            host = "(s32)(%s * %d)" % (inner, factor)
        else:
            host = "(%s)(%s)" % (ret, expr)
        text = "\n".join([
            "static %s F%d(%s)" % (ret, number, params), "{",
            "#ifdef CENSUS_HOST", "    return %s;" % host, "#else", "    return %s;" % expr, "#endif", "}"])
        a_table, b_table = "A_" + left, "B_" + right
        decls = [table_decl(a_table, left, A_VALUES[left])]
        if op == "(a << b)":
            b_table = "SH_8"
            decls.append(table_decl(b_table, "u8", SHIFT_VALUES[8]))
            b_count = len(SHIFT_VALUES[8])
        else:
            decls.append(table_decl(b_table, right, B_VALUES[right]))
            b_count = len(B_VALUES[right])
        if divided and third == "var":
            divisors = NEST_DIVISORS if left == "s8" else [d & 0xFF for d in NEST_DIVISORS]
            calls = [put(ret, "F%d(%s[ci], %s[cj], %s)" % (number, a_table, b_table, literal(left, f)))
                     for f in divisors]
        elif third == "var":
            values = {"<<": NEST_SHIFTS, ">>": NEST_RIGHT_SHIFTS}.get(op2, NEST_FACTORS)
            calls = [put(ret, "F%d(%s[ci], %s[cj], %d)" % (number, a_table, b_table, v)) for v in values]
        else:
            calls = [put(ret, "F%d(%s[ci], %s[cj])" % (number, a_table, b_table))]
        return text, runner_loops((len(A_VALUES[left]), b_count), calls), decls, \
            SIZE[left] + SIZE[right] + (SIZE[third_type] if k == "c" else 0)
    return make


def all_cases():
    """Every case, numbered in order."""
    builder = Builder()
    scalar_forms(builder)
    constant_forms(builder)
    mix_forms(builder)
    bit_forms(builder)
    bitfield_forms(builder)
    pointer_forms(builder)
    index_forms(builder)
    nest_forms(builder)
    cases = []
    seen = set()
    for case_id, make in builder.cases:
        assert case_id not in seen, case_id
        seen.add(case_id)
        number = len(cases)
        made = make(number)
        if made is None:
            continue
        text, runner, decls, data_bytes = made
        case = Case(case_id, text, runner, decls, data_bytes)
        case.number = number
        cases.append(case)
    return cases


# A program's functions at most: its code stays well within the 64 KB of CODE.
PROGRAM_FUNCTIONS = 120


def group_of(case):
    """The program group: the family, the type and (for the operators) the storage's kind."""
    family, _, type_, storage = case.id.split(".")
    if family in ("mix", "fold"):
        return family
    return "%s_%s" % (family, type_.replace("-", "_"))


def programs(cases, size=PROGRAM_FUNCTIONS, grouped=True):
    """The cases packed into programs of one group each (or all in one group, for a sample), at
    most size functions each."""
    groups = {}
    for case in cases:
        groups.setdefault(group_of(case) if grouped else "sample", []).append(case)
    result = []
    for group, members in groups.items():
        for start in range(0, len(members), size):
            result.append(("%s_%d" % (group, start // size), members[start:start + size]))
    return result


def program_source(title, cases):
    decls = {}
    for case in cases:
        for key, text in case.decls:
            decls.setdefault(key, text)
    order = sorted(decls, key=lambda k: (not k.startswith("struct:"), k))
    lines = ["/* Census program %s: generated by tests/census/forms.py. */" % title, '#include "census.h"', "",
             "static u8 idata ci, cj, ck, co, cq;"]
    lines += [decls[k] for k in order]
    lines.append("")
    for case in cases:
        lines.append("/* %s */" % case.id)
        lines.append(case.function)
        lines.append("static void R%d(void)" % case.number)
        lines.append("{")
        lines += ["    " + line for line in case.runner_body]
        lines.append("    census_end(%d);" % case.number)
        lines.append("}")
        lines.append("")
    lines.append("void main(void)")
    lines.append("{")
    lines.append('    census_begin("census %s");' % title)
    lines += ["    R%d();" % case.number for case in cases]
    lines.append("    census_stop();")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", action="store_true", help="print the counts of cases and programs")
    parser.add_argument("--write", metavar="DIR", help="write every program's source into DIR")
    parser.add_argument("--id-list", action="store_true", help="print every case's number and id")
    args = parser.parse_args()
    cases = all_cases()
    packed = programs(cases)
    if args.count:
        print("%d functions in %d programs" % (len(cases), len(packed)))
    if args.id_list:
        for case in cases:
            print(case.number, case.id)
    if args.write:
        os.makedirs(args.write, exist_ok=True)
        for title, members in packed:
            with open(os.path.join(args.write, title + ".c"), "w") as out:
                out.write(program_source(title, members))
    return 0


if __name__ == "__main__":
    sys.exit(main())
