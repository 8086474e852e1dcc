#!/usr/bin/env python3
"""The layer check finds each kind of fault in a small tree of its own, and passes a sound one."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def run_on(files):
    with tempfile.TemporaryDirectory() as src:
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)
        return done.returncode, done.stdout


SOUND = {
    "platform/files.cpp": "#include <unistd.h>\n#include <ncurses.h>\n#include \"platform/files.h\"\n",
    "platform/viewers/screen_viewers.cpp": "#include <SDL.h>\n#include <chafa.h>\n#include \"platform/console.h\"\n",
    "screen/menu.cpp": "#include <vector>\n#include \"platform/console.h\"\n#include \"screen/menu.h\"\n",
    "charts/control/xbar_r.cpp": "#include \"search/search.h\"\n#include \"settings/current_settings.h\"\n",
    "shell/current_work.cpp": "#include \"charts/chart_file.h\"\nvoid f() { current_status.chart_ready = 1; }\n",
    "shell/main_menu.cpp": "void g() { const status_record& c = current_status;\n"
                           "  if (c.valid_chart && current_status.chart_ready == 1) {}\n"
                           "  // current_status.chart_ready = 0 in a comment is no write\n}\n",
}


class LayerCheck(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        code, out = run_on(SOUND)
        self.assertEqual((code, out), (0, ""))

    def test_each_fault_is_named_with_its_line(self):
        cases = [
            ("screen/menu.cpp", "#include <cstdio>\n#include \"shell/status.h\"\n",
             "screen/menu.cpp:2: screen may not include \"shell/status.h\""),
            ("platform/dir.cpp", "#include \"screen/primitives.h\"\n",
             "platform/dir.cpp:1: platform may not include"),
            ("settings/options.cpp", "#include \"shell/current_work.h\"\n",
             "settings/options.cpp:1: settings may not include"),
            ("charts/chart_file.cpp", "#include <unistd.h>\n",
             "charts/chart_file.cpp:1: <unistd.h> may be included only in src/platform"),
            ("screen/hypertext.cpp", "#include <sys/stat.h>\n", "<sys/stat.h> may be included only"),
            ("search/search.cpp", "#include <SDL.h>\n", "<SDL.h> may be included only"),
            ("platform/graphics.cpp", "#include <SDL2/SDL.h>\n",
             "platform/graphics.cpp:1: <SDL2/SDL.h> may be included only in src/platform/viewers/"),
            ("platform/devices/graphics_show.cpp", "#include <chafa.h>\n", "only in src/platform/viewers/"),
            ("shell/main.cpp", "#  include <termios.h>\n", "<termios.h> may be included only"),
            ("consult/consult.cpp", "#include \"consult.h\"\n", "names no layer's folder"),
            ("tools/helper.cpp", "int x;\n", "folder 'tools' has no layer"),
            ("consult/consult.cpp", "int n() { return current_status.pattern_count; }\n",
             "consult/consult.cpp:1: current_status is the shell's"),
            ("shell/main_menu.cpp", "void h() {\n  current_status.search_state = search_state::none;\n}\n",
             "shell/main_menu.cpp:2: current_status is written only in shell/current_work.cpp"),
            ("shell/startup.cpp", "void h() { std::snprintf(current_status.chart_file, 20, \"x\"); }\n",
             "written only in"),
            ("shell/startup.cpp", "void h() { ++current_status.pattern_count; }\n", "written only in"),
            ("shell/startup.cpp", "void h() { read(&current_status.pattern_count); }\n", "written only in"),
            ("shell/startup.cpp", "void h() { status_record& s = current_status; }\n", "written only in"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel, text=text):
                tree = dict(SOUND)
                tree[rel] = text
                code, out = run_on(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
