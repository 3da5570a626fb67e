#!/usr/bin/env python3
"""Lays out the web build's page files beside closedcity.js/.wasm/.data in OUT: index.html, the web
app manifest, the service worker (its cache named after the build's files, so a new build replaces
the old cache), and the home-screen icons, drawn by the desktop icon's own code (make-icon.py)
at each size. Usage: web-page.py SOURCE_ROOT OUT"""
import hashlib
import importlib.util
import os
import shutil
import sys


def load_icon_module(root):
    found = importlib.util.spec_from_file_location("make_icon", os.path.join(root, "scripts", "make-icon.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def draw_icon(icon, size, path):
    # The icon is drawn on its own 256-pixel grid; each output pixel averages 3x3 samples of it.
    n = 3
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    px = icon.pixel(int((x + (sx + 0.5) / n) * icon.SIZE / size), int((y + (sy + 0.5) / n) * icon.SIZE / size))
                    a = px[3]
                    for c in range(3):
                        acc[c] += px[c] * a
                    acc[3] += a
            alpha = acc[3]
            row.append(tuple(int(acc[c] / alpha) if alpha else 0 for c in range(3)) + (int(alpha / (n * n)),))
        rows.append(row)
    data = icon.png(size, size, rows)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web-page.py SOURCE_ROOT OUT")
    root, out = sys.argv[1], sys.argv[2]
    web = os.path.join(root, "web")
    icon = load_icon_module(root)
    icons = {"icon-192.png": 192, "icon-512.png": 512, "apple-touch-icon.png": 180, "favicon.png": 32}
    for name, size in icons.items():
        target = os.path.join(out, name)
        if not os.path.exists(target) or os.path.getmtime(target) < os.path.getmtime(os.path.join(root, "scripts", "make-icon.py")):
            draw_icon(icon, size, target)
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(web, name), os.path.join(out, name))
    # Everything the page needs offline; the cache's name changes with any of them.
    files = ["index.html", "manifest.webmanifest", "closedcity.js", "closedcity.wasm", "closedcity.data"] + sorted(icons)
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    with open(os.path.join(web, "sw.js"), encoding="utf-8") as f:
        sw = f.read()
    sw = sw.replace("@CACHE_NAME@", "closedcity-" + digest.hexdigest()[:16])
    sw = sw.replace("@FILES@", ", ".join('"./' + name + '"' for name in files))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(sw)


if __name__ == "__main__":
    main()
