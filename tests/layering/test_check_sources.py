"""scripts/check_sources.py on small checkouts of its own: each case is a
few files and the faults it must find (by a piece of their text), or none.

Usage: python3 test_check_sources.py PROJECT_ROOT
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(sys.argv.pop(1), "scripts"))
import check_sources  # noqa: E402

MODULE_X = {
    "src/platform/x/include/platform/x/a.h": "#pragma once\n",
    "src/platform/y/include/platform/y/b.h": "#pragma once\n",
}

CASES = [
    ("two headers that include each other",
     {"src/gfx/a.h": '#include "gfx/b.h"\n', "src/gfx/b.h": '#include "gfx/a.h"\n'},
     ["include circle: src/gfx/a -> src/gfx/b -> src/gfx/a"]),
    ("a.cpp includes b.h while b.cpp includes a.h",
     {"src/ui/a.h": "", "src/ui/a.cpp": '#include "scores/b.h"\n',
      "src/scores/b.h": "", "src/scores/b.cpp": '#include "ui/a.h"\n'},
     ["include circle: src/scores/b -> src/ui/a -> src/scores/b"]),
    ("a module's header pairs with the .cpp in the module's folder",
     dict(MODULE_X, **{
         "src/platform/x/a.cpp": '#include "platform/y/b.h"\n',
         "src/platform/y/b.cpp": '#include "platform/x/a.h"\n'}),
     ["include circle: src/platform/x/a -> src/platform/y/b -> src/platform/x/a"]),
    ("includes that run one way",
     {"src/ui/a.h": '#include "gfx/b.h"\n', "src/ui/a.cpp": '#include "ui/a.h"\n',
      "src/gfx/b.h": "", "src/gfx/b.cpp": '#include "gfx/b.h"\n'},
     []),
    ("an include spelled through a module's folders",
     dict(MODULE_X, **{
         "src/game/c.cpp": '#include "platform/x/include/platform/x/a.h"\n'}),
     ["src/game/c.cpp:1: platform/x/include/platform/x/a.h is spelled through"]),
    ("comments that name files",
     dict(MODULE_X, **{
         "src/game/c.cpp": "// as platform/x/a.h and docs/notes.md say,\n"
                           "/* with <zlib.h> (zlib.h) */\n#include <zlib.h>\n"
                           "// not gone/old.h nor old.cpp\n",
         "docs/notes.md": "",
         "tools/run.sh": "# runs tools/missing.py\necho '# tools/fake.sh'\n"}),
     ["src/game/c.cpp:4: the comment names gone/old.h",
      "src/game/c.cpp:4: the comment names old.cpp",
      "tools/run.sh:1: the comment names tools/missing.py"]),
    ("a file of the game named below the machine's interface",
     {"src/platform/dos/d.cpp": 'const char* kName = "MORLEX.HSC";\n',
      "src/app/e.cpp": 'const char* kName = "MORLEX.HSC";\n'},
     ["src/platform/dos/d.cpp: names a file of the game (MORLEX.HSC)"]),
]


def checkout(test, files):
    root = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, root)
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)
    return root


class CheckSources(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                faults, _ = check_sources.check(checkout(self, files))
                self.assertEqual(len(faults), len(expected), faults)
                for fault, piece in zip(sorted(faults), sorted(expected)):
                    self.assertIn(piece, fault)


if __name__ == "__main__":
    unittest.main()
