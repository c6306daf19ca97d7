#!/usr/bin/env python3
"""One convention for the package's console programs, as docs/programs.md states it: no argument,
-h and --help print the usage and exit 0, --version prints the version and exits 0, none of them
makes a file; arguments that do not fit end in the program's documented code for them, and the
message names what does not fit.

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
    ("rq36ui-drive", ["--frobnicate"], 2),
    ("rq36probe", ["nosuchcommand"], 2),
    ("tkcore", ["nosuchcommand"], 2),
]

# Window programs: without an argument they open their window, but -h, --help and --version answer
# on standard output before any window or display is needed.
WINDOW_PROGRAMS = ["Palmora"]

# What a misfit says: program, arguments, files made first in the run's folder, the exit code, texts
# the output holds (the documented message and the item it concerns).
MESSAGES = [
    ("tamsk", ["t.c", "SMALL", "NOSUCH"], {"t.c": "int x;\n"}, 3,
     ["ERROR:   UNKNOWN CONTROL\n  CONTROL: NOSUCH\n"]),
    ("tamsk", ["t.c", "ROM(BIG)"], {"t.c": "int x;\n"}, 3, ["ERROR:   UNKNOWN CONTROL\n  CONTROL: BIG\n"]),
    ("fennic", ["--bogus"], {}, 3,
     ["FATAL ERROR L209: FILE USED IN CONFLICTING CONTEXTS\n    FILE: --bogus\n"
      "    USED AS: INPUT FILE AND OUTPUT FILE\n"]),
    ("fennic", ["a.OBJ", "TO", "a.OBJ"], {}, 3, ["    FILE: a.OBJ\n    USED AS: INPUT FILE AND OUTPUT FILE\n"]),
    ("fennic", ["a.OBJ", "TO", "prog", "PRINT(prog)"], {}, 3,
     ["    FILE: prog\n    USED AS: OUTPUT FILE AND LISTING FILE\n"]),
    # A name with a blank, not quoted for fennic: the rest of it is read as a control.
    ("fennic", ["my", "prog.OBJ"], {}, 3, ["FATAL ERROR L204: INVALID KEYWORD\n", "    KEYWORD: PROG.OBJ\n"]),
    # The simulated board plays the chip --chip names.
    ("rq36host", ["--sim", "init"], {}, 2,
     ["rq36host: --sim needs --chip NAME: the simulated board plays one chip\n", "usage: rq36host"]),
    ("rq36host", ["--frobnicate"], {}, 2, ["rq36host: --frobnicate is no option\n", "usage: rq36host"]),
]
# rq36host's time limit is a number of seconds above 0: anything else would leave a go without an end.
MESSAGES += [("rq36host", ["--time-limit", limit, "version"], {}, 2,
              ['rq36host: --time-limit takes a number of seconds above 0, not "%s"\n' % limit, "usage: rq36host"])
             for limit in ("abc", "-5", "", "10x", "0")]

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
    no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    no_display["QT_QPA_PLATFORM"] = "xcb"
    for name in WINDOW_PROGRAMS:
        if name not in elsewhere:
            continue
        for args in (["-h"], ["--help"], ["--version"]):
            with tempfile.TemporaryDirectory() as folder:
                r = subprocess.run([elsewhere[name]] + args, cwd=folder, capture_output=True, text=True, timeout=60,
                                   env=no_display)
                shown = " ".join([name] + args)
                wanted = "1.00" if args == ["--version"] else "usage: " + name
                if r.returncode != 0 or wanted not in r.stdout:
                    faults.append("%s without a display: exit code %d, output %r" % (shown, r.returncode, r.stdout))
    for name, args, files, code, texts in MESSAGES:
        with tempfile.TemporaryDirectory() as folder:
            for file, text in files.items():
                with open(os.path.join(folder, file), "w") as f:
                    f.write(text)
            r = run(elsewhere.get(name, os.path.join(bin_dir, name)), args, folder)
            shown = " ".join([name] + args)
            if r.returncode != code:
                faults.append("%s: exit code %d, not %d" % (shown, r.returncode, code))
            faults += ["%s: %r not in its output:\n%s" % (shown, text, r.stdout + r.stderr)
                       for text in texts if text not in r.stdout + r.stderr]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
