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
import random
import re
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

    def __init__(self, case_id, function, runner_body, decls, data_bytes, overlay):
        self.id = case_id
        # Calls the linker cannot see (through pointers): (caller, callee) names.
        self.overlay = overlay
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


def split_function(number, ret, params, locals_, target, host, attr=""):
    """A function whose body the host writes otherwise (host: its lines under CENSUS_HOST), where
    the host's 32-bit int would give another value than the 8051's 16-bit one."""
    params_text = ", ".join(params) if params else "void"
    lines = ["static %s F%d(%s)%s" % (ret, number, params_text, attr), "{"]
    lines += ["    " + line for line in locals_]
    lines += ["#ifdef CENSUS_HOST"] + ["    " + line for line in host]
    lines += ["#else"] + ["    " + line for line in target] + ["#endif", "}"]
    return "\n".join(lines)


def promoted(t):
    """t after C's integer promotions with a 16-bit int."""
    return "s16" if t in ("s8", "u8") else t


def common_type(left, right):
    """The usual arithmetic conversions of C with a 16-bit int and a 32-bit long."""
    left, right = promoted(left), promoted(right)
    for wide in ("f32", "u32", "s32", "u16"):
        if wide in (left, right):
            return wide
    return "s16"


# The conditional operator's operands: a variable of each scalar type, a constant of each (cast
# for the char types), and unsuffixed constants whose C type comes from their value with a 16-bit
# int (40000 is a long, 0x9C40 an unsigned int). Each: (text, type).
COND_CONSTANTS = {
    "s8": ("(s8)-8", "s8"), "u8": ("(u8)200", "u8"), "s16": ("(-8)", "s16"), "u16": ("60U", "u16"),
    "s32": ("(-8L)", "s32"), "u32": ("0xFFFFFFF0UL", "u32"), "f32": ("0.5", "f32"),
    "k200": ("200", "s16"), "km8": ("-8", "s16"), "k40000": ("40000", "s32"), "kx9c40": ("0x9C40", "u16"),
}
# What the conditional's value goes into: a long, a float (both show its type's range and sign)
# and a relation with 0 (its sign).
COND_CONTEXTS = {"long": "s32", "float": "f32", "lt0": "s16"}


def cond_forms(builder):
    """cond.*: k ? a : b with each pairing of operand types, each operand a variable or a
    constant (of each type, and unsuffixed ones typed by their value), into a long, a float or a
    relation with 0. C's usual arithmetic conversions decide the type."""
    operands = [("v" + t, t, None) for t in SCALARS] + [("c" + name, t, text) for name, (text, t) in COND_CONSTANTS.items()]
    for context in COND_CONTEXTS:
        for left_name, left, left_text in operands:
            for right_name, right, right_text in operands:
                if left_text is not None and right_text is not None:
                    continue  # two constants: the fold family's ground
                if context == "long" and "f32" in (left, right):
                    continue  # a float beyond a long's range converts undefined: the float context
                builder.add("cond.%s-%s.%s.param" % (context, right_name, left_name),
                            make_cond(context, (left, left_text), (right, right_text)))


def make_cond(context, left, right):
    def make(number):
        ret = COND_CONTEXTS[context]
        ctype = common_type(left[0], right[0])
        params, args, decls, counts = ["s16 k"], ["ck"], [], []
        texts = []
        for name, (t, text), table in (("a", left, "A_"), ("b", right, "B_")):
            if text is None:
                values = A_VALUES[t] if table == "A_" else B_VALUES[t]
                params.append("%s %s" % (t, name))
                args.append("%s%s[c%s]" % (table, t, "i" if name == "a" else "j"))
                decls.append(table_decl(table + t, t, values))
                counts.append(len(values))
                texts.append(name)
            else:
                counts.append(1)
                texts.append(text)
        expr = "k ? %s : %s" % tuple(texts)
        host = "k ? (%s)(%s) : (%s)(%s)" % (ctype, texts[0], ctype, texts[1])
        if context == "lt0":
            expr, host = "(%s) < 0" % expr, "(%s) < 0" % host
        text = split_function(number, ret, params, [], ["return %s;" % expr], ["return %s;" % host])
        calls = ["for (ck = 0; ck < 2; ++ck)", "    " + put(ret, "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops(tuple(counts), calls), decls, 2 + 2 * SIZE[ctype]
    return make


# sizeof's operands: an array of a byte's size, one wider than a byte, a structure type (no
# padding on the 8051: the host is given the 8051's size) and a scalar type; with their sizes.
SIZEOF_OBJECTS = {
    "buf": ("SZ_buf", 5, ("global:SZ_buf", "u8 xdata SZ_buf[5];")),
    "big": ("SZ_big", 300, ("global:SZ_big", "u8 xdata SZ_big[300];")),
    "st": ("struct SZS", 7, ("struct:SZS", "struct SZS { u8 a; s16 b; s32 c; };")),
    "long": ("long", 4, None),
}
# sizeof(o) with a variable: {S} the sizeof, {V} the variable; relations give an int.
SIZEOF_OPS = [("sub", "{S} - {V}"), ("rsub", "{V} - {S}"), ("add", "{V} + {S}"), ("mul", "{V} * {S}"),
              ("div", "{V} / {S}"), ("divby", "{S} / {V}"), ("mod", "{V} % {S}"), ("lt", "{V} < {S}"),
              ("gt0", "{S} - {V} > 0")]
SIZEOF_RELATIONS = {"lt", "gt0"}
# sizeof with constants only: the target's text and the host's, {S} the sizeof and {N} its value.
# The dialect types sizeof as a constant of its value, a signed int up to 32767 (README's
# differences from standard C), so the host computes with a signed 16-bit int where C's sizeof
# would be unsigned.
SIZEOF_FOLDS = [
    ("(s32)({S} - 6)", "(s32)(s16)({N} - 6)"), ("{S} - 6 > 0", "(s16)({N} - 6) > 0"),
    ("(s32)-{S}", "(s32)(s16)-{N}"), ("(s32)({S} * -1)", "(s32)(s16)({N} * -1)"),
    ("(s32){S} - 6", "(s32){N} - 6"), ("(s32)({S} / -1)", "(s32)((s16){N} / (s16)-1)"),
    ("{S} > -1", "(s16){N} > (s16)-1"), ("(s32)({S} >> 1)", "(s32)({N} >> 1)"),
    ("(s32)(({S} - 8) >> 1)", "(s32)(s16)((s16)({N} - 8) >> 1)"),
]


def sizeof_forms(builder):
    """sizeof.*: sizeof of an array, a structure and a type in arithmetic and relations with a
    variable of each integer type, and with constants only. sizeof is the dialect's signed int
    constant: with a char or int variable the arithmetic is signed (sizeof(buf) - 6 is -1), with an
    unsigned int one unsigned."""
    for obj in SIZEOF_OBJECTS:
        for name, _ in SIZEOF_OPS:
            for t in INT_TYPES:
                builder.add("sizeof.%s.%s.%s" % (name, t, obj), make_sizeof(obj, name, t))
        builder.add("sizeof.fold.none.%s" % obj, make_sizeof_fold(obj))


def sizeof_text(obj):
    operand, size, decl = SIZEOF_OBJECTS[obj]
    return "sizeof(%s)" % operand, "((s16)%d)" % size, [decl] if decl else []


def make_sizeof(obj, name, t):
    def make(number):
        target_s, host_s, decls = sizeof_text(obj)
        form = dict(SIZEOF_OPS)[name]
        ctype = common_type("s16", t)
        expr = form.format(S=target_s, V="v")
        if name in SIZEOF_RELATIONS:
            ret = "s16"
            if name == "gt0":
                host = "(%s)((%s)%s - (%s)v) > 0" % (ctype, ctype, host_s, ctype)
            else:
                host = "(%s)v < (%s)%s" % (ctype, ctype, host_s)
        else:
            ret = "s32"
            host = "(%s)(%s)" % (ctype, form.format(S="(%s)%s" % (ctype, host_s), V="(%s)v" % ctype))
        text = split_function(number, ret, ["%s v" % t], [], ["return %s;" % expr], ["return %s;" % host])
        skip = "A_%s[ci] == 0" % t if name == "divby" else None
        calls = [put(ret, "F%d(A_%s[ci])" % (number, t))]
        return text, runner_loops((len(A_VALUES[t]), 1), calls, skip), \
            decls + [table_decl("A_" + t, t, A_VALUES[t])], SIZE[t]
    return make


def make_sizeof_fold(obj):
    def make(number):
        target_s, host_s, decls = sizeof_text(obj)
        target = [put("s32", "(s32)(%s)" % t.format(S=target_s)) for t, _ in SIZEOF_FOLDS]
        host = [put("s32", "(s32)(%s)" % h.format(N=host_s)) for _, h in SIZEOF_FOLDS]
        return split_function(number, "void", [], [], target, host), ["F%d();" % number], decls, 0
    return make


# A char beside an integer constant that no byte holds, or an unsigned int one: (text, C type).
# C promotes the char to int, so v - 300 is negative and v - 5U unsigned int; the same operators
# as sizeof's (SIZEOF_OPS, {S} the constant).
WIDE_CONSTANTS = {"k300": ("300", "s16"), "km300": ("-300", "s16"), "k7fff": ("0x7FFF", "s16"),
                  "k300u": ("300U", "u16"), "k5u": ("5U", "u16")}


def wide_forms(builder):
    """wide.*: a signed or unsigned char variable with an int constant beyond a byte and with an
    unsigned int constant, by - + * / % (either side) and relations, returned as long."""
    for constant in WIDE_CONSTANTS:
        for name, _ in SIZEOF_OPS:
            for t in ("s8", "u8"):
                builder.add("wide.%s.%s.%s" % (name, t, constant), make_wide(constant, name, t))


def make_wide(constant, name, t):
    def make(number):
        text_k, k_type = WIDE_CONSTANTS[constant]
        ctype = common_type(k_type, t)
        form = dict(SIZEOF_OPS)[name]
        expr = form.format(S=text_k, V="v")
        host_k, host_v = "(%s)%s" % (ctype, text_k), "(%s)v" % ctype
        if name in SIZEOF_RELATIONS:
            ret = "s16"
            host = "(%s)(%s - %s) > 0" % (ctype, host_k, host_v) if name == "gt0" else "%s < %s" % (host_v, host_k)
        else:
            ret = "s32"
            host = "(%s)(%s)" % (ctype, form.format(S=host_k, V=host_v))
        text = split_function(number, ret, ["%s v" % t], [], ["return %s;" % expr], ["return %s;" % host])
        skip = "A_%s[ci] == 0" % t if name == "divby" else None
        calls = [put(ret, "F%d(A_%s[ci])" % (number, t))]
        return text, runner_loops((len(A_VALUES[t]), 1), calls, skip), [table_decl("A_" + t, t, A_VALUES[t])], SIZE[t]
    return make


# Pointers to rows of an array m[ROWS_COUNT][ROWS_LENGTH]: a generic one into XDATA and into
# IDATA (declared T (*p)[N]) and one of each memory-specific kind (declared through the row's
# typedef, R pdata *p: the dialect puts a memory space directly before the name, so T pdata (*p)[N]
# is refused), held as a local set from the array or as a parameter.
ROWS_COUNT = 2
ROWS_LENGTH = 4
ROWS_KINDS = {"gen": ("", "xdata"), "geni": ("", "idata"), "data": ("data ", "data"), "idata": ("idata ", "idata"),
              "pdata": ("pdata ", "pdata"), "xdata": ("xdata ", "xdata"), "code": ("code ", "code")}
ROWS_ELEMENTS = ["s8", "u8", "s16", "u16", "s32"]
# The operations on an element: its value returned, or the assignment's value.
ROWS_OPS = [("read", None), ("assign", "="), ("add-eq", "+="), ("sub-eq", "-="), ("xor-eq", "^="),
            ("or-eq", "|="), ("and-eq", "&="), ("mul-eq", "*="), ("shl-eq", "<<="), ("shr-eq", ">>="),
            ("postinc", "{e}++"), ("predec", "--{e}")]
# How the element is named: row and column variables, a constant row, a constant column, the
# first row through *p, and *(p + i).
ROWS_SHAPES = [("ij", "p[i][j]"), ("kj", "p[1][j]"), ("ik", "p[i][2]"), ("star", "(*p)[j]"),
               ("plus", "(*(p + i))[j]")]
ROWS_INITIAL = {"s8": [3, -5, 127, -128, 90, -1, 17, 64], "u8": [3, 251, 127, 128, 200, 255, 17, 64],
                "s16": [1000, -1001, 32767, -32768, 0x1234, -1, 300, 0x80],
                "u16": [1000, 64535, 32767, 32768, 0x1234, 65535, 300, 0x80],
                "s32": [100000, -100001, 2147483647, -2147483647, 0x12345678, -1, 70000, 0x80]}


def rows_forms(builder):
    """rows.*: elements reached through a pointer to rows of every kind, read, assigned and
    updated by every compound operator and step; the element type and the shape turn with the
    operation, kind and holder, so that each kind meets every element type and shape."""
    count = 0
    for kind in ROWS_KINDS:
        for holder in ("local", "param"):
            for op, _ in ROWS_OPS:
                if kind == "code" and op != "read":
                    continue
                # The reads, two per kind, take the shapes in turn apart from the other operations.
                element = ROWS_ELEMENTS[count % len(ROWS_ELEMENTS)]
                turn = count // 2 if op == "read" else count
                shape = ROWS_SHAPES[turn % len(ROWS_SHAPES)][0]
                count += 1
                builder.add("rows.%s-%s.%s.%s-%s" % (op, shape, element, kind, holder),
                            make_rows(kind, holder, op, shape, element))


def make_rows(kind, holder, op, shape, t):
    def make(number):
        qualifier, space = ROWS_KINDS[kind]
        array = "RW_%s_%s" % (space, t)
        row = "RR_" + t
        decls = [("struct:" + row, "typedef %s %s[%d];" % (t, row, ROWS_LENGTH)),
                 table_decl("RI_" + t, t, ROWS_INITIAL[t])]
        cells = ROWS_COUNT * ROWS_LENGTH
        if space == "code":
            items = ["{%s}" % ", ".join(literal(t, v) for v in ROWS_INITIAL[t][r * ROWS_LENGTH:(r + 1) * ROWS_LENGTH])
                     for r in range(ROWS_COUNT)]
            decls.append(("table:" + array, "static const %s code %s[%d][%d] = {%s};" % (
                t, array, ROWS_COUNT, ROWS_LENGTH, ", ".join(items))))
            ptype = "const %s %s*" % (row, qualifier)
        else:
            decls.append(("global:" + array, "%s %s %s[%d][%d];" % (t, space, array, ROWS_COUNT, ROWS_LENGTH)))
            ptype = "%s %s*" % (row, qualifier)
        if kind in ("gen", "geni"):
            declare = "%s (*p)[%d]" % (t, ROWS_LENGTH)
        else:
            declare = ptype + "p"
        params = ["u8 i", "u8 j"]
        locals_ = []
        args = ["ci", "cj"]
        if holder == "param":
            params.insert(0, declare)
            args.insert(0, array)
        else:
            locals_.append("%s = %s;" % (declare, array))
        element = dict(ROWS_SHAPES)[shape]
        form = dict(ROWS_OPS)[op]
        b_count = 1
        if form is None:
            expr = element
        elif "{e}" in form:
            expr = form.format(e=element)
        else:
            if op in ("shl-eq", "shr-eq"):
                (table, values), v_type = shift_table(t), "u8"
            else:
                table, values, v_type = "B_" + t, B_VALUES[t], t
            params.append("%s v" % v_type)
            decls.append(table_decl(table, v_type, values))
            args.append("%s[cq]" % table)
            b_count = len(values)
            expr = "%s %s v" % (element, form)
        text = function_text(number, t, params, "", locals_, ["return %s;" % expr])
        fill = [] if space == "code" else [
            "for (ck = 0; ck < %d; ++ck) %s[ck / %d][ck %% %d] = RI_%s[ck];" % (cells, array, ROWS_LENGTH, ROWS_LENGTH, t)]
        calls = ["for (cq = 0; cq < %d; ++cq) {" % b_count] + ["    " + s for s in fill] + [
            "    " + put(t, "F%d(%s)" % (number, ", ".join(args)))]
        if space != "code" and form is not None:
            calls.append("    for (ck = 0; ck < %d; ++ck) %s" % (
                cells, put(t, "%s[ck / %d][ck %% %d]" % (array, ROWS_LENGTH, ROWS_LENGTH))))
        calls.append("}")
        return text, runner_loops((ROWS_COUNT, ROWS_LENGTH), calls), decls, 6 + SIZE[t]
    return make


# One-byte pointers (data, idata, pdata) set from an element's address: a constant offset from
# them (*(p + 1), p[2]) stored to or updated, and members of a structure stored through them. And
# the address of a row's first element (&m[i][0]), of an element (&m[i][j]) and a row (m[i]) into
# every pointer kind, read and stored through.
ONEBYTE_KINDS = ["data", "idata", "pdata"]
ONEBYTE_ELEMENTS = ["s8", "u8", "s16", "s32"]
ONEBYTE_LENGTH = 6
ONEBYTE_OPS = [("read", None), ("assign", "="), ("add-eq", "+="), ("sub-eq", "-="), ("or-eq", "|="),
               ("xor-eq", "^="), ("and-eq", "&=")]
ONEBYTE_OFFSETS = [("plus1", "*(p + 1)"), ("index2", "p[2]")]
# The member forms through struct Q K *ps = &q[i + 1] (a generic store through pc before some:
# the optimiser's register contents after it).
ONEBYTE_STRUCT = ("struct:OQ", "struct OQ { u16 a; u32 b; u8 c[4]; };")
ONEBYTE_MEMBERS = [
    ("store", ["ps->c[1] = v;"]),
    ("copy", ["ps->c[1] = (u8)ps->a;"]),
    ("add", ["ps->b += v;"]),
    ("xor", ["ps->a ^= v;"]),
    ("chain", ["ps->c[1] = (u8)ps->a;", "ps->b += ps->c[1];"]),
    ("gen-chain", ["pc[0] ^= v;", "ps->c[1] = (u8)ps->a;", "ps->b += ps->c[1];"]),
]
ONEBYTE_QS = 3
# The row address forms and the kinds that take them (generic into XDATA and into IDATA).
ONEBYTE_ROW_KINDS = {"gen": ("", "xdata"), "geni": ("", "idata"), "data": ("data ", "data"),
                     "idata": ("idata ", "idata"), "pdata": ("pdata ", "pdata"), "xdata": ("xdata ", "xdata"),
                     "code": ("code ", "code")}
ONEBYTE_ROW_SHAPES = [("first", "&m[i][0]"), ("elem", "&m[i][j]"), ("row", "m[i]"), ("second", "&m[i][1]")]


def onebyte_forms(builder):
    """onebyte.*: see above; the pointer a local or a global in DATA."""
    for kind in ONEBYTE_KINDS:
        for holder in ("local", "global"):
            for number, (op, _) in enumerate(ONEBYTE_OPS):
                for element in ONEBYTE_ELEMENTS:
                    offset = ONEBYTE_OFFSETS[(number + ONEBYTE_ELEMENTS.index(element)) % 2][0]
                    builder.add("onebyte.%s-%s.%s.%s-%s" % (op, offset, element, kind, holder),
                                make_onebyte_offset(kind, holder, op, offset, element))
            for name, _ in ONEBYTE_MEMBERS:
                builder.add("onebyte.member-%s.oq.%s-%s" % (name, kind, holder),
                            make_onebyte_member(kind, holder, name))
    for kind in ONEBYTE_ROW_KINDS:
        for holder in ("local", "global"):
            for shape, _ in ONEBYTE_ROW_SHAPES:
                for element in ("s8", "s16"):
                    for op in ("read", "store", "diff"):
                        if op == "store" and kind == "code":
                            continue
                        builder.add("onebyte.row%s-%s.%s.%s-%s" % (op, shape, element, kind, holder),
                                    make_onebyte_row(kind, holder, shape, element, op))


def make_onebyte_offset(kind, holder, op, offset, t):
    def make(number):
        array = "OA_%s_%s" % (kind, t)
        ptype = "%s %s *" % (t, kind)
        decls = [("global:" + array, "%s %s %s[%d];" % (t, kind, array, ONEBYTE_LENGTH)),
                 table_decl("PI1_" + t, t, ROWS_INITIAL[t][:ONEBYTE_LENGTH])]
        name = "p"
        locals_ = []
        if holder == "local":
            locals_.append("%sp;" % ptype)
        else:
            name = "OP_%s_%s" % (kind, t)
            decls.append(("global:" + name, "%s%s;" % (ptype, name)))
        place = dict(ONEBYTE_OFFSETS)[offset].replace("p", name)
        form = dict(ONEBYTE_OPS)[op]
        params = ["u8 i"]
        args = ["ci"]
        b_count = 1
        body = ["%s = &%s[i];" % (name, array)]
        if form is None:
            body.append("return %s;" % place)
        else:
            params.append("%s v" % t)
            args.append("B_%s[cj]" % t)
            decls.append(table_decl("B_" + t, t, B_VALUES[t]))
            b_count = len(B_VALUES[t])
            body += ["%s %s v;" % (place, form), "return *%s;" % name]
        text = function_text(number, t, params, "", locals_, body)
        calls = ["for (ck = 0; ck < %d; ++ck) %s[ck] = PI1_%s[ck];" % (ONEBYTE_LENGTH, array, t),
                 put(t, "F%d(%s)" % (number, ", ".join(args))),
                 "for (ck = 0; ck < %d; ++ck) %s" % (ONEBYTE_LENGTH, put(t, "%s[ck]" % array))]
        # The element at i + 2 stays within the array.
        return text, runner_loops((ONEBYTE_LENGTH - 2, b_count), calls), decls, 4 + SIZE[t]
    return make


def make_onebyte_member(kind, holder, name):
    def make(number):
        array = "OQ_" + kind
        decls = [ONEBYTE_STRUCT, ("global:" + array, "struct OQ %s %s[%d];" % (kind, array, ONEBYTE_QS + 1)),
                 table_decl("B_u16", "u16", B_VALUES["u16"]), table_decl("A_u8", "u8", A_VALUES["u8"])]
        ptype = "struct OQ %s *" % kind
        locals_ = []
        pointer = "ps"
        if holder == "local":
            locals_.append("%sps;" % ptype)
        else:
            pointer = "OS_" + kind
            decls.append(("global:" + pointer, "%s%s;" % (ptype, pointer)))
        statements = dict(ONEBYTE_MEMBERS)[name]
        if name == "gen-chain":
            locals_.append("u8 *pc = &%s[i].c[v & 3];" % array)
        body = ["%s = &%s[i + 1];" % (pointer, array)] + [s.replace("ps->", pointer + "->") for s in statements]
        body.append("return %s->a;" % pointer)
        text = function_text(number, "u16", ["u8 i", "u8 v"], "", locals_, body)
        fill = ["for (ck = 0; ck < %d; ++ck) {" % (ONEBYTE_QS + 1),
                "    %s[ck].a = B_u16[ck] + 0x0102;" % array, "    %s[ck].b = 0x10000UL * ck + 0x3F;" % array,
                "    %s[ck].c[0] = 0x11 + ck; %s[ck].c[1] = 0x22; %s[ck].c[2] = 0x33; %s[ck].c[3] = 0x44;" % (
                    array, array, array, array), "}"]
        show = ["for (ck = 0; ck < %d; ++ck) {" % (ONEBYTE_QS + 1),
                "    %s %s %s" % (put("u16", "%s[ck].a" % array), put("u32", "%s[ck].b" % array),
                               put("u8", "%s[ck].c[0]" % array)),
                "    %s %s %s" % (put("u8", "%s[ck].c[1]" % array), put("u8", "%s[ck].c[2]" % array),
                               put("u8", "%s[ck].c[3]" % array)), "}"]
        calls = fill + [put("u16", "F%d(ci, A_u8[cj])" % number)] + show
        return text, runner_loops((ONEBYTE_QS - 1, len(A_VALUES["u8"])), calls), decls, 6
    return make


def make_onebyte_row(kind, holder, shape, t, op):
    def make(number):
        qualifier, space = ONEBYTE_ROW_KINDS[kind]
        array = "OM_%s_%s" % (space, t)
        cells = ROWS_COUNT * ROWS_LENGTH
        decls = [table_decl("RI_" + t, t, ROWS_INITIAL[t])]
        const = ""
        if space == "code":
            items = ["{%s}" % ", ".join(literal(t, v) for v in ROWS_INITIAL[t][r * ROWS_LENGTH:(r + 1) * ROWS_LENGTH])
                     for r in range(ROWS_COUNT)]
            decls.append(("table:" + array, "static const %s code %s[%d][%d] = {%s};" % (
                t, array, ROWS_COUNT, ROWS_LENGTH, ", ".join(items))))
            const = "const "
        else:
            decls.append(("global:" + array, "%s %s %s[%d][%d];" % (t, space, array, ROWS_COUNT, ROWS_LENGTH)))
        ptype = "%s%s %s*" % (const, t, qualifier)
        locals_ = []
        pointer = "pe"
        if holder == "local":
            locals_.append("%spe;" % ptype)
        else:
            pointer = "OR_%s_%s" % (kind, t)
            decls.append(("global:" + pointer, "%s%s;" % (ptype, pointer)))
        address = dict(ONEBYTE_ROW_SHAPES)[shape].replace("m", array)
        params, args = ["u8 i", "u8 j"], ["ci", "cj"]
        body = ["%s = %s;" % (pointer, address)]
        ret = t
        if op == "read":
            body.append("return *%s;" % pointer)
        elif op == "store":
            params.append("%s v" % t)
            args.append("(%s)(ci * 16 + cj + 1)" % t)
            body += ["*%s = v;" % pointer, "return %s[i][j];" % array]
        else:
            ret = "s16"
            body.append("return %s - &%s[0][0];" % (pointer, array))
        text = function_text(number, ret, params, "", locals_, body)
        fill = [] if space == "code" else [
            "for (ck = 0; ck < %d; ++ck) %s[ck / %d][ck %% %d] = RI_%s[ck];" % (cells, array, ROWS_LENGTH, ROWS_LENGTH, t)]
        calls = fill + [put(ret, "F%d(%s)" % (number, ", ".join(args)))]
        if op == "store":
            calls.append("for (ck = 0; ck < %d; ++ck) %s" % (
                cells, put(t, "%s[ck / %d][ck %% %d]" % (array, ROWS_LENGTH, ROWS_LENGTH))))
        return text, runner_loops((ROWS_COUNT, ROWS_LENGTH), calls), decls, 6
    return make


# A union of bytes, ints, a long and a float. The 8051 keeps the most significant byte first; the
# host (least significant first) reads b[3 - k] and w[1 - k] for the 8051's b[k] and w[k].
UNION_DECL = ("struct:UNION", "union UU { u8 b[4]; s16 w[2]; s32 l; f32 f; };")
UNION_HOST_INDEX = {"b": 3, "w": 1}
# Where the union lives: a global in each space, a local, a reentrant local, through a generic,
# an xdata and an idata pointer, a member of a structure in XDATA and an element of an XDATA array.
UNION_PLACES = ["gdata", "gidata", "gpdata", "gxdata", "local", "rlocal", "pgen", "pxdata", "pidata",
                "member", "element"]
# Forms: ({u} the union; a a long, v a byte, k an index), the value returned.
UNION_FORMS = [
    ("l-b", "s16", ["{u}.l = a;", "return {u}.b[k];"]),
    ("b-l", "s32", ["{u}.l = a;", "{u}.b[k] = v;", "return {u}.l;"]),
    ("b-xor", "s32", ["{u}.l = a;", "{u}.b[k] ^= v;", "return {u}.l;"]),
    ("w-add", "s32", ["{u}.l = a;", "{u}.w[k & 1] += v;", "return {u}.l;"]),
    ("l-w", "s16", ["{u}.l = a;", "return {u}.w[k & 1];"]),
    ("f-l", "s32", ["{u}.f = (f32)a;", "return {u}.l;"]),
    ("l-inc", "s16", ["{u}.l = a;", "++{u}.l;", "return {u}.w[k & 1] + {u}.b[k];"]),
    ("copy", "s32", ["{u}.l = a;", "UC = {u};", "UC.b[k] = v;", "{u} = UC;", "return {u}.l;"]),
]
UNION_A = [0, 1, -1, 0x12345678, -2147483647, 0x00FF00FF, 70000]
UNION_V = [0, 1, 0x80, 0xFF]


def union_forms(builder):
    """union.*: a union's members written through one and read through another, updated in
    place and copied whole, in every place a union lives."""
    for place in UNION_PLACES:
        for name, _, _ in UNION_FORMS:
            builder.add("union.%s.uu.%s" % (name, place), make_union(place, name))


def union_host(line):
    """The host's reading of a line: the 8051's byte and int indices in its byte order."""
    for member, last in UNION_HOST_INDEX.items():
        line = re.sub(r"\.%s\[([^]]+)\]" % member, lambda m: ".%s[%d - (%s)]" % (member, last, m.group(1)), line)
    return line


def make_union(place, name):
    def make(number):
        ret, lines = next((r, l) for n, r, l in UNION_FORMS if n == name)
        decls = [UNION_DECL, table_decl("UA", "s32", UNION_A), table_decl("UV", "u8", UNION_V),
                 ("global:UC", "union UU xdata UC;")]
        params = ["s32 a", "u8 v", "u8 k"]
        args = ["UA[ci]", "UV[cj]", "ck"]
        locals_ = []
        attr = ""
        if place in ("local", "rlocal"):
            locals_.append("union UU u;")
            u = "u"
            attr = " reentrant" if place == "rlocal" else ""
        elif place.startswith("p"):
            space = {"pgen": "xdata", "pxdata": "xdata", "pidata": "idata"}[place]
            qualifier = "" if place == "pgen" else space + " "
            target = "UG_" + space
            decls.append(("global:" + target, "union UU %s %s;" % (space, target)))
            params.insert(0, "union UU %s*p" % qualifier)
            args.insert(0, "&" + target)
            u = "(*p)"
        elif place == "member":
            decls += [("struct:US", "struct US { u8 pad; union UU u; };"), ("global:USX", "struct US xdata USX;")]
            u = "USX.u"
        elif place == "element":
            decls.append(("global:UEX", "union UU xdata UEX[3];"))
            params.append("u8 e")
            args.append("2")
            u = "UEX[e]"
        else:
            space = SPACE[place]
            u = "UG_" + space
            decls.append(("global:" + u, "union UU %s %s;" % (space, u)))
        body = [l.format(u=u) for l in lines]
        text = split_function(number, ret, params, locals_, body, [union_host(l) for l in body], attr)
        calls = ["for (ck = 0; ck < 4; ++ck)", "    " + put(ret, "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((len(UNION_A), len(UNION_V)), calls), decls, 8
    return make


# switch over each selector type: the selector a parameter, a global in XDATA, read through a
# generic pointer, or the parameter minus 1 (C's int arithmetic: 0 - 1 is -1); case labels dense
# (a jump table), sparse over the type's edges, with and without default, with fall-through. The
# labels include values the selector's type does not hold (256 and -1 for an unsigned char, which
# never match; -1 for an unsigned int is 65535, which does); C converts each label to the promoted
# selector type, and the host's labels are written so converted.
SWITCH_TYPES = ["s8", "u8", "s16", "u16", "s32", "u32", "enum"]
SWITCH_ENUM = ("struct:SE", "enum SE { SE0, SE1, SE2, SE5 = 5, SEN = -3, SEB = 300, SEM = 0x7FFF };")
SWITCH_ENUM_NAMES = {0: "SE0", 1: "SE1", 2: "SE2", 5: "SE5", -3: "SEN", 300: "SEB", 0x7FFF: "SEM"}
SWITCH_ENUM_VALUES = [0, 1, 2, 5, -3, 300, 0x7FFF, 3, -1]
SWITCH_SELECTORS = ["param", "gxdata", "pgen", "sub1"]
SWITCH_DENSE = [0, 1, 2, 3, 4, 5, 6]
SWITCH_SPARSE = [-32768, -129, -128, -1, 0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x1234, 0x7FFF, 0x8000, 0xFFFF,
                 0x10000, 0x7FFFFFFF, -2147483648, 0xFFFFFFFF]
SWITCH_CASES = ["dense", "sparse", "nodefault", "fall", "wide"]
# Labels beyond the selector's own type, by its width: C converts each to the promoted type, so
# for a char selector (promoted to int) none of them matches, while 0x8000 for an int is -32768,
# -1 for an unsigned int is 65535 and 0x10006 for either is 6. A char selector's labels keep
# distinct low bytes (as the dialect compares them in 8 bits, below).
SWITCH_WIDE = {8: [0, 2, 0x7F, 0x105, -200, 300, 0x180], 16: [0, 2, 0x7F, -1, 0xFFFF, 0x8000, 0x10006, -32769, 0xFFFFFFFF],
               32: [0, 2, -1, 0xFFFFFFFF, 0x8000, 0xFFFF]}
# Beside them the one beyond a char's range whose low byte is -1: 255 for a signed, -1 for an
# unsigned char.
SWITCH_WIDE_MINUS = {"s8": 0xFF, "u8": -1}
# A char selector's labels that C keeps apart (int) but that share their low byte.
SWITCH_COLLIDE = [0, 1, 0x100, 0x101]


def switch_type(t):
    return "s16" if t == "enum" else t


def switch_label(value):
    """A label's C text: an int, a long or an unsigned long constant by its value."""
    if value == -32768:
        return "(-32767 - 1)"
    if value == -2147483648:
        return "(-2147483647L - 1)"
    if -32768 <= value <= 32767:
        return str(value)
    if -2147483648 <= value <= 2147483647:
        return "%dL" % value
    return "%dUL" % value


def switch_values(t):
    """The selector's values: every label within the type's range, its neighbours, the edges."""
    if t == "enum":
        return SWITCH_ENUM_VALUES
    values = set(A_VALUES[t])
    for label in SWITCH_DENSE + SWITCH_SPARSE:
        for v in (label - 1, label, label + 1):
            if minimum(t) <= v <= maximum(t):
                values.add(v)
    return sorted(values)


def switch_forms(builder):
    """switch.*: see above."""
    for t in SWITCH_TYPES:
        for selector in SWITCH_SELECTORS:
            for cases in SWITCH_CASES:
                if cases == "wide" and (selector == "sub1" or t == "enum") or selector == "sub1" and t == "enum":
                    continue
                builder.add("switch.%s-%s.%s.param" % (cases, selector, t), make_switch(t, selector, cases))
        if t in ("s8", "u8"):
            builder.add("switch.collide-param.%s.param" % t, make_switch(t, "param", "collide"))


def make_switch(t, selector, cases):
    def make(number):
        st = switch_type(t)
        ctype = "enum SE" if t == "enum" else t
        values = switch_values(t)
        table = "SW_" + t
        decls = [("table:" + table, "static const %s code %s[%d] = {%s};" % (
            ctype, table, len(values), ", ".join(("(enum SE)%s" % literal("s16", v)) if t == "enum" else literal(t, v)
                                                  for v in values)))]
        if t == "enum":
            decls.append(SWITCH_ENUM)
        params, args, before = [], [], []
        if selector in ("param", "sub1"):
            params.append("%s x" % ctype)
            args.append("%s[ci]" % table)
            expr = "x" if selector == "param" else "x - 1"
        elif selector == "gxdata":
            name = "SWG_" + t
            decls.append(("global:" + name, "%s xdata %s;" % (ctype, name)))
            before.append("%s = %s[ci];" % (name, table))
            expr = name
        else:
            name = "SWG_" + t
            decls.append(("global:" + name, "%s xdata %s;" % (ctype, name)))
            before.append("%s = %s[ci];" % (name, table))
            params.append("%s *p" % ctype)
            args.append("&" + name)
            expr = "*p"
        # The selector's type after promotion: x - 1 is an int for the char types (C), as x is.
        ptype = common_type(st, "s16") if selector == "sub1" else promoted(st)
        if cases == "dense":
            labels = SWITCH_DENSE
        elif t == "enum":
            labels = [0, 1, 5, -3, 300, 0x7FFF, -1]
        elif cases == "wide":
            labels = SWITCH_WIDE[INT_TYPES[st][0]] + ([SWITCH_WIDE_MINUS[t]] if t in SWITCH_WIDE_MINUS else [])
        elif cases == "collide":
            labels = SWITCH_COLLIDE
        else:
            # Within the range of the selector's type (for x - 1 the promoted one).
            held = ptype if selector == "sub1" else st
            labels = [v for v in SWITCH_SPARSE if minimum(held) <= v <= maximum(held)]
        seen = set()
        chosen = []
        for label in labels:
            converted = switch_converted_to(ptype, label)
            if converted in seen:
                continue
            seen.add(converted)
            chosen.append((label, converted))
        target = ["switch (%s) {" % expr]
        host = ["switch ((%s)(%s)) {" % (ptype, expr)]
        for n, (label, converted) in enumerate(chosen):
            if cases == "fall":
                statement = "r += %d;%s" % (1 << (n % 8), " break;" if n % 3 == 2 else "")
            else:
                statement = "return %d;" % (n + 1)
            target.append("case %s: %s" % (SWITCH_ENUM_NAMES.get(label, switch_label(label)) if t == "enum"
                                           else switch_label(label), statement))
            host.append("case %s: %s" % (switch_label(converted), statement))
        if cases != "nodefault":
            tail = "default: r += 0x100;" if cases == "fall" else "default: return 99;"
            target.append(tail)
            host.append(tail)
        target.append("}")
        host.append("}")
        end = "return r;" if cases == "fall" else "return 98;"
        locals_ = ["s16 r = 0;"] if cases == "fall" else []
        text = split_function(number, "s16", params, locals_, target + [end], host + [end])
        calls = before + [put("s16", "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((len(values), 1), calls), decls, 4
    return make


# switch dispatch forms (numbered after ptab): labels grouped by the statement
# they share, in the selector's own type. "ranges": runs of consecutive labels of one statement
# (tested at once), one with a label of another statement inside it, runs at the byte's edges;
# "outliers": a dense run of ten labels beside far ones (a jump table after them); "lowbyte":
# int labels that share their low byte (the high byte dispatched). The int labels of "ranges"
# and "outliers" share their high byte (the low byte dispatched). Each label's neighbours are
# among the selector's values.
SWITCH_FORM_GROUPS = {
    "ranges": {
        "u8": [[1, 2, 3, 4, 5], [7], [8, 9, 11, 12], [10], [253, 254, 255], [0]],
        "s8": [[1, 2, 3, 4, 5], [7], [8, 9, 11, 12], [10], [-3, -2, -1], [0], [125, 126, 127], [-128]],
        "u16": [[0x1201, 0x1202, 0x1203, 0x1204, 0x1205], [0x1207], [0x1208, 0x1209, 0x120B, 0x120C], [0x120A],
                [0x12FD, 0x12FE, 0x12FF], [0x1200]],
        "s16": [[-255, -254, -253], [-250], [-249, -248, -246], [-247], [-4, -3, -2, -1], [-256]],
    },
    "outliers": {
        "u8": [[v] for v in range(10)] + [[100], [200]],
        "s8": [[v] for v in range(10)] + [[-100], [-1]],
        "u16": [[0x300 + v] for v in range(10)] + [[0x3F0], [0x3FF]],
        "s16": [[0x300 + v] for v in range(10)] + [[0x3F0], [0x3FF]],
    },
    "lowbyte": {
        "u16": [[0x0034], [0x1234], [0x7F34], [0x8034], [0xFF34]],
        "s16": [[0x0034], [0x1234], [0x7F34], [-32716], [-204]],
    },
}


def switch_dispatch_forms(builder):
    """switch.ranges-*, switch.outliers-*, switch.lowbyte-*: see above."""
    for cases, by_type in SWITCH_FORM_GROUPS.items():
        for t in by_type:
            for selector in ("param", "gxdata", "pgen"):
                builder.add("switch.%s-%s.%s.param" % (cases, selector, t),
                            make_switch_form(t, selector, by_type[t]))


def make_switch_form(t, selector, groups):
    def make(number):
        labels = [v for group in groups for v in group]
        values = sorted({v for label in labels for v in (label - 1, label, label + 1)
                         if minimum(t) <= v <= maximum(t)} | set(A_VALUES[t]))
        table = "SWF%d_%s" % (number, t)
        decls = [("table:" + table, "static const %s code %s[%d] = {%s};" % (
            t, table, len(values), ", ".join(literal(t, v) for v in values)))]
        params, args, before = [], [], []
        if selector == "param":
            params.append("%s x" % t)
            args.append("%s[ci]" % table)
            expr = "x"
        else:
            name = "SWFG_" + t
            decls.append(("global:" + name, "%s xdata %s;" % (t, name)))
            before.append("%s = %s[ci];" % (name, table))
            if selector == "pgen":
                params.append("%s *p" % t)
                args.append("&" + name)
            expr = "*p" if selector == "pgen" else name
        body = ["switch (%s) {" % expr]
        for n, group in enumerate(groups):
            body += ["case %s:" % switch_label(v) for v in group]
            body.append("    return %d;" % (n + 1))
        body += ["}", "return 99;"]
        text = split_function(number, "s16", params, [], body, body)
        calls = before + [put("s16", "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((len(values), 1), calls), decls, 4
    return make


def switch_converted_to(ptype, value):
    """A label converted to the type ptype, as C converts it to the promoted selector's type."""
    bits, signed = INT_TYPES[ptype]
    value &= (1 << bits) - 1
    if signed and value >= 1 << (bits - 1):
        value -= 1 << bits
    return value


# Calls: argument lists of one to five parameters of every type (the char types, int, long, float,
# a generic pointer, a pointer of each memory space, a structure by value, a bit) in orders chosen
# so that every placement the calling convention gives is reached: the first three parameters in
# R7, R5, R3 (a char or a one-byte pointer), R6/R7, R4/R5, R2/R3 (an int or a two-byte pointer),
# R4..R7 (a long or a float, at any position) or R1..R3 (a generic pointer, at any position) while
# their registers are free; the fourth and later, one whose registers an earlier one holds, a
# structure and every one after those in the callee's parameter block (a reentrant callee's
# stack); a bit in the bit block, and every parameter after a bit in the parameter block.
CALL_TYPES = ["s8", "u8", "s16", "s32", "f32", "gen", "pd", "pi", "pp", "px", "pc", "st", "bit"]
CALL_POINTERS = {"gen": "const u8 *", "pd": "u8 data *", "pi": "u8 idata *", "pp": "u8 pdata *",
                 "px": "u8 xdata *", "pc": "const u8 code *"}
CALL_POINTEE_SPACE = {"pd": "data", "pi": "idata", "pp": "pdata", "px": "xdata", "pc": "code"}
# The space a generic pointer argument points into turns with the case.
CALL_GENERIC_TARGETS = ["xdata", "code", "idata", "pdata", "data"]
# The bytes an array of each space holds: its first byte, the others counting up from it.
CALL_POINTEE_FIRST = {"data": 0xD0, "idata": 0x90, "pdata": 0x50, "xdata": 0xA0, "code": 0xC0}
# Five bytes: two structures and the runner's globals fit in SMALL's DATA at OPTIMIZE(0).
CALL_STRUCT = ("struct:CA", "struct CA { u8 b; s32 c; };")
CALL_ONE_BYTE = {"s8", "u8", "pd", "pi", "pp"}
CALL_TWO_BYTES = {"s16", "px", "pc"}
CALL_FOUR_BYTES = {"s32", "f32"}
# Argument k of the runner's call ci takes entry ci + k of its type's table (CALL_VALUES entries).
CALL_RUNS = 3
CALL_VALUES = 8
CALL_TABLES = {
    "s8": [-1, 0, 127, -128, 5, -100, 90, 1],
    "u8": [255, 0, 128, 127, 1, 200, 3, 90],
    "s16": [-1, 32767, -32768, 0x1234, 0, 300, -300, 0x80],
    "s32": [-1, 0x12345678, -2147483648, 70000, 0, -70000, 0x7FFFFFFF, 0x80],
    "f32": [1.5, -2.25, 0.0, 1000.5, -70000.5, 0.5, -1.0, 65536.0],
    "bit": [1, 0, 1, 1, 0, 0, 1, 0],
}
# Where an argument comes from: a parameter of the caller (still in its registers where it came
# in one), a global in each space, a CODE table's element, a local, a constant, an object's
# address, an expression holding a call.
CALL_SOURCES = {
    "scalar": ["param", "gdata", "gidata", "gpdata", "gxdata", "code", "local", "const", "call"],
    "pointer": ["param", "gdata", "gidata", "gpdata", "gxdata", "code", "local", "addr", "call"],
    "st": ["param", "gdata", "gidata", "gpdata", "gxdata", "code", "local", "call"],
    "bit": ["param", "global", "local", "const", "call"],
}
# How the callee is reached: by name, through a pointer variable in XDATA, an element of a CODE
# table, a member of a CODE table's structure, and a pointer that a call returns. A function
# called through a pointer takes its parameters in registers unless it is reentrant (error C212).
CALL_GLOBAL_SOURCES = set(SPACE) | {"global"}
CALL_INDIRECT = ["var", "table", "member", "returned"]
# What the caller does with the result: returns it, adds it to a variable (+=), uses it as an
# operand beside its own parameter, passes it to another function.
CALL_INDIRECT_PLAIN = 2
CALL_USES = ["ret", "compound", "operand", "argument"]
# The callees' result types, turning with the argument lists.
CALL_RETURNS = ["s16", "u8", "s32", "st", "s8", "f32", "u32"]
# The argument lists: picked from CALL_CANDIDATES random lists (a fixed seed) until every
# placement of every type at every position and every pair of neighbours among the first three
# register parameters is reached.
CALL_SEED = 1164
CALL_CANDIDATES = 4000
CALL_MAX_ARGUMENTS = 5
CALL_REGISTER_POSITIONS = 3


def call_register_set(t, n):
    """The registers (numbers) a parameter of type t at position n travels in, or None."""
    if t in CALL_FOUR_BYTES:
        return {4, 5, 6, 7}
    if t == "gen":
        return {1, 2, 3}
    if t in CALL_ONE_BYTE:
        return {7 - 2 * n}
    if t in CALL_TWO_BYTES:
        return {6 - 2 * n, 7 - 2 * n}
    return None


def call_placements(types):
    """Where each parameter of a callee with these types travels: "R..." its registers, "bits" the
    bit block, "block-..." the parameter block (or a reentrant callee's stack) and why."""
    placements, used, passing, bit_before = [], set(), True, False
    for n, t in enumerate(types):
        if t == "bit":
            placements.append("bits")
            bit_before = True
            continue
        if bit_before:
            where = "block-after-bit"
        elif n >= CALL_REGISTER_POSITIONS:
            where = "block-position"
        elif not passing:
            where = "block-after"
        else:
            registers = call_register_set(t, n)
            if registers is None:
                where, passing = "block-struct", False
            elif registers & used:
                where, passing = "block-overlap", False
            else:
                used |= registers
                where = "R" + "".join(str(r) for r in sorted(registers))
        placements.append(where)
    return placements


def call_cells(types):
    """What an argument list reaches: each type's placement at each position, each pair of
    neighbours among the register positions (an overlap or not), its length."""
    cells = {("length", len(types))}
    for n, (t, where) in enumerate(zip(types, call_placements(types))):
        cells.add(("place", t, n, where))
        if n + 1 < min(len(types), CALL_REGISTER_POSITIONS) and "st" not in types[n:n + 2] and \
                "bit" not in types[n:n + 2]:
            cells.add(("pair", t, types[n + 1]))
    return cells


def call_argument_lists():
    """The argument lists, picked greedily from fixed random ones until no list adds a cell; then
    as many of those whose every parameter travels in registers (the plain callees that a pointer
    reaches), until no such list adds a cell of its own."""
    rng = random.Random(CALL_SEED)
    candidates = []
    for _ in range(CALL_CANDIDATES):
        types = [rng.choice(CALL_TYPES) for _ in range(rng.randint(1, CALL_MAX_ARGUMENTS))]
        if types.count("bit") <= 1:
            candidates.append((types, call_cells(types)))
    chosen = call_cover(candidates, [])
    in_registers = [(types, cells) for types, cells in candidates
                    if all(p.startswith("R") for p in call_placements(types))]
    return call_cover(in_registers, chosen)


def call_cover(candidates, chosen):
    """chosen and after it the candidates that each add the most cells not yet reached by the
    lists picked from candidates, while one adds any."""
    covered = set()
    chosen = list(chosen)
    while True:
        best, gain = None, 0
        for types, cells in candidates:
            new = len(cells - covered)
            if new > gain:
                best, gain = (types, cells), new
        if not best:
            return chosen
        if best[0] not in chosen:
            chosen.append(best[0])
        covered |= best[1]


def call_kind(t):
    if t in CALL_POINTERS:
        return "pointer"
    return t if t in ("st", "bit") else "scalar"


def call_ctype(t):
    """The C type of a parameter (a pointer's text ends in '*')."""
    if t in CALL_POINTERS:
        return CALL_POINTERS[t]
    return "struct CA" if t == "st" else t


def call_pointee(t, target):
    """The space of the array a pointer argument points into."""
    return target if t == "gen" else CALL_POINTEE_SPACE[t]


def call_value(t, target, j):
    """The value at index j of type t's table: a scalar, a structure, an address."""
    if t in CALL_POINTERS:
        return "&CP_%s[%s]" % (call_pointee(t, target), j)
    return "CV_%s[%s]" % (t, j)


def call_value_decls(t, target):
    """The tables and arrays the values of type t come from."""
    if t in CALL_POINTERS:
        space = call_pointee(t, target)
        first = CALL_POINTEE_FIRST[space]
        if space == "code":
            return [("table:CP_code", "static const u8 code CP_code[%d] = {%s};" % (
                CALL_VALUES, ", ".join(str(first + j) for j in range(CALL_VALUES))))]
        return [("global:CP_" + space, "u8 %s CP_%s[%d];" % (space, space, CALL_VALUES))]
    if t == "st":
        items = ["{%s, %s}" % (literal("u8", CALL_TABLES["u8"][(j + 3) % CALL_VALUES]),
                               literal("s32", CALL_TABLES["s32"][(j + 5) % CALL_VALUES]))
                 for j in range(CALL_VALUES)]
        return [CALL_STRUCT, ("table:CV_st", "static const struct CA code CV_st[%d] = {%s};" % (
            CALL_VALUES, ", ".join(items)))]
    return [table_decl("CV_" + t, "u8" if t == "bit" else t, CALL_TABLES[t])]


def call_value_helper(t, target):
    """A function that returns the value at index j of type t's table: its name and declaration."""
    ctype = call_ctype(t)
    declared = "%s%s" % (ctype, "" if ctype.endswith("*") else " ")
    helper = "CK_%s_%s" % (t, call_pointee(t, target)) if t in CALL_POINTERS else "CK_" + t
    return helper, ("unit1:" + helper, "static %s%s(u8 j)\n{\n    return %s;\n}" % (
        declared, helper, call_value(t, target, "j")))


def call_fills(spaces):
    """The runner's statements that fill the writable arrays the pointer arguments point into."""
    return ["for (ck = 0; ck < %d; ++ck) CP_%s[ck] = (u8)(%d + ck);" % (CALL_VALUES, s, CALL_POINTEE_FIRST[s])
            for s in sorted(spaces) if s != "code"]


def call_note(t, name):
    """What a callee notes of its parameter name (into CS[k]): its value, the byte a pointer
    points at, a float times 4 (the values are quarters), a structure's members added up."""
    if t in CALL_POINTERS:
        return "*" + name
    if t == "f32":
        return "(u32)(s32)(%s * 4)" % name
    if t == "st":
        return "(u32)%s.c + %s.b" % (name, name)
    return "(u32)" + name


def call_ret_type(ret):
    return "struct CA" if ret == "st" else ret


def call_callee_decls(name, types, ret, reentrant):
    """A callee: notes its parameters in CS[] and returns their sum in its result type; its
    pointer type FT_name, with a structure type CM_name whose member f holds one."""
    attr = " reentrant" if reentrant else ""
    params = ["%s a%d" % (call_ctype(t), k) if not call_ctype(t).endswith("*") else "%sa%d" % (call_ctype(t), k)
              for k, t in enumerate(types)]
    body = ["CS[%d] = %s;" % (k, call_note(t, "a%d" % k)) for k, t in enumerate(types)]
    total = " + ".join("CS[%d]" % k for k in range(len(types)))
    locals_ = []
    if ret == "st":
        locals_.append("struct CA r;")
        body += ["r.b = (u8)CS[0];", "r.c = (s32)(%s);" % total, "return r;"]
    elif ret == "f32":
        body.append("return (f32)(s16)(%s);" % total)
    else:
        body.append("return (%s)(%s);" % (ret, total))
    lines = ["static %s %s(%s)%s" % (call_ret_type(ret), name, ", ".join(params), attr), "{"]
    lines += ["    " + line for line in locals_ + body]
    lines.append("}")
    kinds = ", ".join(call_ctype(t) for t in types)
    typedef = "typedef %s (*FT_%s)(%s)%s;\nstruct CM_%s { u8 tag; FT_%s f; };" % (
        call_ret_type(ret), name, kinds, attr, name, name)
    decls = [("struct:FT_" + name, typedef), ("unit1:" + name, "\n".join(lines)),
             ("global:CS", "u32 xdata CS[%d];" % CALL_MAX_ARGUMENTS)]
    if "st" in types or ret == "st":
        decls.append(CALL_STRUCT)
    return decls


def call_form_decls(form, name):
    """What calling the callee name in a form needs: a pointer variable, a table, a structure
    table, a function returning the pointer."""
    if form == "var":
        return [("global:CFV_" + name, "FT_%s xdata CFV_%s;" % (name, name))]
    table = ("unit2:CT_" + name, "static FT_%s const code CT_%s[2] = {%s, %s};" % (name, name, name, name))
    if form == "table":
        return [table]
    if form == "member":
        return [("unit2:CMT_" + name, "static const struct CM_%s code CMT_%s[2] = {{1, %s}, {2, %s}};" % (
            name, name, name, name))]
    if form == "returned":
        return [table, ("unit3:CQ_" + name, "static FT_%s CQ_%s(u8 k)\n{\n    return CT_%s[k & 1];\n}" % (
            name, name, name))]
    return []


def call_target(form, name, args):
    return {"direct": "%s(%s)", "var": "CFV_%s(%s)", "table": "CT_%s[i & 1](%s)",
            "member": "CMT_%s[i & 1].f(%s)", "returned": "CQ_%s(i)(%s)"}[form] % (name, args)


def call_use(use, ret, call):
    """What the caller does with the call's result: (its return type, its body, declarations, the
    runner's statements that put its result r)."""
    if ret == "st" and use == "ret":
        return "struct CA", ["return %s;" % call], [("global:CRS", "struct CA xdata CRS;")], \
            lambda r: ["CRS = %s;" % r] + [put("u32", "CRS." + m) for m in "bc"]
    rtype = "s32" if ret == "st" else ret
    decls = []
    if use == "argument":
        # CU_<ret> gives v - k (of a structure its long less its byte, less k).
        helper = "return v.c - v.b - k;" if ret == "st" else "return (%s)(v - k);" % rtype
        decls.append(("unit1:CU_" + ret, "static %s CU_%s(%s v, u8 k)\n{\n    %s\n}" % (
            rtype, ret, call_ret_type(ret), helper)))
        body = ["return CU_%s(%s, i);" % (ret, call)]
    else:
        value = call + {"ret": "", "compound": ".c", "operand": ".b"}[use] if ret == "st" else call
        if use == "ret":
            body = ["return %s;" % value]
        elif use == "compound":
            decls.append(("global:CACC_" + rtype, "%s xdata CACC_%s;" % (rtype, rtype)))
            body = ["CACC_%s = (%s)i;" % (rtype, rtype), "CACC_%s += %s;" % (rtype, value), "return CACC_%s;" % rtype]
        else:
            body = ["return (%s)((%s)i * 3 - %s);" % (rtype, rtype, value)]
    return rtype, body, decls, lambda r: [put(rtype, r)]


def call_forms(builder):
    """call.*: each argument list called by name and through every kind of pointer, of a plain
    and a reentrant callee (a bit only by name of a plain one; through a pointer, a plain callee
    only where every parameter travels in registers), each argument from every source in turn,
    the result put to every use in turn. The id: call.FORM-USE.TYPES.KIND-SOURCES."""
    turn = {"source": {}, "use": 0, "indirect": 0}
    for index, types in enumerate(call_argument_lists()):
        has_bit = "bit" in types
        in_registers = all(p.startswith("R") for p in call_placements(types))
        kinds = [("plain", "CP%d" % index, CALL_RETURNS[(2 * index) % len(CALL_RETURNS)])]
        if not has_bit:
            kinds.append(("reent", "CR%d" % index, CALL_RETURNS[(2 * index + 1) % len(CALL_RETURNS)]))
        calls = [(kind, name, ret, "direct") for kind, name, ret in kinds]
        for kind, name, ret in kinds:
            # Two ways through a pointer for a plain callee (few lists keep every parameter in
            # registers), one for a reentrant one.
            for _ in range(CALL_INDIRECT_PLAIN if kind == "plain" and in_registers else kind == "reent"):
                calls.append((kind, name, ret, CALL_INDIRECT[turn["indirect"] % len(CALL_INDIRECT)]))
                turn["indirect"] += 1
        for kind, name, ret, form in calls:
            use = CALL_USES[turn["use"] % len(CALL_USES)]
            index_last = turn["use"] // len(CALL_USES) % 2 == 1
            turn["use"] += 1
            sources = []
            for t in types:
                choices = CALL_SOURCES[call_kind(t)]
                n = turn["source"].get(t, 0)
                # A global of a type and space once per list (one variable each).
                taken = {s for s, u in zip(sources, types) if u == t}
                while choices[n % len(choices)] in taken and choices[n % len(choices)] in CALL_GLOBAL_SOURCES:
                    n += 1
                sources.append(choices[n % len(choices)])
                turn["source"][t] = n + 1
            target = CALL_GENERIC_TARGETS[turn["use"] % len(CALL_GENERIC_TARGETS)]
            case_id = "call.%s-%s.%s.%s-%s" % (form, use, "-".join(types), kind, "-".join(sources))
            builder.add(case_id, make_call(types, sources, kind == "reent", name, ret, form, use, target,
                                           index_last))


def make_call(types, sources, reentrant, callee, ret, form, use, target, index_last):
    def make(number):
        decls = call_callee_decls(callee, types, ret, reentrant) + call_form_decls(form, callee)
        params, runner_args, locals_, setup, before, args = [], [], [], [], [], []
        spaces = set()
        for k, (t, source) in enumerate(zip(types, sources)):
            decls += call_value_decls(t, target)
            if t in CALL_POINTERS:
                spaces.add(call_pointee(t, target))
            ctype = call_ctype(t)
            declared = "%s%s" % (ctype, "" if ctype.endswith("*") else " ")
            at = "i + %d" % k
            if source == "param":
                params.append("%sp%d" % (declared, k))
                runner_args.append(call_value(t, target, "ci + %d" % k))
                args.append("p%d" % k)
            elif source in SPACE or source == "global":
                name = "CG_%s_%s" % (SPACE.get(source, "bit"), t)
                if t == "bit":
                    decls.append(("global:" + name, "BIT_GLOBAL(%s);" % name))
                else:
                    decls.append(("global:" + name, "%s%s %s;" % (declared, SPACE[source], name)))
                before.append("%s = %s;" % (name, call_value(t, target, "ci + %d" % k)))
                args.append(name)
            elif source == "code":
                if t in CALL_POINTERS:
                    table = "CPT_%s_%s" % (t, call_pointee(t, target))
                    decls.append(("unit0:" + table, "static %s const code %s[%d] = {%s};" % (
                        ctype, table, CALL_VALUES, ", ".join(call_value(t, target, j) for j in range(CALL_VALUES)))))
                    args.append("%s[%s]" % (table, at))
                else:
                    args.append(call_value(t, target, at))
            elif source == "local":
                locals_.append("%sl%d;" % (declared, k))
                setup.append("l%d = %s;" % (k, call_value(t, target, at)))
                args.append("l%d" % k)
            elif source == "const":
                args.append(literal(t, CALL_TABLES[t][(number + k) % CALL_VALUES]))
            elif source == "addr":
                args.append(call_value(t, target, at))
            else:
                helper, helper_decl = call_value_helper(t, target)
                decls.append(helper_decl)
                args.append("%s((u8)(%s))" % (helper, at))
        # The caller's parameters in the reverse order of the arguments they become.
        params.reverse()
        runner_args.reverse()
        if index_last:
            params.append("u8 i")
            runner_args.append("ci")
        else:
            params.insert(0, "u8 i")
            runner_args.insert(0, "ci")
        call = call_target(form, callee, ", ".join(args))
        rtype, body, use_decls, shown = call_use(use, ret, call)
        decls += use_decls
        text = function_text(number, rtype, params, "", locals_, setup + body)
        if form == "var":
            before.append("CFV_%s = %s;" % (callee, callee))
        statements = call_fills(spaces) + before + shown("F%d(%s)" % (number, ", ".join(runner_args)))
        statements.append("for (ck = 0; ck < %d; ++ck) %s" % (len(types), put("u32", "CS[ck]")))
        # A function whose address is taken has no caller the linker sees: name it.
        overlay = [] if form == "direct" else [("F%d" % number, callee)]
        return text, runner_loops((CALL_RUNS, 1), statements), decls, 0, overlay
    return make


# Two chars of each sign pairing by every operator, the result (C's int) compared with constants
# within and beyond a byte's range: in a condition (even constants) and as a value (odd ones).
BITREL_OPS = [("add", "+"), ("sub", "-"), ("mul", "*"), ("div", "/"), ("mod", "%"), ("and", "&"), ("or", "|"),
              ("xor", "^"), ("shl", "<<"), ("shr", ">>")]
BITREL_RELATIONS = [("lt", "<"), ("le", "<="), ("gt", ">"), ("ge", ">="), ("eq", "=="), ("ne", "!=")]
BITREL_CONSTANTS = [-129, -1, 0, 127, 128, 255, 256]


def bitrel_forms(builder):
    """bitrel.*: (a op b) rel K for every operator, relation and sign pairing of two chars, each
    function comparing with every constant of BITREL_CONSTANTS and returning a bit per constant."""
    for name, op in BITREL_OPS:
        for relation, rel in BITREL_RELATIONS:
            for left, right in NEST_PAIRS:
                builder.add("bitrel.%s-%s.%s-%s.param" % (name, relation, left, right),
                            make_bitrel(name, op, rel, left, right))


def make_bitrel(name, op, rel, left, right):
    def make(number):
        expr = "(a %s b)" % op
        # The dialect divides two signed chars in 8 bits (README): -128 / -1 is -128.
        host = "((s8)(a / b))" if name == "div" and left == right == "s8" else expr
        target_lines, host_lines = ["s16 r = 0;"], ["s16 r = 0;"]
        for n, k in enumerate(BITREL_CONSTANTS):
            for lines, e in ((target_lines, expr), (host_lines, host)):
                if n % 2 == 0:
                    lines.append("if (%s %s %d)" % (e, rel, k))
                    lines.append("    r |= %d;" % (1 << n))
                else:
                    lines.append("r |= (%s %s %d) << %d;" % (e, rel, k, n))
        target_lines.append("return r;")
        host_lines.append("return r;")
        text = split_function(number, "s16", ["%s a" % left, "%s b" % right], [], target_lines, host_lines)
        a_table, b_table = "A_" + left, "B_" + right
        decls = [table_decl(a_table, left, A_VALUES[left])]
        if name in ("shl", "shr"):
            b_table = "SHB_" + right
            decls.append(table_decl(b_table, right, SHIFT_VALUES[8]))
            b_count = len(SHIFT_VALUES[8])
        else:
            decls.append(table_decl(b_table, right, B_VALUES[right]))
            b_count = len(B_VALUES[right])
        a, b = "%s[ci]" % a_table, "%s[cj]" % b_table
        # C leaves undefined: a zero divisor, a negative value shifted left, an int product that
        # overflows.
        skip = {"div": "%s == 0" % b, "mod": "%s == 0" % b, "shl": "%s < 0" % a,
                "mul": "(s32)%s * %s > 32767" % (a, b)}.get(name)
        calls = [put("s16", "F%d(%s, %s)" % (number, a, b))]
        return text, runner_loops((len(A_VALUES[left]), b_count), calls, skip), decls, 2
    return make


# Nested conditionals of depth 2 and 3 (COND_SELECTORS select): their leaves variables of the integer
# types and constants of every type (COND_CONSTANTS: unsigned long ones among them), each
# conditional of C's type for its two operands; the whole returned, passed as an argument of its
# own type and assigned to a variable of its own type. And of pointers: generic, xdata and code
# pointer variables, addresses in XDATA and CODE and the null constant, as a generic pointer.
COND_SHAPES = {"l2": "k1 ? (k2 ? {0} : {1}) : {2}", "r2": "k1 ? {0} : (k2 ? {1} : {2})",
               "b2": "k1 ? (k2 ? {0} : {1}) : (k3 ? {2} : {3})", "l3": "k1 ? (k2 ? (k3 ? {0} : {1}) : {2}) : {3}",
               "r3": "k1 ? {0} : (k2 ? (k3 ? {1} : {2}) : {3})"}
# The selectors: an unsigned int and a char variable, a char's negation (the runner gives them
# the bits of its counter).
COND_SELECTORS = {"k1": "k1", "k2": "k2", "k3": "!k3"}
COND_SELECTOR_PARAMS = ["u16 k1", "u8 k2", "u8 k3"]
COND_SELECTOR_ARGS = ["ck & 1", "ck & 2", "ck & 4"]
COND_SELECTIONS = 8
# The leaves in the order the shapes take them (runs of neighbours): an unsigned int beside
# unsigned long constants that an unsigned int would hold and a negative int one first.
COND_NEST_POOL = ["vu16", "c1ul", "c145ul", "ckm66", "vs8", "cu16", "vs32", "cs8", "vu8", "ck40000", "vs16",
                  "cu32", "ckx9c40", "vu32", "cu8", "cs32"]
COND_NEST_EXTRA = {"c1ul": ("1UL", "u32"), "c145ul": ("145UL", "u32"), "ckm66": ("-66", "s16")}
COND_NEST_USES = ["value", "arg", "assign"]
# The leaves of a shape: LEAF_STEPS strides through the leaf pool from each start.
COND_LEAF_STRIDES = [1, 4]
COND_VALUE_RUNS = 4
# Pointer leaves: (name, C text, host text); the variables point into arrays of each space.
COND_POINTER_LEAVES = [("gp", "gp", "gp"), ("xp", "xp", "xp"), ("cp", "cp", "cp"), ("ax", "&NX[1]", "&NX[1]"),
                       ("null", "0", "0"), ("ac", "&NC[2]", "&NC[2]")]
COND_POINTER_DECLS = [("global:NX", "u8 xdata NX[4];"), ("global:NI", "u8 idata NI[4];"),
                      ("table:NC", "static const u8 code NC[4] = {0xC0, 0xC1, 0xC2, 0xC3};")]


def cond_leaf_pool():
    """(name, type, C text or None for a variable)."""
    pool = []
    for name in COND_NEST_POOL:
        if name.startswith("v"):
            pool.append((name, name[1:], None))
        else:
            text, t = COND_NEST_EXTRA.get(name) or COND_CONSTANTS[name[1:]]
            pool.append((name, t, text))
    return pool


def nested_cond_forms(builder):
    """cond.nest*: see above; the leaves turn through the pool (two strides), so that each shape
    meets every leaf at every place, a variable in every case."""
    pool = cond_leaf_pool()
    for shape, form in COND_SHAPES.items():
        count = form.count("{")
        for start in range(len(pool)):
            stride = COND_LEAF_STRIDES[start % len(COND_LEAF_STRIDES)]
            leaves = [pool[(start + j * stride) % len(pool)] for j in range(count)]
            if all(text is not None for _, _, text in leaves):
                leaves[0] = pool[0]
            ctype = cond_texts(form, leaves)[2]
            for use in COND_NEST_USES:
                builder.add("cond.nest%s-%s.%s.%s" % (shape, use, ctype, "-".join(n for n, _, _ in leaves)),
                            make_nested_cond(form, leaves, use))
    leaves_pool = COND_POINTER_LEAVES
    for shape, form in COND_SHAPES.items():
        count = form.count("{")
        for start in range(len(leaves_pool)):
            leaves = [leaves_pool[(start + j) % len(leaves_pool)] for j in range(count)]
            for use in COND_NEST_USES:
                builder.add("cond.nest%s-%s.ptr.%s" % (shape, use, "-".join(n for n, _, _ in leaves)),
                            make_nested_pointer_cond(form, leaves, use))


def cond_texts(form, leaves):
    """The target's text of the nested conditional and the host's, in which each conditional
    converts its operands to its C type (char, int and unsigned int with 16 bits); and that type."""
    parts = []
    for j, (name, t, text) in enumerate(leaves):
        parts.append(("a%d" % j if text is None else text, t))

    def build(expr):
        # expr: the shape's text from one conditional on; returns (target, host, type, rest).
        expr = expr.strip()
        if expr.startswith("("):
            depth = 0
            for n, c in enumerate(expr):
                depth += {"(": 1, ")": -1}.get(c, 0)
                if depth == 0:
                    break
            inner = build(expr[1:n])
            return ("(%s)" % inner[0], inner[1], inner[2], expr[n + 1:])
        if expr.startswith("{"):
            end = expr.index("}")
            text, t = parts[int(expr[1:end])]
            return (text, text, t, expr[end + 1:])
        selector, rest = expr.split(" ? ", 1)
        left = build(rest)
        right = build(left[3].split(" : ", 1)[1])
        ctype = common_type(left[2], right[2])
        target = "%s ? %s : %s" % (COND_SELECTORS[selector], left[0], right[0])
        host = "(%s ? (%s)%s : (%s)%s)" % (COND_SELECTORS[selector], ctype, left[1], ctype, right[1])
        return (target, host, ctype, right[3])

    target, host, ctype, _ = build(form)
    return target, host, ctype


def make_nested_cond(form, leaves, use):
    def make(number):
        target, host, ctype = cond_texts(form, leaves)
        params, args, decls = list(COND_SELECTOR_PARAMS), list(COND_SELECTOR_ARGS), []
        for j, (name, t, text) in enumerate(leaves):
            if text is None:
                params.append("%s a%d" % (t, j))
                args.append("A_%s[(ci + %d) %% %d]" % (t, j, len(A_VALUES[t])))
                decls.append(table_decl("A_" + t, t, A_VALUES[t]))
        body_target, body_host = cond_use(use, ctype, target, host, decls)
        text = split_function(number, ctype, params, [], body_target, body_host)
        calls = ["for (ck = 0; ck < %d; ++ck)" % COND_SELECTIONS,
                 "    " + put(ctype, "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((COND_VALUE_RUNS, 1), calls), decls, 2 + 4 * len(leaves)
    return make


def cond_use(use, ctype, target, host, decls, name=None):
    """The bodies that return the conditional's value, pass it to a function of its type that
    returns it, or assign it to a global of its type and return that."""
    name = name or ctype
    if use == "value":
        return ["return %s;" % target], ["return %s;" % host]
    if use == "arg":
        decls.append(("unit1:CNI_" + name, "static %s CNI_%s(%s v)\n{\n    return v;\n}" % (ctype, name, ctype)))
        return ["return CNI_%s(%s);" % (name, target)], ["return CNI_%s(%s);" % (name, host)]
    decls.append(("global:CNG_" + name, "%s xdata CNG_%s;" % (ctype, name)))
    return ["CNG_%s = %s;" % (name, target), "return CNG_%s;" % name], \
        ["CNG_%s = %s;" % (name, host), "return CNG_%s;" % name]


def make_nested_pointer_cond(form, leaves, use):
    def make(number):
        expr = form
        for selector, text in COND_SELECTORS.items():
            expr = expr.replace(selector, text)
        expr = expr.format(*[text for _, text, _ in leaves])
        ptype = "const u8 *"
        decls = list(COND_POINTER_DECLS)
        body, _ = cond_use(use, ptype, expr, expr, decls, "gen")
        params = COND_SELECTOR_PARAMS + ["const u8 *gp", "u8 xdata *xp", "const u8 code *cp"]
        text = function_text(number, ptype, params, "", [], body)
        fill = ["for (ck = 0; ck < 4; ++ck) {", "    NX[ck] = (u8)(0xA0 + ck);", "    NI[ck] = (u8)(0x90 + ck);", "}"]
        calls = fill + ["for (ck = 0; ck < %d; ++ck) {" % COND_SELECTIONS,
                        "    CNR = F%d(%s, &NI[ci], &NX[ci], &NC[ci]);" % (number, ", ".join(COND_SELECTOR_ARGS)),
                        "    " + put("u16", "CNR ? *CNR : 0xFFFF"), "}"]
        decls.append(("global:CNR", "static const u8 * idata CNR;"))
        return text, runner_loops((COND_VALUE_RUNS, 1), calls), decls, 10
    return make


# Rows reached through pointers read from a CODE table (code pointers to CODE rows, xdata
# pointers to XDATA rows, generic ones to both), the table and the row indexed by variables while
# other values are live: none, three int parameters in R2..R7, a long in R4..R7 and partial sums.
TABLE_ROWS = 3
TABLE_COLUMNS = 4
TABLE_KINDS = {"code": ("const {t} code *", "code"), "xdata": ("{t} xdata *", "xdata"), "gen": ("const {t} *", None)}
TABLE_ELEMENTS = ["u8", "s16", "s32"]
TABLE_INDEX_TYPES = ["u8", "s16"]
# (name, parameters before i (where the row is a variable) and j, the expression with {t} the
# table): the row a variable or a constant (the pointer read at a fixed address), the column
# j % 4 too.
TABLE_BUSY = [
    ("alone", [], "{t}[i][j]"),
    ("params", ["s16 x", "s16 y", "s16 z"], "{t}[i][j] + x + y + z"),
    ("long", ["s32 x"], "x - {t}[i][j]"),
    ("sums", ["s16 x", "s16 y", "s16 z"], "(x ^ y) + (y - z) + {t}[i][j] + (x | z)"),
    ("krow", ["s32 x"], "x + 1 + {t}[1][j % 4]"),
    ("krow-params", ["s16 x", "s16 y", "s16 z"], "x + y + z + {t}[2][j]"),
    ("krow-gen", ["const u8 *p"], "*p + 1 + {t}[1][j % 4]"),
    ("gen", ["const u8 *p", "s16 x"], "*p + x + {t}[i][j]"),
]
# A CODE table of a page's size between the rows and the table of pointers: the two lie in
# different pages, so that a high byte of the wrong one shows.
TABLE_PAGE = 256
# The rows' elements, distinct.
TABLE_INITIAL = {"u8": [(3 + 17 * k) & 0xFF for k in range(TABLE_ROWS * TABLE_COLUMNS)],
                 "s16": [-30000 + 4321 * k for k in range(TABLE_ROWS * TABLE_COLUMNS)],
                 "s32": [-2000000000 + 271828183 * k for k in range(TABLE_ROWS * TABLE_COLUMNS)]}
# The values of the live parameters.
TABLE_VALUES = {"u8": [0x78, 0xFF, 0], "s16": [0x1234, -1, 300], "s32": [0x12345678, -70000, 1]}


def table_forms(builder):
    """ptr.table-*: T[i][j] with T a CODE table of row pointers of each kind, every element type,
    index type and set of live values."""
    for kind in TABLE_KINDS:
        for element in TABLE_ELEMENTS:
            for index_type in TABLE_INDEX_TYPES:
                for busy, _, _ in TABLE_BUSY:
                    builder.add("ptr.table-%s.%s-%s.%s" % (busy, element, index_type, kind),
                                make_table(kind, element, index_type, busy))


def table_rows(element, space):
    """The rows of a space: their declarations (CODE rows initialised, XDATA rows filled by the
    runner) and the runner's filling statements."""
    values = TABLE_INITIAL[element]
    decls, fill = [table_decl("TE_" + element, element, values)], []
    for r in range(TABLE_ROWS):
        name = "TR%s_%s%d" % (space[0], element, r)
        row = values[r * TABLE_COLUMNS:(r + 1) * TABLE_COLUMNS]
        if space == "code":
            decls.append(table_decl(name, element, row))
        else:
            decls.append(("global:" + name, "%s xdata %s[%d];" % (element, name, TABLE_COLUMNS)))
            fill.append("for (ck = 0; ck < %d; ++ck) %s[ck] = TE_%s[%d + ck];" % (TABLE_COLUMNS, name, element,
                                                                                 r * TABLE_COLUMNS))
    return decls, fill


def make_table(kind, element, index_type, busy):
    def make(number):
        pointer, space = TABLE_KINDS[kind]
        ptype = pointer.format(t=element)
        decls, fill = [], []
        rows = []
        for r in range(TABLE_ROWS):
            row_space = space or ("code" if r % 2 == 0 else "xdata")
            row_decls, row_fill = table_rows(element, row_space)
            decls += row_decls
            fill += row_fill
            rows.append("TR%s_%s%d" % (row_space[0], element, r))
        table = "TT_%s_%s" % (kind, element)
        decls.append(("table:TZ_page", "static const u8 code TZ_page[%d] = {1};" % TABLE_PAGE))
        decls.append(("unit0:" + table, "static %sconst code %s[%d] = {%s};" % (ptype, table, TABLE_ROWS,
                                                                             ", ".join(rows))))
        _, extra, form = next(b for b in TABLE_BUSY if b[0] == busy)
        params = extra + (["%s i" % index_type] if "[i]" in form else []) + ["%s j" % index_type]
        # A long beside a long operand, or where a generic pointer is live (as a long is returned).
        ret = "s32" if element == "s32" or "s32 x" in extra or "const u8 *p" in extra else "s16"
        # An int sum wraps in 16 bits; the host's in 32 keeps the same low 16 bits returned.
        text = function_text(number, ret, params, "", [], ["return %s;" % form.format(t=table)])
        args = []
        for p in extra:
            t, name = p.rsplit(" ", 1)
            if name == "*p":
                # A generic pointer into a CODE table.
                args.append("&TV_u8[ci]")
                t = "u8"
            else:
                args.append("TV_%s[ci]" % t)
            decls.append(table_decl("TV_" + t, t, TABLE_VALUES[t]))
        args += (["ci"] if "[i]" in form else []) + ["cj"]
        calls = [put(ret, "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((TABLE_ROWS, TABLE_COLUMNS), fill + calls), decls, 12
    return make


# A relation's value beside a long: x + (s[i] == 3), s in each space (through a generic and an
# xdata pointer too), x an unsigned or a signed long; the int elements hold 3 in their low byte
# alone too (0x103).
RELSUM_FORMS = [("add-eq", "x + ({e} == 3)"), ("radd-ne", "({e} != 3) + x"), ("sub-lt", "x - ({e} < 3)"),
                ("or-ge", "x | ({e} >= 3)"), ("xor-eq", "x ^ ({e} == 3)"), ("mul-ne", "x * ({e} != 3)"),
                ("addmod-eq", "x + ({m} == 3)")]
RELSUM_ELEMENTS = {"u8": [3, 0, 255, 2, 4, 128, 3, 127], "s8": [3, -1, -128, 2, 4, 127, 3, 0],
                   "s16": [3, -1, 0x103, 2, 4, -32768, 3, 259]}
RELSUM_STORAGES = ["data", "idata", "pdata", "xdata", "code", "pgen", "pxdata"]
RELSUM_X = {"u32": [0, 1, 0xFFFFFFFF, 0x80000000, 0x12345678, 0xFFFF],
            "s32": [0, 1, -1, -2147483648, 0x7FFFFFFF, 0xFFFF]}


def relsum_forms(builder):
    """index.relsum-*: every form with each long type and storage; the element type turns."""
    count = 0
    for form, _ in RELSUM_FORMS:
        for x_type in RELSUM_X:
            for storage in RELSUM_STORAGES:
                element = list(RELSUM_ELEMENTS)[count % len(RELSUM_ELEMENTS)]
                count += 1
                builder.add("index.relsum-%s.%s-%s.%s" % (form, element, x_type, storage),
                            make_relsum(form, element, x_type, storage))


def make_relsum(form, element, x_type, storage):
    def make(number):
        values = RELSUM_ELEMENTS[element]
        decls = [table_decl("RV_" + element, element, values), table_decl("RX_" + x_type, x_type, RELSUM_X[x_type])]
        params, args, fill = ["%s x" % x_type, "u8 i"], ["RX_%s[cj]" % x_type, "ci"], []
        if storage == "code":
            array = "RV_" + element
            place = array
        else:
            space = "xdata" if storage.startswith("p") else storage
            array = "RA_%s_%s" % (space, element)
            decls.append(("global:" + array, "%s %s %s[%d];" % (element, space, array, len(values))))
            fill.append("for (ck = 0; ck < %d; ++ck) %s[ck] = RV_%s[ck];" % (len(values), array, element))
            place = array
            if storage.startswith("p"):
                params.insert(0, "%s %s*s" % (element, "" if storage == "pgen" else "xdata "))
                args.insert(0, array)
                place = "s"
        expr = dict(RELSUM_FORMS)[form].format(e="%s[i]" % place, m="%s[i %% %d]" % (place, len(values)))
        text = function_text(number, x_type, params, "", [], ["return %s;" % expr])
        calls = fill + [put(x_type, "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((len(values), len(RELSUM_X[x_type])), calls), decls, 6
    return make


# Calls whose structure arguments are calls themselves: each structure lies in the data of the
# function that returned it until it is copied, and the linker overlays the data of every function
# the caller calls with the callee's parameter area. Callees of shapes with two or three structures
# of two types (CA, five bytes; CB, two ints) among scalars; each structure argument a call of one
# of two plain makers, of a reentrant maker, of a function given two such calls (nested), or a
# local (no call), each scalar a constant, a parameter of the caller or a call; the callee plain or
# reentrant, by name or (reentrant) through a CODE table; the caller plain or reentrant.
SCALL_STRUCTS = {"st": "struct CA", "sp": "struct CB"}
SCALL_CB = ("struct:CB", "struct CB { s16 a; s16 b; };")
SCALL_SHAPES = [["st", "st"], ["sp", "sp"], ["st", "sp"], ["st", "u8", "st"], ["u8", "st", "st"],
                ["s16", "sp", "s32", "st"], ["st", "st", "st"], ["sp", "st", "sp", "u8"],
                ["s32", "st", "s16", "sp", "u8"]]
SCALL_STRUCT_SOURCES = ["m1", "m2", "mn", "mr", "m2", "m1", "loc"]
SCALL_SCALAR_SOURCES = ["const", "param", "call"]
SCALL_CALLEES = ["plain", "reent", "reent-table"]
SCALL_CALLERS = ["plain", "reent"]


def scall_maker_decls(t, source):
    """A function returning a structure of type t for source m1, m2 (plain makers with their own
    data), mr (a reentrant one) or mn (given two m1/m2 structures): its name and declarations."""
    ctype = SCALL_STRUCTS[t]
    decls = [CALL_STRUCT, SCALL_CB]
    if source == "mn":
        name = "SKN_" + t
        merged = "v.c += w.c;" if t == "st" else "v.b += w.a;"
        decls.append(("unit2:" + name, "static %s %s(%s v, %s w)\n{\n    %s\n    return v;\n}" % (
            ctype, name, ctype, ctype, merged)))
        return name, decls + scall_maker_decls(t, "m1")[1] + scall_maker_decls(t, "m2")[1]
    name = {"m1": "SK1_", "m2": "SK2_", "mr": "SKR_"}[source] + t
    # Each maker makes its own values from j, so that a structure of one maker read in place of
    # another's shows.
    scale = {"m1": 3, "m2": 5, "mr": 7}[source]
    if t == "st":
        fill = ["r.b = (u8)(j * %d + 1);" % scale, "r.c = (s32)j * %d0000L - %d;" % (scale, scale)]
    else:
        fill = ["r.a = (s16)(j * %d - 300);" % scale, "r.b = (s16)(%d - j * %d00);" % (scale, scale)]
    attr = " reentrant" if source == "mr" else ""
    lines = ["static %s %s(u8 j)%s" % (ctype, name, attr), "{", "    %s r;" % ctype]
    lines += ["    " + line for line in fill] + ["    return r;", "}"]
    decls.append(("unit1:" + name, "\n".join(lines)))
    return name, decls


def scall_callee_decls(name, shape, reentrant, table):
    """The callee: notes each parameter in CS[] (a structure's members combined) and returns their
    sum; with table, its pointer type and a CODE table of it."""
    attr = " reentrant" if reentrant else ""
    params, body = [], []
    for k, t in enumerate(shape):
        params.append("%s a%d" % (SCALL_STRUCTS.get(t, t), k))
        if t == "st":
            body.append("CS[%d] = (u32)a%d.c * 3 + a%d.b;" % (k, k, k))
        elif t == "sp":
            body.append("CS[%d] = ((u32)(u16)a%d.a << 16) | (u16)a%d.b;" % (k, k, k))
        else:
            body.append("CS[%d] = (u32)a%d;" % (k, k))
    body.append("return (s32)(%s);" % " + ".join("CS[%d]" % k for k in range(len(shape))))
    text = "static s32 %s(%s)%s\n{\n%s\n}" % (name, ", ".join(params), attr, "\n".join("    " + b for b in body))
    decls = [CALL_STRUCT, SCALL_CB, ("global:CS", "u32 xdata CS[%d];" % CALL_MAX_ARGUMENTS), ("unit1:" + name, text)]
    if table:
        kinds = ", ".join(SCALL_STRUCTS.get(t, t) for t in shape)
        decls += [("struct:FT_" + name, "typedef s32 (*FT_%s)(%s)%s;" % (name, kinds, attr)),
                  ("unit2:CT_" + name, "static FT_%s const code CT_%s[2] = {%s, %s};" % (name, name, name, name))]
    return decls


def scall_forms(builder):
    """scall.*: every shape with every callee and caller kind; the structures' and scalars'
    sources turn from case to case, two structure arguments at least being calls."""
    turn = 0
    for index, shape in enumerate(SCALL_SHAPES):
        for callee in SCALL_CALLEES:
            for caller in SCALL_CALLERS:
                sources = []
                for k, t in enumerate(shape):
                    pool = SCALL_STRUCT_SOURCES if t in SCALL_STRUCTS else SCALL_SCALAR_SOURCES
                    sources.append(pool[(turn + k) % len(pool)])
                calls = [s for s, t in zip(sources, shape) if t in SCALL_STRUCTS and s != "loc"]
                if len(calls) < 2:
                    sources = ["m1" if s == "loc" else s for s in sources]
                turn += 1
                case_id = "scall.%s.%s-%s.%s" % ("-".join(shape), callee, caller, "-".join(sources))
                builder.add(case_id, make_scall(index, shape, sources, callee, caller))


def make_scall(index, shape, sources, callee, caller):
    def make(number):
        name = "SC%d%s" % (index, "r" if callee != "plain" else "")
        decls = scall_callee_decls(name, shape, callee != "plain", callee == "reent-table")
        params, runner_args, locals_, setup, args = ["u8 i"], ["ci"], [], [], []
        for k, (t, source) in enumerate(zip(shape, sources)):
            at = "(u8)(i + %d)" % k
            if t in SCALL_STRUCTS:
                if source == "loc":
                    maker, maker_decls = scall_maker_decls(t, "m1")
                    locals_.append("%s l%d;" % (SCALL_STRUCTS[t], k))
                    setup.append("l%d = %s(%s);" % (k, maker, at))
                    args.append("l%d" % k)
                elif source == "mn":
                    maker, maker_decls = scall_maker_decls(t, "mn")
                    args.append("%s(SK1_%s(%s), SK2_%s((u8)(i + %d)))" % (maker, t, at, t, k + 2))
                else:
                    maker, maker_decls = scall_maker_decls(t, source)
                    args.append("%s(%s)" % (maker, at))
                decls += maker_decls
            elif source == "const":
                args.append(literal(t, CALL_TABLES[t][(number + k) % CALL_VALUES]))
            elif source == "param":
                params.append("%s p%d" % (t, k))
                runner_args.append(call_value(t, None, "ci + %d" % k))
                decls += call_value_decls(t, None)
                args.append("p%d" % k)
            else:
                helper, helper_decl = call_value_helper(t, None)
                decls += call_value_decls(t, None) + [helper_decl]
                args.append("%s(%s)" % (helper, at))
        target = "CT_%s[i & 1](%s)" if callee == "reent-table" else "%s(%s)"
        body = setup + ["return %s;" % (target % (name, ", ".join(args)))]
        text = function_text(number, "s32", params, " reentrant" if caller == "reent" else "", locals_, body)
        statements = [put("s32", "F%d(%s)" % (number, ", ".join(runner_args)))]
        statements.append("for (ck = 0; ck < %d; ++ck) %s" % (len(shape), put("u32", "CS[ck]")))
        overlay = [("F%d" % number, name)] if callee == "reent-table" else []
        return text, runner_loops((CALL_RUNS, 1), statements), decls, 0, overlay
    return make


# Elements of a reentrant function's own arrays (and members of its array of structures), indexed
# by variables, passed to a reentrant and to a plain callee: alone in the first register
# parameter, second, fourth (the parameter block or the stack), after a long (whose registers it
# would overlap), two of them, and their sum. The element types: the integer types and a generic
# pointer (the callee reads the byte it points at).
RELEM_TYPES = ["s8", "u8", "s16", "u16", "s32", "u32", "gen"]
RELEM_PLACES = {
    "first": ["E"],
    "second": ["u8", "E"],
    "fourth": ["u8", "u8", "u8", "E"],
    "after-long": ["s32", "E"],
    "two": ["E", "F"],
    "sum": ["u8", "S"],
}
RELEM_SOURCES = ["arr", "member"]
RELEM_CALLEES = ["reent", "plain"]
RELEM_POINTEES = ("global:RE_bytes", "u8 xdata RE_bytes[4];")


def relem_forms(builder):
    """relem.*: every element type in every place, from an array and from members, to each
    callee (no sum of pointers)."""
    for t in RELEM_TYPES:
        for place in RELEM_PLACES:
            if place == "sum" and t == "gen":
                continue
            for source in RELEM_SOURCES:
                for callee in RELEM_CALLEES:
                    builder.add("relem.%s-%s.%s.%s" % (place, source, t, callee),
                                make_relem(t, place, source, callee))


def relem_value(t, k):
    """The runner's value of element k for index ci (the bytes a pointer points at)."""
    if t == "gen":
        return "&RE_bytes[(ci + %d) & 3]" % k
    return "A_%s[(ci + %d) %% %d]" % (t, k, len(A_VALUES[t]))


def make_relem(t, place, source, callee):
    def make(number):
        ctype = "const u8 *" if t == "gen" else t + " "
        decls = [("global:CS", "u32 xdata CS[%d];" % CALL_MAX_ARGUMENTS)]
        if t == "gen":
            decls.append(RELEM_POINTEES)
        else:
            decls.append(table_decl("A_" + t, t, A_VALUES[t]))
        kinds = RELEM_PLACES[place]
        # The callee: each parameter noted (a pointer's byte), their sum returned.
        name = "RC_%s_%s_%s" % (place.replace("-", "_"), t, callee)
        sum_type = "s32" if t in ("s8", "s16", "s32") else "u32"
        param_types = [ctype if k in ("E", "F") else (sum_type + " " if k == "S" else k + " ") for k in kinds]
        notes = ["CS[%d] = (u32)%sa%d;" % (n, "*" if kinds[n] in ("E", "F") and t == "gen" else "", n)
                 for n in range(len(kinds))]
        callee_text = "static u32 %s(%s)%s\n{\n%s\n    return %s;\n}" % (
            name, ", ".join("%sa%d" % (p, n) for n, p in enumerate(param_types)),
            " reentrant" if callee == "reent" else "", "\n".join("    " + line for line in notes),
            " + ".join("CS[%d]" % n for n in range(len(kinds))))
        decls.append(("unit1:" + name, callee_text))
        # The caller's own array (or array of structures) filled from its parameters.
        if source == "arr":
            locals_ = ["%sa[3];" % ctype]
            element = "a[%s]"
        else:
            decls.append(("struct:RS_" + t, "struct RS_%s { u8 pad; %sm; };" % (t, ctype)))
            locals_ = ["struct RS_%s a[3];" % t]
            element = "a[%s].m"
        setup = [("%s = v%d;" % (element % k, k)) for k in range(3)]
        if source == "member":
            setup += ["a[%d].pad = 0x5A;" % k for k in range(3)]
        args = []
        for n, k in enumerate(kinds):
            if k == "E":
                args.append(element % "i")
            elif k == "F":
                args.append(element % "j")
            elif k == "S":
                args.append("(%s)%s + %s" % (sum_type, element % "i", element % "j"))
            else:
                args.append(literal(k, CALL_TABLES[k][(number + n) % CALL_VALUES]))
        params = ["%sv%d" % (ctype, k) for k in range(3)] + ["u8 i", "u8 j"]
        body = setup + ["return %s(%s);" % (name, ", ".join(args))]
        text = function_text(number, "u32", params, " reentrant", locals_, body)
        runner_args = [relem_value(t, k) for k in range(3)] + ["ci", "(u8)(2 - ci)"]
        fill = ["for (ck = 0; ck < 4; ++ck) RE_bytes[ck] = (u8)(0xE0 + ck);"] if t == "gen" else []
        statements = fill + [put("u32", "F%d(%s)" % (number, ", ".join(runner_args)))]
        statements.append("for (ck = 0; ck < %d; ++ck) %s" % (len(kinds), put("u32", "CS[ck]")))
        return text, runner_loops((3, 1), statements), decls, 0
    return make


# Calls through tables of function pointers in each space (and through members of a structure
# array, another member of the same element being an argument, and through a structure's array
# member, another member being an argument), indexed by a parameter: two calls compared, two
# added, one whose argument is another's result, and a member call after a compared pair. The
# callees: two of each signature, plain with every parameter in registers (none; a char; two
# words; a char, a word and a char; a long) or reentrant (three).
PTAB_SPACES = ["data", "idata", "pdata", "xdata", "code"]
PTAB_SIGNATURES = {"ww": ["s16", "u16"], "cwc": ["u8", "s16", "u8"], "l": ["s32"], "r3": ["s16", "u8", "s16"]}
PTAB_USES = ["cmp", "add", "nested", "member"]
# Numbered after every other family: signatures of no and of one char parameter, and the table as
# a structure's array member (`rowmember`).
PTAB_MORE_SIGNATURES = {"v": [], "c": ["u8"]}
PTAB_MORE_USES = ["rowmember"]


def ptab_types(sig):
    return PTAB_SIGNATURES.get(sig, PTAB_MORE_SIGNATURES.get(sig))


def ptab_callee_decls(sig):
    """The two callees of a signature, their pointer type, the member structures and its arrays."""
    types = ptab_types(sig)
    attr = " reentrant" if sig == "r3" else ""
    member = types[-1] if types else "u8"
    decls = [("struct:PF_" + sig, "typedef s16 (*PF_%s)(%s)%s;\nstruct PM_%s { u8 tag; PF_%s f; %s w; };\n"
              "struct PR_%s { u8 tag; PF_%s f[2]; %s w; };" % (
                  sig, ", ".join(types) or "void", attr, sig, sig, member, sig, sig, member))]
    for n, op in enumerate(("+", "-")):
        params = ", ".join("%s a%d" % (t, k) for k, t in enumerate(types)) or "void"
        value = (" %s " % op).join("(s16)a%d" % k for k in range(len(types))) or str(n + 3)
        decls.append(("unit1:PC%d_%s" % (n, sig), "static s16 PC%d_%s(%s)%s\n{\n    return (s16)(%s);\n}" % (
            n, sig, params, attr, value)))
    return decls


def ptab_forms(builder, signatures=PTAB_SIGNATURES, uses=PTAB_USES):
    """ptab.*: every use of a table in every space with every signature."""
    for space in PTAB_SPACES:
        for sig in signatures:
            for use in uses:
                builder.add("ptab.%s.%s.%s" % (use, sig, space), make_ptab(space, sig, use))


def ptab_more_forms(builder):
    """ptab.* numbered last: the new signatures with every use, the new use with every signature."""
    ptab_forms(builder, ["v"], [u for u in PTAB_USES + PTAB_MORE_USES if u != "nested"])  # no result to pass
    ptab_forms(builder, ["c"], PTAB_USES + PTAB_MORE_USES)
    ptab_forms(builder, PTAB_SIGNATURES, PTAB_MORE_USES)


def make_ptab(space, sig, use):
    def make(number):
        types = ptab_types(sig)
        decls = ptab_callee_decls(sig)
        table = "PT_%s_%s" % (sig, space)
        qualifier = "const code" if space == "code" else space
        decls.append(("unit2:" + table, "static PF_%s %s %s[2] = {PC0_%s, PC1_%s};" % (
            sig, qualifier, table, sig, sig)))
        members = "PMT_%s_%s" % (sig, space)
        decls.append(("unit2:" + members, "static %sstruct PM_%s %s %s[2] = {{1, PC0_%s, 4}, {2, PC1_%s, 7}};" % (
            "const " if space == "code" else "", sig, space, members, sig, sig)))
        row = "PRT_%s_%s" % (sig, space)
        if use == "rowmember":
            decls.append(("unit2:" + row, "static %sstruct PR_%s %s %s = {3, {PC0_%s, PC1_%s}, 5};" % (
                "const " if space == "code" else "", sig, space, row, sig, sig)))
        params = ["%s p%d" % (t, k) for k, t in enumerate(types)] + ["u8 k"]
        args = ", ".join("p%d" % k for k in range(len(types)))
        first, second = "%s[k & 1](%s)" % (table, args), "%s[(k + 1) & 1](%s)" % (table, args)
        if use == "cmp":
            body = ["return (s32)(%s > %s) + k;" % (first, second)]
        elif use == "add":
            body = ["return (s32)%s + %s;" % (first, second)]
        elif use == "nested":
            inner = ", ".join(["(%s)%s" % (types[0], second)] + ["p%d" % k for k in range(1, len(types))])
            body = ["return %s[k & 1](%s);" % (table, inner)]
        else:
            # The call through the member takes the element's other member as its last argument.
            holder = "%s[k & 1]" % members if use == "member" else row
            if use == "rowmember":
                first, second = "%s.f[k & 1](%s)" % (row, args), "%s.f[(k + 1) & 1](%s)" % (row, args)
            called = "%s.f" % holder if use == "member" else "%s.f[k & 1]" % row
            member_args = ", ".join(["p%d" % k for k in range(len(types) - 1)] + ["%s.w" % holder][:len(types)])
            body = ["s32 r = k;", "r += (s32)(%s > %s);" % (first, second),
                    "r += (s32)%s(%s) + %s.tag;" % (called, member_args, holder), "return r;"]
        text = function_text(number, "s32", params, "", [], body)
        decls += [table_decl("A_" + t, t, A_VALUES[t]) for t in set(types)]
        runner_args = ["A_%s[(ci + %d) %% %d]" % (t, k, len(A_VALUES[t])) for k, t in enumerate(types)] + ["cj"]
        statements = [put("s32", "F%d(%s)" % (number, ", ".join(runner_args)))]
        overlay = [("F%d" % number, "PC%d_%s" % (n, sig)) for n in range(2)]
        return text, runner_loops((len(A_VALUES["u8"]), 2), statements), decls, 0, overlay
    return make


# Typed expression trees: two operators nested (every pairing of the binary operators, relations
# and unary operators), and three with an arithmetic or bitwise one between them, their leaves
# variables of every integer type and constants written as C
# writes them, suffixed or not, of both signs (a literal's type follows from its value with a
# 16-bit int: 40000 is a long, 0xC1A3 an unsigned int, -5U an unsigned int). Each tree is computed
# from its variables (a function's parameters) and, beside it, from its constant form (every
# variable replaced by its value cast to its type), folded by the compiler. The expected values
# come from C's rules worked out here (typed_value); a tree whose value the dialect's documented
# rules may make another (README: an operation of char operands as the operand of a division, a
# remainder or a right shift, the complement of a char, a product of chars) is checked for its
# constant form giving what its variables give. Value tuples for which C leaves the value
# undefined (a zero divisor, a signed overflow, a negative shifted left) are not taken.
TYPED_BINARY = [("add", "+"), ("sub", "-"), ("mul", "*"), ("div", "/"), ("mod", "%"), ("and", "&"), ("or", "|"),
                ("xor", "^"), ("shl", "<<"), ("shr", ">>"), ("lt", "<"), ("le", "<="), ("gt", ">"), ("ge", ">="),
                ("eq", "=="), ("ne", "!=")]
TYPED_RELATIONS = {"lt", "le", "gt", "ge", "eq", "ne"}
TYPED_UNARY = [("neg", "-"), ("com", "~"), ("not", "!")]
TYPED_TYPES = ["s8", "u8", "s16", "u16", "s32", "u32"]
# The constants a tree's literals take: (text, C type, value).
TYPED_LITERALS = [
    ("3", "s16", 3), ("(-3)", "s16", -3), ("300", "s16", 300), ("(-275)", "s16", -275), ("32767", "s16", 32767),
    ("5U", "u16", 5), ("(-5U)", "u16", 65531), ("0xC1A3", "u16", 0xC1A3), ("(-32767U)", "u16", 32769),
    ("40000", "s32", 40000), ("10L", "s32", 10), ("(-116L)", "s32", -116), ("100000L", "s32", 100000),
    ("(-70000L)", "s32", -70000), ("187UL", "u32", 187), ("272249311UL", "u32", 272249311),
    ("(-2UL)", "u32", 0xFFFFFFFE), ("(u8)200", "u8", 200), ("(u8)0xE9", "u8", 0xE9), ("(s8)(-17)", "s8", -17),
    ("(s8)25", "s8", 25),
]
TYPED_SHIFTS = {16: [1, 3, 8, 15], 32: [1, 7, 16, 31]}
TYPED_TUPLES = 3
TYPED_ROUNDS = 3
TYPED_SEED = 72


class TypedUndefined(Exception):
    """C leaves the tree's value undefined for these values."""


def typed_wrap(value, t):
    bits, signed = INT_TYPES[t]
    value &= (1 << bits) - 1
    return value - (1 << bits) if signed and value >> (bits - 1) else value


def typed_promoted(t):
    return "s16" if t in ("s8", "u8") else t


def typed_common(a, b):
    """The usual arithmetic conversions with a 16-bit int (a long holds every unsigned int)."""
    a, b = typed_promoted(a), typed_promoted(b)
    for wide in ("u32", "s32", "u16"):
        if wide in (a, b):
            return wide
    return "s16"


def typed_checked(value, t):
    """A signed result that its type does not hold is undefined."""
    bits, signed = INT_TYPES[t]
    if signed and not -(1 << (bits - 1)) <= value < (1 << (bits - 1)):
        raise TypedUndefined()
    return typed_wrap(value, t)


def typed_type(node):
    """A tree node's C type (with a 16-bit int)."""
    kind = node[0]
    if kind == "var":
        return node[1]
    if kind == "lit":
        return node[2]
    if kind == "unary":
        return "s16" if node[1] == "not" else typed_promoted(typed_type(node[2]))
    if node[1] in TYPED_RELATIONS:
        return "s16"
    if node[1] in ("shl", "shr"):
        return typed_promoted(typed_type(node[2]))
    return typed_common(typed_type(node[2]), typed_type(node[3]))


def typed_value(node, values):
    """A tree node's value for the variables' values, in its C type."""
    kind, t = node[0], typed_type(node)
    if kind == "var":
        return values[node[2]]
    if kind == "lit":
        return node[3]
    if kind == "unary":
        v = typed_value(node[2], values)
        if node[1] == "not":
            return int(v == 0)
        v = typed_wrap(v, t)
        return typed_checked(-v, t) if node[1] == "neg" else typed_wrap(~v, t)
    name = node[1]
    a, b = typed_value(node[2], values), typed_value(node[3], values)
    # The dialect may divide by a char operand's low byte (README: ~u divided is its byte's).
    if name in ("div", "mod") and typed_byteish(node[3]) is True and b & 0xFF == 0:
        raise TypedUndefined()
    if name in ("shl", "shr"):
        a = typed_wrap(a, t)
        if name == "shr":
            return a >> b
        if INT_TYPES[t][1] and a < 0:
            raise TypedUndefined()
        return typed_checked(a << b, t) if INT_TYPES[t][1] else typed_wrap(a << b, t)
    operands = typed_common(typed_type(node[2]), typed_type(node[3]))
    a, b = typed_wrap(a, operands), typed_wrap(b, operands)
    if name in TYPED_RELATIONS:
        return int({"lt": a < b, "le": a <= b, "gt": a > b, "ge": a >= b, "eq": a == b, "ne": a != b}[name])
    if name in ("div", "mod"):
        if b == 0 or (INT_TYPES[t][1] and a == minimum(t) and b == -1):
            raise TypedUndefined()
        q = abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1)
        return typed_wrap(q if name == "div" else a - b * q, t)
    exact = {"add": a + b, "sub": a - b, "mul": a * b, "and": a & b, "or": a | b, "xor": a ^ b}[name]
    return typed_checked(exact, t)


def typed_byteish(node):
    """A char leaf, or an operation the compiler may type as a char: of char operands, or of one
    beside a literal constant that it fits (True); a literal of 16 bits (None); anything else."""
    kind = node[0]
    if kind == "var":
        return node[1] in ("s8", "u8")
    if kind == "lit":
        return True if node[2] in ("s8", "u8") else (None if node[2] in ("s16", "u16") else False)
    if kind == "unary":
        return typed_byteish(node[2]) is True or node[1] == "not"
    if node[1] in TYPED_RELATIONS:
        return True
    left = typed_byteish(node[2])
    if node[1] in ("shl", "shr"):
        return left is True
    right = typed_byteish(node[3])
    return (left is True and right in (True, None)) or (right is True and left is None)


def typed_dialect(node):
    """Whether README's rules for char arithmetic may give the tree another value than C."""
    kind = node[0]
    if kind in ("var", "lit"):
        return False
    if kind == "unary":
        return (node[1] == "com" and typed_byteish(node[2]) is True) or typed_dialect(node[2])
    name, left, right = node[1], node[2], node[3]
    own = name in ("div", "mod", "shr", "mul") and typed_byteish(node) is True
    return own or typed_dialect(left) or typed_dialect(right)


def typed_text(node, names):
    """The tree in C: variables by their names (or constant forms), literals as written."""
    kind = node[0]
    if kind == "var":
        return names[node[2]]
    if kind == "lit":
        return node[1]
    if kind == "unary":
        return "%s(%s)" % (dict(TYPED_UNARY)[node[1]], typed_text(node[2], names))
    op = dict(TYPED_BINARY)[node[1]]
    return "(%s %s %s)" % (typed_text(node[2], names), op, typed_text(node[3], names))


def typed_tree(rng, operators, shape, leaf_types):
    """A tree of the operators, each over the next (shape: which operand of the outermost one is the
    next operator, or both; below it the left one and the right one turn), its leaves from
    leaf_types ("k" a literal constant, else a variable of that type)."""
    leaves = iter(leaf_types)
    variables = []

    def leaf():
        t = next(leaves)
        if t == "k":
            text, ct, v = rng.choice(TYPED_LITERALS)
            return ("lit", text, ct, v)
        variables.append(t)
        return ("var", t, len(variables) - 1)

    def build(level, where):
        name = operators[level]
        below = (lambda: build(level + 1, "left" if where != "left" else "right")) \
            if level + 1 < len(operators) else leaf
        if name in dict(TYPED_UNARY):
            return ("unary", name, below())
        left = below() if where in ("left", "both") else leaf()
        if name in ("shl", "shr"):
            count = rng.choice(TYPED_SHIFTS[INT_TYPES[typed_promoted(typed_type(left))][0]])
            return ("binary", name, left, ("lit", str(count), "s16", count))
        return ("binary", name, left, below() if where in ("right", "both") else leaf())

    return build(0, shape), variables


def typed_allowed(node):
    """Whether the dialect takes the tree as C does: it refuses a relation of a long and an unsigned
    long (error 292), takes ! of a relation as a bit (which arithmetic refuses, error 193), and !
    of a literal folds to a constant 0 or 1, which & | ^ beside another take as a bit."""
    kind = node[0]
    if kind == "var" or kind == "lit":
        return True
    if kind == "unary":
        operand = node[2]
        refused = node[1] == "not" and (operand[0] == "lit" or
                                        (operand[0] == "binary" and operand[1] in TYPED_RELATIONS))
        return not refused and typed_allowed(operand)
    types = {typed_type(node[2]), typed_type(node[3])}
    if node[1] in TYPED_RELATIONS and types == {"s32", "u32"}:
        return False
    return typed_allowed(node[2]) and typed_allowed(node[3])


def typed_value_tuples(rng, tree, variables):
    """Up to TYPED_TUPLES value tuples for which C defines the tree's value."""
    tuples = []
    for _ in range(60):
        values = [rng.choice(A_VALUES[t] + B_VALUES[t]) for t in variables]
        try:
            typed_value(tree, values)
        except TypedUndefined:
            continue
        if values not in tuples:
            tuples.append(values)
        if len(tuples) == TYPED_TUPLES:
            break
    return tuples


def typed_forms(builder):
    """typed.OPERATORS.LEAVES.SHAPE: every pairing of an outer and an inner operator (two levels),
    and with a middle one of the arithmetic operators (three levels: the sums and products of
    sums whose constants the folder regroups), the leaf types turning so that every type and the
    literal constants meet every position; a third of the leaves literals."""
    rng = random.Random(TYPED_SEED)
    operators = [name for name, _ in TYPED_BINARY] + [name for name, _ in TYPED_UNARY]
    middles = ["add", "sub", "mul", "and", "or", "xor"]
    leaf_kinds = TYPED_TYPES + ["k"] * 3
    turn = 0
    seen = set()
    for round_ in range(TYPED_ROUNDS):
        for outer in operators:
            for inner in operators:
                if outer in dict(TYPED_UNARY) and inner in dict(TYPED_UNARY):
                    continue
                chain = [outer, inner] if round_ == 0 else [outer, middles[turn % len(middles)], inner]
                shape = "left" if outer in dict(TYPED_UNARY) else ["left", "right", "both"][(turn + round_) % 3]
                for _ in range(20):
                    leaf_types = [leaf_kinds[(turn + k * 3 + rng.randrange(len(leaf_kinds))) % len(leaf_kinds)]
                                  for k in range(8)]
                    tree, variables = typed_tree(rng, chain, shape, leaf_types)
                    if not variables or not typed_allowed(tree):
                        continue
                    tuples = typed_value_tuples(rng, tree, variables)
                    if len(tuples) == TYPED_TUPLES:
                        break
                else:
                    continue
                turn += 1
                case_id = "typed.%s.%s.%s%d" % ("-".join(chain), "-".join(variables), shape, round_)
                if case_id in seen:
                    continue
                seen.add(case_id)
                builder.add(case_id, make_typed(tree, variables, tuples))


def make_typed(tree, variables, tuples):
    def make(number):
        names = ["v%d" % k for k in range(len(variables))]
        ret = typed_type(tree)
        params = ["%s %s" % (t, n) for t, n in zip(variables, names)]
        # The tree converted to its type as its constant form is (a cast, the same context).
        text = function_text(number, ret, params, "", [], ["return (%s)%s;" % (ret, typed_text(tree, names))])
        dialect = typed_dialect(tree)
        host, target = [], []
        for values in tuples:
            args = [literal(t, v) for t, v in zip(variables, values)]
            constant = typed_text(tree, ["((%s)%s)" % (t, a) for t, a in zip(variables, args)])
            call = "(u32)F%d(%s)" % (number, ", ".join(args))
            folded = "(u32)(%s)%s" % (ret, constant)
            if dialect:
                host.append("census_put(0);")
                target.append("census_put(%s ^ %s);" % (call, folded))
            else:
                expect = typed_wrap(typed_wrap(typed_value(tree, values), ret), "u32")
                host += ["census_put(0x%XUL);" % expect] * 2
                target += ["census_put(%s);" % call, "census_put(%s);" % folded]
        runner = ["#ifdef CENSUS_HOST"] + host + ["#else"] + target + ["#endif"]
        return text, runner, [], sum(SIZE[t] for t in variables)
    return make


# One-bit tests of an AND (bittest.FORM.TYPE.STORAGE): `if (a & M)`, `if (!(a & M))`,
# `(a & M) == M`, `(a & M) != M` and `(bit)(a & M)`, for every bit of a char and an int and for
# BITTEST_WIDE_BITS of a long, one function per form, type and storage that sets a bit of its
# result per tested bit. `if` and the conversion take the operand from every storage, the other
# forms from BITTEST_FEW_STORAGES.
BITTEST_FORMS = [("if", "{a} & {m}"), ("not", "!({a} & {m})"), ("eqm", "({a} & {m}) == {m}"),
                 ("nem", "({a} & {m}) != {m}"), ("bit", "{a} & {m}")]
BITTEST_WIDE_BITS = [0, 7, 8, 15, 16, 23, 24, 31]
BITTEST_FEW_STORAGES = ["param", "reg", "gdata", "gidata", "gxdata"]


def bittest_forms(builder):
    """bittest.*: one bit of a char, int or long tested by if, !, == and != with the mask, and
    converted to bit."""
    for name, _ in BITTEST_FORMS:
        storages = STORAGES if name in ("if", "bit") else BITTEST_FEW_STORAGES
        for t in INT_TYPES:
            for storage in storages:
                builder.add("bittest.%s.%s.%s" % (name, t, storage), make_bittest(name, t, storage))


def make_bittest(name, t, storage):
    def make(number):
        place = Place(storage, t)
        width = INT_TYPES[t][0]
        bits = range(width) if width <= 16 else BITTEST_WIDE_BITS
        decls = list(place.decls)
        lines = []
        for n, k in enumerate(bits):
            mask = "0x%X%s" % (1 << k, "UL" if k >= 16 else "")
            test = dict(BITTEST_FORMS)[name].format(a=place.place, m=mask)
            if name == "bit":
                # A global bit: a reentrant function keeps no bit of its own.
                lines.append("GT = (bit)(%s);" % test)
                test = "GT"
            lines += ["if (%s)" % test, "    r |= 0x%X;" % (1 << n)]
        if name == "bit":
            decls.append(("global:GT", "BIT_GLOBAL(GT);"))
        text = function_text(number, "u16", place.params, place.attr, place.locals + ["u16 r = 0;"],
                             place.setup + lines + ["return r;"])
        calls = place.before + [put("u16", "F%d(%s)" % (number, ", ".join(place.args)))]
        return text, runner_loops((len(A_VALUES[t]), 1), calls), decls, place.data_bytes + SIZE["u16"]
    return make


# Conditions that a constant settles (x || 5, x && 0, !x || 1, an empty if): the conditional jump
# goes to the label right after it and is dropped, and the comparison that fed it must go with it
# (left alone, a long or float comparison called its run-time routine over registers that another
# value held). Each condition is the second argument of a call whose first argument (two bytes, or
# one) already waits in its registers, or stands in if statements of a function whose locals the
# optimiser keeps in registers; its operand a parameter, an XDATA global, read through a generic
# pointer, or stepped through it ((*p)++, whose step must stay).
SETTLE_USES = {"or": "ST_pair(a, {x} || 5)", "and": "ST_pair(a, {x} && 0)", "notor": "ST_pair(a, !{x} || 1)",
               "or8": "ST_bpair((u8)a, {x} || 5)"}
SETTLE_SOURCES = {"param": "v", "xdata": "SG_{t}", "pgen": "*p", "inc": "(*p)++"}
SETTLE_CALLEES = [("unit1:ST_pair", "static u16 ST_pair(u16 a, u16 b)\n{\n    return a * 256U + b;\n}"),
                  ("unit1:ST_bpair", "static u16 ST_bpair(u8 a, u16 b)\n{\n    return a * 256U + b;\n}")]


def settle_forms(builder):
    """settle.*: every use of a settled condition on every scalar type from every source."""
    for t in SCALARS:
        for use in list(SETTLE_USES) + ["stmt"]:
            for source in SETTLE_SOURCES:
                builder.add("settle.%s.%s.%s" % (use, t, source), make_settle(t, use, source))


def make_settle(t, use, source):
    def make(number):
        x = SETTLE_SOURCES[source].format(t=t)
        decls = SETTLE_CALLEES + [table_decl("A_" + t, t, A_VALUES[t]),
                                  ("global:SG_" + t, "static %s xdata SG_%s;" % (t, t))]
        params = ["u16 a", ("%s v" % t) if source == "param" else ("%s *p" % t)]
        if use == "stmt":
            body = ["u16 b = a + 1;", "if (%s) {" % x, "}", "if (%s || 1)" % x, "    b += 2;",
                    "if (%s && 0)" % x, "    b += 100;", "return a * 3U + b;"]
        else:
            body = ["return %s;" % SETTLE_USES[use].format(x=x)]
        text = function_text(number, "u16", params, "", [], body)
        operand = "A_%s[ci]" % t if source == "param" else "&SG_" + t
        statements = [] if source == "param" else ["SG_%s = A_%s[ci];" % (t, t)]
        statements.append(put("u16", "F%d((u16)(0x1234 + ci), %s)" % (number, operand)))
        if source != "param":
            statements.append(put(t, "SG_" + t))
        return text, runner_loops((len(A_VALUES[t]), 1), statements), decls, SIZE[t] + 2
    return make


# A local assigned to itself (l = l, l = (T)l): as its only use after its first value, before the
# value is returned, or after a read of it. The store into the local's register sets up no address
# (a long or float whose only use was l = l found no register round after round at OPTIMIZE(4):
# CANNOT OPTIMIZE FUNCTION, csmith seed 7301234). Its first value is the parameter, an XDATA
# global or computed from the parameter.
SELF_FORMS = {"plain": "l = l;", "cast": "l = ({t})l;"}
SELF_USES = {"only": ["return v;"], "before": ["return l;"], "after": ["r = l;", "{form}", "return r;"]}
SELF_SOURCES = {"param": "v", "xdata": "SA_{t}", "computed": "({t})(v / 2)"}


def selfassign_forms(builder):
    """selfassign.*: every scalar type's local assigned to itself in every use, from every source."""
    for t in SCALARS:
        for form in SELF_FORMS:
            for use in SELF_USES:
                for source in SELF_SOURCES:
                    builder.add("selfassign.%s-%s.%s.%s" % (form, use, t, source),
                                make_selfassign(t, form, use, source))


def make_selfassign(t, form, use, source):
    def make(number):
        decls = [table_decl("A_" + t, t, A_VALUES[t]), ("global:SA_" + t, "static %s xdata SA_%s;" % (t, t))]
        statement = SELF_FORMS[form].format(t=t)
        tail = [line.format(form=statement) for line in SELF_USES[use]]
        body = tail if use == "after" else [statement] + tail
        locals_ = ["%s l = %s;" % (t, SELF_SOURCES[source].format(t=t))] + (["%s r;" % t] if use == "after" else [])
        text = function_text(number, t, ["%s v" % t], "", locals_, body)
        statements = [] if source != "xdata" else ["SA_%s = A_%s[ci];" % (t, t)]
        statements.append(put(t, "F%d(A_%s[ci])" % (number, t)))
        return text, runner_loops((len(A_VALUES[t]), 1), statements), decls, 3 * SIZE[t]
    return make


# Bit-fields across a byte of their container in conditionals and comparisons: a 5-bit field
# after a 7-bit one (bits 7..11 of an unsigned int) compared with a whole-byte field and picked by a
# conditional on a 1-bit field, a field read in a test and in an arm, compared with its neighbours
# (a field common to a test and an arm waited on the stack above another field, and the jump past
# the other's last use dropped the wrong one: 0 where C gives 28). Every space, through generic and
# xdata pointers, in a local.
FIELDCOND_TARGET = ("struct FC { unsigned int f0 : 7; unsigned int f1 : 5; unsigned char f2 : 8; "
                    "unsigned char f3 : 1; };")
FIELDCOND_HOST = "struct FC { unsigned f0 : 7; unsigned f1 : 5; unsigned f2 : 8; unsigned f3 : 1; };"
FIELDCOND_FORMS = {
    "cmp-pick": ["r = r * 33UL + ({p}.f1 == {p}.f2);",
                 "r = r * 33UL + ({p}.f3 ? ((int){p}.f2 << 3) : (unsigned char){p}.f1);"],
    "pick-cmp": ["r = r * 33UL + ({p}.f3 ? {p}.f1 : {p}.f2);", "r = r * 33UL + ({p}.f1 != {p}.f2);"],
    "pick-same": ["r = r * 33UL + ({p}.f1 > b ? {p}.f1 + {p}.f2 : {p}.f2 + 40 - {p}.f1);"],
    "cmp-neighbours": ["r = r * 33UL + ({p}.f1 < {p}.f0) + 2 * ({p}.f1 != {p}.f2);",
                       "r = r * 33UL + ({p}.f3 == {p}.f1) + 8 * ({p}.f1 >= b);"],
    "test-pick": ["r = r * 33UL + (({p}.f1 ? {p}.f0 : {p}.f2) == b ? {p}.f1 : {p}.f0 + b);"],
}
FIELDCOND_STORAGES = {"gdata": "data", "gidata": "idata", "gpdata": "pdata", "gxdata": "xdata"}
FC_VALUES = [0x001C, 0x1C1C, 0x0707, 0xFFFF, 0x1234, 0x0000]
FC_B = [0, 1, 7, 28, 31]


def fieldcond_forms(builder):
    """fieldcond.*: every form on a structure in every space, through pointers and in a local."""
    for form in FIELDCOND_FORMS:
        for storage in list(FIELDCOND_STORAGES) + ["pgen", "pxdata", "local"]:
            builder.add("fieldcond.%s.f1.%s" % (form, storage), make_fieldcond(form, storage))


def make_fieldcond(form, storage):
    def make(number):
        decls = [("struct:FC", "#ifdef CENSUS_HOST\n%s\n#else\n%s\n#endif" % (FIELDCOND_HOST, FIELDCOND_TARGET)),
                 table_decl("A_fc", "u16", FC_VALUES), table_decl("B_fc", "u8", FC_B)]
        params, locals_, setup, args, before = [], [], [], [], []
        fill = ["{s}.f0 = A_fc[ci] >> 3;", "{s}.f1 = A_fc[ci];", "{s}.f2 = A_fc[ci] >> 8;", "{s}.f3 = B_fc[cj];"]
        if storage == "local":
            params += ["u16 a0", "u8 b0"]
            locals_.append("struct FC a;")
            setup = [line.replace("A_fc[ci]", "a0").replace("B_fc[cj]", "b0").format(s="a") for line in fill]
            args += ["A_fc[ci]", "B_fc[cj]"]
            place = "a"
        else:
            space = FIELDCOND_STORAGES.get(storage, "xdata")
            var = "FC_" + space
            decls.append(("global:" + var, "struct FC %s %s;" % (space, var)))
            before = [line.format(s=var) for line in fill]
            if storage in FIELDCOND_STORAGES:
                place = var
            else:
                params.append("struct FC %s*s" % ("" if storage == "pgen" else "xdata "))
                args.append("&" + var)
                place = "(*s)"
        params.append("u8 b")
        args.append("B_fc[cj]")
        body = [line.format(p=place) for line in FIELDCOND_FORMS[form]] + ["return r;"]
        text = function_text(number, "u32", params, "", locals_ + ["u32 r = b;"], setup + body)
        calls = before + [put("u32", "F%d(%s)" % (number, ", ".join(args)))]
        return text, runner_loops((len(FC_VALUES), len(FC_B)), calls), decls, 4
    return make


# A char beside a constant of the other signedness, or of a wider type, that a byte's range may
# hold: an unsigned int one (7U, 100U, 200U: C's unsigned int, s ^ 7U is FF9EH for s = -103), an
# unsigned long, a long and an unsuffixed int one of either sign. Each: (text, C type, value).
WIDENED_CONSTANTS = {
    "k7u": ("7U", "u16", 7), "k100u": ("100U", "u16", 100), "k200u": ("200U", "u16", 200),
    "k7ul": ("7UL", "u32", 7), "k200ul": ("200UL", "u32", 200), "k7l": ("7L", "s32", 7),
    "km7l": ("-7L", "s32", -7), "k7": ("7", "s16", 7), "k100": ("100", "s16", 100), "k200": ("200", "s16", 200),
    "km7": ("-7", "s16", -7),
}
WIDENED_OPS = [("add", "+"), ("sub", "-"), ("mul", "*"), ("div", "/"), ("mod", "%"), ("and", "&"), ("or", "|"),
               ("xor", "^"), ("shl", "<<"), ("shr", ">>"), ("lt", "<"), ("gt", ">"), ("eq", "==")]
WIDENED_RELATIONS = {"lt", "gt", "eq"}
# What takes the operation's value ({E}): a cast to unsigned long and to long, a long assigned it,
# the remainder by an unsigned long, a float, a relation with an unsigned long constant ({K}; a long
# one for a long operation, which beside an unsigned long constant is error 292) and a long's sign,
# and a long's += and ^= of it (WL and WM are XDATA globals, WM holding 646436756).
WIDENED_USES = [
    "census_put((u32)({E}));", "census_put((u32)(s32)({E}));", "WL = {E};", "census_put((u32)WL);",
    "census_put((u32)(({E}) % WM));", "census_putf((f32)({E}));", "census_put(({E}) > {K});",
    "census_put((s32)({E}) < 0);", "WL = 3;", "WL += {E};", "census_put((u32)WL);", "WL = 0x12345678L;",
    "WL ^= {E};", "census_put((u32)WL);",
]


def widened_forms(builder):
    """widened.*: a signed or unsigned char operated on with a constant of the other signedness or
    of a wider type, by every operator, the constant on either side (as the count of a shift only
    a small one), its value widened to long, unsigned long and float."""
    for t in ("s8", "u8"):
        for constant, (_, _, value) in WIDENED_CONSTANTS.items():
            for name, _ in WIDENED_OPS:
                for side in ("left", "right"):
                    if name in ("shl", "shr") and (side == "left" or not 0 <= value < 8):
                        continue
                    builder.add("widened.%s-%s.%s.%s" % (name, side, t, constant),
                                make_widened(t, constant, name, side))
            for name, _ in WIDENED_OPS:
                if name not in WIDENED_RELATIONS and (name not in ("shl", "shr") or 0 <= value < 8):
                    builder.add("widened.%s-eq.%s.%s" % (name, t, constant), make_widened_compound(t, constant, name))


def widened_type(t, constant, name):
    """The operation's type: C's with a 16-bit int, and README's for a product of an unsigned
    char and an int constant that a byte holds, an unsigned char operand: widened, it keeps its
    16 bits unsigned (u * 200 is 51000 for u = 255)."""
    _, k_type, value = WIDENED_CONSTANTS[constant]
    if name in WIDENED_RELATIONS or name in ("shl", "shr"):
        return "s16"
    if name == "mul" and t == "u8" and k_type == "s16" and 0 <= value < 256:
        return "u16"
    return common_type(t, k_type)


def widened_host(t, constant, name, side):
    """The operation in its type (widened_type), and the dialect's division rule: an unsigned char
    and an int constant from -256 to -1 divide by the constant's low byte."""
    text_k, k_type, value = WIDENED_CONSTANTS[constant]
    op = dict(WIDENED_OPS)[name]
    if name in ("shl", "shr"):
        return "(s16)((s16)v %s %s)" % (op, text_k)
    ctype = widened_type(t, constant, name) if name not in WIDENED_RELATIONS else common_type(t, k_type)
    operands = ["(%s)v" % ctype, "(%s)%s" % (ctype, text_k)]
    if name in ("div", "mod") and t == "u8" and k_type == "s16" and -256 <= value < 0:
        operands[1] = "(s16)(u8)%s" % text_k
    if side == "left":
        operands.reverse()
    result = "s16" if name in WIDENED_RELATIONS else ctype
    return "(%s)(%s %s %s)" % (result, operands[0], op, operands[1])


def make_widened_compound(t, constant, name):
    """v op= K of the char v, its value assigned to a long: C's bits, but README's rule for /= and
    %=, which convert the constant to the char's type first (s /= 200 divides by -56)."""
    def make(number):
        text_k, k_type, _ = WIDENED_CONSTANTS[constant]
        op = dict(WIDENED_OPS)[name]
        target = ["WL = (v %s= %s);" % (op, text_k)]
        if name in ("div", "mod"):
            host = ["v = (%s)(v %s (%s)%s);" % (t, op, t, text_k)]
        elif name in ("shl", "shr"):
            host = ["v = (%s)((s16)v %s %s);" % (t, op, text_k)]
        else:
            ctype = common_type(t, k_type)
            host = ["v = (%s)((%s)v %s (%s)%s);" % (t, ctype, op, ctype, text_k)]
        host.append("WL = v;")
        tail = ["census_put((u32)WL);", "census_put((u32)v);"]
        text = split_function(number, "void", ["%s v" % t], [], target + tail, host + tail)
        decls = [table_decl("A_" + t, t, A_VALUES[t]), ("global:WL", "static s32 xdata WL;")]
        return text, runner_loops((len(A_VALUES[t]), 1), ["F%d(A_%s[ci]);" % (number, t)]), decls, 1
    return make


def make_widened(t, constant, name, side):
    def make(number):
        text_k = WIDENED_CONSTANTS[constant][0]
        op = dict(WIDENED_OPS)[name]
        expr = "v %s %s" % (op, text_k) if side == "right" else "%s %s v" % (text_k, op)
        host = widened_host(t, constant, name, side)
        bound = "60000L" if widened_type(t, constant, name) == "s32" else "60000UL"
        target = [use.format(E=expr, K=bound) for use in WIDENED_USES]
        host_lines = [use.format(E=host, K=bound) for use in WIDENED_USES]
        text = split_function(number, "void", ["%s v" % t], [], target, host_lines)
        skip = "A_%s[ci] == 0" % t if side == "left" and name in ("div", "mod") else None
        decls = [table_decl("A_" + t, t, A_VALUES[t]), ("global:WL", "static s32 xdata WL;"),
                 ("global:WM", "static u32 xdata WM = 646436756UL;")]
        return text, runner_loops((len(A_VALUES[t]), 1), ["F%d(A_%s[ci]);" % (number, t)], skip), decls, 1
    return make


# Calls of reentrant functions with variable arguments: one to four of them, of every type a
# variable argument takes (the chars, an int, a long, a float, a generic pointer, data, idata and
# pdata pointers, xdata and code pointers, which travel as generic pointers), behind fixed
# parameters in registers (a char, an int, a long, a generic pointer), on the stack (a char after
# a long, a fourth char) or both. The callee notes every parameter (VC[]) and returns their sum; the
# caller, plain or reentrant, calls it by name or through a pointer variable and keeps the
# reentrant stack pointer before and after the call (census_stack_mark): a caller that released
# one or two bytes of variable arguments too many or too few drifted the stack by them on every
# call. vararg.FIXED-CALLER-FORM.TYPES.SOURCES: vararg.s32-u8-reent-var.s8-s8.const-gxdata
VARARG_TYPES = ["s8", "u8", "s16", "s32", "f32", "gen", "pd", "pi", "pp", "px", "pc"]
VARARG_FIXED = [["u8"], ["s16"], ["s32"], ["gen"], ["s32", "u8"], ["u8", "u8", "u8", "u8"]]
VARARG_MAX_ARGUMENTS = 4
# The callee's notes (VC[]): its fixed parameters, then its variable arguments.
VARARG_NOTES = max(len(fixed) for fixed in VARARG_FIXED) + VARARG_MAX_ARGUMENTS
VARARG_CALLERS = ["plain", "reent"]
VARARG_FORMS = ["direct", "var"]
VARARG_SOURCES = {"scalar": ["const", "gxdata", "param", "local"], "pointer": ["addr", "gxdata", "param", "local"]}
# The type the host passes a variable argument of each type in (C's default promotions); tamsk
# passes it in its own type.
VARARG_PROMOTED = {"s8": "int", "u8": "int", "s16": "int", "f32": "double"}


def vararg_lists():
    """(fixed parameters, variable arguments): each type alone behind every fixed shape; two to
    four of one type; two to four of different types (every type at every position)."""
    lists = [(fixed, [t]) for fixed in VARARG_FIXED for t in VARARG_TYPES]
    count = len(VARARG_TYPES)
    for n in range(2, VARARG_MAX_ARGUMENTS + 1):
        for k, t in enumerate(VARARG_TYPES):
            lists.append((VARARG_FIXED[(k + n) % len(VARARG_FIXED)], [t] * n))
    for n in range(2, VARARG_MAX_ARGUMENTS + 1):
        for k in range(count):
            # A stride prime to the count: n different types, each type at each position once.
            types = [VARARG_TYPES[(k + p * (n - 1)) % count] for p in range(n)]
            lists.append((VARARG_FIXED[(k + 2 * n) % len(VARARG_FIXED)], types))
    return lists


def vararg_forms(builder):
    """vararg.*: every list called from a plain and a reentrant caller, by name and through a
    pointer (turning), each argument from every source in turn."""
    turn = {}
    for index, (fixed, types) in enumerate(vararg_lists()):
        caller = VARARG_CALLERS[index % len(VARARG_CALLERS)]
        form = VARARG_FORMS[index // len(VARARG_CALLERS) % len(VARARG_FORMS)]
        sources = []
        for t in types:
            choices = VARARG_SOURCES[call_kind(t)]
            n = turn.get(t, 0)
            sources.append(choices[n % len(choices)])
            turn[t] = n + 1
        case_id = "vararg.%s-%s-%s.%s.%s" % ("-".join(fixed), caller, form, "-".join(types), "-".join(sources))
        builder.add(case_id, make_vararg(fixed, types, sources, caller == "reent", form))


def vararg_callee_decls(name, fixed, types):
    """The callee: its fixed parameters f0.., the variable arguments read in their types."""
    params = ["%sf%d" % (call_ctype(t), k) if call_ctype(t).endswith("*") else "%s f%d" % (call_ctype(t), k)
              for k, t in enumerate(fixed)]
    body = ["va_start(ap, f%d);" % (len(fixed) - 1)]
    body += ["VC[%d] = %s;" % (k, call_note(t, "f%d" % k)) for k, t in enumerate(fixed)]
    for k, t in enumerate(types):
        ctype = "const u8 *" if t in CALL_POINTERS else t
        read = "CENSUS_VA_ARG(ap, %s, %s)" % (ctype, VARARG_PROMOTED.get(t, ctype))
        body.append("VC[%d] = %s;" % (len(fixed) + k, call_note(t, "(%s)" % read)))
    body.append("va_end(ap);")
    total = " + ".join("VC[%d]" % k for k in range(len(fixed) + len(types)))
    body.append("return (s32)(%s);" % total)
    lines = ["static s32 %s(%s, ...) reentrant" % (name, ", ".join(params)), "{", "    va_list ap;"]
    lines += ["    " + line for line in body]
    lines.append("}")
    typedef = "typedef s32 (*VT_%s)(%s, ...) reentrant;" % (name, ", ".join(call_ctype(t) for t in fixed))
    return [("struct:VT_" + name, typedef), ("unit1:" + name, "\n".join(lines)),
            ("global:VC", "u32 xdata VC[%d];" % VARARG_NOTES), ("global:VB", "u16 xdata VB;"),
            ("global:VS", "s32 xdata VS;")]


def vararg_offset(position):
    """The offset from the run's index of the value a parameter at position takes, within its
    table for every run."""
    return position % (CALL_VALUES - CALL_RUNS + 1)


def make_vararg(fixed, types, sources, reentrant, form):
    def make(number):
        callee = "VR%d" % number
        target = CALL_GENERIC_TARGETS[number % len(CALL_GENERIC_TARGETS)]
        decls = vararg_callee_decls(callee, fixed, types)
        spaces = {call_pointee(t, target) for t in fixed + types if t in CALL_POINTERS}
        for t in fixed + types:
            decls += call_value_decls(t, target)
        args = [call_value(t, target, "i + %d" % vararg_offset(k)) for k, t in enumerate(fixed)]
        params, runner_args, locals_, setup, before = ["u8 i"], ["ci"], [], [], []
        for k, (t, source) in enumerate(zip(types, sources)):
            ctype = call_ctype(t)
            declared = "%s%s" % (ctype, "" if ctype.endswith("*") else " ")
            offset = vararg_offset(len(fixed) + k)
            at = "i + %d" % offset
            if source == "const":
                args.append("(%s)%s" % (t, literal(t, CALL_TABLES[t][(number + k) % CALL_VALUES])))
            elif source == "addr":
                args.append("(%s)%s" % (ctype, call_value(t, target, at)))
            elif source == "gxdata":
                name = "VG%d_%d" % (number, k)
                decls.append(("global:" + name, "%sxdata %s;" % (declared, name)))
                before.append("%s = %s;" % (name, call_value(t, target, "ci + %d" % offset)))
                args.append(name)
            elif source == "param":
                params.append("%sp%d" % (declared, k))
                runner_args.append(call_value(t, target, "ci + %d" % offset))
                args.append("p%d" % k)
            else:
                locals_.append("%sl%d;" % (declared, k))
                setup.append("l%d = %s;" % (k, call_value(t, target, at)))
                args.append("l%d" % k)
        call = "%s(%s)" % (callee if form == "direct" else "VF_" + callee, ", ".join(args))
        if form == "var":
            decls.append(("global:VF_" + callee, "VT_%s xdata VF_%s;" % (callee, callee)))
            before.append("VF_%s = %s;" % (callee, callee))
        if reentrant:
            # The mark and the result on the caller's own frame, which a drift moves.
            locals_ += ["u16 mark;", "s32 r;"]
            body = ["mark = census_stack_mark();", "r = %s;" % call, "VB = census_stack_mark() - mark;", "return r;"]
        else:
            body = ["VB = census_stack_mark();", "VS = %s;" % call, "VB = census_stack_mark() - VB;", "return VS;"]
        text = function_text(number, "s32", params, " reentrant" if reentrant else "", locals_, setup + body)
        statements = call_fills(spaces) + before + [put("s32", "F%d(%s)" % (number, ", ".join(runner_args))),
                                                    put("u16", "VB")]
        statements.append("for (ck = 0; ck < %d; ++ck) %s" % (len(fixed) + len(types), put("u32", "VC[ck]")))
        overlay = [] if form == "direct" else [("F%d" % number, callee)]
        return text, runner_loops((CALL_RUNS, 1), statements), decls, 0, overlay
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
    cond_forms(builder)
    sizeof_forms(builder)
    rows_forms(builder)
    onebyte_forms(builder)
    union_forms(builder)
    switch_forms(builder)
    wide_forms(builder)
    call_forms(builder)
    bitrel_forms(builder)
    nested_cond_forms(builder)
    table_forms(builder)
    relsum_forms(builder)
    scall_forms(builder)
    relem_forms(builder)
    ptab_forms(builder)
    switch_dispatch_forms(builder)
    typed_forms(builder)
    bittest_forms(builder)
    settle_forms(builder)
    ptab_more_forms(builder)
    selfassign_forms(builder)
    fieldcond_forms(builder)
    widened_forms(builder)
    vararg_forms(builder)
    cases = []
    seen = set()
    for case_id, make in builder.cases:
        assert case_id not in seen, case_id
        seen.add(case_id)
        number = len(cases)
        made = make(number)
        if made is None:
            continue
        text, runner, decls, data_bytes, *overlay = made
        case = Case(case_id, text, runner, decls, data_bytes, overlay[0] if overlay else [])
        case.number = number
        cases.append(case)
    return cases


# A program's functions at most: its code stays well within the 64 KB of CODE.
PROGRAM_FUNCTIONS = 120
# A sample's program, whose functions come from every family, at most: the IDATA arrays and
# globals of that many families' forms leave the stack its room (40 of them left 13 bytes in SMALL).
SAMPLE_PROGRAM_FUNCTIONS = 20


def group_of(case):
    """The program group: the family, the type and (for the operators) the storage's kind."""
    family, _, type_, storage = case.id.split(".")
    if family in ("mix", "fold", "call", "scall", "typed", "vararg"):
        return family
    return "%s_%s" % (family, type_.replace("-", "_"))


def programs(cases, grouped=True):
    """The cases packed into programs of one group each, at most PROGRAM_FUNCTIONS functions
    each; or (a sample) all in one group, at most SAMPLE_PROGRAM_FUNCTIONS each."""
    size = PROGRAM_FUNCTIONS if grouped else SAMPLE_PROGRAM_FUNCTIONS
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
