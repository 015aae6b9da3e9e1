#!/usr/bin/env python3
"""Where a build's time went, from its .ninja_log.

    build_times.py [build folder]     (build/ unless given)

Sums every step's own time (end - start: at -jN the steps overlap, so the sum is the work,
not the wall time) by kind and by top folder, and names the slowest steps. Read it after a
build into an empty folder: the log keeps only a step's last run, and a step that a
compiler cache answered costs next to nothing.
"""
import collections
import os
import sys


def kind_of(output):
    name = os.path.basename(output)
    if output.endswith(".gch") or "cmake_pch" in name:
        return "precompiled headers"
    if "_autogen" in output:
        if output.endswith(".o"):
            return "moc objects"
        return "moc/autogen steps"
    top = output.split("/", 1)[0]
    if output.endswith(".o"):
        if top == "tests":
            return "test objects"
        if top == "bench":
            return "benchmark objects"
        if top == "layers":
            return "layer programs (compile)"
        if top == "CMakeFiles" and "mv_pch_" in output:
            return "precompiled headers"
        return "program objects"
    if output.endswith(".a"):
        return "static archives"
    if top == "layers":
        return "layer programs (link)"
    if top == "bench":
        return "benchmark links"
    if top == "bin" or ".so" in name:
        # Test programs land in bin/ too; their names say which they are.
        if name.startswith("test_") or name.endswith("_tests") or name.startswith("publib_"):
            return "test links"
        return "program links"
    return "other"


def folder_of(output):
    parts = output.split("/")
    if parts[0] in ("app", "tests", "bench") and len(parts) > 2 and parts[1] not in ("CMakeFiles",):
        if parts[0] == "tests" and parts[1] == "app" and len(parts) > 3:
            return "/".join(parts[:3])
        return "/".join(parts[:2])
    return parts[0]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    last = {}
    with open(os.path.join(build, ".ninja_log")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            start, end, _mtime, output, cmd_hash = line.rstrip("\n").split("\t")
            # The log keeps earlier runs of a step until ninja tidies it: the last one counts.
            last[output] = (start, end, cmd_hash)
    steps = {}
    for output, (start, end, cmd_hash) in last.items():
        # A step with several outputs is logged once per output: count it once.
        steps[(cmd_hash, start)] = (int(end) - int(start), output)
    by_kind = collections.Counter()
    count_kind = collections.Counter()
    by_folder = collections.Counter()
    for ms, output in steps.values():
        k = kind_of(output)
        by_kind[k] += ms
        count_kind[k] += 1
        by_folder[folder_of(output)] += ms
    total = sum(by_kind.values())
    first = min(int(k[1]) for k in steps)
    end = max(int(k[1]) + v[0] for k, v in steps.items())
    print(f"{len(steps)} steps, {total / 60000:.1f} minutes of steps (their own times added up), "
          f"{(end - first) / 60000:.1f} minutes from the first step's start to the last one's end\n")
    print("| kind | steps | minutes | share |")
    print("|---|---:|---:|---:|")
    for k, ms in by_kind.most_common():
        print(f"| {k} | {count_kind[k]} | {ms / 60000:.1f} | {100 * ms / total:.0f} % |")
    print("\n| folder | minutes | share |")
    print("|---|---:|---:|")
    for k, ms in by_folder.most_common():
        print(f"| {k} | {ms / 60000:.1f} | {100 * ms / total:.0f} % |")
    print("\nslowest steps:")
    for ms, output in sorted(steps.values(), reverse=True)[:15]:
        print(f"  {ms / 1000:6.1f} s  {output}")


if __name__ == "__main__":
    main()
