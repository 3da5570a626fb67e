#!/usr/bin/env python3
"""Checks that includes follow the layers: an engine area includes only itself and the areas below
it (the DEPS of its cc_engine_area line in engine/CMakeLists.txt, and theirs), the engine never
includes the game, and docs/architecture.md's layer table says the same.

    scripts/check-layering.py [SOURCE_ROOT]

Each break is one line naming the file, the line, the include and the rule; the exit status is 1
when there is any.
"""
import pathlib
import re
import sys

AREA_LINE = re.compile(r"^cc_engine_area\((\w+)([^)]*)\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
GAME_PREFIXES = ("game/", "Scripts/", "Autoplay/", "app/", "tests/", "support/", "bench/")


def areas_below(cmake_text):
    """Area -> the areas it names in DEPS, in order."""
    deps = {}
    for name, rest in AREA_LINE.findall(cmake_text):
        m = re.search(r"\bDEPS\b(.*?)(?:\bLIBS\b|$)", rest, re.S)
        deps[name] = m.group(1).split() if m else []
    return deps


def closure(area, deps):
    seen, todo = [], list(deps.get(area, []))
    while todo:
        d = todo.pop(0)
        if d not in seen:
            seen.append(d)
            todo.extend(deps.get(d, []))
    return seen


def doc_table(doc_text):
    """Area -> the areas the layer table of docs/architecture.md says it includes."""
    table = {}
    for line in doc_text.splitlines():
        m = re.match(r"^\|\s*`engine/(\w+)`\s*\|(.*)", line)
        if m:
            cells = [c.strip() for c in m.group(2).split("|")]
            # Columns: library, what it holds, areas it may include, libraries.
            if len(cells) >= 3:
                table[m.group(1)] = re.findall(r"`(\w+)`", cells[2])
    return table


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    deps = areas_below((root / "engine" / "CMakeLists.txt").read_text())
    problems = []
    for area in deps:
        allowed = set(closure(area, deps)) | {area}
        for path in sorted((root / "engine" / area).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".inl"):
                continue
            text = path.read_text(errors="replace")
            rel = path.relative_to(root)
            for m in INCLUDE.finditer(text):
                inc = m.group(1)
                line = text.count("\n", 0, m.start()) + 1
                if inc.startswith(GAME_PREFIXES):
                    problems.append(f'{rel}:{line}: includes "{inc}": the engine never includes the game, tests or tools')
                    continue
                im = re.match(r"engine/(\w+)/", inc)
                if im and im.group(1) not in allowed:
                    below = ", ".join(closure(area, deps)) or "no other area"
                    problems.append(f'{rel}:{line}: includes "{inc}": engine/{area} may include only itself and the areas '
                                    f"below it ({below}; engine/CMakeLists.txt)")
    doc = root / "docs" / "architecture.md"
    if doc.exists():
        table = doc_table(doc.read_text())
        for area, d in deps.items():
            if area not in table:
                problems.append(f"docs/architecture.md: the layer table has no row for engine/{area}")
            elif sorted(table[area]) != sorted(d):
                problems.append(f"docs/architecture.md: the layer table says engine/{area} builds on "
                                f"{', '.join(table[area]) or 'nothing'}; engine/CMakeLists.txt says {', '.join(d) or 'nothing'}")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layering: {len(problems)} include(s) or table rows break the layers", file=sys.stderr)
        return 1
    print(f"layering: {len(deps)} engine areas follow engine/CMakeLists.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
