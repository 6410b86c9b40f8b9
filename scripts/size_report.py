#!/usr/bin/env python3
"""The page's download, part by part, in gzip -9 bytes: the program
(juicebelt.wasm and its loader juicebelt.js; whatever the game makes at start
is inside it), the asset package (juicebelt.data, whole, and each file packed
in it, gathered by folder), and the page's own files. Every figure is what
`gzip -9` makes of that part on its own, so the parts of the package add up
to a little more than the package gzipped whole.

With --wasm the program's sections are listed too, and with --functions N
its N biggest functions (wabt's wasm-objdump); names need a program linked
with its function names kept: the page's link line with --profiling-funcs
added and another output file (the released program has no names).

Usage: size_report.py [PAGE_DIR] [--files] [--wasm] [--functions N] [--json FILE]
(PAGE_DIR: the browser build's page folder, default build/web/page)
"""
import argparse
import json
import pathlib
import re
import shutil
import subprocess
import sys

PROGRAM = ("juicebelt.wasm", "juicebelt.js")
PACKAGE = "juicebelt.data"
# Files beside the program that the page serves but the service worker does
# not cache (its readme) are left out of the page's part.
NOT_SERVED = {"README.md"}


def gzip9(data):
    out = subprocess.run(["gzip", "-9", "-n", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout
    return len(out)


def package_files(loader_text, package):
    """The files packed in the asset package: (path, bytes), from the loader's listing."""
    match = re.search(r'loadPackage\((\{"files":.*?\})\)', loader_text, re.S)
    if not match:
        raise SystemExit("size_report: no package listing in the loader")
    listing = json.JSONDecoder().raw_decode(match.group(1))[0]
    # The packager may write an offset as a float ("203000.0").
    return [(f["filename"], package[int(f["start"]):int(f["end"])]) for f in listing["files"]]


def group_of(path):
    """/assets/Textures/Pieces/apple.png -> Textures; /assets/SceneInfo.json -> tables and texts."""
    parts = path.strip("/").split("/")
    if len(parts) <= 2:
        return "(top-level files)"
    return parts[1]


def wasm_sections(wasm_file):
    tool = shutil.which("llvm-objdump-14") or shutil.which("llvm-objdump")
    if not tool:
        return []
    out = subprocess.run([tool, "-h", str(wasm_file)], stdout=subprocess.PIPE, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s", line)
        if m:
            rows.append((m.group(1), int(m.group(2), 16)))
    return rows


def wasm_functions(wasm_file):
    """(name, body bytes) of every function, from wabt's wasm-objdump."""
    tool = shutil.which("wasm-objdump")
    if not tool:
        raise SystemExit("size_report: --functions needs wasm-objdump (Debian: wabt)")
    out = subprocess.run([tool, "-x", "-j", "Code", str(wasm_file)], stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*- func\[\d+\] size=(\d+)(?: <(.*)>)?", line)
        if m:
            rows.append((m.group(2) or "(no name)", int(m.group(1))))
    return rows


def kb(n):
    return "%.1f" % (n / 1000.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("page_dir", nargs="?", default="build/web/page")
    ap.add_argument("--files", action="store_true", help="list every packed file")
    ap.add_argument("--wasm", action="store_true", help="list the program's sections")
    ap.add_argument("--functions", type=int, default=0, metavar="N", help="list the N biggest functions")
    ap.add_argument("--json", metavar="FILE", help="also write the figures as JSON")
    args = ap.parse_args()

    page = pathlib.Path(args.page_dir)
    for name in PROGRAM + (PACKAGE,):
        if not (page / name).is_file():
            raise SystemExit("size_report: no %s in %s (build the page first: scripts/build_web.sh)" % (name, page))

    rows = []  # (part, raw, gz)
    figures = {"program": {}, "package": {}, "groups": {}, "files": {}, "page": {}}
    for name in PROGRAM:
        data = (page / name).read_bytes()
        figures["program"][name] = (len(data), gzip9(data))
    package = (page / PACKAGE).read_bytes()
    figures["package"][PACKAGE] = (len(package), gzip9(package))
    packed = package_files((page / "juicebelt.js").read_text(encoding="utf-8", errors="replace"), package)
    for path, data in packed:
        raw, gz = len(data), gzip9(data)
        figures["files"][path] = (raw, gz)
        g = figures["groups"].setdefault(group_of(path), [0, 0, 0])
        g[0] += 1
        g[1] += raw
        g[2] += gz
    known = set(PROGRAM) | {PACKAGE} | NOT_SERVED
    for f in sorted(page.rglob("*")):
        rel = f.relative_to(page).as_posix()
        if f.is_file() and rel not in known:
            data = f.read_bytes()
            figures["page"][rel] = (len(data), gzip9(data))

    program_gz = sum(gz for _, gz in figures["program"].values())
    package_gz = figures["package"][PACKAGE][1]
    page_gz = sum(gz for _, gz in figures["page"].values())

    print("| part | raw bytes | gzip -9 bytes | gzip -9 KB |")
    print("|---|---:|---:|---:|")
    for name, (raw, gz) in figures["program"].items():
        print("| program: %s | %d | %d | %s |" % (name, raw, gz, kb(gz)))
    raw, gz = figures["package"][PACKAGE]
    print("| asset package: %s (whole) | %d | %d | %s |" % (PACKAGE, raw, gz, kb(gz)))
    for group, (n, raw, gz) in sorted(figures["groups"].items(), key=lambda kv: -kv[1][2]):
        print("| &nbsp; assets/%s (%d files, each on its own) | %d | %d | %s |" % (group, n, raw, gz, kb(gz)))
    print("| **program + asset package** | | **%d** | **%s** |" % (program_gz + package_gz, kb(program_gz + package_gz)))
    for name, (raw, gz) in figures["page"].items():
        print("| page: %s | %d | %d | %s |" % (name, raw, gz, kb(gz)))
    print("| page files in all | | %d | %s |" % (page_gz, kb(page_gz)))
    print("| everything served | | %d | %s |" % (program_gz + package_gz + page_gz,
                                                kb(program_gz + package_gz + page_gz)))

    if args.files:
        print()
        print("| packed file | raw bytes | gzip -9 bytes |")
        print("|---|---:|---:|")
        for path, (raw, gz) in sorted(figures["files"].items(), key=lambda kv: -kv[1][1]):
            print("| %s | %d | %d |" % (path, raw, gz))
    if args.wasm:
        print()
        print("| wasm section | bytes |")
        print("|---|---:|")
        for name, size in wasm_sections(page / "juicebelt.wasm"):
            print("| %s | %d |" % (name, size))
    if args.functions > 0:
        funcs = sorted(wasm_functions(page / "juicebelt.wasm"), key=lambda r: -r[1])
        print()
        print("| function (%d in all, %d bytes of code) | bytes |" % (len(funcs), sum(s for _, s in funcs)))
        print("|---|---:|")
        for name, size in funcs[:args.functions]:
            print("| %s | %d |" % (name.replace("|", "\\|"), size))
    if args.json:
        figures["totals"] = {"program": program_gz, "package": package_gz, "page": page_gz}
        pathlib.Path(args.json).write_text(json.dumps(figures, indent=1) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
