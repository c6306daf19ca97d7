#!/usr/bin/env python3
"""The README's quick start as a user types it: its two source files and its commands, run in a
fresh folder with the tool chain of BIN (the commands' ../build/release/bin/ becomes BIN/, or,
with --path, is left out and BIN goes on PATH, as for an installed tool chain), no TAMSKLIB,
ZADERORE or TMP set; what the program printed in s51 must be the text the README shows.

    check_quickstart.py [--path] README BIN

Exit code 0 when the output matches, 1 otherwise (with the commands' console output).
"""
import os
import signal
import re
import subprocess
import sys
import tempfile

BUILD_BIN = "../build/release/bin/"


def section(text, after):
    """The lines of the block that follows the line holding `after`: a ``` fence or an indented
    block (blank lines and the documentation check's markers, HTML comments, before it skipped)."""
    lines = text[text.index(after):].splitlines()[1:]
    while lines and (not lines[0].strip() or lines[0].startswith("<!--")):
        lines.pop(0)
    if lines[0].startswith("```"):
        end = next(i for i in range(1, len(lines)) if lines[i].startswith("```"))
        return lines[1:end]
    block = []
    for line in lines:
        if not line.startswith("    "):
            break
        block.append(line[4:])
    return block


def main():
    args = sys.argv[1:]
    on_path = args[0] == "--path"
    if on_path:
        args = args[1:]
    readme, bin_dir = args[0], os.path.abspath(args[1])
    text = open(readme, encoding="utf-8").read()
    sources = {name: "\n".join(section(text, "`%s`:" % name)) + "\n" for name in ("main.c", "serial.c")}
    commands = section(text, "Compile both, link, convert and run:")
    expected = section(text, "which prints")
    env = {k: v for k, v in os.environ.items() if k not in ("TAMSKLIB", "ZADERORE", "TMP", "INCDIR")}
    if on_path:
        env["PATH"] = bin_dir + os.pathsep + env["PATH"]
    with tempfile.TemporaryDirectory() as top:
        os.mkdir(os.path.join(top, "hello"))
        for name, body in sources.items():
            open(os.path.join(top, "hello", name), "w").write(body)
        script = "set -e\n" + "\n".join(c.replace(BUILD_BIN, "" if on_path else bin_dir + "/") for c in commands)
        # The output goes to a file, not a pipe, so that a process the commands leave behind cannot
        # hold the check; the commands run in a process group of their own, which must be empty
        # when they end (the README's s51 line leaves no process).
        with tempfile.TemporaryFile(mode="w+") as log:
            run = subprocess.Popen(["bash", "-c", script], cwd=top, env=env, stdout=log, stderr=log, text=True,
                                   start_new_session=True)
            try:
                run.wait(timeout=120)
            finally:
                left = group_alive(run.pid)
                if left:
                    os.killpg(run.pid, signal.SIGKILL)
            log.seek(0)
            output = log.read()
        if left:
            print(output)
            print("the quick start's commands left a process behind")
            return 1
        printed = [line.rstrip() for line in output.splitlines()]
        shown = printed[-len(expected):] if len(printed) >= len(expected) else printed
        if run.returncode != 0 or shown != [line.rstrip() for line in expected]:
            print(output)
            print("expected:\n" + "\n".join(expected))
            return 1
    return 0


def group_alive(group):
    """Whether a running process of the process group is still there (a zombie that waits for its
    new parent to reap it does not count)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            fields = open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z" and int(fields[2]) == group:
            return True
    return False


if __name__ == "__main__":
    sys.exit(main())
