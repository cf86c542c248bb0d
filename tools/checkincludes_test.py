#!/usr/bin/env python3
"""Test of checkincludes.py on a three-library tree: a links b, c stands alone."""
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkincludes  # noqa: E402

# file -> its includes, each with the problems expected of it (pieces of the messages)
TREE = {
    "src/a/a.h": [('"b/b.h"', [])],  # a links b
    "src/a/a.cpp": [('"a/a.h"', []),
                    ('"c/c.h"', ["qv_a includes c/c.h of qv_c, which it does not link"]),
                    ('"a.h"', ['"a.h" is written "a/a.h"']),
                    ('"../c/c.h"', ['"../c/c.h" is written "c/c.h"', "qv_a includes c/c.h of qv_c"]),
                    ("<c/c.h>", ["qv_a includes c/c.h of qv_c"]),
                    ('"nothere.h"', [])],  # not a library header: not judged
    "src/b/b.h": [('"a/a.h"', ["qv_b includes a/a.h of qv_a, which it does not link"])],  # one way only
    "src/b/b.cpp": [('"b/b.h"', [])],
    "src/c/c.h": [],  # qv_c: headers alone
    "tests/a/a_test.cpp": [('"a/a.h"', []), ('"b/b.h"', []), ('"c/c.h"', ["qv_a_tests includes c/c.h of qv_c"])],
}
TARGETS = {  # name -> (folder, sources, links); qv_a_images holds only a generated source
    "qv_a": ("src/a", [{"path": "src/a/a.cpp"}], ["qv_b"]),
    "qv_a_images": ("src/a", [{"path": "build/qrc_a.cpp", "isGenerated": True}], []),
    "qv_b": ("src/b", [{"path": "src/b/b.cpp"}], []),
    "qv_c": ("src/c", [], []),
    "qv_a_tests": ("tests/a", [{"path": "tests/a/a_test.cpp"}], ["qv_a", "qv_b"]),
}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class CheckIncludesTest(unittest.TestCase):
    def test_each_broken_include_is_reported_once_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as root:
            for path, includes in TREE.items():
                write(os.path.join(root, path), "".join(f"#include {i}\n" for i, _ in includes))
            reply = os.path.join(root, "build", ".cmake", "api", "v1", "reply")
            entries = []
            for name, (folder, sources, links) in TARGETS.items():
                target = {"name": name, "type": "STATIC_LIBRARY", "paths": {"source": folder},
                          "sources": sources,
                          "dependencies": [{"id": link} for link in links]}
                write(os.path.join(reply, f"target-{name}.json"), json.dumps(target))
                entries.append({"id": name, "name": name, "jsonFile": f"target-{name}.json"})
            write(os.path.join(reply, "codemodel-v2-0.json"),
                  json.dumps({"configurations": [{"targets": entries}]}))

            graph = checkincludes.Graph(root, checkincludes.codemodel(os.path.join(root, "build")))
            problems = checkincludes.check(graph)

        expected = [(path, line + 1, want) for path, includes in TREE.items()
                    for line, (_, wanted) in enumerate(includes) for want in wanted]
        for path, line, want in expected:
            found = [p for p in problems if p.startswith(f"{path}:{line}:") and want in p]
            self.assertEqual(len(found), 1, f"{path}:{line}: wanted \"{want}\" in {problems}")
        self.assertEqual(len(problems), len(expected), problems)


if __name__ == "__main__":
    unittest.main()
