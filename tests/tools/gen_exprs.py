#!/usr/bin/env python3
"""Random C modules in the 8051 dialect for shaking tamsk's front end.

Not part of CTest (a run takes minutes). Typical use, from the worktree root:

    python3 tests/tools/gen_exprs.py run --tamsk build/dev/bin/tamsk --count 3000 --seed 1 \
        --jobs 6 --out /tmp/tamsk_fuzz

Use the sanitizer build (-DTOOLCHAIN_SANITIZE=ON); a copy of the binary keeps a long run apart
from rebuilds.

`gen` only writes the modules; `run` writes them and compiles each one with a few random controls
(from the command line or a #pragma) under a timeout, in a folder of its own with TMP pointing at
it. With --levels 4-11 every module is compiled at a random OPTIMIZE level of that range. Every
module whose run crashes, prints a sanitizer report or an internal error, hangs, ends with an
exit code outside 0..3 or leaves a "__TAMSK_" work file behind is listed in <out>/faults.txt with its
controls, the first sanitizer line and frame; the console output is kept beside the module as
<module>.out. The same seed gives the same modules.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys

PRELUDE = r"""
extern unsigned char _crol_(unsigned char, unsigned char);
extern unsigned int _irol_(unsigned int, unsigned char);
extern unsigned long _lror_(unsigned long, unsigned char);
extern void _nop_(void);
extern bit _testbit_(bit);
extern void *memcpy(void *, void *, int);
sfr P1 = 0x90;
sfr16 T2 = 0xCC;
sbit LED = P1 ^ 3;
sbit EA = 0xA8 ^ 7;
char bdata flags;
sbit READY = flags ^ 0;
bit b, b2;
char c; unsigned char uc; int i; unsigned int ui; long l; unsigned long ul; float f;
signed char sc; short sh; double d;
char *p; char xdata *xp; int idata *ip; char code *cp; long pdata *lp; char data *dp;
char **pp; char xdata * xdata *xpp; void *vp; int *pi; unsigned char *pu;
int (*fp)(int, int); void (*fv)(void); char (* code ftab[2])(char);
struct inner { char lo; int hi; };
struct s { unsigned int ready : 1; unsigned int mode : 3; int lvl : 4; int m; char ch;
           struct inner in; long lg; float fl; char arr[4]; struct s *next; };
union u { long l; char c[4]; struct inner in; int i; };
struct bits { unsigned char a : 1; unsigned char b : 7; };
struct s st, *ps; union u un, *pun; struct bits bf; struct s xdata *xps;
int a2[3][4]; struct s sa[2]; char ma[2][3][4];
char data da[4]; char idata ia[4]; char pdata pa[4]; char xdata xa[8]; char code ca[3] = {1, 2, 3};
char bdata ba[2]; int xdata xia[5]; long code lca[2] = {1, 2};
enum colour { RED, GREEN = 5, BLUE } col;
typedef unsigned char BYTE; typedef struct s S;
BYTE by;
int proto(int, char);
int unproto();
long fr(char a, int b, long c);
int rec(int n) reentrant;
char small_fn(char a) small;
float flt(float x);
struct s getst(void);
char *getp(void);
"""

CONSTS = ["0", "1", "2", "7", "8", "15", "16", "31", "32", "127", "128", "255", "256", "0x7F", "0x80",
          "0xFF", "0x100", "0x7FFF", "0x8000", "0xFFFF", "0x10000", "-1", "-128", "-32768", "32767",
          "32768", "65535", "65536", "0x7FFFFFFF", "0x80000000", "0xFFFFFFFF", "2147483647",
          "-2147483648", "4294967295", "4294967296", "0U", "1U", "255U", "65535U", "1L", "-1L",
          "0xFFFFFFFFUL", "1.0", "0.0", "-1.5", "1e10", "1e-10", "3.4e38", "1e39", "1.5f", ".5",
          "'a'", "'\\n'", "'\\xFF'", "'\\0'", "0777", "00", "1000000", "100000L", "0x1p3"]
INT_LVALUES = ["c", "uc", "i", "ui", "l", "ul", "sc", "sh", "by", "col", "P1", "T2", "st.m", "st.ch",
               "st.in.lo", "st.in.hi", "st.lg", "ps->m", "ps->ch", "ps->in.hi", "ps->next->m",
               "st.ready", "st.mode", "st.lvl", "ps->mode", "bf.a", "bf.b", "un.l", "un.i",
               "un.c[1]", "pun->in.lo", "a2[1][2]", "sa[1].m", "sa[0].in.lo", "sa[1].mode",
               "ma[1][2][3]", "da[1]", "ia[2]", "pa[3]", "xa[7]", "ba[1]", "xia[4]", "*p", "*xp",
               "*ip", "*lp", "*dp", "**pp", "**xpp", "*pi", "*pu", "p[1]", "xp[2]", "ip[3]",
               "st.arr[2]", "xps->m", "xps->mode", "xps->in.hi", "flags", "a2[i][c]", "xa[uc]"]
FLOAT_LVALUES = ["f", "d", "st.fl", "ps->fl", "sa[0].fl"]
BIT_LVALUES = ["b", "b2", "LED", "EA", "READY"]
PTR_LVALUES = ["p", "xp", "ip", "cp", "lp", "dp", "pp", "xpp", "vp", "pi", "pu", "ps", "pun", "xps",
               "st.next", "ps->next", "*pp", "*xpp", "fp", "fv"]
RVALUE_ONLY = ["ca[1]", "lca[1]", "RED", "BLUE", "a2[2]", "ma[1]", "ma[1][1]", "sa", "xa", "da",
               "ca", "&st", "&st.m", "&a2[1][1]", "&xa[2]", "&sa[1].in", "&i", "&l", "&f",
               "proto", "fr", "&un", "ftab[1]"]
PTRS_FOR_DEREF = ["p", "xp", "ip", "cp", "lp", "dp", "pi", "pu", "vp", "*pp", "*xpp"]
CALLS = ["proto(i, c)", "proto(1, 2)", "unproto()", "unproto(1, 2L, 3.0)", "fr(c, i, l)",
         "fr(1, 2, 3)", "rec(i)", "rec(rec(1))", "small_fn(c)", "flt(f)", "flt(1)", "_crol_(uc, 1)",
         "_crol_(c, i)", "_irol_(ui, 3)", "_lror_(ul, c)", "_testbit_(b)", "_testbit_(LED)",
         "fp(1, 2)", "(*fp)(i, i)", "ftab[0](c)", "(*ftab[1])('a')", "getst().m", "getp()[1]",
         "*getp()", "memcpy(xp, cp, 3)", "memcpy(&st, ps, sizeof st)"]
UNARY = ["-", "~", "!", "+", "*", "&", "++", "--", "sizeof "]
BINARY = ["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "&&", "||", "<", ">", "<=", ">=", "==",
          "!="]
ASSIGN = ["=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^="]
CASTS = ["char", "unsigned char", "int", "unsigned int", "long", "unsigned long", "float", "bit",
         "char *", "char xdata *", "int idata *", "char code *", "void *", "struct s *",
         "unsigned char pdata *", "long data *", "char **", "void", "BYTE", "S *", "double",
         "int (*)(int, int)", "signed char", "short", "enum colour"]
# Well-typed statements over pointers, structures, unions, bits and calls: the forms that go on
# to address folding, memory-space conversions, structure copies and call triples.
POINTER_STMTS = [
    "p = xp;", "xp = (char xdata *)p;", "p = cp;", "cp = (char code *)p;", "p = &c;", "xp = &xa[{i}];",
    "ip = &ia[1] + {i};", "c = *(xp + {i});", "c = xp[{i}] + cp[{i}];", "i = xp - (char xdata *)xa;",
    "i = p == xp;", "i = p != 0;", "i = !xp;", "i = ps->next->next->m;", "i = (*ps).in.hi;",
    "ps = ps->next;", "ps = &sa[{i}];", "xps = xps->next;", "st = *ps;", "*ps = st;", "sa[{i}] = st;",
    "st = getst();", "un = *pun;", "*pun = un;", "st.in = sa[1].in;", "pp = &p;", "*pp = xp;",
    "**pp = {c};", "xpp = &xp;", "*xpp = xa + {i};", "vp = ps;", "ps = vp;", "pi = &a2[{i}][{i}];",
    "i = a2[{i}][{i}] + *(a2[1] + {i});", "c = ma[{i}][1][{i}];", "fp = 0;", "i = fp ? fp(1, 2) : 0;",
    "fv = _nop_;", "ftab[1] = small_fn;", "c = ftab[{i}]({c});", "i = (*fp)({i}, {i});",
    "b = i;", "i = b;", "b = !b2;", "LED = b & EA;", "READY = {i} > 2;", "b = _testbit_(READY);",
    "st.mode = {c};", "st.lvl = -{c};", "st.ready = !st.ready;", "bf.a = {c}; bf.b += bf.a;",
    "ps->mode |= {c};", "xps->lvl--;", "++sa[{i}].mode;", "i = st.mode * st.lvl;",
    "l = {c} << 16;", "ul = ul >> {c};", "i = i / {c};", "i = i % {c};", "f = f * {c} + l;",
    "c = _crol_(c, {c});", "ui = _irol_(ui, {c});", "ul = _lror_(ul, {c});", "_nop_();",
    "memcpy(xa, ca, sizeof ca);", "i = rec({i}) + rec(rec({i}));", "l = fr({c}, {i}, l);",
    "p = \"text\";", "c = \"abc\"[{i}];", "cp = \"code\" + {i};", "i = sizeof(st) + sizeof sa[0].arr;",
    "i = (int)&sa[1] - (int)&sa[0];", "l = (long)xp;", "xp = (char xdata *)l;", "ip = (int idata *){i};",
]
TYPES_FOR_SIZEOF = CASTS[:-3] + ["struct s", "union u", "int [3]", "struct bits", "S", "char [2][3]"]


class Gen:
    def __init__(self, rnd):
        self.r = rnd
        self.locals = []
        # A clean module keeps to arithmetic operands, so most of its expressions pass the checks
        # and go on through folding, narrowing and triple generation.
        self.clean = rnd.random() < 0.5

    def pick(self, seq):
        return self.r.choice(seq)

    def lvalue(self):
        k = self.r.random()
        if self.clean:
            return self.pick(INT_LVALUES + self.locals) if k < 0.85 else self.pick(FLOAT_LVALUES + BIT_LVALUES)
        if k < 0.6:
            return self.pick(INT_LVALUES + self.locals)
        if k < 0.75:
            return self.pick(FLOAT_LVALUES)
        if k < 0.87:
            return self.pick(BIT_LVALUES)
        return self.pick(PTR_LVALUES)

    def leaf(self):
        k = self.r.random()
        if self.clean and k < 0.9:
            return self.pick(CONSTS[:41]) if k < 0.35 else self.lvalue()
        if k < 0.35:
            return self.pick(CONSTS)
        if k < 0.8:
            return self.lvalue()
        if k < 0.92:
            return self.pick(RVALUE_ONLY)
        return self.pick(CALLS)

    def expr(self, depth):
        if depth <= 0 or self.r.random() < 0.25:
            return self.leaf()
        k = self.r.random()
        sub = lambda: self.expr(depth - 1)
        if k < 0.30:
            return "(%s %s %s)" % (sub(), self.pick(BINARY), sub())
        if k < 0.42:
            op = self.pick(UNARY)
            if self.clean and op in ("&", "*"):
                op = "~"
            if op in ("++", "--"):
                x = self.lvalue()
                return "%s%s" % (op, x) if self.r.random() < 0.5 else "%s%s" % (x, op)
            if op == "&":
                return "&" + self.lvalue()
            if op == "*":
                return "*" + self.pick(PTRS_FOR_DEREF + ["(%s + %s)" % (self.pick(PTRS_FOR_DEREF), sub())])
            if op == "sizeof ":
                if self.r.random() < 0.5:
                    return "sizeof(%s)" % self.pick(TYPES_FOR_SIZEOF)
                return "sizeof %s" % self.leaf()
            return "%s(%s)" % (op, sub())
        if k < 0.55:
            return "(%s %s %s)" % (self.lvalue(), self.pick(ASSIGN), sub())
        if k < 0.62:
            return "(%s ? %s : %s)" % (sub(), sub(), sub())
        if k < 0.67:
            return "(%s, %s)" % (sub(), sub())
        if k < 0.77:
            return "((%s)%s)" % (self.pick(CASTS[:8] if self.clean else CASTS), sub())
        if k < 0.84:
            base = self.pick(["p", "xp", "ip", "cp", "lp", "pi", "xa", "da", "ca", "ia", "pa", "ba",
                              "st.arr", "xia", "lca", "pu", "a2[1]", "*pp"])
            return "%s[%s]" % (base, sub())
        if k < 0.92:
            return self.pick(CALLS)
        return "(%s %s %s %s %s)" % (sub(), self.pick(BINARY), sub(), self.pick(BINARY), sub())

    def stmt(self, depth, in_loop, in_switch):
        if self.locals and self.r.random() < 0.08:
            # Loops that step a local counter over an array (register variables, block fills,
            # loop-test inversion at the higher OPTIMIZE levels).
            return self.pick(COUNTING_LOOPS).format(
                v=self.pick(self.locals), a=self.pick(["0", "1", "2", "-1"]), b=self.pick(["3", "4", "8", "200"]),
                arr=self.pick(["da", "ia", "pa", "xa", "xia", "ba"]), c=self.pick(["0", "1", "0x0101", "0x0102",
                                                                                  "c", "255"]))
        k = self.r.random()
        e = lambda: self.expr(self.r.randint(1, 4))
        if self.r.random() < 0.25:
            small = lambda: self.pick(["0", "1", "2", "3", "7", "8", "15", "16", "31", "255", "256",
                                       "0x8000", "-1", "i", "c", "uc"] + self.locals)
            return self.pick(POINTER_STMTS).replace("{i}", small()).replace("{c}", small())
        if depth <= 0 or k < 0.40:
            return "%s;" % e()
        if k < 0.47:
            return "if (%s) %s else %s" % (e(), self.stmt(depth - 1, in_loop, in_switch),
                                           self.stmt(depth - 1, in_loop, in_switch))
        if k < 0.52:
            return "while (%s) { %s }" % (e(), self.stmt(depth - 1, True, in_switch))
        if k < 0.57:
            return "for (%s; %s; %s) { %s }" % (e(), e(), e(), self.stmt(depth - 1, True, in_switch))
        if k < 0.60:
            return "for (;;) { %s break; }" % self.stmt(depth - 1, True, in_switch)
        if k < 0.64:
            return "do { %s } while (%s);" % (self.stmt(depth - 1, True, in_switch), e())
        if k < 0.70:
            cases = []
            used = set()
            for _ in range(self.r.randint(1, 5)):
                v = self.pick(["0", "1", "2", "255", "256", "-1", "0x8000", "RED", "'a'", "65536L",
                               "BLUE", "1+1"])
                if v in used:
                    continue
                used.add(v)
                cases.append("case %s: %s" % (v, self.stmt(depth - 1, in_loop, True)))
            if self.r.random() < 0.5:
                cases.append("default: break;")
            return "switch (%s) { %s }" % (e(), " ".join(cases))
        if k < 0.73 and in_loop:
            return self.pick(["break;", "continue;"])
        if k < 0.75:
            return "goto done;"
        if k < 0.78:
            return "return %s;" % e() if self.r.random() < 0.7 else "return;"
        if k < 0.83:
            return "{ %s %s }" % (self.stmt(depth - 1, in_loop, in_switch),
                                  self.stmt(depth - 1, in_loop, in_switch))
        return "%s;" % e()

    def function(self, n):
        ret = self.pick(["void", "int", "char", "unsigned char", "long", "float", "bit", "char *",
                         "char xdata *", "unsigned int"])
        attrs = self.pick(["", "", "", " reentrant", " small", " large", " using 1",
                           " interrupt 2"])
        params = self.pick([("void", []), ("int a, char q", ["a", "q"]),
                            ("char a, int b, long z", ["a", "b", "z"]),
                            ("unsigned char a, char xdata *q", ["a"]),
                            ("long a, float g", ["a"]), ("int a, int b, int e, int g", ["a", "b", "e", "g"])])
        if attrs == " interrupt 2":
            ret, params = "void", ("void", [])
        loc_decls = []
        self.locals = list(params[1])
        for j in range(self.r.randint(0, 3)):
            t = self.pick(["int", "char", "unsigned char", "long", "unsigned int", "register int",
                           "static char", "char xdata", "int idata", "static bit"])
            name = "v%d" % j
            if "bit" in t:
                loc_decls.append("%s %s;" % (t, name))
                continue
            init = " = %s" % self.pick(CONSTS[:30]) if self.r.random() < 0.5 else ""
            loc_decls.append("%s %s%s;" % (t, name, init))
            self.locals.append(name)
        body = [self.stmt(3, False, False) for _ in range(self.r.randint(1, 6))]
        return "%s fn%d(%s)%s\n{\n    %s\n    %s\ndone:\n    ;\n}\n" % (
            ret, n, params[0], attrs, "\n    ".join(loc_decls), "\n    ".join(body))


def break_text(rnd, text):
    """Deliberately broken forms of a good module."""
    k = rnd.random()
    if k < 0.25:
        return text[:rnd.randint(len(PRELUDE), len(text))]
    if k < 0.5:
        out = list(text)
        start = len(PRELUDE)
        for _ in range(rnd.randint(1, 4)):
            pos = rnd.randint(start, len(out) - 1)
            action = rnd.random()
            if action < 0.4:
                del out[pos:pos + rnd.randint(1, 6)]
            elif action < 0.8:
                out.insert(pos, rnd.choice(["(", ")", "+", "*", ";", "{", "}", ",", "?", ":", "[", "]",
                                            "=", "&", "->", ".", "sizeof", "1", "x", "'", "\"",
                                            "int", "case 1:", "else"]))
            else:
                out[pos] = rnd.choice("(){};,+-*/x1")
        return "".join(out)
    if k < 0.65:
        d = rnd.choice([50, 200, 1000, 5000])
        op = rnd.choice(["(", "-", "!", "~", "*", "&", "(int)", "sizeof ", "+"])
        inner = op * d + "i" + (")" * d if op == "(" else "")
        return text + "void deep(void) { i = %s; }\n" % inner
    if k < 0.75:
        d = rnd.choice([50, 200, 1000])
        return text + "void nest(void) { %s i = 1; %s }\n" % (
            rnd.choice(["{", "if (i) {", "while (i) {", "for (;;) {", "switch (i) { case 1: {"]) * d,
            "}" * d if rnd.random() < 0.8 else "")
    if k < 0.85:
        n = rnd.choice([100, 1000, 5000])
        op = rnd.choice(["+", "*", ",", "&&", "||", "-", "<<", "==", "?i:"])
        return text + "void longexpr(void) { i = %s; }\n" % (" {} ".format(op).join(
            rnd.choice(["i", "1", "c", "l", "f", "xa[i]"]) for _ in range(n)))
    if k < 0.92:
        n = rnd.choice([100, 600])
        return text + "void chain(void) { i = %s; }\n" % ("ma" + "[1]" * n)
    lines = text.split("\n")
    if len(lines) > 3:
        del lines[rnd.randint(0, len(lines) - 1)]
    return "\n".join(lines)


COUNTING_LOOPS = [
    "for ({v} = {a}; {v} < {b}; {v}++) {arr}[{v}] = {c};",
    "for ({v} = {a}; {v} <= {b}; {v}++) {{ {arr}[{v}] = {c}; }}",
    "{v} = {a}; while ({v} < {b}) {{ {arr}[{v}] = {v}; {v}++; }}",
    "for ({v} = {b}; {v} > {a}; {v}--) {arr}[{v}] = {c};",
    "for ({v} = {a}; {v} < {b}; {v}++) {{ if ({arr}[{v}]) continue; {arr}[{v}] = {c}; }}",
    "for ({v} = {a}; {v} != {b}; {v}++) {{ {arr}[{v}] = {c}; i += {v}; }}",
]

CONTROLS = ["OPTIMIZE(0)", "OPTIMIZE(1)", "OPTIMIZE(3)", "OPTIMIZE(5)", "OPTIMIZE(8)", "OPTIMIZE(9)",
            "SMALL", "COMPACT", "LARGE", "NOINTPROMOTE", "REGPARMS", "NOREGPARMS", "OMF2", "BROWSE",
            "SYMBOLS", "CODE", "PREPRINT", "DEBUG", "NOAREGS", "ORDER", "OBJECTEXTEND",
            "FLOATFUZZY(3)", "INTVECTOR(0x8000)", "NOOBJECT", "LISTINCLUDE", "COND", "WARNINGLEVEL(0)",
            "WARNINGLEVEL(2)"]


def module(rnd):
    g = Gen(rnd)
    text = PRELUDE
    for j in range(rnd.randint(1, 4)):
        if rnd.random() < 0.15:
            # Controls that change how the following functions are declared and called.
            text += "#pragma %s\n" % rnd.choice(["REGPARMS", "NOREGPARMS", "NOINTPROMOTE", "INTPROMOTE",
                                                   "SAVE", "RESTORE", "OPTIMIZE(0)", "OPTIMIZE(9)",
                                                   "SMALL", "LARGE", "NOAREGS", "AREGS"])
        text += g.function(j)
    if rnd.random() < 0.3:
        text = break_text(rnd, text)
    if rnd.random() < 0.3:
        text = "#pragma %s\n" % " ".join(rnd.sample(CONTROLS, rnd.randint(1, 3))) + text
    return text


def generate(args):
    rnd = random.Random(args.seed)
    # OPTIMIZE levels from their own sequence, so that a seed gives the same modules with or
    # without --levels.
    level_rnd = random.Random(args.seed)
    levels = [int(n) for n in args.levels.split("-")] if args.levels else None
    os.makedirs(args.out, exist_ok=True)
    names = []
    for n in range(args.count):
        name = os.path.join(args.out, "m%05d.c" % n)
        with open(name, "w") as f:
            f.write(module(rnd))
        ctl = rnd.sample(CONTROLS, rnd.randint(0, 3)) if rnd.random() < 0.5 else []
        if levels:
            ctl = [c for c in ctl if not c.startswith("OPTIMIZE")]
            ctl.append("OPTIMIZE(%d)" % level_rnd.randint(levels[0], levels[-1]))
        names.append((name, ctl))
    return names


def run_one(args, k, name, ctl):
    """Compiles one module in a folder of its own; gives the fault line or None."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1"
    work = os.path.join(args.out, "run%d" % (k % args.jobs))
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(name, os.path.join(work, "t.c"))
    env["TMP"] = work
    cmd = [os.path.abspath(args.tamsk), "t.c"] + ctl
    why = None
    try:
        p = subprocess.run(cmd, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=args.timeout)
        out = p.stdout.decode("latin-1")
        if "runtime error" in out or "AddressSanitizer" in out or "LeakSanitizer" in out:
            why = "sanitizer"
        elif p.returncode < 0:
            why = "signal %d" % -p.returncode
        elif p.returncode > 3:
            why = "exit %d" % p.returncode
        elif "INTERNAL ERROR" in out:
            why = "internal error"
        elif any(f.startswith("__TAMSK_") for f in os.listdir(work)):
            why = "work file left"
    except subprocess.TimeoutExpired:
        why, out = "hang", ""
    if not why:
        return None
    first = next((ln for ln in out.splitlines() if "runtime error" in ln or "ERROR:" in ln), "")
    where = next((ln for ln in out.splitlines() if "#0 " in ln), "")
    with open(name + ".out", "w") as f:
        f.write(out)
    return "%s | %s | %s | %s | %s" % (name, " ".join(ctl), why, first.strip(), where.strip())


def run(args):
    from concurrent.futures import ThreadPoolExecutor
    modules = generate(args)
    # Each worker thread k % jobs owns one folder; a slot is taken by one module at a time.
    faults = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for start in range(0, len(modules), args.jobs):
            batch = modules[start:start + args.jobs]
            futures = [pool.submit(run_one, args, start + j, name, ctl) for j, (name, ctl) in enumerate(batch)]
            faults += [f.result() for f in futures if f.result()]
            if (start + args.jobs) % 400 < args.jobs:
                print("%d modules, %d faults" % (start + len(batch), len(faults)), flush=True)
    with open(os.path.join(args.out, "faults.txt"), "w") as f:
        f.write("\n".join(faults) + "\n")
    print("%d modules run, %d faults" % (len(modules), len(faults)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["gen", "run"])
    ap.add_argument("--tamsk", default="build/dev/bin/tamsk")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--out", default="/tmp/tamsk_fuzz")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--levels", help="LOW-HIGH: each module is compiled at an OPTIMIZE level of the range "
                    "(its own #pragma OPTIMIZE lines still change it for the functions after them)")
    args = ap.parse_args()
    if args.mode == "gen":
        generate(args)
    else:
        run(args)


if __name__ == "__main__":
    sys.exit(main())
