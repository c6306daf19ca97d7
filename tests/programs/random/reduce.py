#!/usr/bin/env python3
"""Reduces a random program whose checksums differ: deletes statement lines (and if/else and
loop bodies that become empty) one at a time while tamsk still disagrees with the judge: the
host's build of the program (host.sh), or SDCC's where the host cannot build it.

    reduce.py [--build] PROGRAM.c LEVEL [MODEL] > reduced.c

LEVEL is the tamsk OPTIMIZE level that disagrees with the judge; MODEL is small (default), compact or
large. --build reduces a program that tamsk does not build (compiler or linker failure) while
the judge does: statements are deleted while the build still fails. Tools come from the environment as
for check.sh (SDCC, S51, SREC_CAT, TAMSK, FENNIC, TAMSKLIB, CC)."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SDCC_MODELS = {"small": "small", "compact": "medium", "large": "large"}


def run_hex(path):
    try:
        out = subprocess.run([os.environ.get("S51", "s51"), "-t", "8052", "-I", "if=xram[0xffff]", path],
                             input="run\ndump xram 0x7f00 0x7f03\nquit\n", capture_output=True, text=True,
                             timeout=20).stdout
    except subprocess.TimeoutExpired:
        return None
    if "Program stopped itself" not in out:
        return None
    rows = [line for line in out.splitlines() if line.lower().startswith("0x7f00")]
    return "".join(rows[-1].split()[1:5]) if rows else None


def checksums(source, level, model):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(source)
        quiet = {"cwd": d, "capture_output": True, "timeout": 120}
        want = subprocess.run([os.path.join(HERE, "host.sh"), "prog.c"], text=True, **quiet).stdout.strip()
        if want == "none":
            sdcc = [os.environ.get("SDCC", "sdcc"), "-mmcs51", "--fsigned-char", "--model-" + SDCC_MODELS[model],
                    "prog.c", "-o", "sdcc.ihx"]
            if subprocess.run(sdcc, **quiet).returncode != 0:
                return None, None
            want = run_hex(os.path.join(d, "sdcc.ihx"))
        tamsk = [os.environ.get("TAMSK", "tamsk"), "prog.c", model.upper(), "OPTIMIZE(%s)" % level]
        if subprocess.run(tamsk, **quiet).returncode > 1:
            return want, "build"
        link = [os.environ.get("FENNIC", "fennic"), "prog.OBJ", "TO", "prog", "NOAMAKE"]
        if subprocess.run(link, **quiet).returncode > 1:
            return want, "build"
        srec = [os.environ.get("SREC_CAT", "srec_cat"), "prog", "-aomf", "-o", "prog.hex", "-intel"]
        if subprocess.run(srec, **quiet).returncode != 0:
            return want, "build"
        return want, run_hex(os.path.join(d, "prog.hex"))


def still_differs(lines, level, model, build):
    want, got = checksums("".join(lines), level, model)
    if build:
        return want is not None and got == "build"
    # A program that does not stop in tamsk's build (None) differs as well.
    return want is not None and got != "build" and got != want


def removable(lines, i):
    text = lines[i].strip()
    # The initialisations stay: a global, an array element or a local read before it is set would
    # make the two compilers disagree for no fault (XDATA is not cleared at start).
    # (The local's first value may follow the other locals' declarations, the call result locals
    # and the calls that set them.)
    if text.startswith("v = "):
        k = i - 1
        while k > 0 and re.match(r"^\s+((signed |unsigned )?(char|int|long) [a-uw-z0-9_]+( = .*)?;|c[0-9]+ = .*;)$",
                                 lines[k]):
            k -= 1
        if re.match(r"^\s+\S.* v;$", lines[k]):
            return None
    if lines.index("void main(void)\n") < i <= lines.index("    j = 0;\n"):
        return None
    # A call's result local is set where the call was in the expression using it.
    if re.match(r"^c[0-9]+ = ", text):
        return None
    # A loop without braces and its one statement stay together, and the checksum loops stay.
    if text.startswith("for") and not text.endswith("{"):
        return None if "mix(" in lines[i + 1] or "for (;;)" in text else (i, i + 2)
    if i > 0 and lines[i - 1].strip().startswith("for") and not lines[i - 1].strip().endswith("{"):
        return None
    if re.match(r"^(if|for|switch|\} else \{|\}|[a-z_0-9]+(\[.*\])? [-+&|^]?= .*;|[a-z_0-9]+(\+\+|--);|"
                r"[a-z] = 0; do \{|mix\(.*\);|return .*;)", text) is None:
        return None
    if text.startswith(("RESULT", "SIM_STOP", "checksum")) or "for (;;)" in text:
        return None
    if text.endswith("{") and not text.startswith("}"):
        # The statement with its body: up to the brace closing it.
        depth, j = 0, i
        while j < len(lines):
            depth += lines[j].count("{") - lines[j].count("}")
            if depth == 0 and j > i and not lines[j].strip().startswith("} else"):
                return (i, j + 1)
            j += 1
        return None
    if text.endswith(";") and not text.startswith("return"):
        return (i, i + 1)
    return None


def main():
    args = sys.argv[1:]
    build = args[:1] == ["--build"]
    if build:
        args = args[1:]
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    lines = open(args[0]).readlines()
    level = args[1]
    model = args[2] if len(args) == 3 else "small"
    if not still_differs(lines, level, model, build):
        sys.exit("the program does not show a difference")
    changed = True
    while changed:
        changed = False
        i = len(lines) - 1
        while i >= 0:
            span = removable(lines, i)
            if span:
                trial = lines[:span[0]] + lines[span[1]:]
                if still_differs(trial, level, model, build):
                    lines = trial
                    changed = True
            i -= 1
    sys.stdout.write("".join(lines))


if __name__ == "__main__":
    main()
