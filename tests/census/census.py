#!/usr/bin/env python3
"""Builds the census's programs (forms.py) with tamsk, fennic and jvHexo, runs them in s51 and
compares what each function gives with the programs' build for the host; or only compiles them.

    census.py [--compile-only] [--models "small compact large"] [--levels "0 3 default 11"]
              [--sample N [--sample-offset K]] [--only PATTERN] [--known FILE]
              [--write-known FILE] [-j JOBS] [--work DIR]

--levels takes 0 to 11, "default" and "9s" (OPTIMIZE(9,SIZE)); without it the run takes 0, 3,
the default level and 11, the compile-only pass 0, 3, 4, the default, 9s and 11. --sample N takes
every N-th function only (a fixed sample; the one numbered K first), --only the cases whose id
matches the pattern (fnmatch: "op.*.s32.static"; given again, any of the patterns). A program that does not compile is searched for the
functions that do not (halves compiled apart), which are then left out; a program whose link
fails (SMALL without overlaying has 128 bytes of DATA) is built in halves. A function whose
checksum differs is run again with every value printed, and its first differing values are
reported. known-faults.txt (or --known) lists the cases that fail by faults still open: they are
reported as known, and a listed case that passes in a listed configuration as passing now;
--write-known writes the new failures in that file's form. --work keeps the programs there.
Exit code: 0 when every failure is known, 1 otherwise.
"""
import argparse
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

import forms

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SUPPORT = os.path.join(ROOT, "tests", "programs", "support")
RUN_LEVELS = ["0", "3", "default", "11"]
COMPILE_LEVELS = ["0", "3", "4", "default", "9s", "11"]
MODELS = ["small", "compact", "large"]
COMPILE_TIMEOUT = 120
SIMULATOR_TIMEOUT = 300
# Values of a differing function shown in its report.
SHOWN_VALUES = 3


def find_tools():
    """The tools as tests/programs/tools.sh finds them: the environment, this checkout's builds."""
    tools = {}
    candidates = [os.path.join(ROOT, "build", b, "bin") for b in ("release", "test")]
    bin_dir = next((c for c in candidates if os.access(os.path.join(c, "tamsk"), os.X_OK)), None)
    for name, env in (("tamsk", "TAMSK"), ("fennic", "FENNIC"), ("jvHexo", "JVHEXO")):
        tools[name] = os.environ.get(env) or (os.path.join(bin_dir, name) if bin_dir else shutil.which(name))
        if not tools[name]:
            sys.exit("census.py: no %s: build the tool chain first or set %s" % (name, env))
    tools["s51"] = os.environ.get("S51") or shutil.which("s51")
    tools["cc"] = os.environ.get("CC") or shutil.which("cc")
    return tools


def optimize_control(level):
    if level == "default":
        return []
    if level == "9s":
        return ["OPTIMIZE(9,SIZE)"]
    return ["OPTIMIZE(%s)" % level]


class Known:
    """known-faults.txt: CASE-PATTERN MODELS LEVELS KIND CAUSE, where MODELS and LEVELS are
    comma lists or "*", KIND "build" (does not compile: left out of its program) or "wrong"."""

    def __init__(self, path):
        self.entries = []
        if not path:
            return
        with open(path) as lines:
            for number, line in enumerate(lines, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                fields = line.split(None, 4)
                if len(fields) < 5 or fields[3] not in ("build", "wrong"):
                    sys.exit("%s:%d: want CASE MODELS LEVELS build|wrong CAUSE" % (path, number))
                self.entries.append({"line": number, "pattern": fields[0], "models": fields[1],
                                     "levels": fields[2], "kind": fields[3], "cause": fields[4], "hits": 0})

    def find(self, case_id, model, level, kind):
        for entry in self.entries:
            if entry["kind"] == kind and fnmatch.fnmatchcase(case_id, entry["pattern"]) and \
                    listed(model, entry["models"]) and listed(level, entry["levels"]):
                return entry
        return None


def listed(value, names):
    return names == "*" or value in names.split(",")


class Census:
    def __init__(self, args, tools):
        self.args = args
        self.tools = tools
        self.known = Known(args.known)
        self.work = args.work
        self.lock = threading.Lock()
        self.failures = []  # (case, model, level, what, detail, known entry)
        self.counts = {"compilations": 0, "runs": 0, "programs": 0}
        self.expected = {}

    def count(self, what, n=1):
        with self.lock:
            self.counts[what] += n

    def fail(self, case, model, level, what, detail):
        kind = failure_kind(what)
        entry = self.known.find(case.id, model, level, kind)
        with self.lock:
            self.failures.append((case, model, level, what, detail, entry))

    # The host's build gives the expected checksum and values of every function.
    def host(self, title, cases):
        folder = os.path.join(self.work, "host")
        os.makedirs(folder, exist_ok=True)
        source = os.path.join(folder, title + ".c")
        with open(source, "w") as out:
            out.write(forms.program_source(title, cases))
        program = os.path.join(folder, title)
        subprocess.run([self.tools["cc"], "-std=gnu99", "-w", "-fwrapv", "-O0", "-DCENSUS_HOST", "-DCENSUS_DETAIL",
                        "-I" + HERE, source, os.path.join(HERE, "census_io.c"), "-o", program], check=True)
        output = subprocess.run([program], check=True, capture_output=True, text=True).stdout
        found = parse_output(output)
        with self.lock:
            self.expected.update(found)

    def config_folder(self, model, level):
        return os.path.join(self.work, "%s-o%s" % (model, level))

    def tamsk(self, folder, source, model, level, defines=()):
        """Compiles source in folder: None when it compiled, else (kind, first message)."""
        controls = [model.upper(), "INCDIR(%s,%s)" % (SUPPORT, HERE)] + optimize_control(level)
        controls += ["DEFINE(%s)" % d for d in defines]
        self.count("compilations")
        try:
            done = subprocess.run([self.tools["tamsk"], source] + controls, cwd=folder, capture_output=True,
                                  text=True, timeout=COMPILE_TIMEOUT)
        except subprocess.TimeoutExpired:
            return ("hang", "no end in %d s" % COMPILE_TIMEOUT)
        text = done.stdout + done.stderr
        errors = [line for line in text.splitlines() if "ERROR" in line or "FATAL" in line]
        if done.returncode < 0 or done.returncode >= 128 or "Sanitizer" in text or "runtime error:" in text:
            return ("crash", "exit code %d %s" % (done.returncode, (errors or text.splitlines()[-1:] or [""])[0]))
        if "CANNOT OPTIMIZE FUNCTION" in text:
            return ("cannot-optimize", next(l for l in text.splitlines() if "CANNOT OPTIMIZE" in l).strip())
        if " C253 " in text:
            return ("253", next(l for l in errors if " C253 " in l).split(": ", 1)[-1].strip())
        if done.returncode > 1:
            return ("error", (errors or ["exit code %d" % done.returncode])[0].strip())
        return None

    def support(self, model, level):
        """The support modules of a configuration, compiled once."""
        folder = self.config_folder(model, level)
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(SUPPORT, "progio.c"), folder)
        shutil.copy(os.path.join(HERE, "census_io.c"), os.path.join(folder, "census_io.c"))
        shutil.copy(os.path.join(HERE, "census_io.c"), os.path.join(folder, "census_detail.c"))
        for module, defines in (("progio.c", ()), ("census_io.c", ()), ("census_detail.c", ("CENSUS_DETAIL",))):
            problem = self.tamsk(folder, module, model, level, defines)
            if problem:
                sys.exit("census.py: %s does not compile in %s at %s: %s" % (module, model, level, problem))

    def write(self, folder, title, cases):
        with open(os.path.join(folder, title + ".c"), "w") as out:
            out.write(forms.program_source(title, cases))

    def compiled(self, folder, title, cases, model, level):
        """Compiles the cases as one program; the cases that do not compile are reported and left
        out (found by compiling halves apart). Returns the cases that compiled (a program too
        large for the model's memory compiles in parts, link_and_run)."""
        self.write(folder, title, cases)
        problem = self.tamsk(folder, title + ".c", model, level)
        if not problem:
            return cases
        if len(cases) == 1:
            self.fail(cases[0], model, level, problem[0], problem[1])
            return []
        half = len(cases) // 2
        kept = self.compiled(folder, title + "a", cases[:half], model, level)
        kept += self.compiled(folder, title + "b", cases[half:], model, level)
        if too_large(problem):
            return kept
        self.write(folder, title, kept)
        together = self.tamsk(folder, title + ".c", model, level) if kept else None
        if together and not too_large(together):
            # Functions that compile apart but not together: each is reported.
            for case in kept:
                self.fail(case, model, level, together[0], "only beside the others: " + together[1])
            return []
        return kept

    def compile_program(self, title, cases, model, level):
        folder = os.path.join(self.config_folder(model, level), title)
        os.makedirs(folder, exist_ok=True)
        selected = [c for c in cases if not self.known.find(c.id, model, level, "build")]
        # The listed ones apart, so that one that compiles now is seen.
        for index, case in enumerate(c for c in cases if c not in selected):
            self.compiled(folder, "%sx%d" % (title, index), [case], model, level)
        kept = self.compiled(folder, title, selected, model, level)
        return folder, kept

    def link_and_run(self, folder, title, cases, model, level, detail=False):
        """Links and runs the cases' program (built in halves when it does not link): the
        output per function number, or a failure text per case."""
        self.write(folder, title, cases)
        problem = self.tamsk(folder, title + ".c", model, level)
        if problem and not (too_large(problem) and len(cases) > 1):
            return {}, {c.number: "does not compile beside the others: " + problem[1] for c in cases}
        link = None
        if not problem:
            support = os.path.join(self.config_folder(model, level), "")
            io = "census_detail.OBJ" if detail else "census_io.OBJ"
            modules = "%s.OBJ,%s%s,%sprogio.OBJ" % (title, support, io, support)
            link = subprocess.run([self.tools["fennic"], modules, "TO", title, "NOAMAKE", "RAMSIZE(256)"] +
                                  overlay_control(cases),
                                  cwd=folder, capture_output=True, text=True, timeout=COMPILE_TIMEOUT)
            warnings = [l for l in link.stdout.splitlines() if "WARNING L" in l and "WARNING L16:" not in l]
        if problem or link.returncode > 1 or warnings:
            if len(cases) > 1:
                half = len(cases) // 2
                first = self.link_and_run(folder, title + "a", cases[:half], model, level, detail)
                second = self.link_and_run(folder, title + "b", cases[half:], model, level, detail)
                return {**first[0], **second[0]}, {**first[1], **second[1]}
            message = next((l for l in link.stdout.splitlines() if "ERROR" in l or "WARNING" in l), "link failed")
            return {}, {cases[0].number: "does not link: " + message.strip()}
        subprocess.run([self.tools["jvHexo"], title], cwd=folder, check=True, capture_output=True)
        self.count("runs")
        output_file = os.path.join(folder, title + ".out")
        with subprocess.Popen([self.tools["s51"], "-t", "8052", "-S", "in=/dev/null,out=" + output_file,
                               "-I", "if=xram[0xffff]", "-G", title + ".hex"], cwd=folder,
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as sim:
            try:
                sim.wait(timeout=SIMULATOR_TIMEOUT)
            except subprocess.TimeoutExpired:
                sim.kill()
        with open(output_file, errors="replace") if os.path.exists(output_file) else open(os.devnull) as out:
            got = parse_output(out.read())
        return got, {}

    def run_program(self, title, cases, model, level):
        folder, kept = self.compile_program(title, cases, model, level)
        differing = []
        while kept:
            got, problems = self.link_and_run(folder, title, kept, model, level)
            missing = []
            for case in kept:
                if case.number in problems:
                    self.fail(case, model, level, "link", problems[case.number])
                elif case.number not in got:
                    missing.append(case)
                elif got[case.number][0] != self.expected[case.number][0]:
                    differing.append(case)
            # The first function without output stopped the program (or ran away): the ones
            # after it run again without it.
            if missing:
                self.fail(missing[0], model, level, "no-output", "the program stops in it (or runs away)")
            kept = missing[1:]
            title += "r"
        # The known ones are not looked at value by value.
        for case in [c for c in differing if self.known.find(c.id, model, level, "wrong")]:
            differing.remove(case)
            self.fail(case, model, level, "wrong", "checksum differs")
        if not differing:
            return
        detail, _ = self.link_and_run(folder, title + "d", differing, model, level, detail=True)
        for case in differing:
            want = self.expected[case.number][1]
            values = detail.get(case.number, (None, []))[1]
            shown = ["call %d: want %s got %s" % (i, w, g) for i, (w, g) in enumerate(zip(want, values)) if w != g]
            if len(values) != len(want):
                shown.append("%d values, want %d" % (len(values), len(want)))
            self.fail(case, model, level, "wrong", "; ".join(shown[:SHOWN_VALUES]) or "checksum differs")

    def compile_only(self, title, cases, model, level):
        self.compile_program(title, cases, model, level)


def overlay_control(cases):
    """The calls through pointers, which the linker cannot see: OVERLAY adds them to the call
    tree, so that the callee's data lies above its caller's (an address taken without a caller
    named would make the callee a root of its own, warning L15)."""
    calls = sorted({"%s ! %s" % call for case in cases for call in case.overlay})
    return ["OVERLAY(%s)" % ", ".join(calls)] if calls else []


def too_large(problem):
    """Whether tamsk refused a program for the model's memory (a segment of more than it holds)."""
    return problem[0] == "error" and "SEGMENT TOO LARGE" in problem[1]


def failure_kind(what):
    """The kind of known-faults.txt that a failure is: it does not build, or it runs wrong."""
    return "build" if what in ("253", "cannot-optimize", "crash", "hang", "error") else "wrong"


def parse_output(text):
    """F<number> <sum> lines, each with the "v <value>" lines before it: number -> (sum, values)."""
    found = {}
    values = []
    for line in text.splitlines():
        if line.startswith("v "):
            values.append(line[2:].strip())
        elif re.match(r"F\d+ [0-9A-F]{4}$", line):
            number, checksum = line[1:].split()
            found[int(number)] = (checksum, values)
            values = []
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--compile-only", action="store_true")
    parser.add_argument("--models", default=" ".join(MODELS))
    parser.add_argument("--levels")
    parser.add_argument("--sample", type=int, default=1)
    parser.add_argument("--sample-offset", type=int, default=0)
    parser.add_argument("--only", metavar="PATTERN", action="append",
                        help="the cases whose id matches (fnmatch) only; given again, any of them")
    parser.add_argument("--write-known", metavar="FILE", help="write the new failures as known-faults lines")
    parser.add_argument("--known", default=os.path.join(HERE, "known-faults.txt"))
    parser.add_argument("-j", "--jobs", type=int, default=2)
    parser.add_argument("--work")
    args = parser.parse_args()
    tools = find_tools()
    levels = (args.levels or " ".join(COMPILE_LEVELS if args.compile_only else RUN_LEVELS)).split()
    models = args.models.split()
    cases = [c for c in forms.all_cases() if c.number % args.sample == args.sample_offset % args.sample and
             (not args.only or any(fnmatch.fnmatchcase(c.id, p) for p in args.only))]
    packed = forms.programs(cases, grouped=args.sample == 1)
    keep = args.work is not None
    args.work = args.work or tempfile.mkdtemp(prefix="census-")
    census = Census(args, tools)
    census.counts["programs"] = len(packed)
    configs = [(m, l) for m in models for l in levels]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        if not args.compile_only:
            list(pool.map(lambda p: census.host(*p), packed))
        list(pool.map(lambda c: census.support(*c), configs))
        task = census.compile_only if args.compile_only else census.run_program
        futures = [pool.submit(task, title, members, m, l) for m, l in configs for title, members in packed]
        for future in futures:
            future.result()
    status = report(census, cases, configs, args)
    if not keep:
        shutil.rmtree(args.work, ignore_errors=True)
    return status


def report(census, cases, configs, args):
    new = [f for f in census.failures if not f[5]]
    known = [f for f in census.failures if f[5]]
    for case, model, level, what, detail, _ in sorted(new, key=lambda f: (f[0].number, f[1], f[2])):
        print("NEW %s %s %s %s: %s" % (case.id, model, level, what, detail))
    by_cause = {}
    for case, model, level, what, detail, entry in known:
        by_cause.setdefault(entry["cause"], set()).add(case.id)
    for cause, ids in sorted(by_cause.items()):
        print("KNOWN %d cases: %s" % (len(ids), cause))
    stale = stale_entries(census, cases, configs, args)
    for entry, case, model, level in stale:
        print("PASSES NOW (take it out of known-faults.txt, line %d): %s in %s at %s" % (
            entry["line"], case.id, model, level))
    if args.write_known:
        write_known(args.write_known, new)
    what = "compile-only" if args.compile_only else "run"
    print("census %s: %d functions in %d programs, %d configurations, %d compilations, %d runs; "
          "%d new failures, %d known, %d listed that pass now" % (
              what, len(cases), census.counts["programs"], len(configs), census.counts["compilations"],
              census.counts["runs"], len(new), len(known), len(stale)))
    return 1 if new or stale else 0


def stale_entries(census, cases, configs, args):
    """The listed cases that ran in a listed configuration and did not fail there."""
    failed = {(f[0].number, f[1], f[2], failure_kind(f[3])) for f in census.failures}
    stale = []
    for entry in census.known.entries:
        if entry["kind"] == "wrong" and args.compile_only:
            continue
        for case in cases:
            if not fnmatch.fnmatchcase(case.id, entry["pattern"]):
                continue
            for model, level in configs:
                if listed(model, entry["models"]) and listed(level, entry["levels"]) and \
                        (case.number, model, level, entry["kind"]) not in failed:
                    stale.append((entry, case, model, level))
    return stale


def write_known(path, failures):
    """The new failures as lines of known-faults.txt, a line per case, kind and set of levels
    (the models that fail at the same levels together), the cause to be written."""
    configs = {}
    for case, model, level, what, detail, _ in failures:
        key = (case.number, case.id, failure_kind(what))
        pairs, whats = configs.setdefault(key, (set(), set()))
        pairs.add((model, level))
        whats.add(what)
    level_order = {name: index for index, name in enumerate(COMPILE_LEVELS)}
    with open(path, "w") as out:
        for (number, case_id, kind), (pairs, whats) in sorted(configs.items()):
            models_of = {}
            for model in MODELS:
                levels = sorted((l for m, l in pairs if m == model), key=lambda l: level_order.get(l, 99))
                if levels:
                    models_of.setdefault(",".join(levels), []).append(model)
            for levels, models in models_of.items():
                out.write("%s %s %s %s (%s)\n" % (case_id, ",".join(models), levels, kind, ",".join(sorted(whats))))


if __name__ == "__main__":
    sys.exit(main())
