#!/usr/bin/env python3
"""Every system header and library a build used comes from a package the project installs.

Reads the headers each compile read (ninja's dependency log, or the compiler's *.d files for other
generators) and the libraries on every link line, asks dpkg which Debian package owns each file (one
query for all of them), and fails for a file whose package scripts/packages.txt neither lists nor
pulls in through its dependencies (Depends and Pre-Depends, recursively, as installed here). Such a
file is found on this machine only because something else installed it: on a fresh machine the
build would not find it.

Usage: check_packages.py <build dir> <packages.txt> [<ninja>]
"""
import glob
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

SYSTEM_PREFIXES = ("/usr/", "/lib/", "/lib64/", "/opt/")
LIBRARY = re.compile(r"\.(so(\.\d+)*|a)$")


def listed_packages(path):
    out = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            out.append(line)
    return out


def is_system(path):
    return path.startswith(SYSTEM_PREFIXES)


def headers_from_ninja(build, ninja):
    out = subprocess.run([ninja, "-C", build, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    files = set()
    for line in out.splitlines():
        if line.startswith("    "):
            p = line.strip()
            if os.path.isabs(p) and is_system(p):
                files.add(os.path.normpath(p))
    return files


def headers_from_depfiles(build):
    files = set()
    for d in glob.glob(os.path.join(build, "**", "*.d"), recursive=True):
        text = open(d, encoding="utf-8", errors="replace").read().replace("\\\n", " ")
        for token in text.split():
            if token.endswith(":"):
                continue
            if os.path.isabs(token) and is_system(token):
                files.add(os.path.normpath(token))
    return files


def compiler_library_dirs(compiler):
    try:
        out = subprocess.run([compiler, "-print-search-dirs"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return []
    for line in out.splitlines():
        if line.startswith("libraries: ="):
            return [os.path.normpath(p) for p in line[len("libraries: ="):].split(":") if p]
    return []


def libraries_from_links(build, ninja):
    out = subprocess.run([ninja, "-C", build, "-t", "commands"], capture_output=True, text=True, check=True).stdout
    files = set()
    search_cache = {}
    for command in out.splitlines():
        for part in command.split("&&"):
            try:
                tokens = shlex.split(part)
            except ValueError:
                continue
            if not tokens or "-c" in tokens or "-o" not in tokens:
                continue
            compiler = tokens[0]
            if not re.search(r"(c\+\+|g\+\+|gcc|cc|clang\+\+|clang)(-\d+)?$", os.path.basename(compiler)):
                continue
            dirs = [t[2:] for t in tokens if t.startswith("-L")]
            for t in tokens:
                if os.path.isabs(t) and LIBRARY.search(t) and is_system(t):
                    files.add(os.path.normpath(t))
                elif t.startswith("-l") and len(t) > 2:
                    if compiler not in search_cache:
                        search_cache[compiler] = compiler_library_dirs(compiler)
                    found = find_library(t[2:], dirs + search_cache[compiler])
                    if found and is_system(found):
                        files.add(found)
    return files


def find_library(name, dirs):
    for d in dirs:
        for candidate in (f"lib{name}.so", f"lib{name}.a"):
            p = os.path.normpath(os.path.join(d, candidate))
            if os.path.exists(p):
                return p
    return None


def path_variants(path):
    """The names dpkg may know a file by: as given, across the /usr merge, and its real path."""
    out = [path]
    if path.startswith("/usr/lib/"):
        out.append(path[len("/usr"):])
    elif path.startswith("/lib/"):
        out.append("/usr" + path)
    real = os.path.realpath(path)
    if real != path:
        out.append(real)
        if real.startswith("/usr/lib/"):
            out.append(real[len("/usr"):])
        elif real.startswith("/lib/"):
            out.append("/usr" + real)
    return out


def owners(paths):
    """dpkg -S for every path at once: {path: {package, ...}}."""
    found = defaultdict(set)
    paths = sorted(paths)
    for i in range(0, len(paths), 400):
        chunk = paths[i:i + 400]
        out = subprocess.run(["dpkg-query", "-S", *chunk], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if ": " not in line:
                continue
            packages, path = line.split(": ", 1)
            if path not in chunk:
                continue  # a pattern match on a longer path
            for p in packages.split(","):
                found[path].add(p.strip().split(":")[0])
    return found


def installed_graph():
    """{package: [[alternative, ...], ...]} of what each installed package depends on, and the
    packages that provide each virtual name."""
    fmt = "${Package}\t${Status}\t${Provides}\t${Depends}\t${Pre-Depends}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", fmt], capture_output=True, text=True, check=True).stdout
    depends = {}
    provides = defaultdict(set)

    def names(field):
        groups = []
        for group in field.split(","):
            alternatives = []
            for alt in group.split("|"):
                alt = re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", alt).strip()
                if alt:
                    alternatives.append(alt.split(":")[0])
            if alternatives:
                groups.append(alternatives)
        return groups

    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) < 5 or "installed" not in fields[1].split():
            continue
        name = fields[0]
        for group in names(fields[2]):
            for p in group:
                provides[p].add(name)
        depends[name] = names(fields[3]) + names(fields[4])
    return depends, provides


def pulled_in(listed, depends, provides):
    allowed = set()
    todo = list(listed)
    while todo:
        name = todo.pop()
        candidates = {name} | provides.get(name, set())
        for p in candidates:
            if p in allowed or p not in depends:
                continue
            allowed.add(p)
            for group in depends[p]:
                todo.extend(group)
    return allowed


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    build, packages_txt = os.path.abspath(argv[1]), argv[2]
    ninja = argv[3] if len(argv) > 3 else "ninja"
    if os.path.exists(os.path.join(build, "build.ninja")):
        used = headers_from_ninja(build, ninja) | headers_from_depfiles(build)
        used |= libraries_from_links(build, ninja)
    else:
        used = headers_from_depfiles(build)
    if not used:
        print(f"packages: no compile or link of {build} recorded yet; build it first")
        return 1

    variants = {p: path_variants(p) for p in used}
    owned = owners({v for vs in variants.values() for v in vs})
    depends, provides = installed_graph()
    listed = listed_packages(packages_txt)
    allowed = pulled_in(listed, depends, provides)

    missing = defaultdict(list)
    unowned = []
    for path in sorted(used):
        # the package of the name the build used (a development symlink's, not its target's)
        packages = next((owned[v] for v in variants[path] if owned.get(v)), set())
        if not packages:
            unowned.append(path)
        elif not packages & allowed:
            missing[", ".join(sorted(packages))].append(path)

    for package, paths in sorted(missing.items()):
        more = f" and {len(paths) - 1} more" if len(paths) > 1 else ""
        print(f"{package}: the build used {paths[0]}{more}, but {packages_txt} neither lists "
              f"{package} nor a package that pulls it in")
    for path in unowned:
        print(f"(no package): the build used {path}, which no Debian package installed")
    if missing or unowned:
        return 1
    print(f"packages: {len(used)} system headers and libraries, each from a listed package or one it pulls in")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
