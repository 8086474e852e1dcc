#!/usr/bin/env python3
"""Checks the paragraph files in data/ against the rules of the screens that show them.

Usage: tools/check_paragraphs.py [data-dir]

Every file: first token begins with "@", at most 100 paragraphs, names of at most
49 characters and unique, text lines of at most 97 characters, plain ASCII without
tabs or carriage returns, no text line beginning with "@".

Every link ("#m...#m", "#t...#t") is closed, names its target file, and a "#m"
target exists (paragraphs of mlox_man.pgh other than MANUAL_CONTENTS are not
linked). No "#s" command links. A line holds at most 72 characters once the
marks are removed (the viewer cuts longer lines).

The screen texts named in SCREENS below are checked for presence, their row limit,
their width and the keys their screens switch on.
"""
import os
import re
import sys

MAX_PARAGRAPHS = 100
MAX_NAME = 49
MAX_LINE = 97
MAX_SHOWN = 72          # a processed viewer line
BOX_WIDTH = 76          # a centred paragraph box: frame + 2 blanks each side

# name: (file, max lines, max width, keys)
#   keys: None, or a list of the first characters rows must carry, in order
#   ("*" = any key; the list is the exact row count when given).
SCREENS = {
    # main menu; the status panel is 35 wide at column 4, so the response box
    # starts at column 49 and its rows may be 30 wide.
    "TOP_MENU_RESPONSES": ("mlox_scr", 12, 29, None),
    "TOP_MENU_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "FIND_PAT_MENU": ("mlox_scr", 6, 34, list("123456")),
    "FIND_PAT_TEXT": ("mlox_scr", 2, 34, None),
    "FIND_PAT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "view_in_control_chart": ("mlox_scr", 25, BOX_WIDTH, None),
    "Next Version": ("mlox_scr", 25, BOX_WIDTH, None),
    # file-name entry and file picker
    "get_fname help": ("mlox_scr", 10, MAX_SHOWN, None),
    "get_fname help1": ("mlox_scr", 900, MAX_SHOWN, None),
    # chart-type dialog: header + items share the width left of column 80
    "TOP_CHART_MENU": ("mlox_scr", 5, 30, None),
    "TOP_CHART_TEXT": ("mlox_scr", 2, 29, None),
    "TOP_CHART_HELP": ("mlox_scr", 28, MAX_SHOWN, None),
    "CHART_MENU_RESPONSES": ("mlox_scr", 11, 32, list("ABCDEFGHIJ")),
    "CHART_MENU_TEXT": ("mlox_scr", 2, 26, None),
    "CHART_MENU_HELP": ("mlox_scr", 16, MAX_SHOWN, None),
    "DIAGRAM_MENU_RESPONSES": ("mlox_scr", 8, 32, list("ABCDEFGH")),
    "DIAGRAM_MENU_TEXT": ("mlox_scr", 2, 24, None),
    "DIAGRAM_MENU_HELP": ("mlox_scr", 16, MAX_SHOWN, None),
    "DATA_TYPE_TEXT": ("mlox_scr", 2, 24, None),
    "DATA_TYPE_MENU": ("mlox_scr", 2, 30, list("12")),
    "DATA_TYPE_HELP": ("mlox_scr", 12, MAX_SHOWN, None),
    "SAMPLE_SIZE_TEXT": ("mlox_scr", 2, 24, None),
    "SAMPLE_SIZE_MENU": ("mlox_scr", 2, 30, list("12")),
    "SAMPLE_SIZE_HELP": ("mlox_scr", 10, MAX_SHOWN, None),
    "SAMPLE_CARDINALITY_TEXT": ("mlox_scr", 3, 24, None),
    "SAMPLE_CARDINALITY_MENU": ("mlox_scr", 3, 30, list("123")),
    "SAMPLE_CARDINALITY_HELP": ("mlox_scr", 10, MAX_SHOWN, None),
    "DEFECT_TEXT": ("mlox_scr", 2, 24, None),
    "DEFECT_MENU": ("mlox_scr", 2, 30, list("12")),
    "DEFECT_HELP": ("mlox_scr", 12, MAX_SHOWN, None),
    # pattern views and consultation: header at column 4, items 39 wide
    "CONSULT_TEXT": ("mlox_scr", 2, 26, None),
    "CONSULT_HELP": ("mlox_scr", 13, MAX_SHOWN, None),
    "VIEW_TEXT": ("mlox_scr", 2, 26, None),
    "VIEW_HELP": ("mlox_scr", 75, MAX_SHOWN, None),
    "conclusion_1": ("mlox_scr", 25, BOX_WIDTH, None),
    "investigate_1": ("mlox_scr", 25, BOX_WIDTH, None),
    "investigate_2": ("mlox_scr", 25, BOX_WIDTH, None),
    "investigate_3": ("mlox_scr", 25, BOX_WIDTH, None),
    "banner_2": ("mlox_scr", 25, BOX_WIDTH, None),
    # options: status block 36 wide at column 6, so items start at column 52
    "OPTION_MENU": ("mlox_scr", 17, 26, list("ABCDEFGHIJKLMNOPR")),
    "OPTION_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "CL_TEXT": ("mlox_scr", 5, 30, None),
    "CL_MENU": ("mlox_scr", 8, 24, list("ABCD")),
    "CL_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "OD_TEXT": ("mlox_scr", 5, 30, None),
    "OD_MENU": ("mlox_scr", 5, 24, list("ABCD")),
    "OD_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "FONT_TEXT": ("mlox_scr", 4, 30, None),
    "FONT_MENU": ("mlox_scr", 5, 24, list("ABCDE")),
    "FONT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "FONTSIZE_TEXT": ("mlox_scr", 4, 30, None),
    "FONTSIZE_MENU": ("mlox_scr", 12, 24, None),
    "FONTSIZE_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "TEXT_TEXT": ("mlox_scr", 4, 30, None),
    "TEXT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    # printer: status block 38 wide at column 4, so items start at column 52
    "PRINT_MENU": ("mlox_scr", 10, 27, list("12345678")),
    "PRINT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "TYPE_PRINTER_TEXT": ("mlox_scr", 2, 27, None),
    "TYPE_PRINTER_MENU": ("mlox_scr", 9, 27, list("ABCDEFGHI")),
    "TYPE_PRINTER_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "ORIENT_TEXT": ("mlox_scr", 4, 28, None),
    "ORIENT_MENU": ("mlox_scr", 9, 27, list("ABC")),
    "ORIENT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "DPI_TEXT": ("mlox_scr", 4, 28, None),
    "DPI_MENU": ("mlox_scr", 9, 27, list("ABC")),
    "DPI_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    "PORT_TEXT": ("mlox_scr", 4, 28, None),
    "PORT_MENU": ("mlox_scr", 5, 27, list("ABCD")),
    "PORT_HELP": ("mlox_scr", 900, MAX_SHOWN, None),
    # file manager: items at column 35 without a header
    "EDIT_TEXT": ("mlox_scr", 2, 34, None),
    "EDIT_MENU": ("mlox_scr", 7, 34, list("123456R")),
    "EDIT_HELP": ("mlox_scr", 25, MAX_SHOWN, None),
}

# Display names copied from an item after its "X. " prefix into a record field.
NAME_FIELDS = {  # paragraph: (field room without terminator, {key: required name})
    "FONT_MENU": (18, {"A": "8x8 bit mapped", "B": "Stroked triplex"}),
    "TYPE_PRINTER_MENU": (39, {"A": "Epson FX/IBM Pro Printer"}),
    "ORIENT_MENU": (39, {"A": "Half Page"}),
    "DPI_MENU": (39, {"A": "75 dpi", "B": "150 dpi", "C": "300 dpi"}),
    "PORT_MENU": (9, {"A": "LPT1"}),
    "CL_MENU": (20, {"A": "TABLE", "B": "SIGMA(N)", "C": "SIGMA(N-1)", "D": "User Defined"}),
    "OD_MENU": (20, {"A": "NONE", "B": "2 SIGMA", "C": "3 SIGMA", "D": "4 SIGMA"}),
}

# A menu with a header: the response box starts 10 columns right of the header's
# widest row, and its frame must end by column 80: header + items <= 69 - column.
PAIRS = [  # (header, items, column of the header text)
    ("TOP_CHART_TEXT", "TOP_CHART_MENU", 10),
    ("CHART_MENU_TEXT", "CHART_MENU_RESPONSES", 11),
    ("DIAGRAM_MENU_TEXT", "DIAGRAM_MENU_RESPONSES", 13),
    ("DATA_TYPE_TEXT", "DATA_TYPE_MENU", 15),
    ("SAMPLE_CARDINALITY_TEXT", "SAMPLE_CARDINALITY_MENU", 15),
    ("DEFECT_TEXT", "DEFECT_MENU", 15),
    ("SAMPLE_SIZE_TEXT", "SAMPLE_SIZE_MENU", 15),
    ("CL_TEXT", "CL_MENU", 15),
    ("OD_TEXT", "OD_MENU", 15),
    ("FONT_TEXT", "FONT_MENU", 15),
    ("FONTSIZE_TEXT", "FONTSIZE_MENU", 15),
    ("TEXT_TEXT", "FONT_MENU", 15),
    ("TYPE_PRINTER_TEXT", "TYPE_PRINTER_MENU", 15),
    ("ORIENT_TEXT", "ORIENT_MENU", 14),
    ("DPI_TEXT", "DPI_MENU", 14),
    ("PORT_TEXT", "PORT_MENU", 14),
]

SCREEN_FILES = ("mlox_scr", "qvzpaper")

LINK = re.compile(r"#([mst])")


def parse(path):
    """Returns ([(name, [lines])], [errors]) following the indexer's reading rules."""
    errors = []
    with open(path, "rb") as f:
        raw = f.read()
    if b"\r" in raw:
        errors.append("carriage return in file")
    if b"\t" in raw:
        errors.append("tab in file")
    try:
        text = raw.decode("ascii")
    except UnicodeDecodeError as e:
        errors.append(f"not plain ASCII: {e}")
        text = raw.decode("latin-1")
    if text and not text.endswith("\n"):
        errors.append("last line has no line end")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    i = 0
    while i < len(lines) and lines[i].strip() == "":
        i += 1
    if i == len(lines) or not lines[i].lstrip().startswith("@"):
        errors.append('first token does not begin with "@"')
        return [], errors
    i += 1
    paragraphs = []
    while i < len(lines):
        name = lines[i].rstrip(" ")
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("@"):
            body.append(lines[i])
            i += 1
        i += 1  # the next separator
        paragraphs.append((name, body))
    return paragraphs, errors


def strip_links(line):
    """Returns (shown text, [(type, display, target, file)], error or None)."""
    out, links, pos = "", [], 0
    while True:
        m = LINK.search(line, pos)
        if not m:
            out += line[pos:]
            return out, links, None
        out += line[pos:m.start()]
        close = LINK.search(line, m.end())
        if not close:
            return out, links, "link without closing mark"
        content = line[m.end():close.start()]
        fields = content.split(";")
        display = fields[0]
        target = fields[1] if len(fields) > 1 and fields[1] else display
        tfile = fields[2] if len(fields) > 2 else ""
        links.append((m.group(1), display, target, tfile))
        out += display
        pos = close.end()


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    files = sorted(f for f in os.listdir(data) if f.endswith(".pgh"))
    problems = []
    contents = {}
    for f in files:
        paragraphs, errors = parse(os.path.join(data, f))
        problems += [f"{f}: {e}" for e in errors]
        contents[f[:-4]] = paragraphs
        if len(paragraphs) > MAX_PARAGRAPHS:
            problems.append(f"{f}: {len(paragraphs)} paragraphs (at most {MAX_PARAGRAPHS})")
        seen = set()
        for name, body in paragraphs:
            if not name:
                problems.append(f"{f}: empty paragraph name")
            if name.startswith("@"):
                problems.append(f"{f}: two separator lines in a row before {name!r}")
            if len(name) > MAX_NAME:
                problems.append(f"{f}: name {name!r} longer than {MAX_NAME}")
            if name in seen:
                problems.append(f"{f}: name {name!r} twice")
            seen.add(name)
            for n, line in enumerate(body, 1):
                where = f"{f}: {name!r} line {n}"
                if len(line) > MAX_LINE:
                    problems.append(f"{where}: {len(line)} characters (at most {MAX_LINE})")
                if line.startswith("@"):
                    problems.append(f"{where}: begins with @")
                if chr(254) in line:
                    problems.append(f"{where}: holds the disabled-item mark")

    names = {base: {n: b for n, b in ps} for base, ps in contents.items()}

    for base, ps in contents.items():
        for name, body in ps:
            for n, line in enumerate(body, 1):
                where = f"{base}.pgh: {name!r} line {n}"
                shown, links, err = strip_links(line)
                if err:
                    problems.append(f"{where}: {err}")
                if links and len(shown) > MAX_SHOWN:
                    problems.append(f"{where}: {len(shown)} characters shown (at most {MAX_SHOWN})")
                for kind, display, target, tfile in links:
                    if kind == "s":
                        problems.append(f"{where}: command link")
                        continue
                    if kind == "t":
                        continue
                    if not tfile:
                        # menus that show their help from memory have no index to
                        # fall back on, so the screen texts always name the file
                        if base in SCREEN_FILES:
                            problems.append(f"{where}: link {display!r} names no target file")
                            continue
                        tfile = base + ".pgh"
                    tbase = tfile.split(".")[0][:8]
                    if base in SCREEN_FILES and tbase == "mlox_man" and target != "MANUAL_CONTENTS":
                        problems.append(f"{where}: manual link to {target!r}")
                    elif tbase in names and target not in names[tbase]:
                        problems.append(f"{where}: link target {target!r} not in {tfile}")
                    elif tbase not in names:
                        print(f"note: {where}: {tfile} not present; link to {target!r} not checked")

    for name, (base, max_lines, max_width, keys) in SCREENS.items():
        body = names.get(base, {}).get(name)
        if body is None:
            problems.append(f"{base}.pgh: paragraph {name!r} missing")
            continue
        if len(body) > max_lines:
            problems.append(f"{name!r}: {len(body)} lines (at most {max_lines})")
        if not body:
            problems.append(f"{name!r}: no lines")
        for n, line in enumerate(body, 1):
            shown = strip_links(line)[0]
            if len(shown) > max_width:
                problems.append(f"{name!r} line {n}: {len(shown)} wide (at most {max_width})")
        if keys is not None:
            got = [line[:1] for line in body]
            if got != keys:
                problems.append(f"{name!r}: keys {''.join(got)!r}, expected {''.join(keys)!r}")

    body = names.get("mlox_scr", {}).get("TOP_MENU_RESPONSES", [])
    got = [line[:1] for line in body]
    if got[:6] != list("ABCDEF"):
        problems.append("TOP_MENU_RESPONSES: first six keys are not A to F")
    for k in "GHIJq":
        if k not in got[6:]:
            problems.append(f"TOP_MENU_RESPONSES: no item with key {k!r}")

    body = names.get("mlox_scr", {}).get("FONTSIZE_MENU", [])
    sizes = []
    for line in body:
        m = re.match(r"\s*(\d+)", line)
        if m:
            sizes.append(int(m.group(1)))
    if sizes != list(range(11)):
        problems.append(f"FONTSIZE_MENU: sizes {sizes}, expected 0 to 10")

    for name, (room, required) in NAME_FIELDS.items():
        body = names.get("mlox_scr", {}).get(name, [])
        for line in body:
            label = line[3:].rstrip()
            if line[1:3] != ". ":
                problems.append(f"{name!r}: item {line!r} lacks the 'X. ' prefix")
            if len(label) > room:
                problems.append(f"{name!r}: {label!r} longer than {room}")
            want = required.get(line[:1])
            if want is not None and label != want:
                problems.append(f"{name!r}: item {line[:1]} reads {label!r}, expected {want!r}")

    scr = names.get("mlox_scr", {})
    for head, items, column in PAIRS:
        wt = max((len(x) for x in scr.get(head, [])), default=0)
        wr = max((len(x) for x in scr.get(items, [])), default=0)
        if wt + wr > 69 - column:
            problems.append(f"{head!r} + {items!r}: {wt} + {wr} wide (at most {69 - column})")

    # boxes drawn over one another must cover each other exactly
    boxes = [names.get("mlox_scr", {}).get(f"investigate_{i}", []) for i in (1, 2, 3)]
    shapes = {(len(b), max((len(x) for x in b), default=0)) for b in boxes}
    if len(shapes) > 1:
        problems.append(f"investigate_1..3 differ in size {sorted(shapes)}; each must cover the last")

    for p in problems:
        print(p)
    print(f"{len(files)} files, {sum(len(p) for p in contents.values())} paragraphs, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
