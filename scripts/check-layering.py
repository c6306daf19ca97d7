#!/usr/bin/env python3
"""Checks which way the tree's #include lines point.

The folder order is one table, the `layering` block of docs/design/layering.md (or the file --table
names); its grammar is described above the table. Every C and C++ file of the tree is read: every
file git tracks, or would track (untracked and not ignored), with a suffix a C or C++ compiler or
the build takes (SOURCE_SUFFIXES), but for those in the folders an `outside` line leaves out. Its
directives are found as the preprocessor finds them (a '#' or '%:' first on a line once line
splices are joined and comments are taken for spaces, after any white space and a byte-order mark),
and each #include is resolved as the compiler would: a quoted name in the includer's own folder,
then in its block's search folders; a name in angle brackets in the search folders, then in the
folders of the block's system set (what its compilers search by themselves and what pkg-config
gives for its libraries). A header reached through a symbolic link counts as the file the link
leads to. The edge between the two folders must be one the table allows. The check fails on:
  - a C or C++ file whose folder the table does not name (a new top-level folder among them);
  - an include of a folder the table does not put below the includer (same block, lower rank, or a
    folder the includer's rank or a rank below it `uses`), unless an `admit` line names the pair;
  - an include that climbs with `../` (write it by its path below a search folder);
  - a header below a search folder named otherwise than by its path below it (a bare name of a
    header of the includer's own folder, or of a header of another folder);
  - an include that resolves to no file of the tree, no header a `generated` line names and no
    system header (a quoted name never names a system header), or through a link to a file outside
    the tree;
  - an include whose name a macro makes (#include NAME): the check cannot see what it names;
  - an include a `deny` line forbids;
  - a folder's README.md whose "May include:" paragraph names other folders than the table lets
    the folder include (it lists them, a `/**` folder by its own name).
Usage: scripts/check-layering.py [--root DIR] [--table FILE] [BLOCK...]
  With BLOCK names, only the files of those blocks are checked.
"""
import argparse
import bisect
import os
import re
import subprocess
import sys

# The C and C++ files of the tree: every suffix gcc and clang compile as C or C++ or take as a
# header (the case matters: .C and .H are C++), what they are handed already preprocessed, and
# what the build compiles or includes besides (bison's grammar, include-once tables, inline
# definitions, X-macro lists).
SOURCE_SUFFIXES = ('.c', '.h', '.i', '.cc', '.cp', '.cxx', '.cpp', '.CPP', '.c++', '.C', '.ii', '.hh', '.H',
                   '.hp', '.hxx', '.hpp', '.HPP', '.h++', '.tcc', '.ipp', '.inc', '.inl', '.def', '.y')
# The files git tracks, and those it would track (untracked and not ignored), NUL-separated.
GIT_FILES = ['ls-files', '-z', '--cached', '--others', '--exclude-standard']
BYTE_ORDER_MARK = '\ufeff'
# A folder's page and its paragraph naming the folders it may include (none: it says nothing of it).
README = 'README.md'
MAY_INCLUDE = 'May include:'
# What an include resolves to when a link on its way leads out of the tree.
OUTSIDE_TREE = object()
TABLE_FENCE = '```layering'
SUBTREE = '/**'
DEFAULT_TABLE = os.path.join('docs', 'design', 'layering.md')
# What a compiler prints with -v around the folders it searches for <...> by itself.
SYSTEM_LIST_START = '#include <...> search starts here:'
SYSTEM_LIST_END = 'End of search list.'

# A line splice: a backslash ending a physical line (gcc takes white space between the two too).
LINE_SPLICE = re.compile(r'\\[ \t]*\n')
# The parts of C and C++ text once the splices are joined: a line end, white space, a comment, the
# '#' or '%:' that starts a directive when nothing but white space and comments stand before it on
# its line, a string or character literal's opening quote, and a run of anything else.
TEXT_PART = re.compile(r'(\n)|([ \t\f\v\r]+)|(/\*)|(//[^\n]*)|(#|%:)|(["\'])|([^\s/"\'#%]+|.)')
STRING_REST = re.compile(r'(?:[^"\\\n]|\\.)*"?')
CHAR_REST = re.compile(r"(?:[^'\\\n]|\\.)*'?")
RAW_DELIMITER = re.compile(r'([^()\\\s"]{0,16})\(')
# The prefixes of a raw string, and of a character literal (a quote after any other word is a
# digit separator, 1'000).
RAW_PREFIXES = ('R', 'u8R', 'uR', 'UR', 'LR')
CHAR_PREFIXES = ('', 'u8', 'u', 'U', 'L')
INCLUDE_DIRECTIVE = re.compile(r'\s*(?:include|include_next|import)(?![\w])\s*(.*)$', re.DOTALL)
# The parts of a directive's text once the splices are joined: a comment, a string or character
# literal, its end.
DIRECTIVE_PART = re.compile(r'''/\*|//[^\n]*|"(?:[^"\\\n]|\\.)*"?|'(?:[^'\\\n]|\\.)*'?|\n''')


class TableError(Exception):
    pass


class Table:
    """The parsed layering table: blocks of ranked folders, admitted pairs, denied files, the
    headers the build generates, the folders left out and the system sets."""

    def __init__(self):
        self.block_of = {}      # folder -> block name
        self.rank_of = {}       # folder -> rank in its block (0 is the highest)
        self.blocks = {}        # name -> {'search': [...], 'system': [...], 'ranks': [[folders]], 'uses': [[targets]]}
        self.admitted = {}      # (from, to) -> reason
        self.denied = []        # (from folders, files, reason)
        self.generated = []     # (from folders, include names, reason)
        self.outside = {}       # folder -> reason
        self.systems = {}       # set name -> {'compilers': [...], 'packages': [...]}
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

    def outside_of(self, path):
        """The `outside` folder holding PATH, or None."""
        folder = os.path.dirname(path)
        while folder:
            if folder in self.outside:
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

    def includable(self, source):
        """The folders SOURCE may include besides its own, in the table's order."""
        folders = [f for rank in self.blocks[self.block_of[source]]['ranks'] for f in rank]
        folders += [f for block in self.blocks.values() for rank in block['ranks'] for f in rank
                    if f not in folders]
        return [f for f in folders if f != source and self.allowed(source, f)]

    def is_generated(self, source, name):
        return any(source in sources and name in names for sources, names, _ in self.generated)


def arrow_line(line, number, keyword):
    """An `admit`, `deny` or `generated` line: FROM... -> TO...: reason."""
    head, _, reason = line.partition(':')
    parts = head.split()[1:]
    if '->' not in parts or not reason.strip():
        raise TableError(f'table line {number}: "{keyword} FROM -> TO: reason" expected')
    arrow = parts.index('->')
    return parts[:arrow], parts[arrow + 1:], reason.strip()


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
                raise TableError(f'table line {number}: "block NAME search FOLDER... [system SET...]" expected')
            search, system = words[3:], []
            if 'system' in search:
                at = search.index('system')
                search, system = search[:at], search[at + 1:]
            if not search or not system and 'system' in words:
                raise TableError(f'table line {number}: "block NAME search FOLDER... [system SET...]" expected')
            block = table.blocks.setdefault(words[1], {'search': search, 'system': system,
                                                       'ranks': [], 'uses': []})
            block_name = words[1]
        elif words[0] == 'system':
            if len(words) < 4 or words[2] != 'compilers' or words[-1] == 'packages':
                raise TableError(f'table line {number}: "system NAME compilers COMMAND... '
                                 f'[packages PACKAGE...]" expected')
            compilers, packages = words[3:], []
            if 'packages' in compilers:
                at = compilers.index('packages')
                compilers, packages = compilers[:at], compilers[at + 1:]
            table.systems[words[1]] = {'compilers': compilers, 'packages': packages}
        elif words[0] == 'outside':
            head, _, reason = line.partition(':')
            if len(head.split()) < 2 or not reason.strip():
                raise TableError(f'table line {number}: "outside FOLDER...: reason" expected')
            for folder in head.split()[1:]:
                table.outside[folder] = reason.strip()
        elif words[0] in ('admit', 'deny', 'generated'):
            sources, targets, reason = arrow_line(line, number, words[0])
            if words[0] == 'admit':
                for s in sources:
                    for t in targets:
                        table.admitted[(s, t)] = reason
            elif words[0] == 'deny':
                table.denied.append((sources, targets, reason))
            else:
                table.generated.append((sources, targets, reason))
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
    for sources, _, _ in table.generated:
        for folder in sources:
            if folder not in table.block_of:
                raise TableError(f'generated names {folder}, which is not a folder of the table')
    for folder in table.outside:
        if folder in table.block_of:
            raise TableError(f'{folder} is both a folder of the table and outside the check')
    for name, block in table.blocks.items():
        for uses in block['uses']:
            for used in uses:
                table.expand(used)
        for system in block['system']:
            if system not in table.systems:
                raise TableError(f'block {name} names the system set {system}, which no system line defines')
    if not table.blocks:
        raise TableError(f'{path} holds no layering table')
    return table


class SystemFolders:
    """The folders of each system set, asked of its compilers and pkg-config when first needed."""

    def __init__(self, table):
        self.table = table
        self.folders = {}

    def of(self, name):
        if name not in self.folders:
            system = self.table.systems[name]
            folders = []
            for compiler in system['compilers']:
                folders += compiler_folders(compiler)
            if system['packages']:
                folders += package_folders(system['packages'])
            self.folders[name] = list(dict.fromkeys(folders))
        return self.folders[name]

    def holds(self, names, header):
        """Whether a system folder of the sets NAMES holds HEADER, a path below it (an absolute
        path or one that climbs with ../ names no system header)."""
        if os.path.isabs(header) or '..' in header.split('/'):
            return False
        return any(os.path.isfile(os.path.join(folder, header)) for name in names
                   for folder in self.of(name))


def run(command, what):
    try:
        result = subprocess.run(command, input='', capture_output=True, text=True)
    except OSError as problem:
        raise TableError(f'{what}: {problem}') from problem
    if result.returncode != 0:
        raise TableError(f'{what}: {" ".join(command)} failed: {result.stderr.strip()}')
    return result


def compiler_folders(compiler):
    """The folders COMPILER searches for <...> by itself (C++ for a command ending in ++)."""
    language = 'c++' if compiler.endswith('++') else 'c'
    lines = run([compiler, '-x', language, '-E', '-v', '-'],
                f'the system folders of {compiler}').stderr.split('\n')
    if SYSTEM_LIST_START not in lines or SYSTEM_LIST_END not in lines:
        raise TableError(f'{compiler} -E -v names no system folders')
    start = lines.index(SYSTEM_LIST_START) + 1
    return [line.strip().split(' (')[0] for line in lines[start:lines.index(SYSTEM_LIST_END, start)]]


def package_folders(packages):
    flags = run(['pkg-config', '--cflags-only-I'] + packages,
                f'the include folders of {" ".join(packages)}').stdout.split()
    return [flag[2:] for flag in flags if flag.startswith('-I')]


def source_files(root, table):
    """Every C and C++ file of the tree that git tracks or would track, as paths from ROOT: those
    to read, and those in the folders an `outside` line leaves out."""
    listed = run(['git', '-C', root] + GIT_FILES, f'the files git tracks in {root}').stdout
    read, left_out = [], []
    for path in sorted(set(listed.split('\0')) - {''}):
        if path.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, path)):
            (left_out if table.outside_of(path) else read).append(path)
    return read, left_out


def word_before(text, at):
    start = at
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] == '_'):
        start -= 1
    return text[start:at]


def joined_lines(text):
    """TEXT with its byte-order mark dropped and its line splices joined, and the physical line
    of an offset in that text."""
    offset = 1 if text.startswith(BYTE_ORDER_MARK) else 0
    pieces, splices, at = [], [], offset
    for splice in LINE_SPLICE.finditer(text, offset):
        pieces.append(text[at:splice.start()])
        splices.append((splice.start() - offset - sum(length for _, length in splices), splice.end() - splice.start()))
        at = splice.end()
    pieces.append(text[at:])
    line_starts = [0] + [m.end() for m in re.finditer('\n', text)]

    def line_of(joined_at):
        physical = joined_at + offset + sum(length for start, length in splices if start <= joined_at)
        return bisect.bisect_right(line_starts, physical)

    return ''.join(pieces), line_of


def directives(text):
    """The preprocessing directives of a C or C++ text: (line number, the text after '#' or '%:'),
    with its comments removed. A directive starts where the preprocessor takes one: a '#' or '%:'
    that only white space and comments stand before on its line, once splices are joined."""
    text, line_of = joined_lines(text)
    found = []
    at, line_start = 0, True
    while at < len(text):
        part = TEXT_PART.match(text, at)
        end = part.end()
        if part.group(1):
            line_start = True
        elif part.group(3):
            close = text.find('*/', end)
            end = len(text) if close < 0 else close + 2
        elif part.group(5) and line_start:
            end, body = directive_at(text, end)
            found.append((line_of(at), body))
        elif part.group(6) == '"':
            raw = RAW_DELIMITER.match(text, end) if word_before(text, at) in RAW_PREFIXES else None
            if raw:
                close = text.find(')' + raw.group(1) + '"', raw.end())
                end = len(text) if close < 0 else close + len(raw.group(1)) + 2
            else:
                end = STRING_REST.match(text, end).end()
            line_start = False
        elif part.group(6):
            if word_before(text, at) in CHAR_PREFIXES:
                end = CHAR_REST.match(text, end).end()
            line_start = False
        elif not part.group(2) and not part.group(4):
            line_start = False
        at = end
    return found


def directive_at(text, at):
    """The directive whose text starts at AT: where it ends (the first line end outside a comment)
    and its text, each comment taken for a space."""
    body = []
    while True:
        part = DIRECTIVE_PART.search(text, at)
        if not part or part.group() == '\n':
            end = part.start() if part else len(text)
            return end, ''.join(body) + text[at:end]
        body.append(text[at:part.start()])
        token = part.group()
        if token == '/*':
            close = text.find('*/', part.end())
            if close < 0:
                return len(text), ''.join(body)
            body.append(' ')
            at = close + 2
        elif token.startswith('//'):
            return part.end(), ''.join(body)
        else:
            body.append(token)
            at = part.end()


def included_names(text):
    """The #include lines of TEXT: (line number, '"' or '<' or None for a macro, name)."""
    found = []
    for number, body in directives(text):
        match = INCLUDE_DIRECTIVE.match(body)
        if not match:
            continue
        operand = match.group(1).strip()
        closing = {'"': '"', '<': '>'}.get(operand[:1])
        end = operand.find(closing, 1) if closing else -1
        if end > 1:
            found.append((number, operand[0], operand[1:end]))
        else:
            found.append((number, None, operand))
    return found


def resolve(root, present, folder, name):
    """The header NAME names below FOLDER, when it is a file of the tree: (its path as named, the
    path of the file it is, through any symbolic link on the way), (its path, OUTSIDE_TREE) when a
    link leads out of the tree, else None. An absolute name names no file of the tree."""
    if os.path.isabs(name):
        return None
    named = os.path.normpath(os.path.join(folder, name))
    where = os.path.join(root, named)
    if not os.path.isfile(where):
        return None
    real = os.path.relpath(os.path.realpath(where), os.path.realpath(root))
    if real == os.pardir or real.startswith(os.pardir + os.sep):
        return named, OUTSIDE_TREE
    return (named, real) if named in present or real in present else None


def named_by_path(source_path, resolved, name, search):
    """Whether NAME is RESOLVED's path below a search folder holding it, or, for a header below
    no search folder, its path below the includer's own folder. Returns (fine, better name)."""
    holders = sorted((s for s in search if resolved.startswith(s + '/')), key=len, reverse=True)
    if holders:
        fine = any(os.path.normpath(os.path.join(s, name)) == resolved for s in holders)
        return fine, os.path.relpath(resolved, holders[0])
    beside = os.path.normpath(os.path.join(os.path.dirname(source_path), name))
    return beside == resolved, os.path.relpath(resolved, os.path.dirname(source_path))


def check_readme(root, table, folder, fail):
    """The "May include:" paragraph of FOLDER's README.md, when it has one, names the folders the
    table lets FOLDER include, and no other."""
    readme = os.path.join(root, folder, README)
    if not os.path.isfile(readme):
        return
    with open(readme, encoding='utf-8') as f:
        paragraphs = [' '.join(p.split('\n')) for p in f.read().split('\n\n')]
    lines = [p for p in paragraphs if p.startswith(MAY_INCLUDE)]
    if not lines:
        return
    named = {word.rstrip('.') for word in re.findall(r'[\w./+-]+', lines[0][len(MAY_INCLUDE):])} & set(table.block_of)
    wanted = set(table.includable(folder))
    if named != wanted:
        fail(os.path.join(folder, README), f'error: "{MAY_INCLUDE}" names {" ".join(sorted(named - wanted)) or "no folder"} '
                                           f'too many and {" ".join(sorted(wanted - named)) or "no folder"} too few '
                                           f'against the layering table')


def check(root, table, only_blocks):
    files, left_out = source_files(root, table)
    present = set(files) | set(left_out)
    by_tail = {}
    for path in present:
        by_tail.setdefault(os.path.basename(path), []).append(path)
    systems = SystemFolders(table)
    errors = []
    checked = 0

    def fail(where, text):
        errors.append(f'{where}: {text}')

    for folder, block_name in sorted(table.block_of.items()):
        if not only_blocks or block_name in only_blocks:
            check_readme(root, table, folder, fail)
    for path in files:
        source = table.folder_of(path)
        if source is None:
            folder = os.path.dirname(path)
            fail(path, f'error: the folder {folder + "/" if folder else "at the top of the tree"} is '
                       f'not in the layering table (add it, or an outside line with the reason)')
            continue
        block_name = table.block_of[source]
        if only_blocks and block_name not in only_blocks:
            continue
        checked += 1
        block = table.blocks[block_name]
        search = block['search']
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for number, kind, name in included_names(text):
            if kind is None:
                fail(f'{path}:{number}: #include {name}',
                     'error: the included name is made by a macro (or malformed), so the check '
                     'cannot see what it names; write the header\'s name')
                continue
            where = f'{path}:{number}: #include {kind}{name}{">" if kind == "<" else kind}'
            roots = ([os.path.dirname(path)] if kind == '"' else []) + search
            named, resolved = next((found for found in (resolve(root, present, r, name) for r in roots) if found),
                                   (None, None))
            if resolved == OUTSIDE_TREE:
                fail(where, f'error: {named} is a link to {os.path.realpath(os.path.join(root, named))}, '
                            f'outside the tree')
                continue
            if resolved is None:
                if table.is_generated(source, name):
                    continue
                if kind == '<' and systems.holds(block['system'], name):
                    continue
                known = [h for h in sorted(by_tail.get(os.path.basename(name), []))
                         if h.endswith('/' + name.lstrip('./')) or '/' not in name]
                text = (f'error: resolves to no file of the tree (searched in the includer\'s folder '
                        f'and {" ".join(search)})' if kind == '"' else
                        f'error: resolves to no file of the tree (searched in {" ".join(search)}) '
                        f'and to no system header of {" ".join(block["system"]) or "the block, which has none"}')
                if known:
                    text += f'; the tree holds {" and ".join(known)}: name it by its path below a search folder'
                elif kind == '"':
                    text += '; a system header is named in angle brackets, a generated one on a generated line'
                fail(where, text)
                continue
            if '..' in name.split('/'):
                fail(where, 'error: the include climbs with ../; name the header by its path below '
                            'a search folder of the block')
            else:
                fine, better = named_by_path(path, named, name, search)
                if not fine:
                    fail(where, f'error: {named} is named without its folder path; write "{better}"')
            left = table.outside_of(resolved)
            target = None if left else table.folder_of(resolved)
            if target is None:
                fail(where, f'error: {resolved} lies in ' +
                     (f'{left}/, which the check leaves out' if left else
                      'a folder that is not in the layering table'))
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
        checked, errors = check(root, table, set(args.blocks))
    except (TableError, OSError, ValueError) as problem:
        print(f'error: layering: {problem}', file=sys.stderr)
        return 2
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
