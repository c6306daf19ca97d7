#!/usr/bin/env python3
"""The layering check fails on each kind of wrong include and passes the right ones.

Each case builds a small git work tree under a temporary folder, with the real layering table of
docs/design/layering.md and the real .gitignore, holding the files the case names and one file with
the planted include, and runs scripts/check-layering.py on it.
Usage: planted_includes.py CHECK_SCRIPT TABLE_FILE (the .gitignore beside CHECK_SCRIPT's folder)
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (what is planted, the includer, its text (one include line, or the lines of a file; {root} stands
# for the small tree's folder), the files present beside it ("LINK -> TARGET" a symbolic link), a
# text the report must hold; None: the check passes)
CASES = [
    ('a header by its folder path, downwards', 'compiler/parser/decl.cpp', '#include "base/arena.h"',
     ['compiler/base/arena.h'], None),
    ('a platform header by its bare name', 'linker/pass1/read.cpp', '#include "paths.h"',
     ['platform/paths.h'], None),
    ('the host interface from the touch tool', 'touchtool/core/download.cpp', '#include "rq36_host_abi.h"',
     ['driver/include/rq36_host_abi.h'], None),
    ('a header of its own folder by its folder path', 'touchtool/core/download.cpp',
     '#include "core/files.h"', ['touchtool/core/files.h'], None),
    ('a bare name beside, below no search folder', 'tests/linker/fennic_test.cpp',
     '#include "absolute_image.h"', ['tests/linker/absolute_image.h'], None),
    ('a system header in angle brackets', 'compiler/base/arena.cpp', '#include <string>', [], None),
    ('a library\'s header in angle brackets', 'touchtool/app/start_page.cpp', '#include <QWidget>', [], None),
    ('the target\'s header in a program for the target', 'tests/programs/copy.c', '#include <string.h>',
     ['runtime/inc/string.h'], None),
    ('a header the build generates', 'compiler/parser/parse_pass.cpp', '#include "grammar.hpp"', [], None),
    ('a file of a build folder git ignores', 'build/fuzz/newtool/x.cpp',
     '#include "../../../compiler/parser/allocation.h"', ['build/fuzz/CMakeCache.txt', 'compiler/parser/allocation.h'],
     None),
    ('an upward include in a folder holding a CMakeCache.txt', 'compiler/base/arena.cpp',
     '#include "parser/allocation.h"', ['compiler/base/CMakeCache.txt', 'compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an upward include after a comment', 'compiler/base/arena.cpp', '/**/ #include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include after a comment of two lines', 'compiler/base/arena.cpp',
     '/* the arena\n   */ #include "parser/allocation.h"', ['compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an upward include spelt with the digraph %:', 'compiler/base/arena.inl', '%:include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include after a form feed', 'compiler/base/arena.cpp', '\f#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include after a vertical tab', 'compiler/base/arena.cpp', '\v#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include after a byte-order mark', 'compiler/base/arena.cpp', '\ufeff#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include whose # ends a spliced line', 'compiler/base/arena.cpp',
     '  # \\\ninclude "parser/allocation.h"', ['compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an include line inside a raw string', 'compiler/base/arena.cpp',
     'const char *t = R"(\n#include "parser/allocation.h"\n)";', ['compiler/parser/allocation.h'], None),
    ('an include after code and a comment on its line', 'compiler/base/arena.cpp',
     'int x; /* a */ #include "parser/allocation.h"', ['compiler/parser/allocation.h'], None),
    ('an upward include through a linked header', 'compiler/base/arena.cpp', '#include "base/allocation.h"',
     ['compiler/parser/allocation.h', 'compiler/base/allocation.h -> ../parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an upward include through a linked folder', 'compiler/base/arena.cpp', '#include "base/up/allocation.h"',
     ['compiler/parser/allocation.h', 'compiler/base/up -> ../parser'],
     'compiler/base/ includes from compiler/parser/'),
    ('an include of a link out of the tree', 'compiler/base/arena.cpp', '#include "base/outside.h"',
     ['compiler/base/outside.h -> {outside}'], 'outside the tree'),
    ('a bare name of another folder', 'compiler/parser/decl.cpp', '#include "arena.h"',
     ['compiler/base/arena.h'], 'the tree holds compiler/base/arena.h'),
    ('a bare name of its own folder', 'touchtool/core/download.cpp', '#include "files.h"',
     ['touchtool/core/files.h'], 'is named without its folder path; write "core/files.h"'),
    ('a bare name of its own folder in the compiler', 'compiler/parser/decl.cpp', '#include "lexer.h"',
     ['compiler/parser/lexer.h'], 'is named without its folder path; write "parser/lexer.h"'),
    ('an upward include by path', 'compiler/base/arena.cpp', '#include "parser/lexer.h"',
     ['compiler/parser/lexer.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include in angle brackets', 'compiler/base/arena.cpp', '#include <parser/allocation.h>',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include with ../', 'compiler/base/arena.cpp', '#include "../parser/lexer.h"',
     ['compiler/parser/lexer.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include through a macro', 'compiler/base/arena.cpp',
     '#define UP "parser/allocation.h"\n#include UP', ['compiler/parser/allocation.h'], 'made by a macro'),
    ('an upward include in an inline-definitions file', 'compiler/base/arena.inl',
     '#include "parser/allocation.h"', ['compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an upward include in a .cxx file', 'compiler/base/arena.cxx', '#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include in a .C file', 'compiler/base/arena.C', '#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include in a .hh header', 'compiler/base/arena.hh', '#include "parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include in an X-macro list', 'compiler/base/records.def',
     '#include "parser/allocation.h"', ['compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('an upward include continued on the next line', 'compiler/base/arena.cpp',
     '#include \\\n  "parser/allocation.h"', ['compiler/parser/allocation.h'],
     'compiler/base/ includes from compiler/parser/'),
    ('a downward include with ../', 'driver/uidrive/ui_driver.cpp', '#include "../hostapp/host_tool.h"',
     ['driver/hostapp/host_tool.h'], 'climbs with ../'),
    ('a tool into a compiler internal', 'tools/hexo/intel_hex.cpp', '#include "objout/omf51_writer.h"',
     ['compiler/objout/omf51_writer.h'], 'tools/hexo/ includes from compiler/objout/'),
    ('a deliverable into another with ../', 'touchtool/core/download.cpp',
     '#include "../../driver/emulink/burn_maker.h"', ['driver/emulink/burn_maker.h'],
     'touchtool/core/ includes from driver/emulink/'),
    ('a deliverable into another by path', 'linker/pass1/read.cpp', '#include "objout/omf51_writer.h"',
     ['compiler/objout/omf51_writer.h'], 'resolves to no file of the tree'),
    ('a deliverable into another in angle brackets', 'linker/pass1/read.cpp', '#include <parser/allocation.h>',
     ['compiler/parser/allocation.h'], 'and to no system header of host'),
    ('a folder of the same rank', 'compiler/tests/road_test.cpp', '#include "fuzz/fuzz_support.h"',
     ['compiler/fuzz/fuzz_support.h'], 'compiler/tests/ includes from compiler/fuzz/'),
    ('a file the table denies', 'driver/dialogs/general_page.cpp', '#include "emulink/driver_router.h"',
     ['driver/emulink/driver_router.h'], 'the dialogs reach the board through the board session'),
    ('a folder the table does not name', 'compiler/newpass/new_pass.cpp', '#include "base/arena.h"',
     ['compiler/base/arena.h'], 'compiler/newpass/ is not in the layering table'),
    ('a top-level folder the table does not name', 'newtool/x.cpp',
     '#include "../compiler/parser/allocation.h"', ['compiler/parser/allocation.h'],
     'newtool/ is not in the layering table'),
    ('a file at the top of the tree', 'x.cpp', '#include "compiler/parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'at the top of the tree is not in the layering table'),
    ('a script\'s C file into the compiler', 'scripts/probe.c', '#include "../compiler/parser/allocation.h"',
     ['compiler/parser/allocation.h'], 'scripts/ includes from compiler/parser/'),
    ('a build helper into the compiler', 'cmake/replay.cpp', '#include <parser/allocation.h>',
     ['compiler/parser/allocation.h'], 'resolves to no file of the tree'),
    ('an upward include by its absolute path', 'compiler/base/arena.cpp',
     '#include <{root}/compiler/parser/allocation.h>', ['compiler/parser/allocation.h'],
     'resolves to no file of the tree'),
    ('an upward include by its absolute path in quotes', 'compiler/base/arena.cpp',
     '#include "{root}/compiler/parser/allocation.h"', ['compiler/parser/allocation.h'],
     'resolves to no file of the tree'),
    ('a header the tree does not hold', 'compiler/base/arena.cpp', '#include "missing.h"', [],
     'resolves to no file of the tree'),
    ('a system header in quotes', 'compiler/base/arena.cpp', '#include "string.h"', [],
     'a system header is named in angle brackets'),
    ('a generated header where the table does not name it', 'compiler/base/arena.cpp',
     '#include "grammar.hpp"', [], 'resolves to no file of the tree'),
    ('a file of a folder the table leaves out', 'tests/fixtures/preprocessor/diag/d999.c', '#include foo',
     [], None),
    ('a header of a folder the table leaves out', 'tests/preprocessor/expanded_test.cpp',
     '#include "../fixtures/preprocessor/inc/first.h"', ['tests/fixtures/preprocessor/inc/first.h'],
     'which the check leaves out'),
    ('a folder page naming what the table lets its folder include', 'compiler/target/README.md',
     'May include: compiler/base; the ground: omf51_format, platform.', [], None),
    ('a folder page naming a folder above its own', 'compiler/target/README.md',
     'May include: compiler/parser, compiler/base; the ground: omf51_format, platform.', [],
     'names compiler/parser too many and no folder too few'),
    ('a folder page leaving out a folder below its own', 'compiler/target/README.md',
     'May include: compiler/base.', [], 'names no folder too many and omf51_format platform too few'),
    ('a host header in a program for the target', 'tests/programs/copy.c', '#include <stdio.h>',
     ['runtime/inc/string.h'], 'and to no system header of the block, which has none'),
]


def run_case(check, table, ignored, includer, text, files):
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as outside:
        subprocess.run(['git', 'init', '-q', root], check=True)
        shutil.copy(ignored, os.path.join(root, '.gitignore'))
        open(os.path.join(outside, 'outside.h'), 'w').close()
        for name in files:
            name, _, target = name.partition(' -> ')
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            if target:
                os.symlink(target.replace('{outside}', os.path.join(outside, 'outside.h')), os.path.join(root, name))
            else:
                open(os.path.join(root, name), 'w').close()
        os.makedirs(os.path.join(root, os.path.dirname(includer)), exist_ok=True)
        with open(os.path.join(root, includer), 'w', encoding='utf-8') as f:
            f.write(text.replace('{root}', root) + '\n')
        return subprocess.run([sys.executable, check, '--root', root, '--table', table],
                              capture_output=True, text=True)


def main():
    check, table = sys.argv[1], sys.argv[2]
    ignored = os.path.join(os.path.dirname(os.path.abspath(check)), '..', '.gitignore')
    failures = 0
    for what, includer, text, files, expected in CASES:
        result = run_case(check, table, ignored, includer, text, files)
        if expected is None:
            good = result.returncode == 0
        else:
            good = result.returncode == 1 and expected in result.stdout
        print(f'{"ok  " if good else "FAIL"} {what}: {includer}: {text.splitlines()[-1]!r}')
        if not good:
            failures += 1
            print(f'     exit {result.returncode}, expected {"0" if expected is None else "1 and: " + expected}')
            print('     ' + (result.stdout + result.stderr).replace('\n', '\n     '))
    print(f'{len(CASES) - failures} of {len(CASES)} cases as expected')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
