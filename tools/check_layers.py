#!/usr/bin/env python3
"""Holds the sources under src/ to the layer order and to the rules that go with it.

    platform < screen < {charts, search, consult, settings, editor} < shell

A file may include files of its own layer or of lower ones ("folder/file.h", always with
the folder). Outside src/platform only the C++ standard library's headers may be included:
ncurses, SDL, libpng, zlib, chafa and every POSIX file or terminal header (unistd.h,
fcntl.h, sys/stat.h, termios.h, dirent.h ...) belong to the platform; the command-line
programs of the shell may also use the command-line parser and the JSON library (CLI11,
nlohmann-json), which touch no operating-system service. Within the platform, the
screen's libraries (SDL, chafa and its glib) are included only by the screen viewers in
src/platform/viewers/, the library that only the interactive program links, so that
qvz-batch never loads them. The status record of the current work, current_status, is
written only by shell/current_work.cpp.

Usage: check_layers.py SRC_DIR    (exit status 1 and one line per fault when any is found)
"""

import os
import re
import sys

LAYERS = {
    "platform": 0,
    "screen": 1,
    "charts": 2,
    "search": 2,
    "consult": 2,
    "settings": 2,
    "editor": 2,
    "shell": 3,
}

# Header-only libraries of the shell's command-line programs.
SHELL_LIBRARIES = {"CLI", "nlohmann"}

# The screen's libraries, and the one folder that may include them.
SCREEN_LIBRARIES = ("SDL", "chafa", "glib")
SCREEN_VIEWERS = "platform/viewers/"

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())

# The only file that writes current_status (and the one that defines it).
STATUS_WRITER = "shell/current_work.cpp"
STATUS_OWNER = {"shell/status.cpp", "shell/status.h", STATUS_WRITER}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Writes of the record: assignment, increment, a copy into one of its fields, its address.
FIELD = r'current_status(?:\s*\.\s*\w+(?:\s*\[[^\]]*\])*)?'
STATUS_WRITES = [
    re.compile(FIELD + r'\s*(?:[-+*/%&|^]|<<|>>)?=(?!=)'),
    re.compile(FIELD + r'\s*(?:\+\+|--)'),
    re.compile(r'(?:\+\+|--)\s*' + FIELD),
    re.compile(r'\b(?:str\w*cpy|str\w*cat|mem(?:cpy|move|set)|v?sn?printf|set_field)\s*\(\s*' + FIELD),
    re.compile(r'(?<![&\w)\]])&\s*' + FIELD),
    re.compile(r'(?<!const )\bstatus_record\s*&\s*\w+\s*=\s*current_status'),
]


def strip_comments(line, in_block):
    """The line without comments and string literals; and whether a block comment goes on."""
    out = []
    i = 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            i = end + 2
            in_block = False
        elif line.startswith("//", i):
            break
        elif line.startswith("/*", i):
            in_block = True
            i += 2
        elif line[i] == '"':
            j = i + 1
            while j < len(line) and line[j] != '"':
                j += 2 if line[j] == "\\" else 1
            out.append('""')
            i = j + 1
        else:
            out.append(line[i])
            i += 1
    return "".join(out), in_block


def layer_of(rel):
    return rel.split("/", 1)[0] if "/" in rel else None


def check_file(src, rel, faults):
    own = layer_of(rel)
    if own not in LAYERS:
        faults.append(f"{rel}: folder '{own or rel}' has no layer; give it one in tools/check_layers.py")
        return
    with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    in_block = False
    for number, raw in enumerate(lines, 1):
        m = INCLUDE.match(raw)
        if m:
            kind, name = m.groups()
            if kind == '"':
                target = layer_of(name)
                if target not in LAYERS:
                    faults.append(f"{rel}:{number}: include \"{name}\" names no layer's folder")
                elif LAYERS[target] > LAYERS[own]:
                    faults.append(f"{rel}:{number}: {own} may not include \"{name}\" ({target} is a higher layer)")
            elif own == "shell" and name.split("/")[0] in SHELL_LIBRARIES:
                pass
            elif own != "platform" and name not in STANDARD_HEADERS:
                faults.append(f"{rel}:{number}: <{name}> may be included only in src/platform")
            elif name.startswith(SCREEN_LIBRARIES) and not rel.startswith(SCREEN_VIEWERS):
                faults.append(f"{rel}:{number}: <{name}> may be included only in src/{SCREEN_VIEWERS}"
                              " (the screen viewers, which qvz-batch does not link)")
            continue
        code, in_block = strip_comments(raw, in_block)
        if "current_status" not in code:
            continue
        if own != "shell":
            faults.append(f"{rel}:{number}: current_status is the shell's; pass what is needed as arguments")
        elif rel not in STATUS_OWNER and any(p.search(code) for p in STATUS_WRITES):
            faults.append(f"{rel}:{number}: current_status is written only in {STATUS_WRITER}")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    src = argv[1]
    faults = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
                check_file(src, rel, faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
