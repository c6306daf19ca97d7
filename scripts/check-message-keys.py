#!/usr/bin/env python3
"""Checks that every message key the target driver's code looks up has a text in every language
of its message file.

A key is found where the code names it: as the key argument of a lookup (the first argument of
MessageText, MessageTextOr, GetMessageText, ReadMessage, Text, text, Report; the second of KeyText
and Localised), every literal of that argument (both arms of a choice; an argument that joins
texts with '+' composes its key at run time and is skipped), or marked with
MessageKey("...") where no lookup call names it (a table's field, a constant). Comments are not
read. The languages are the Item indexes the message file uses anywhere; a key lacks a language
when it has no Item of that index or its text is empty. Keys made at run time (from a format or a
chip file) are not seen here.
Usage: scripts/check-message-keys.py [--sources DIR] [--messages FILE]
  Defaults: driver/ of the checkout (without its tests and fuzz targets) and
  data/driver/ChipData/RQ36Dll.tic.
Prints one line a missing text, "FILE:LINE: KEY: no text in language INDEX" (or "not in the
message file"), and exits 1 when there is any.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = ('.h', '.cpp')
SKIPPED_FOLDERS = {'tests', 'fuzz'}
# The lookups and the index of their key argument.
KEY_ARGUMENT = {
    'MessageText': 0, 'MessageTextOr': 0, 'GetMessageText': 0, 'ReadMessage': 0, 'Text': 0, 'text': 0,
    'Report': 0, 'MessageKey': 0, 'KeyText': 1, 'Localised': 1,
}
CALL = re.compile(r'\b(' + '|'.join(KEY_ARGUMENT) + r')\s*\(')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
KEY_SHAPE = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')


def without_comments(text):
    """The text with its comments blanked (line ends kept), string and character literals intact."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join(ch for ch in text[i:j] if ch == '\n'))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at `start`, as (offset, text) pairs."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(text):
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j
        elif c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append((begin, text[begin:i]))
                return args
        elif c == ',' and depth == 1:
            args.append((begin, text[begin:i]))
            begin = i + 1
        i += 1
    return args


def used_keys(sources):
    """{key: [where, ...]} of the keys the source files name."""
    keys = {}
    for folder, subfolders, files in os.walk(sources):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                text = without_comments(f.read())
            for call in CALL.finditer(text):
                args = arguments(text, call.end() - 1)
                index = KEY_ARGUMENT[call.group(1)]
                if index >= len(args):
                    continue
                offset, argument = args[index]
                if '+' in LITERAL.sub('', argument):
                    continue  # a key composed at run time
                for literal in LITERAL.finditer(argument):
                    if KEY_SHAPE.match(literal.group(1)):
                        line = text.count('\n', 0, offset + literal.start()) + 1
                        where = f'{os.path.relpath(path, os.path.dirname(sources))}:{line}'
                        keys.setdefault(literal.group(1), []).append(where)
    return keys


def message_texts(messages):
    """{key: {index: text}} of the message file, and the indexes it uses."""
    root = ET.parse(messages).getroot()
    table = root.find('Message')
    if table is None:
        sys.exit(f'{messages}: no Message element')
    texts, languages = {}, set()
    for message in table:
        items = texts.setdefault(message.tag, {})
        for item in message.iter('Item'):
            items.setdefault(item.get('Index'), item.get('Value') or '')
            languages.add(item.get('Index'))
    return texts, sorted(languages)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--sources', default=os.path.join(ROOT, 'driver'))
    parser.add_argument('--messages', default=os.path.join(ROOT, 'data', 'driver', 'ChipData', 'RQ36Dll.tic'))
    options = parser.parse_args()
    keys = used_keys(options.sources)
    if not keys:
        sys.exit(f'{options.sources}: no message key found: the lookups were renamed?')
    texts, languages = message_texts(options.messages)
    missing = 0
    for key in sorted(keys):
        where = keys[key][0]
        if key not in texts:
            print(f'{where}: {key}: not in the message file')
            missing += 1
            continue
        for language in languages:
            if not texts[key].get(language):
                print(f'{where}: {key}: no text in language {language}')
                missing += 1
    print(f'{len(keys)} keys, languages {", ".join(languages)}: {missing} texts missing')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
