#!/usr/bin/env python3
"""The layering check fails on each kind of wrong include and passes the right ones.

Each case builds a small tree under a temporary folder, with the real layering table of
docs/ARCHITECTURE.md, holding the headers the case names and one file with the planted include,
and runs scripts/check-layering.py on it.
Usage: planted_includes.py CHECK_SCRIPT TABLE_FILE
"""
import os
import subprocess
import sys
import tempfile

# (what is planted, the includer, its include line, the headers present, a text the report must
# hold; None: the check passes)
CASES = [
    ('a header by its folder path, downwards', 'compiler/parser/decl.cpp', 'base/arena.h',
     ['compiler/base/arena.h'], None),
    ('a header beside the includer', 'compiler/parser/decl.cpp', 'lexer.h',
     ['compiler/parser/lexer.h'], None),
    ('a platform header by its bare name', 'linker/pass1/read.cpp', 'paths.h',
     ['platform/paths.h'], None),
    ('the host interface from the touch tool', 'touchtool/core/download.cpp', 'rq36_host_abi.h',
     ['driver/include/rq36_host_abi.h'], None),
    ('a bare name of another folder', 'compiler/parser/decl.cpp', 'arena.h',
     ['compiler/base/arena.h'], 'found through no search folder'),
    ('an upward include by path', 'compiler/base/arena.cpp', 'parser/lexer.h',
     ['compiler/parser/lexer.h'], 'compiler/base/ includes from compiler/parser/'),
    ('an upward include with ../', 'compiler/base/arena.cpp', '../parser/lexer.h',
     ['compiler/parser/lexer.h'], 'compiler/base/ includes from compiler/parser/'),
    ('a downward include with ../', 'driver/uidrive/ui_driver.cpp', '../hostapp/host_tool.h',
     ['driver/hostapp/host_tool.h'], 'climbs with ../'),
    ('a tool into a compiler internal', 'tools/hexo/intel_hex.cpp', 'objout/omf51_writer.h',
     ['compiler/objout/omf51_writer.h'], 'tools/hexo/ includes from compiler/objout/'),
    ('a deliverable into another with ../', 'touchtool/core/download.cpp',
     '../../driver/emulink/burn_maker.h', ['driver/emulink/burn_maker.h'],
     'touchtool/core/ includes from driver/emulink/'),
    ('a deliverable into another by path', 'linker/pass1/read.cpp', 'objout/omf51_writer.h',
     ['compiler/objout/omf51_writer.h'], 'found through no search folder'),
    ('a folder of the same rank', 'compiler/tests/road_test.cpp', 'fuzz/fuzz_support.h',
     ['compiler/fuzz/fuzz_support.h'], 'compiler/tests/ includes from compiler/fuzz/'),
    ('a file the table denies', 'driver/dialogs/general_page.cpp', 'emulink/driver_router.h',
     ['driver/emulink/driver_router.h'], 'the dialogs reach the board through the board session'),
    ('a folder the table does not name', 'compiler/newpass/new_pass.cpp', 'base/arena.h',
     ['compiler/base/arena.h'], 'compiler/newpass/ is not in the layering table'),
]


def run_case(check, table, includer, name, headers):
    with tempfile.TemporaryDirectory() as root:
        for header in headers:
            os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
            open(os.path.join(root, header), 'w').close()
        os.makedirs(os.path.join(root, os.path.dirname(includer)), exist_ok=True)
        with open(os.path.join(root, includer), 'w') as f:
            f.write(f'#include "{name}"\n')
        return subprocess.run([sys.executable, check, '--root', root, '--table', table],
                              capture_output=True, text=True)


def main():
    check, table = sys.argv[1], sys.argv[2]
    failures = 0
    for what, includer, name, headers, expected in CASES:
        result = run_case(check, table, includer, name, headers)
        if expected is None:
            good = result.returncode == 0
        else:
            good = result.returncode == 1 and expected in result.stdout
        print(f'{"ok  " if good else "FAIL"} {what}: {includer} #include "{name}"')
        if not good:
            failures += 1
            print(f'     exit {result.returncode}, expected {"0" if expected is None else "1 and: " + expected}')
            print('     ' + (result.stdout + result.stderr).replace('\n', '\n     '))
    print(f'{len(CASES) - failures} of {len(CASES)} cases as expected')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
