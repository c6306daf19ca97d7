#!/usr/bin/env python3
"""Checks which way the tree's #include lines point.

The folder order is one table, the `layering` block of docs/ARCHITECTURE.md (or the file --table
names); its grammar is described above the table. Every source file of the top-level folders the
table names is read; each quoted include is resolved as the compiler would (the includer's own
folder, then its block's search folders) to the file it names, and the edge between the two
folders must be one the table allows. The check fails on:
  - a source file or an included file whose folder the table does not name;
  - an include of a folder the table does not put below the includer (same block, lower rank, or a
    folder the includer's rank or a rank below it `uses`), unless an `admit` line names the pair;
  - an include that climbs with `../` (write it by its path below a search folder);
  - a header of another folder named without its folder path (it resolves only by its bare name);
  - an include a `deny` line forbids.
Usage: scripts/check-layering.py [--root DIR] [--table FILE] [BLOCK...]
  With BLOCK names, only the files of those blocks are checked.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.y', '.inc')
HEADER_SUFFIXES = ('.h', '.hpp', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TABLE_FENCE = '```layering'
SUBTREE = '/**'
DEFAULT_TABLE = os.path.join('docs', 'ARCHITECTURE.md')


class TableError(Exception):
    pass


class Table:
    """The parsed layering table: blocks of ranked folders, admitted pairs, denied files."""

    def __init__(self):
        self.block_of = {}      # folder -> block name
        self.rank_of = {}       # folder -> rank in its block (0 is the highest)
        self.blocks = {}        # block name -> {'search': [...], 'ranks': [[folders]], 'uses': [[targets]]}
        self.admitted = {}      # (from, to) -> reason
        self.denied = []        # (from folders, files, reason)
        self.subtrees = set()   # folders written with /**, which hold their subfolders

    def folder_of(self, path):
        """The table's entry holding the file PATH: the file itself, its folder, or the nearest
        folder above it written with /** (which holds its subfolders)."""
        if path in self.block_of:
            return path
        folder = os.path.dirname(path)
        if folder in self.block_of:
            return folder
        while folder:
            if folder in self.subtrees:
                return folder
            folder = os.path.dirname(folder)
        return None

    def expand(self, target):
        """A `uses` target: a block's name stands for all its folders."""
        if target in self.blocks:
            return [f for rank in self.blocks[target]['ranks'] for f in rank]
        if target not in self.block_of:
            raise TableError(f'"uses {target}" names neither a block nor a folder of the table')
        return [target]

    def allowed(self, source, target):
        """Whether folder SOURCE may include folder TARGET."""
        if source == target or (source, target) in self.admitted:
            return True
        block = self.blocks[self.block_of[source]]
        own = self.rank_of[source]
        if self.block_of[target] == self.block_of[source] and self.rank_of[target] > own:
            return True
        for rank in range(own, len(block['ranks'])):
            for used in block['uses'][rank]:
                if target in self.expand(used):
                    return True
        return False


def read_table(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    if TABLE_FENCE in lines:
        start = lines.index(TABLE_FENCE) + 1
        end = lines.index('```', start)
        lines = lines[start:end]
    # A line ending in a backslash goes on in the next one.
    joined = []
    for raw in lines:
        if joined and joined[-1].endswith('\\'):
            joined[-1] = joined[-1][:-1].rstrip() + ' ' + raw.strip()
        else:
            joined.append(raw)
    lines = joined
    table = Table()
    block = None
    for number, raw in enumerate(lines, 1):
        line = '' if raw.lstrip().startswith('#') else raw.rstrip()
        if not line:
            continue
        words = line.split()
        if words[0] == 'block':
            if len(words) < 4 or words[2] != 'search':
                raise TableError(f'table line {number}: "block NAME search FOLDER..." expected')
            block = table.blocks.setdefault(words[1], {'search': words[3:], 'ranks': [], 'uses': []})
            block_name = words[1]
        elif words[0] in ('admit', 'deny'):
            head, _, reason = line.partition(':')
            parts = head.split()[1:]
            if '->' not in parts or not reason.strip():
                raise TableError(f'table line {number}: "{words[0]} FROM -> TO: reason" expected')
            arrow = parts.index('->')
            sources, targets = parts[:arrow], parts[arrow + 1:]
            if words[0] == 'admit':
                for s in sources:
                    for t in targets:
                        table.admitted[(s, t)] = reason.strip()
            else:
                table.denied.append((sources, targets, reason.strip()))
        elif raw[:1].isspace() and block is not None:
            folders, uses = words, []
            if 'uses' in words:
                at = words.index('uses')
                folders, uses = words[:at], words[at + 1:]
            for k, folder in enumerate(folders):
                if folder.endswith(SUBTREE):
                    folder = folders[k] = folder[:-len(SUBTREE)]
                    table.subtrees.add(folder)
                if folder in table.block_of:
                    raise TableError(f'table line {number}: {folder} is already in the table')
                table.block_of[folder] = block_name
                table.rank_of[folder] = len(block['ranks'])
            block['ranks'].append(folders)
            block['uses'].append(uses)
        else:
            raise TableError(f'table line {number}: cannot read "{raw.strip()}"')
    for (source, target), _ in table.admitted.items():
        for folder in (source, target):
            if folder not in table.block_of:
                raise TableError(f'admit names {folder}, which is not a folder of the table')
    for block in table.blocks.values():
        for uses in block['uses']:
            for used in uses:
                table.expand(used)
    if not table.blocks:
        raise TableError(f'{path} holds no layering table')
    return table


def source_files(root, table):
    """Every source file below the top-level folders the table names, as paths from ROOT."""
    tops = sorted({folder.split('/')[0] for folder in table.block_of})
    found = []
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def check(root, table, only_blocks):
    files = source_files(root, table)
    present = set(files)
    by_tail = {}
    for path in files:
        if path.endswith(HEADER_SUFFIXES):
            by_tail.setdefault(os.path.basename(path), []).append(path)
    errors = []
    checked = 0

    def fail(where, text):
        errors.append(f'{where}: {text}')

    for path in files:
        source = table.folder_of(path)
        if source is None:
            fail(path, f'error: the folder {os.path.dirname(path)}/ is not in the layering table')
            continue
        block_name = table.block_of[source]
        if only_blocks and block_name not in only_blocks:
            continue
        checked += 1
        search = table.blocks[block_name]['search']
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            lines = f.read().split('\n')
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            where = f'{path}:{number}: #include "{name}"'
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if beside in present:
                resolved = beside
                if name.startswith('../') or '/../' in name:
                    fail(where, 'error: the include climbs with ../; name the header by its path '
                                'below a search folder of the block')
            else:
                resolved = next((os.path.normpath(os.path.join(r, name)) for r in search
                                 if os.path.normpath(os.path.join(r, name)) in present), None)
            if resolved is None:
                # A generated header (the build folder's) is not in the tree; a header that is
                # in the tree but not found this way is named by the wrong path.
                tail = os.path.basename(name)
                known = [h for h in by_tail.get(tail, []) if h.endswith('/' + name) or h == name
                         or '/' not in name]
                if known:
                    fail(where, f'error: found through no search folder of the block {block_name} '
                                f'({" ".join(search)}); the header is {" or ".join(known)}: '
                                f'name it by its path below a search folder')
                continue
            target = table.folder_of(resolved)
            if target is None:
                fail(where, f'error: {resolved} lies in a folder that is not in the layering table')
                continue
            for sources, denied_files, reason in table.denied:
                if source in sources and resolved in denied_files:
                    fail(where, f'error: {source}/ may not include {resolved}: {reason}')
            if not table.allowed(source, target):
                fail(where, f'error: {source}/ includes from {target}/, which the layering table '
                            f'does not put below it')
    return checked, errors


def main():
    parser = argparse.ArgumentParser(description='Check the folder order of the tree\'s includes.')
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--table')
    parser.add_argument('blocks', nargs='*')
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    try:
        table = read_table(args.table or os.path.join(root, DEFAULT_TABLE))
        unknown = [b for b in args.blocks if b not in table.blocks]
        if unknown:
            raise TableError(f'no block {" ".join(unknown)} in the layering table')
    except (TableError, OSError, ValueError) as problem:
        print(f'error: layering table: {problem}', file=sys.stderr)
        return 2
    checked, errors = check(root, table, set(args.blocks))
    for error in errors:
        print(error)
    if errors:
        print(f'layering: {len(errors)} include(s) against the folder order')
        return 1
    scope = ', '.join(args.blocks) if args.blocks else 'every block'
    print(f'layering: the includes of {scope} follow the folder order ({checked} files read)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
