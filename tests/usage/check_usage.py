#!/usr/bin/env python3
"""One convention for the package's console programs, as docs/programs.md states it: no argument,
-h and --help print the usage and exit 0, --version prints the version and exits 0, none of them
makes a file; arguments that do not fit end in the program's documented code for them.

    check_usage.py BIN [PROGRAM...]

The programs are looked for in BIN, those named by a PROGRAM path (the driver's and the touch-key
tool's programs, which live in their own folders) there.

Exit code 0 when every program keeps the convention, 1 otherwise (each breach printed).
"""
import os
import subprocess
import sys
import tempfile

# program, arguments that do not fit its usage, the exit code documented for them
PROGRAMS = [
    ("tamsk", ["t.c", "SMALL", "LARGE"], 3),
    ("fennic", ["a.OBJ", "b.OBJ", "c"], 3),
    ("jvHexo", ["a", "b"], 3),
    ("jvAsm", ["t.a51", "NOSUCHCONTROL"], 3),
    ("omflib", ["lib.LIB"], 2),
    ("omfdump", ["a", "b"], 2),
    ("rq36sim", ["--driver-dir"], 2),
    ("rq36host", ["--frobnicate"], 2),
    ("rq36probe", ["nosuchcommand"], 2),
    ("tkcore", ["nosuchcommand"], 2),
]


def run(program, args, folder):
    return subprocess.run([program] + args, cwd=folder, capture_output=True, text=True, timeout=60)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    elsewhere = {os.path.basename(path): os.path.abspath(path) for path in sys.argv[2:]}
    faults = []
    for name, misfit, misfit_code in PROGRAMS:
        program = elsewhere.get(name, os.path.join(bin_dir, name))
        for args in ([], ["-h"], ["--help"], ["--version"]):
            with tempfile.TemporaryDirectory() as folder:
                r = run(program, args, folder)
                shown = " ".join([name] + args)
                if r.returncode != 0:
                    faults.append("%s: exit code %d, not 0" % (shown, r.returncode))
                wanted = "1.00" if args == ["--version"] else "usage: " + name
                if wanted not in r.stdout:
                    faults.append("%s: %r not on standard output" % (shown, wanted))
                if os.listdir(folder):
                    faults.append("%s: made %s" % (shown, os.listdir(folder)))
        with tempfile.TemporaryDirectory() as folder:
            r = run(program, misfit, folder)
            if r.returncode != misfit_code:
                faults.append("%s: exit code %d, not %d" % (" ".join([name] + misfit), r.returncode, misfit_code))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
