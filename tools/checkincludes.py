#!/usr/bin/env python3
"""Checks that the include graph follows the link graph, from the targets CMake configured.

A file of library A may include only headers of A and of the libraries A links (directly or through
them), and names each header by its path below src/ ("vbscript/engine.h"). The targets, their sources,
folders and link dependencies come from CMake's file API (the build folder's codemodel reply), so the
CMakeLists are the one source of truth for the link graph.

    checkincludes.py --source <checkout> --build <build folder> [--cmake <cmake>]
Exits 0 when every include follows the rules, 1 with one line per offending include otherwise.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
HEADER_ENDINGS = (".h", ".hpp")


def codemodel(build, cmake="cmake"):
    """The codemodel reply's targets, configuring once more when the reply is not there yet (the query
    is written by the first configure, and CMake answers it from the next one on)."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
    if not indexes:
        subprocess.run([cmake, build], check=True, stdout=subprocess.DEVNULL)
        indexes = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
    if not indexes:
        sys.exit(f"checkincludes: no codemodel reply in {reply}")
    with open(max(indexes, key=os.path.getmtime)) as f:
        configuration = json.load(f)["configurations"][0]
    targets = {}
    for entry in configuration["targets"]:
        with open(os.path.join(reply, entry["jsonFile"])) as f:
            targets[entry["id"]] = json.load(f)
    return targets


class Graph:
    def __init__(self, source, targets):
        self.source = source
        self.src = os.path.join(source, "src")
        self.names = {tid: t["name"] for tid, t in targets.items()}
        self.uses = {t["name"]: {self.names[d["id"]] for d in t.get("dependencies", [])}
                     for t in targets.values()}
        self.folder_targets = {}  # folder below the checkout -> targets defined there
        self.sources = {}  # file below the checkout -> targets compiling it
        for t in targets.values():
            listed = t.get("sources", [])
            own = [s["path"] for s in listed if not s.get("isGenerated") and not os.path.isabs(s["path"])]
            if t["type"] == "UTILITY" or (listed and not own):
                continue  # copies, compiled resources; a library of headers alone stays
            self.folder_targets.setdefault(t["paths"]["source"], set()).add(t["name"])
            for path in own:
                self.sources.setdefault(path, set()).add(t["name"])

    def owners(self, path):
        """The targets a file under src/ belongs to: those compiling it or its .cpp of the same name,
        else every target of the deepest folder holding it."""
        stem = os.path.splitext(path)[0]
        for candidate in (path, stem + ".cpp"):
            if candidate in self.sources:
                return self.sources[candidate]
        folder = os.path.dirname(path)
        while folder and folder not in self.folder_targets:
            folder = os.path.dirname(folder)
        return self.folder_targets.get(folder, set())

    def resolve(self, includer, kind, name):
        """The header an include names, below the checkout, when it is one of the libraries' headers."""
        if kind == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
            if os.path.isfile(os.path.join(self.source, beside)):
                return beside if beside.startswith("src" + os.sep) else None
        below = os.path.normpath(os.path.join("src", name))
        return below if os.path.isfile(os.path.join(self.source, below)) else None


def check(graph):
    files = set(graph.sources)
    for folder, _, names in os.walk(graph.src):
        for n in names:
            if n.endswith(HEADER_ENDINGS):
                files.add(os.path.relpath(os.path.join(folder, n), graph.source))
    problems = []
    for path in sorted(files):
        users = graph.sources.get(path) or graph.owners(path)
        if not users or not path.endswith(HEADER_ENDINGS + (".cpp", ".cc", ".c")):
            continue
        with open(os.path.join(graph.source, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            kind, name = match.group(1), match.group(2)
            header = graph.resolve(path, kind, name)
            if header is None:
                continue
            line = text.count("\n", 0, match.start()) + 1
            written = os.path.relpath(header, "src")
            if name != written:
                problems.append(f'{path}:{line}: "{name}" is written "{written}"')
            owners = graph.owners(header)
            # A file compiled by several targets must be right for each; a header no target names is
            # right when one of its folder's targets may include what it includes.
            breaking = [user for user in sorted(users) if owners and not owners & ({user} | graph.uses[user])]
            if breaking and (path in graph.sources or len(breaking) == len(users)):
                problems.append(f"{path}:{line}: {'/'.join(breaking)} includes {written} of "
                                f"{'/'.join(sorted(owners))}, which it does not link")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake", help="the cmake that configured the build folder")
    args = parser.parse_args()
    graph = Graph(os.path.abspath(args.source), codemodel(os.path.abspath(args.build), args.cmake))
    problems = check(graph)
    for p in problems:
        print(p)
    print(f"checkincludes: {len(problems)} includes break the rules" if problems
          else "checkincludes: every include follows the link graph")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
