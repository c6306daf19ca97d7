#!/usr/bin/env python3
"""Keeps the manuals true: every control of the compiler's and the linker's control tables, every
numbered diagnostic the compiler reports, its fatal-error texts, every message of the linker's
message tables and every message of jvHexo must appear in docs/compiler.md or docs/linker.md.
Run as the CTest test "manuals"; prints what is missing and exits 1, else exits 0 silently.

    check-manuals.py [REPOSITORY]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)


def read(path):
    return (ROOT / path).read_text(encoding="utf-8")


def quoted(text):
    """The string literals of a C++ text, unescaped as far as the tables use escapes."""
    return [m.replace('\\n', '').replace('\\"', '"').replace("\\\\", "\\")
            for m in re.findall(r'"((?:[^"\\]|\\.)*)"', text)]


def table_body(text, name):
    """The initialiser of the array `name` (from its '{' to the matching '};')."""
    start = text.index(name)
    start = text.index("{", start)
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    raise ValueError(name)


def control_names(path, table):
    return {n for n in quoted(table_body(read(path), table)) if n}


def documented_control(doc, name):
    return re.search("`" + re.escape(name) + r"[`( ]", doc) is not None


def compiler_diagnostics():
    """Numbers of the compiler's diagnostics: literal numbers and named constants passed to the
    reporters."""
    reporters = (r"(?:ReportError|ReportWarning|ReportMessage|ReportNameError|ReportNameWarning|"
                 r"ExprError|ExprNameError|QueuePreprocMessage|WarnAtLine|WarnUnreferenced)")
    constants = {}
    numbers = set()
    sources = [p for p in (ROOT / "compiler").rglob("*.[ch]*")
               if "tests" not in p.parts and "fuzz" not in p.parts]
    for p in sources:
        for name, value in re.findall(r"constexpr\s+\w+\s+(k\w+)\s*=\s*(\d+)\s*;", p.read_text()):
            constants.setdefault(name, int(value))
    for p in sources:
        text = p.read_text()
        for arg in re.findall(reporters + r"\(\s*(\w+)\s*,", text):
            if arg.isdigit():
                numbers.add(int(arg))
            elif arg in constants:
                numbers.add(constants[arg])
    if re.search(r"\bWarnUnreferenced\b", "".join(p.read_text() for p in sources)):
        numbers.add(280)
    return numbers


def linker_messages():
    """(number, text) of every row of the linker's message tables."""
    text = read("linker/base/message_table.cpp")
    rows = []
    for table, base in (("WarningTable[]", 0), ("ErrorTable[]", 100), ("FatalTable[]", 200)):
        body = table_body(text, table)
        body = re.sub(r"//[^\n]*", "", body)
        entries = re.findall(r"\{[^{}]*\}|kUnknown|kEmpty", body)
        for index, entry in enumerate(entries):
            if entry.startswith("{"):
                texts = quoted(entry)
                if texts and texts[0]:
                    rows.append((base + index, texts[0]))
    return rows


def hexo_messages():
    body = table_body(read("tools/hexo/hexo_messages.cpp"), "kMessages[")
    return [(int(n), t) for n, t in re.findall(r'\{MSG_\w+,\s*(\d+),\s*Severity::\w+,\s*"([^"]*)"\}', body)]


def main():
    compiler_doc = read("docs/compiler.md")
    linker_doc = read("docs/linker.md")
    missing = []
    for name in sorted(control_names("compiler/controls/control_table.cpp", "CompilerControlTable")):
        if not documented_control(compiler_doc, name):
            missing.append("compiler control " + name)
    for number in sorted(compiler_diagnostics()):
        if not re.search(r"\bC%d\b" % number, compiler_doc):
            missing.append("compiler message C%d" % number)
    diagnostics = read("compiler/base/diagnostics.cpp")
    for table in ("ControlErrorTable[]", "SourceErrorTable[]"):
        for text in quoted(table_body(diagnostics, table)):
            if text and text not in compiler_doc:
                missing.append("compiler fatal error text " + text)
    for name in sorted(control_names("linker/driver/control_table.cpp", "ControlTable[]")):
        if not documented_control(linker_doc, name):
            missing.append("linker control " + name)
    for number, text in linker_messages():
        if not re.search(r"\bL%d\b" % number, linker_doc) or text not in linker_doc:
            missing.append("linker message L%d %s" % (number, text))
    for number, text in hexo_messages():
        if not re.search(r"\bH%d\b" % number, linker_doc) or text not in linker_doc:
            missing.append("jvHexo message H%d %s" % (number, text))
    for line in missing:
        print("not in the manuals: " + line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
