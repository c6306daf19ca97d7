#!/usr/bin/env python3
"""The command blocks of the README and the manuals that are marked as runnable, run as a user
types them: the build installed into a fresh prefix whose bin/ is the only folder of the package on
PATH, each document's blocks in order in a fresh folder of its own that holds `build/release` (a
link to the build, for the commands that name the build tree's programs).

    check_doc_commands.py BUILD SOURCE DOCUMENT...

A block (fenced with ``` or indented by four blanks) is marked by an HTML comment on the line
before it, which Markdown does not show:

    <!-- runnable -->                 the block's lines are commands for bash; each must succeed
    <!-- runnable: with PATH... -->   the same, with the files PATH (relative to SOURCE) copied
                                      into the document's folder first
    <!-- file: NAME -->               the block is the text of the file NAME of the folder
    <!-- prints -->                   the block is the end of what the runnable block before it
                                      printed (its last lines, blanks at line ends ignored)

The next block starts in the folder where the one before it ended (a `cd` holds, as in a terminal).
Exit code 0 when every block ran and printed what its document shows, 1 otherwise (each fault
printed with the document's line and the commands' output).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!--\s*(runnable|file|prints)\s*(?::\s*(.*?))?\s*-->\s*$")
# A block's commands may run a program in s51 or build and download a design: its time limit.
BLOCK_TIME_LIMIT = 300
# Variables of the developer's shell that would point the commands elsewhere than the install.
CLEARED_VARIABLES = ("TAMSKLIB", "ZADERORE", "TMP", "INCDIR", "PALMORA_HOME", "RQ36_BOARD")


def block_after(lines, start):
    """The lines of the block that begins at or after index `start` (blank lines skipped), and the
    index after it: a ``` fence or lines indented by four blanks."""
    i = start
    while i < len(lines) and not lines[i].strip():
        i += 1
    if i < len(lines) and lines[i].startswith("```"):
        end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("```")), None)
        if end is None:
            raise ValueError("line %d: the block's fence is not closed" % (i + 1))
        return lines[i + 1:end], end + 1
    block = []
    while i < len(lines) and (lines[i].startswith("    ") or (not lines[i].strip() and block)):
        block.append(lines[i][4:])
        i += 1
    while block and not block[-1].strip():
        block.pop()
    if not block:
        raise ValueError("line %d: no block follows the marker" % start)
    return block, i


def marked_blocks(path):
    """(kind, argument, line number, block lines) of every marked block of the document."""
    lines = open(path, encoding="utf-8").read().splitlines()
    found = []
    for number, line in enumerate(lines, 1):
        m = MARKER.match(line)
        if m:
            block, _ = block_after(lines, number)
            found.append((m.group(1), m.group(2) or "", number, block))
    return found


def run_block(commands, folder, cwd_file, env):
    """Runs the commands with bash in the folder `cwd_file` names; their output, exit code."""
    start = open(cwd_file).read().strip()
    script = "set -e\ncd %s\n%s\npwd > %s\n" % (quote(start), "\n".join(commands), quote(cwd_file))
    # The output goes to a file, not a pipe: a command may leave a process behind that holds its
    # output open (the `sleep` that keeps s51's console input open).
    with tempfile.TemporaryFile(mode="w+") as log:
        try:
            code = subprocess.run(["bash", "-c", script], cwd=folder, env=env, stdout=log, stderr=log, text=True,
                                  timeout=BLOCK_TIME_LIMIT).returncode
        except subprocess.TimeoutExpired:
            code = "the time limit of %d s" % BLOCK_TIME_LIMIT
        log.seek(0)
        return log.read(), code


def quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def check_document(path, source, build, prefix, top):
    faults = []
    blocks = marked_blocks(path)
    if not any(kind == "runnable" for kind, _, _, _ in blocks):
        return faults
    shown = os.path.relpath(path, source)
    folder = tempfile.mkdtemp(prefix="doc-", dir=top)
    os.makedirs(os.path.join(folder, "build"))
    os.symlink(build, os.path.join(folder, "build", "release"))
    os.makedirs(os.path.join(folder, "tmp"))
    cwd_file = os.path.join(folder, "tmp", "cwd")
    open(cwd_file, "w").write(folder)
    env = {k: v for k, v in os.environ.items() if k not in CLEARED_VARIABLES}
    env.update(PATH=os.path.join(prefix, "bin") + os.pathsep + "/usr/bin:/bin", TMPDIR=os.path.join(folder, "tmp"),
               RQ36_UI="none")
    output = None
    for kind, argument, number, block in blocks:
        where = "%s:%d" % (shown, number)
        if kind == "file":
            target = os.path.join(folder, argument)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            open(target, "w").write("\n".join(block) + "\n")
        elif kind == "runnable":
            needed = argument.split()[1:] if argument.startswith("with ") else []
            for name in needed:
                shutil.copy(os.path.join(source, name), folder)
            output, code = run_block(block, folder, cwd_file, env)
            print("%s: %s" % (where, "ran" if code == 0 else "FAILED"))
            if code != 0:
                faults.append("%s: ended with %s:\n%s\n%s" % (where, code, "\n".join(block), output))
                break
        elif kind == "prints":
            if output is None:
                faults.append("%s: no runnable block before the printed text" % where)
                continue
            printed = [line.rstrip() for line in output.splitlines()]
            expected = [line.rstrip() for line in block]
            if printed[-len(expected):] != expected:
                faults.append("%s: printed\n%s\nnot ending in\n%s" % (where, output, "\n".join(expected)))
    return faults


def main():
    if len(sys.argv) < 4:
        print(__doc__.split("\n\n")[1])
        return 2
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    faults = []
    with tempfile.TemporaryDirectory(prefix="doc-commands-") as top:
        prefix = os.path.join(top, "prefix")
        install = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if install.returncode != 0:
            print(install.stdout + install.stderr)
            return 1
        for path in sys.argv[3:]:
            try:
                faults += check_document(os.path.abspath(path), source, build, prefix, top)
            except ValueError as e:
                faults.append("%s: %s" % (path, e))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
