#!/usr/bin/env python3
"""Writes one random, valid C program (C89 with the 8051 dialect that tamsk and SDCC share) made of
the loops that firmware runs over buffers: CRCs bit by bit (8, 16 and 32 bits, shifted left or
right, the polynomial applied by a conditional expression, an if/else or a mask), sums, Fletcher
sums, rotate-and-xor hashes and xorshift scramblers, over pointers into every memory space (code,
xdata, pdata, idata, data and generic ones), counted by char or int counters up or down (while (n--),
for with an index, do-while), with a second value kept beside the first. Like random/generate.py
it leaves a checksum at XDATA 7F00H..7F03H (high byte first) and stops the simulator, so that
random/check.sh --loops runs it against SDCC and the host build.

    generate.py SEED > prog.c

Every operation is unsigned and cast to the type it is meant in, so that C's promotion to int (the
host's 32-bit int, the 8051's 16-bit one) and tamsk's narrowing of unsigned char arithmetic give
the same low bits; shifts are by less than the width of the value shifted."""
import random
import sys

SPACES = ["code", "xdata", "pdata", "idata", "data", ""]  # "" is a generic pointer
ACCUMULATORS = {8: "unsigned char", 16: "unsigned int", 32: "unsigned long"}
SUFFIX = {8: "", 16: "U", 32: "UL"}
TOP_BIT = {8: "0x80", 16: "0x8000U", 32: "0x80000000UL"}
POLYNOMIALS = {8: [0x07, 0x31, 0x1D, 0x9B], 16: [0x1021, 0xA001, 0x8005, 0x8408, 0x3D65],
               32: [0x04C11DB7, 0xEDB88320, 0x1EDC6F41]}


class Program:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.buffers = []  # (name, space, length)
        self.functions = []  # (name, space, result width, counter type)

    def cast(self, width, text):
        return "(%s)(%s)" % (ACCUMULATORS[width], text)

    def byte_read(self, form):
        return {"step": "*p++", "index": "p[i]", "offset": "*(p + i)"}[form]

    def bit_step(self, width, acc, reflected, poly):
        """One bit of a CRC: the polynomial applied by ?:, by if/else or through a mask."""
        shift = "%s >> 1" % acc if reflected else "%s << 1" % acc
        test = "%s & 1" % acc if reflected else "%s & %s" % (acc, TOP_BIT[width])
        p = "0x%X%s" % (poly, SUFFIX[width])
        kind = self.r.choice(["conditional", "conditional", "if", "mask"])
        if kind == "conditional":
            return ["%s = (%s) ? %s : %s;" % (acc, test, self.cast(width, "(%s) ^ %s" % (shift, p)),
                                             self.cast(width, shift))]
        if kind == "if":
            return ["if (%s)" % test, "    %s = %s;" % (acc, self.cast(width, "(%s) ^ %s" % (shift, p))),
                    "else", "    %s = %s;" % (acc, self.cast(width, shift))]
        # The polynomial or 0, chosen by the bit that leaves.
        return ["%s = %s;" % (acc, self.cast(width, "(%s) ^ ((%s) ? %s : 0)" % (shift, test, p)))]

    def bit_loop(self, body):
        """The eight rounds of a byte around BODY, counted in b."""
        kind = self.r.choice(["up", "down", "do"])
        if kind == "up":
            head, tail = ["for (b = 0; b < 8; b++) {"], ["}"]
        elif kind == "down":
            head, tail = ["for (b = 8; b != 0; b--) {"], ["}"]
        else:
            head, tail = ["b = 8;", "do {"], ["} while (--b);"]
        return head + ["    " + line for line in body] + tail

    def byte_work(self, width, acc, byte):
        """What one byte does to the accumulator ACC (of WIDTH bits), as a list of lines."""
        kind = self.r.choice(["crc", "crc", "crc", "sum", "fletcher", "rotate", "xorshift"])
        if kind == "crc":
            reflected = self.r.random() < 0.5
            poly = self.r.choice(POLYNOMIALS[width])
            if reflected:
                first = "%s ^= %s;" % (acc, byte)
            else:
                first = "%s ^= %s;" % (acc, self.cast(width, "(%s)%s << %d" % (ACCUMULATORS[width], byte, width - 8)))
            return [first] + self.bit_loop(self.bit_step(width, acc, reflected, poly))
        if kind == "sum":
            return ["%s = %s;" % (acc, self.cast(width, "%s + %s" % (acc, byte))),
                    "extra = %s;" % self.cast(16, "extra + 1")]
        if kind == "fletcher":
            # The sums wrap at 16 bits before the remainder, on the host too.
            return ["extra = %s;" % self.cast(16, "(unsigned int)(extra + %s) %% 255U" % byte),
                    "%s = %s;" % (acc, self.cast(width, "(%s)(%s + extra) %% 65535U" % (ACCUMULATORS[max(width, 16)], acc)))]
        if kind == "rotate":
            left = self.r.randrange(1, width)
            return ["%s = %s;" % (acc, self.cast(width, "(%s << %d) | (%s >> %d)" % (acc, left, acc, width - left))),
                    "%s ^= %s;" % (acc, byte)]
        a, b = self.r.randrange(1, width // 2 + 1), self.r.randrange(1, width // 2 + 1)
        return ["%s ^= %s;" % (acc, byte),
                "%s ^= %s;" % (acc, self.cast(width, "%s << %d" % (acc, a))),
                "%s ^= %s;" % (acc, self.cast(width, "%s >> %d" % (acc, b))),
                "if (%s == 0)" % acc, "    %s = 1;" % acc]

    def function(self, index):
        space = self.r.choice(SPACES)
        width = self.r.choice([8, 16, 16, 32])
        counter = self.r.choice(["unsigned char", "unsigned char", "unsigned int"])
        form = self.r.choice(["step", "step", "index", "offset"])
        name = "f%d" % index
        pointer = "const unsigned char %s*p" % (space + " " if space else "")
        acc = ACCUMULATORS[width]
        start = self.r.choice(["0", "~0", "0x%X" % self.r.randrange(1 << width)])
        lines = ["%s %s(%s, %s n)" % (acc, name, pointer, counter), "{",
                 "    %s c = %s;" % (acc, self.cast(width, start if start != "~0" else "0x%X%s" % ((1 << width) - 1, SUFFIX[width]))),
                 "    unsigned int extra = %dU;" % self.r.randrange(1, 256),
                 "    unsigned char b;"]
        if form != "step":
            lines.append("    %s i;" % counter)
        # The byte is read into b2 first: the work may read it more than once.
        work = self.byte_work(width, "c", "b2")
        body = ["b2 = %s;" % self.byte_read(form)] + work
        lines.insert(4, "    unsigned char b2;")
        loop = self.r.choice(["while", "for", "do"]) if form == "step" else self.r.choice(["for", "forDown"])
        if loop == "while":
            lines += ["    while (n--) {"] + ["        " + l for l in body] + ["    }"]
        elif loop == "do":
            lines += ["    if (n == 0)", "        return c;", "    do {"] + ["        " + l for l in body] + \
                     ["    } while (--n);"]
        elif loop == "for" and form == "step":
            lines += ["    for (; n != 0; n--) {"] + ["        " + l for l in body] + ["    }"]
        elif loop == "for":
            lines += ["    for (i = 0; i < n; i++) {"] + ["        " + l for l in body] + ["    }"]
        else:
            # The index runs down to 0: the bytes from the last one back.
            lines += ["    for (i = n; i != 0; i--) {", "        b2 = p[i - 1];"] + \
                     ["        " + l for l in work] + ["    }"]
        ret = self.cast(width, "c ^ extra") if self.r.random() < 0.5 else "c"
        lines += ["    return %s;" % ret, "}"]
        if not any("b = " in line or "b++" in line for line in lines):
            lines.remove("    unsigned char b;")
        self.functions.append((name, space, width, counter))
        return lines

    def write(self):
        out = ["/* Loops over buffers: a checksum at XDATA 7F00H..7F03H. */",
               "#ifdef __SDCC",
               "#define code __code",
               "#define xdata __xdata",
               "#define pdata __pdata",
               "#define idata __idata",
               "#define data __data",
               "#endif",
               "#define RESULT ((unsigned char volatile xdata *)0x7F00)",
               "#define SIM_STOP (*(unsigned char volatile xdata *)0xFFFF)",
               "unsigned long checksum;"]
        for space in SPACES[:-1]:
            length = self.r.randint(3, 12 if space != "data" else 8)
            name = "m_%s" % space
            self.buffers.append((name, space, length))
            if space == "code":
                values = ", ".join(str(self.r.randrange(256)) for _ in range(length))
                out.append("static const unsigned char code %s[%d] = { %s };" % (name, length, values))
            else:
                out.append("unsigned char %s %s[%d];" % (space, name, length))
        out += ["void mix(unsigned long v)", "{",
                "    checksum = ((checksum << 3) | (checksum >> 29)) ^ v;", "}"]
        for i in range(self.r.randint(3, 6)):
            out += self.function(i)
        out += ["void main(void)", "{", "    unsigned char i;", "    checksum = 0;"]
        code_name, _, code_length = self.buffers[0]
        for name, space, length in self.buffers[1:]:
            out.append("    for (i = 0; i < %d; i++)" % length)
            out.append("        %s[i] = (unsigned char)(%s[i %% %d] + i * %d);" % (name, code_name, code_length,
                                                                                 self.r.randrange(1, 256)))
        for name, space, width, counter in self.functions:
            # A memory-specific pointer takes a buffer of its space; a generic one any buffer.
            for buffer, bspace, length in self.buffers:
                if space and bspace != space:
                    continue
                if not space and self.r.random() < 0.5:
                    continue
                n = self.r.randint(0, length)
                out.append("    mix((unsigned long)%s(%s, %d));" % (name, buffer, n))
        out += ["    RESULT[0] = (unsigned char)(checksum >> 24);",
                "    RESULT[1] = (unsigned char)(checksum >> 16);",
                "    RESULT[2] = (unsigned char)(checksum >> 8);",
                "    RESULT[3] = (unsigned char)checksum;",
                "    SIM_STOP = 's';",
                "    for (;;)",
                "        ;",
                "}"]
        return "\n".join(out) + "\n"


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.stdout.write(Program(int(sys.argv[1])).write())
