#!/usr/bin/env python3
"""Checks a filled copy of a .docx form against its template.

Usage: docx_check.py TEMPLATE COPY < EXPECTED

EXPECTED has one line per text the filling changed: "PARA N TEXT" for the N-th paragraph of the
body (from 1) or "CELL R C TEXT" for the cell in row R, column C (from 1) of the body's first
table; a text of several paragraphs joins them with " | ". Every other paragraph and cell of the
copy must read as in the template, and every other part of the archive must be the template's,
byte for byte. Prints each difference; exit 0 when there is none.
"""
import sys
import xml.etree.ElementTree as ET
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
BODY = "word/document.xml"


def text_of(paragraph):
    return "".join(t.text or "" for t in paragraph.iter(W + "t"))


def texts(path):
    """The archive's other parts and the body's paragraphs and first-table cells, by key."""
    with zipfile.ZipFile(path) as archive:
        parts = {name: archive.read(name) for name in archive.namelist() if name != BODY}
        body = ET.fromstring(archive.read(BODY)).find(W + "body")
    shown = {}
    for n, paragraph in enumerate(body.findall(W + "p"), 1):
        shown["PARA %d" % n] = text_of(paragraph)
    table = body.find(W + "tbl")
    if table is not None:
        for r, row in enumerate(table.findall(W + "tr"), 1):
            for c, cell in enumerate(row.findall(W + "tc"), 1):
                shown["CELL %d %d" % (r, c)] = " | ".join(text_of(p) for p in cell.findall(W + "p"))
    return parts, shown


def main():
    template_parts, wanted = texts(sys.argv[1])
    copy_parts, shown = texts(sys.argv[2])
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        n = 3 if line.startswith("CELL") else 2  # the words of the key
        words = line.split(" ", n)
        key = " ".join(words[:n])
        if key not in wanted:
            print("expected %s, which the template does not have" % key)
            return 1
        wanted[key] = words[n] if len(words) > n else ""
    faults = 0
    for name in sorted(set(template_parts) | set(copy_parts)):
        if template_parts.get(name) != copy_parts.get(name):
            print("part %s differs from the template's" % name)
            faults += 1
    for key in sorted(set(wanted) | set(shown)):
        if wanted.get(key) != shown.get(key):
            print("%s: %r, expected %r" % (key, shown.get(key), wanted.get(key)))
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
