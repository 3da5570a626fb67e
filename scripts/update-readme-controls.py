#!/usr/bin/env python3
"""Writes README.md's controls table from the game's key table (game/Scripts/Controls.cpp).

    scripts/update-readme-controls.py PRINT_CONTROLS [--check]

PRINT_CONTROLS is the built build/<dir>/scripts/cc_print_controls. With --check nothing is written;
the exit status is 1 (with the difference) when the README's table is not the generated one.
"""
import difflib
import pathlib
import subprocess
import sys

BEGIN = "<!-- controls: written by scripts/update-readme-controls.py from the key table -->"
END = "<!-- end of controls -->"


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--check"]
    check = "--check" in sys.argv[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    readme = pathlib.Path(__file__).resolve().parent.parent / "README.md"
    table = subprocess.run([args[0]], check=True, capture_output=True, text=True).stdout
    text = readme.read_text()
    if BEGIN not in text or END not in text:
        print(f"{readme}: the markers {BEGIN!r} and {END!r} are missing", file=sys.stderr)
        return 1
    head, rest = text.split(BEGIN, 1)
    old, tail = rest.split(END, 1)
    new = "\n" + table
    if check:
        if old == new:
            return 0
        print(f"{readme}: the controls table differs from the key table; run "
              f"scripts/update-readme-controls.py {args[0]}", file=sys.stderr)
        sys.stderr.writelines(difflib.unified_diff(old.splitlines(True), new.splitlines(True), "README.md", "key table"))
        return 1
    readme.write_text(head + BEGIN + new + END + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main())
