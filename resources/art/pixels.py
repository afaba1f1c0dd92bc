#!/usr/bin/env python3
"""Pixel art drawn cell by cell: the five button glyphs and the program icon.

Writes the glyphs as XPM files (16 x 16 normal state on the left, greyed
disabled state on the right, transparent colour "None") and the 32 x 32 icon as
an XPM that render.sh turns into PNG and ICO.

usage: pixels.py GLYPH_DIR ICON_XPM
"""
import os
import sys

# ---------------------------------------------------------------- glyphs ---
# '.' is transparent everywhere; the other letters are given per glyph.

INFO = {
    "palette": {
        "K": "#1E4D8F",  # outline
        "B": "#3F7FD0",  # blue disc
        "L": "#7DB2EC",  # light blue sheen
        "W": "#FFFFFF",  # question mark
        "S": "#2C63AE",  # lower shade
    },
    "rows": [
        ".....KKKKKK.....",
        "...KKLLLLBBKK...",
        "..KLLLBBBBBBBK..",
        ".KLLBBWWWWBBBBK.",
        ".KLBBWWWWWWBBBK.",
        "KLLBBWWBBWWBBBBK",
        "KLBBBBBBBWWBBBBK",
        "KBBBBBBBWWWBBBBK",
        "KBBBBBBWWWBBBBBK",
        "KBBBBBBWWBBBBBSK",
        "KBBBBBBBBBBBBBSK",
        ".KBBBBBWWBBBBSK.",
        ".KBBBBBWWBBBSSK.",
        "..KSBBBBBBBSSK..",
        "...KKSSSSSSKK...",
        ".....KKKKKK.....",
    ],
}

CONTACTS = {
    "palette": {
        "K": "#5A1E2A",  # outline
        "R": "#D9475A",  # red body
        "P": "#F08C99",  # pink sheen
        "D": "#A8303F",  # shade
        "W": "#FFFFFF",  # dial ring
        "G": "#9AA3B0",  # dial hub
    },
    "rows": [
        "................",
        "..KKKKKKKKKKKK..",
        ".KPPPPPPPPPPPRK.",
        "KPRRRRRRRRRRRRDK",
        "KRRDKKKKKKKKDRDK",
        "KRDK........KDDK",
        ".KK...KKKK...KK.",
        ".....KRRRRK.....",
        "....KPRRRRRK....",
        "...KPRWWWWRDK...",
        "...KRWWRRWWDK...",
        "..KPRWRGGRWRDK..",
        "..KRRWWRRWWRDK..",
        ".KPRRRWWWWRRRDK.",
        ".KRRRRRRRRRRDDK.",
        ".KKKKKKKKKKKKKK.",
    ],
}

PRINT = {
    "palette": {
        "K": "#3C4454",  # outline
        "W": "#FFFFFF",  # paper
        "T": "#7F97C0",  # lines of text on the paper
        "H": "#E4E8EF",  # light body
        "M": "#B2BAC8",  # lower body
        "S": "#8A93A3",  # shade
        "G": "#3DBF5C",  # power light
    },
    "rows": [
        "....KKKKKKKK....",
        "....KWWWWWWK....",
        "....KWTTTTWK....",
        "....KWWWWWWK....",
        "....KWTTTWWK....",
        ".KKKKKKKKKKKKKK.",
        "KHHHHHHHHHHHHHHK",
        "KHHHHHHHHHHHGGHK",
        "KHHHHHHHHHHHHHHK",
        "KMMMMMMMMMMMMMMK",
        "KMMKKKKKKKKKKMSK",
        "KSSKWWWWWWWWKSSK",
        ".KKKWTTTTTTWKKK.",
        "...KWWWWWWWWK...",
        "...KWTTTTWWWK...",
        "...KKKKKKKKKK...",
    ],
}

_ARROW = [
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    ".......K........",
    ".......KK.......",
    ".......KBK......",
    "KKKKKKKKLBK.....",
    "KLLLLLLLLBBK....",
    "KBBBBBBBBBDK....",
    "KKKKKKKKBDK.....",
    ".......KDK......",
    ".......KK.......",
    ".......K........",
]

_PLUS = [
    "..........KKKK..",
    "..........KRRK..",
    "........KKKRRKKK",
    "........KRRRRRRK",
    "........KRRRRRRK",
    "........KKKRRKKK",
    "..........KRRK..",
    "..........KKKK..",
]

_MINUS = [
    "................",
    "................",
    "........KKKKKKKK",
    "........KRRRRRRK",
    "........KRRRRRRK",
    "........KKKKKKKK",
    "................",
    "................",
]


def _overlay(base, top):
    rows = [list(r) for r in base]
    for y, row in enumerate(top):
        for x, c in enumerate(row):
            if c != ".":
                rows[y][x] = c
    return ["".join(r) for r in rows]


def _arrow_with(sign):
    # The sign's outline letter is told apart from the arrow's outline.
    top = [r.replace("K", "k") for r in sign]
    return _overlay(_ARROW, top)


_ARROW_PALETTE = {
    "K": "#173E86",  # arrow outline
    "B": "#2F6FD6",  # arrow blue
    "L": "#7EB0F2",  # arrow sheen
    "D": "#1F53A8",  # arrow shade
    "k": "#8E1B1B",  # sign outline
    "R": "#E5393B",  # sign red
}

NEW = {"palette": _ARROW_PALETTE, "rows": _arrow_with(_PLUS)}
DELETE = {"palette": _ARROW_PALETTE, "rows": _arrow_with(_MINUS)}

# The disabled half: every colour of the glyph gets a grey of its own after
# its brightness, washed out towards the button face.


def _luma(hex_colour):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0


def _grey(hex_colour):
    v = round(112 + 128 * _luma(hex_colour))
    return "#%02X%02X%02X" % (v, v, v)


def write_xpm(path, name, palette, rows):
    width = len(rows[0])
    assert all(len(r) == width for r in rows), name
    used = sorted({c for r in rows for c in r})
    assert len(used) <= 16, (name, len(used))
    lines = [
        "/* XPM */",
        "static const char *%s_xpm[] = {" % name,
        '"%d %d %d 1",' % (width, len(rows), len(used)),
    ]
    for c in used:
        colour = "None" if c == "." else palette[c]
        lines.append('"%s c %s",' % (c, colour))
    body = ['"%s"' % r for r in rows]
    lines.append(",\n".join(body))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def glyph(path, name, art):
    palette = dict(art["palette"])
    normal = art["rows"]
    assert len(normal) == 16 and all(len(r) == 16 for r in normal), name
    # The bottom-left cell carries the transparent colour.
    assert normal[15][0] == ".", name
    # letters of the grey twins: the digits and lower-case letters not yet taken
    spare = [c for c in "0123456789abcdefghijmnopqrstuvwxyz" if c not in palette]
    grey_of = {}
    for letter in sorted(palette):
        grey_of[letter] = spare.pop(0)
        palette[grey_of[letter]] = _grey(palette[letter])
    disabled = ["".join(c if c == "." else grey_of[c] for c in r) for r in normal]
    rows = [a + b for a, b in zip(normal, disabled)]
    write_xpm(path, name, palette, rows)


# ------------------------------------------------------------------ icon ---
# Two rulers crossed like an X, drawn along the diagonals of a 32 x 32 grid so
# that every edge and tick mark is a clean 45-degree pixel line.

ICON_PALETTE = {
    "O": "#7A5508",  # outline
    "Y": "#F6CF33",  # ruler yellow
    "H": "#FFEE99",  # top-edge sheen
    "S": "#DDAA1E",  # lower-edge shade
    "T": "#6B4A06",  # tick marks
}


def _ruler_cell(s, d, lo, hi):
    """Colour letter of a cell of a ruler, or None when outside it.

    s runs along the ruler (lo..hi), d across it (-6..6, +6 is the top edge).
    """
    if not (lo <= s <= hi) or abs(d) > 6:
        return None
    if abs(d) >= 5 or s <= lo + 1 or s >= hi - 1:
        return "O"
    # tick marks from the top edge inwards, every 4 steps, longer every 8
    step = s - lo
    if step % 4 == 1 and 5 <= step <= hi - lo - 5:
        bottom = -2 if step % 8 == 5 else 2
        if d >= bottom:
            return "T"
    if d >= 3:
        return "H"
    if d <= -3:
        return "S"
    return "Y"


def icon_rows():
    size = 32
    lo, hi = 3, 59
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # ruler lying from top-left to bottom-right (underneath)
            a = _ruler_cell(x + y, x - y, lo, hi)
            # ruler lying from bottom-left to top-right (on top)
            b = _ruler_cell(x - y + 31, 31 - x - y, lo, hi)
            row.append(b or a or ".")
        rows.append("".join(row))
    return rows


def main():
    glyph_dir, icon_xpm = sys.argv[1], sys.argv[2]
    for name, art in (("info", INFO), ("contacts", CONTACTS), ("print", PRINT),
                      ("new", NEW), ("delete", DELETE)):
        glyph(os.path.join(glyph_dir, name + ".xpm"), name, art)
    write_xpm(icon_xpm, "nidora", ICON_PALETTE, icon_rows())


if __name__ == "__main__":
    main()
