#!/usr/bin/env python3
"""Writes one random, valid C program (C89 with the 8051 dialect that tamsk and SDCC share) that
computes a checksum over char, int and long expressions of both signs, arrays, loops and calls,
stores it at XDATA 7F00H..7F03H (high byte first) and stops the simulator.

    generate.py [--narrow] [--mixed] [--rich] SEED > prog.c

--narrow keeps to char and int (a 16-bit checksum at 7F02H..7F03H, 7F00H..7F01H zero).
--mixed casts the operands of an int operation to char or int types of either sign, so that the
usual conversions and the narrowing of char arithmetic are exercised; only where the low 16 bits
of the result are the same in every width the operation may be done in, so that the host build
with its 32-bit int still judges (host.sh): +, -, *, &, |, ^, ~ and unary - of any of them;
comparisons of signed char, unsigned char and int (all promote to int); division, remainder and
shifts of unsigned char and unsigned int.
--rich gives the functions several locals and loops of their own, and adds compound assignments,
counting loops that fill an array, loops counting down to zero, do-while loops, switches and an
expression repeated in two statements: the forms that the optimiser's register variables, common
subexpressions and loop transformations work on.
Without --mixed and --rich a seed writes the same program as earlier versions.

Every operation is written in the type it is meant in (operands cast to it), so that the C
promotions of both compilers give one result; division and remainder are unsigned and by non-zero
constants, shifts are of unsigned values by less than their width. Every call is made in a statement
of its own into a local (c0, c1...) before the statement using its result: a called function may
write globals and arrays, and C leaves unspecified whether a read of them beside the call in one
expression sees the old or the new value (a0[g1 & 3] = f1() with f1 writing g1)."""
import random
import re
import sys

TYPES = {
    "sc": ("signed char", 8, True),
    "uc": ("unsigned char", 8, False),
    "si": ("int", 16, True),
    "ui": ("unsigned int", 16, False),
    "sl": ("long", 32, True),
    "ul": ("unsigned long", 32, False),
}
WIDE = {"sc": "si", "uc": "ui", "si": "si", "ui": "ui", "sl": "sl", "ul": "ul"}


class Program:
    def __init__(self, seed, narrow, mixed=False, rich=False):
        self.r = random.Random(seed)
        self.mixed = mixed
        self.rich = rich
        self.counters = []  # loop variables of the loops around the statement being written (read only)
        self.types = [t for t in TYPES if not (narrow and TYPES[t][1] == 32)]
        self.sum = "unsigned int" if narrow else "unsigned long"
        self.rotate = "((checksum << 3) | (checksum >> 13))" if narrow else "((checksum << 3) | (checksum >> 29))"
        self.globals = []  # (name, type key)
        self.arrays = []  # (name, type key, length)
        self.functions = []  # (name, return key, [param keys])
        self.calls = []  # the current function's "cN = fM(...);" statements not yet written out
        self.results = []  # the current function's call result locals: type key per cN

    def const(self, t):
        _, bits, signed = TYPES[t]
        v = self.r.choice([0, 1, 2, 3, 7, 0x7F, 0x80, 0xFF, self.r.randrange(1 << bits)])
        v &= (1 << bits) - 1
        if signed and v >> (bits - 1):
            v -= 1 << bits
        suffix = "L" if bits == 32 else ""
        if not signed and bits >= 16:
            suffix = "U" + suffix
        if v < 0:
            return "(%s)(%d%s)" % (TYPES[t][0], v, suffix)
        return "(%s)%d%s" % (TYPES[t][0], v, suffix)

    def leaf(self, t, scope):
        choice = self.r.random()
        if choice < 0.3:
            return self.const(t)
        if choice < 0.45 and self.arrays:
            name, _, length = self.r.choice(self.arrays)
            return "(%s)%s[%s]" % (TYPES[t][0], name, self.index(scope, length))
        return "(%s)%s" % (TYPES[t][0], self.r.choice(self.readable(scope)))

    def readable(self, scope):
        return [n for n, _ in scope] + [n for n, _ in self.globals] + self.counters

    def index(self, scope, length):
        names = self.readable(scope)
        return "(unsigned char)%s & %d" % (self.r.choice(names), length - 1)

    def operand_type(self, w, keys):
        """The type an operand of an operation in W is cast to: W itself, or with --mixed and a
        16-bit W one of KEYS."""
        if self.mixed and TYPES[w][1] == 16:
            return TYPES[self.r.choice(keys)][0]
        return TYPES[w][0]

    def expr(self, t, scope, depth):
        if depth <= 0 or self.r.random() < 0.25:
            return self.leaf(t, scope)
        w = WIDE[t]
        ctype = TYPES[w][0]
        kind = self.r.random()
        mark = (len(self.calls), len(self.results))
        a = self.expr(w, scope, depth - 1)
        if kind < 0.5:
            op = self.r.choice(["+", "-", "*", "&", "|", "^"])
            b = self.expr(w, scope, depth - 1)
            any16 = ["sc", "uc", "si", "ui"]
            return "(%s)((%s)%s %s (%s)%s)" % (TYPES[t][0], self.operand_type(w, any16), a, op,
                                               self.operand_type(w, any16), b)
        if kind < 0.6:
            u = "u" + w[1]
            d = self.r.choice([1, 2, 3, 7, 10, 16, 255])
            op = self.r.choice(["/", "%"])
            return "(%s)((%s)%s %s %dU)" % (TYPES[t][0], self.operand_type(u, ["uc", "ui"]), a, op, d)
        if kind < 0.7:
            u = "u" + w[1]
            bits = TYPES[u][1]
            op = self.r.choice(["<<", ">>"])
            return "(%s)((%s)%s %s %d)" % (TYPES[t][0], self.operand_type(u, ["uc", "ui"]), a, op,
                                           self.r.randrange(bits))
        if kind < 0.8:
            op = self.r.choice(["<", "<=", ">", ">=", "==", "!="])
            b = self.expr(w, scope, depth - 1)
            ints = ["sc", "uc", "si"]
            return "(%s)((%s)%s %s (%s)%s)" % (TYPES[t][0], self.operand_type(w, ints), a, op,
                                               self.operand_type(w, ints), b)
        if kind < 0.87:
            return "(%s)(~(%s)%s)" % (TYPES[t][0], self.operand_type(w, ["sc", "uc", "si", "ui"]), a)
        if kind < 0.93:
            return "(%s)(-(%s)%s)" % (TYPES[t][0], self.operand_type(w, ["sc", "uc", "si", "ui"]), a)
        # A and the calls made for it are not used.
        del self.calls[mark[0]:], self.results[mark[1]:]
        if self.functions:
            name, ret, params = self.r.choice(self.functions)
            args = ", ".join(self.expr(p, scope, depth - 2) for p in params)
            local = "c%d" % len(self.results)
            self.results.append(ret)
            self.calls.append("%s = %s(%s);" % (local, name, args))
            return "(%s)%s" % (TYPES[t][0], local)
        return self.leaf(t, scope)

    def line(self, out, pad, text):
        """Appends TEXT after the calls its expressions made."""
        out += [pad + call for call in self.calls]
        self.calls = []
        out.append(pad + text)

    def declare_results(self, lines, at):
        """Declares the call result locals at LINES[AT] and starts on the next function."""
        lines[at:at] = ["    %s c%d;" % (TYPES[t][0], i) for i, t in enumerate(self.results)]
        self.results = []

    def statement(self, scope, depth, out, indent, loops):
        pad = "    " * indent
        kind = self.r.random()
        if kind < 0.45 or depth <= 0:
            name, t = self.r.choice(scope + self.globals)
            self.line(out, pad, "%s = %s;" % (name, self.expr(t, scope, 3)))
        elif kind < 0.6 and self.arrays:
            name, t, length = self.r.choice(self.arrays)
            self.line(out, pad, "%s[%s] = %s;" % (name, self.index(scope, length), self.expr(t, scope, 2)))
        elif kind < 0.75:
            self.line(out, pad, "if (%s) {" % self.expr("si", scope, 2))
            for _ in range(self.r.randint(1, 3)):
                self.statement(scope, depth - 1, out, indent + 1, loops)
            out.append("%s} else {" % pad)
            for _ in range(self.r.randint(1, 2)):
                self.statement(scope, depth - 1, out, indent + 1, loops)
            out.append("%s}" % pad)
        elif kind < 0.85 and loops:
            var = loops.pop()
            if self.rich and self.r.random() < 0.5:
                self.rich_loop(var, scope, depth, out, indent, loops)
            else:
                out.append("%sfor (%s = 0; %s < %d; %s++) {" % (pad, var, var, self.r.randint(1, 6), var))
                self.body(scope, depth - 1, out, indent + 1, loops, var)
                out.append("%s}" % pad)
            loops.append(var)
        elif self.rich and kind < 0.95:
            self.rich_statement(scope, depth, out, indent, loops)
        else:
            name, t = self.r.choice(scope + self.globals)
            out.append("%smix((%s)%s);" % (pad, self.sum, name))

    def body(self, scope, depth, out, indent, loops, var):
        """One to three statements in a loop over VAR, which they may read (--rich)."""
        if self.rich:
            self.counters.append(var)
        for _ in range(self.r.randint(1, 3)):
            self.statement(scope, depth, out, indent, loops)
        if self.rich:
            self.counters.pop()

    def rich_loop(self, var, scope, depth, out, indent, loops):
        pad = "    " * indent
        kind = self.r.random()
        if kind < 0.35 and self.arrays:
            # A counting loop that fills (part of) an array with one constant.
            name, t, length = self.r.choice(self.arrays)
            first = self.r.choice([0, 0, 1])
            value = self.r.choice(["0", "0xFF", self.const(t)])
            out.append("%sfor (%s = %d; %s < %d; %s++)" % (pad, var, first, var, self.r.randint(first + 1, length), var))
            out.append("%s    %s[%s] = %s;" % (pad, name, var, value))
        elif kind < 0.7:
            out.append("%sfor (%s = %d; %s != 0; %s--) {" % (pad, var, self.r.randint(1, 6), var, var))
            self.body(scope, depth - 1, out, indent + 1, loops, var)
            out.append("%s}" % pad)
        else:
            out.append("%s%s = 0; do {" % (pad, var))
            self.body(scope, depth - 1, out, indent + 1, loops, var)
            out.append("%s    %s++;" % (pad, var))
            out.append("%s} while (%s < %d);" % (pad, var, self.r.randint(1, 5)))

    def rich_statement(self, scope, depth, out, indent, loops):
        pad = "    " * indent
        name, t = self.r.choice(scope + self.globals)
        kind = self.r.random()
        if kind < 0.35:
            op = self.r.choice(["+=", "-=", "&=", "|=", "^="])
            self.line(out, pad, "%s %s (%s)%s;" % (name, op, TYPES[t][0], self.expr(t, scope, 2)))
        elif kind < 0.5:
            out.append("%s%s%s;" % (pad, name, self.r.choice(["++", "--"])))
        elif kind < 0.75:
            # The same expression in two statements of one block.
            e = self.expr(t, scope, 2)
            other, u = self.r.choice(scope + self.globals)
            w = WIDE[u]
            self.line(out, pad, "%s = %s;" % (name, e))
            self.line(out, pad, "%s = (%s)((%s)%s %s (%s)%s);" % (
                other, TYPES[u][0], TYPES[w][0], e, self.r.choice(["+", "^", "-"]), TYPES[w][0], self.leaf(w, scope)))
        else:
            self.line(out, pad, "switch ((unsigned char)%s & 3) {" % self.expr("uc", scope, 1))
            for labels in (["case 0:"], ["case 1:", "case 2:"], ["default:"]):
                out += [pad + label for label in labels]
                self.statement(scope, depth - 1, out, indent + 1, loops)
                out.append("%s    break;" % pad)
            out.append("%s}" % pad)

    def function(self, index):
        ret = self.r.choice(self.types)
        params = [self.r.choice(self.types) for _ in range(self.r.randint(0, 3))]
        name = "f%d" % index
        scope = [("p%d" % i, t) for i, t in enumerate(params)]
        lines = ["%s %s(%s)" % (TYPES[ret][0], name,
                                ", ".join("%s p%d" % (TYPES[t][0], i) for i, t in enumerate(params)) or "void"),
                 "{"]
        local_t = self.r.choice(self.types)
        lines.append("    %s v;" % TYPES[local_t][0])
        loops = []
        if self.rich:
            # Locals set from a leaf where they are declared (no call: declarations come first).
            for i in range(self.r.randint(1, 3)):
                t = self.r.choice(self.types)
                lines.append("    %s w%d = %s;" % (TYPES[t][0], i, self.leaf(t, scope)))
                scope.append(("w%d" % i, t))
            loops = ["k"]
        self.line(lines, "    ", "v = %s;" % self.expr(local_t, scope, 2))
        scope.append(("v", local_t))
        body = []
        for _ in range(self.r.randint(1, 4) + (2 if self.rich else 0)):
            self.statement(scope, 2 if self.rich else 1, body, 1, loops)
        if any(re.search(r"\bk\b", text) for text in body):
            lines.insert(lines.index("    %s v;" % TYPES[local_t][0]) + 1, "    unsigned char k;")
        lines += body
        self.line(lines, "    ", "return %s;" % self.expr(ret, scope, 3))
        lines.append("}")
        self.declare_results(lines, 3)
        self.functions.append((name, ret, params))
        return lines

    def write(self):
        out = ["/* Random program: a checksum at XDATA 7F00H..7F03H. */",
               "#ifdef __SDCC",
               "#define xdata __xdata",
               "#endif",
               "#define RESULT ((unsigned char volatile xdata *)0x7F00)",
               "#define SIM_STOP (*(unsigned char volatile xdata *)0xFFFF)",
               "%s checksum;" % self.sum]
        for i in range(self.r.randint(3, 8)):
            t = self.r.choice(self.types)
            self.globals.append(("g%d" % i, t))
            out.append("%s g%d;" % (TYPES[t][0], i))
        for i in range(self.r.randint(1, 2)):
            t = self.r.choice(self.types)
            length = self.r.choice([4, 8])
            self.arrays.append(("a%d" % i, t, length))
            out.append("%s xdata a%d[%d];" % (TYPES[t][0], i, length))
        out += ["void mix(%s v)" % self.sum, "{", "    checksum = %s ^ v;" % self.rotate, "}"]
        for i in range(self.r.randint(1, 4)):
            out += self.function(i)
        out += ["void main(void)", "{", "    unsigned char i, j;", "    checksum = 0;"]
        for name, t in self.globals:
            out.append("    %s = %s;" % (name, self.const(t)))
        for name, t, length in self.arrays:
            out.append("    for (i = 0; i < %d; i++)" % length)
            out.append("        %s[i] = %s;" % (name, self.const(t)))
        out.append("    j = 0;")
        body = []
        scope = [("j", "uc")]
        for _ in range(self.r.randint(6, 16)):
            self.statement(scope, 2, body, 1, ["i"])
        out += body
        self.declare_results(out, out.index("    unsigned char i, j;") + 1)
        for name, _ in self.globals:
            out.append("    mix((%s)%s);" % (self.sum, name))
        for name, _, length in self.arrays:
            out.append("    for (i = 0; i < %d; i++)" % length)
            out.append("        mix((%s)%s[i]);" % (self.sum, name))
        high = ["    RESULT[0] = 0;", "    RESULT[1] = 0;"]
        if self.sum == "unsigned long":
            high = ["    RESULT[0] = (unsigned char)(checksum >> 24);", "    RESULT[1] = (unsigned char)(checksum >> 16);"]
        out += high + ["    RESULT[2] = (unsigned char)(checksum >> 8);",
                "    RESULT[3] = (unsigned char)checksum;",
                "    SIM_STOP = 's';",
                "    for (;;)",
                "        ;",
                "}"]
        return "\n".join(out) + "\n"


if __name__ == "__main__":
    args = sys.argv[1:]
    flags = {"--narrow": False, "--mixed": False, "--rich": False}
    while args and args[0] in flags:
        flags[args.pop(0)] = True
    if len(args) != 1:
        sys.exit(__doc__)
    sys.stdout.write(Program(int(args[0]), flags["--narrow"], flags["--mixed"], flags["--rich"]).write())
