#!/usr/bin/env python3
"""The layering the build declares, checked against the code.

Reads what every folio_library declared (<build>/folio_layering.txt: its files, include roots and
DEPS) and every #include in those files, and fails when

  * a file includes a header its library cannot see (a Platform framework including app code),
  * a file includes a header of another library that its library does not name in DEPS (directly:
    a library lists every library it includes, none reached only through another one),
  * a library names a library in DEPS that none of its files includes (outside libraries too, when
    their headers are known below),
  * inside the app, a tool (a file in a Tools/ folder) includes a controller (a header in a
    Controller/ folder), or a category (Category/) includes a tool.

Usage: check_layering.py <folio_layering.txt> [<source root>]
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Outside headers and the imported target that provides each, first match wins. Targets that have no
# headers of their own (the thread library, ICU's data) may be declared without being included.
OUTSIDE = [
    (re.compile(r"^(cairo\.h|cairo-[\w-]+\.h)$"), "PkgConfig::CAIRO"),
    (re.compile(r"^(pango/|hb\.h$|hb-[\w-]+\.h$|fontconfig/|ft2build\.h$|freetype/)"), "PkgConfig::PANGO"),
    (re.compile(r"^curl/"), "PkgConfig::CURL"),
    (re.compile(r"^qrencode\.h$"), "PkgConfig::QRENCODE"),
    (re.compile(r"^plist/"), "PkgConfig::PLIST"),
    (re.compile(r"^minizip/|^(unzip|zip)\.h$"), "PkgConfig::MINIZIP"),
    (re.compile(r"^opus/|^opus\.h$"), "PkgConfig::OPUS"),
    (re.compile(r"^SDL2?/|^SDL\.h$"), "PkgConfig::SDL2"),
    (re.compile(r"^(libavformat|libavcodec|libavutil|libswresample)/"), "PkgConfig::AVCODEC"),
    (re.compile(r"^httplib\.h$"), "PkgConfig::HTTPLIB"),
    (re.compile(r"^CLI/"), "CLI11::CLI11"),
    (re.compile(r"^png\.h$"), "PNG::PNG"),
    (re.compile(r"^jpeglib\.h$"), "JPEG::JPEG"),
    (re.compile(r"^gif_lib\.h$"), "GIF::GIF"),
    (re.compile(r"^zlib\.h$"), "ZLIB::ZLIB"),
    (re.compile(r"^sqlite3\.h$"), "SQLite::SQLite3"),
    (re.compile(r"^nlohmann/"), "nlohmann_json::nlohmann_json"),
    (re.compile(r"^openssl/(ssl|tls1|x509v3)\.h$"), "OpenSSL::SSL"),
    (re.compile(r"^openssl/"), "OpenSSL::Crypto"),
    (re.compile(r"^unicode/(regex|smpdtfmt|datefmt|timezone|calendar|gregocal|coll|tblcoll|ucol|ucal|udat|unum|numfmt|"
                r"msgfmt|translit|utrans|ucsdet|dtfmtsym|dtptngen|plurrule|selfmt|search|stsearch)\.h$"), "ICU::i18n"),
    (re.compile(r"^unicode/"), "ICU::uc"),
]
LINK_ONLY = {"Threads::Threads", "ICU::data"}


def outside_target(header):
    for pattern, target in OUTSIDE:
        if pattern.search(header):
            return target
    return None


def read_manifest(path):
    libs = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line:
            continue
        name, what, value = line.split(" ", 2)
        lib = libs.setdefault(name, {"roots": [], "deps": [], "files": [], "listfile": ""})
        if what == "listfile":
            lib["listfile"] = value
        else:
            lib[what].append(value)
    return libs


def includes(path):
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                out.append((number, m.group(1) == '"', m.group(2)))
    return out


def check(libs, source_root):
    problems = []
    owner = {}
    for name, lib in libs.items():
        for f in lib["files"]:
            owner[os.path.normpath(f)] = name
    all_roots = sorted({r for lib in libs.values() for r in lib["roots"]})
    classes_roots = [r for r in all_roots if os.path.basename(r) == "Classes"]

    def rel(p):
        return os.path.relpath(p, source_root) if source_root else p

    for name, lib in sorted(libs.items()):
        deps = set(lib["deps"])
        used = set()
        for f in lib["files"]:
            for number, quoted, header in includes(f):
                where = f"{rel(f)}:{number}"
                target = None
                if quoted:
                    local = os.path.normpath(os.path.join(os.path.dirname(f), header))
                    if os.path.isfile(local):
                        target = local
                if target is None:
                    for root in lib["roots"]:
                        candidate = os.path.normpath(os.path.join(root, header))
                        if os.path.isfile(candidate):
                            target = candidate
                            break
                if target is None:
                    hidden = [r for r in all_roots if r not in lib["roots"] and os.path.isfile(os.path.join(r, header))]
                    if hidden:
                        problems.append(f"{where}: {name} includes <{header}> from {rel(hidden[0])}/, "
                                        f"which {name} cannot see (its include roots: "
                                        f"{', '.join(rel(r) + '/' for r in lib['roots'])})")
                        continue
                    outside = outside_target(header)
                    if outside:
                        used.add(outside)
                        if outside not in deps:
                            problems.append(f"{where}: {name} includes <{header}> of {outside}, "
                                            f"which {name} does not declare in {rel(lib['listfile'])}")
                    continue
                problems.extend(app_rule(f, target, header, where, classes_roots))
                other = owner.get(target)
                if other is None or other == name:
                    continue
                used.add(other)
                if other not in deps:
                    problems.append(f"{where}: {name} includes <{header}> of {other}, "
                                    f"which {name} does not declare in {rel(lib['listfile'])}")
        for dep in sorted(deps - used):
            if dep in LINK_ONLY:
                continue
            if dep in libs or any(t == dep for _, t in OUTSIDE):
                problems.append(f"{rel(lib['listfile'])}: {name} declares {dep}, but none of its files includes it")
    return problems


def area_folders(path, roots):
    for root in roots:
        if os.path.commonpath([root, path]) == root:
            return os.path.relpath(path, root).split(os.sep)[:-1]
    return []


def app_rule(including, included, header, where, classes_roots):
    src = area_folders(os.path.normpath(including), classes_roots)
    dst = area_folders(included, classes_roots)
    if not src or not dst:
        return []
    if "Tools" in src and "Controller" in dst:
        return [f"{where}: a tool includes the controller <{header}>; tools stay below the screens "
                f"(ask the screen through an interface the tool declares)"]
    if "Category" in src and "Tools" in dst:
        return [f"{where}: a category includes the tool <{header}>; categories stay below the tools"]
    return []


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    libs = read_manifest(argv[1])
    source_root = os.path.abspath(argv[2]) if len(argv) > 2 else None
    problems = check(libs, source_root)
    for p in problems:
        print(p)
    count = sum(len(lib["files"]) for lib in libs.values())
    if problems:
        print(f"layering: {len(problems)} problem(s) in {len(libs)} libraries")
        return 1
    print(f"layering: {len(libs)} libraries, {count} files, every include declared")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
