#!/usr/bin/env python3
"""Translates a run-time source in tamsk's assembler dialect into SDCC's sdas8051 syntax, so that
the routines can be assembled and run in the s51 simulator before the tool chain's own assembler
exists. Test tool: it covers the forms the run-time sources use, nothing more.

    a51_to_sdas.py INPUT.a51 OUTPUT.asm

Names: '?' becomes '_q' and every name is lower-cased (sdas names may not hold '?'), so
?C?IMUL is _qc_qimul in the output; C drivers call the routines by these names.
"""
import os
import re
import sys

CLASSES = {"CODE": "CODE", "DATA": "DATA", "IDATA": "DATA", "XDATA": "XDATA", "BIT": "BIT"}


class Fault(Exception):
    pass


def name(text):
    return text.replace("?", "_q").lower()


def expression(text, segments=()):
    """Converts the operand syntax: numbers with H suffix, names with '?', HIGH/LOW, '$', quoted
    characters (a string in a DB list becomes its bytes); a segment name stands for its base, the
    area start s_NAME that sdld defines."""
    text = re.sub(r"'([^']*)'", lambda m: ", ".join(str(ord(c)) for c in m.group(1)), text)
    text = re.sub(r"\bHIGH\s*\(", ">(", text, flags=re.I)
    text = re.sub(r"\bLOW\s*\(", "<(", text, flags=re.I)
    text = re.sub(r"\bHIGH\s+([^\s,()]+)", r">(\1)", text, flags=re.I)
    text = re.sub(r"\bLOW\s+([^\s,()]+)", r"<(\1)", text, flags=re.I)
    text = re.sub(r"\b([0-9][0-9A-Fa-f]*)[Hh]\b", r"0x\1", text)
    text = re.sub(r"(?<![\w?])\$(?![\w?])", ".", text)
    text = re.sub(r"(?<![\w?])[A-Za-z_?][\w?]*",
                  lambda m: ("s_" if m.group(0) in segments else "") + name(m.group(0)), text)
    return text


def translate(lines):
    segments = {}
    out = []
    absolute = 0
    for number, raw in enumerate(lines, 1):
        line = raw.split(";", 1)[0].rstrip()
        if not line.strip() or line.lstrip().startswith("$"):
            continue
        label = ""
        m = re.match(r"^([A-Za-z_?][\w?]*):(.*)$", line)
        if m:
            label = name(m.group(1)) + ":"
            line = m.group(2)
        fields = line.split(None, 1)
        if not fields:
            out.append(label)
            continue
        word = fields[0].upper()
        rest = fields[1].strip() if len(fields) > 1 else ""
        m = re.match(r"^([A-Za-z_?][\w?]*)\s+(SEGMENT|EQU|DATA|IDATA|XDATA|CODE|NUMBER|BIT)\s+(.*)$",
                     line.strip(), flags=re.I)
        if m and not label and word not in ("EXTRN", "PUBLIC"):
            sym, kind, value = m.group(1), m.group(2).upper(), m.group(3)
            if kind == "SEGMENT":
                segments[sym] = CLASSES[value.split()[0].upper()]
            elif kind == "BIT" and re.match(r"^(.*)\.([0-7])$", value):
                byte, bit = re.match(r"^(.*)\.([0-7])$", value).groups()
                out.append("%s = %s + %s" % (name(sym), expression(byte), bit))
            else:
                out.append("%s = %s" % (name(sym), expression(value)))
            continue
        if word == "NAME":
            out.append("\t.module %s" % name(rest))
        elif word in ("PUBLIC", "EXTRN"):
            rest = re.sub(r"^\w+\s*\((.*)\)$", r"\1", rest) if word == "EXTRN" else rest
            out.append("\t.globl %s" % ", ".join(name(s.strip()) for s in rest.split(",")))
        elif word == "RSEG":
            if rest not in segments:
                raise Fault("line %d: segment %s not declared" % (number, rest))
            out.append("\t.area %s (%s)" % (name(rest), segments[rest]))
        elif word == "CSEG":
            m = re.match(r"AT\s+(.*)$", rest, flags=re.I)
            absolute += 1
            out.append("\t.area _abs%d (ABS,CODE)\n\t.org %s" % (absolute, expression(m.group(1))))
        elif word in ("IF", "ELSE", "ENDIF"):
            out.append("\t.%s %s" % (word.lower(), expression(rest)))
        elif word in ("USING", "END"):
            pass
        elif word in ("DB", "DW", "DS"):
            out.append("%s\t.%s %s" % (label, word.lower(), expression(rest, segments)))
            label = ""
        else:
            out.append("%s\t%s\t%s" % (label, word.lower(), expression(rest, segments)))
            label = ""
        if label:
            out.insert(len(out) - 1, label)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: a51_to_sdas.py INPUT.a51 OUTPUT.asm")
    with open(sys.argv[1]) as f:
        lines = f.read().splitlines()
    try:
        text = "\n".join(translate(lines)) + "\n"
    except Fault as fault:
        sys.exit("%s: %s" % (sys.argv[1], fault))
    temporary = sys.argv[2] + ".tmp"
    with open(temporary, "w") as f:
        f.write(text)
    os.replace(temporary, sys.argv[2])


if __name__ == "__main__":
    main()
