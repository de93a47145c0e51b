#!/usr/bin/env python3
"""Cuts the game's two fonts down to the characters it can draw, for the page.

    web/font_subset.py SOURCE_ROOT FONT_DIR OUT_DIR

The characters are every one in the game's texts (the strings of assets/**/*.json and the
string literals of game/ and engine/ui) and all of printable ASCII, so a number, a player's
name or a message the code builds never lacks a glyph. Writes OUT_DIR/DejaVuSans.ttf,
OUT_DIR/DejaVuSans-Bold.ttf and OUT_DIR/chars.txt (the characters kept, one line).
The page's font library has no text shaper: it draws from the glyphs, their hinting and the
kerning table, which all stay, so the cut font draws what the whole one does there; the tables
only a shaper reads (GPOS, GSUB, GDEF, MATH) are left out.
"""
import json
import pathlib
import re
import subprocess
import sys

FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
# A C++ string literal (no raw strings in the game's texts), possibly u8-prefixed.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def json_strings(value, out):
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.add(k)
            json_strings(v, out)


def unescape(literal):
    # \uXXXX and \xNN spell characters too; other escapes are control characters or ASCII.
    def one(m):
        s = m.group(0)
        if s[1] == "u":
            return chr(int(s[2:], 16))
        if s[1] == "U":
            return chr(int(s[2:], 16))
        return ""
    return re.sub(r"\\u[0-9a-fA-F]{4}|\\U[0-9a-fA-F]{8}|\\.", one, literal)


def game_characters(root):
    texts = set()
    for f in sorted((root / "assets").rglob("*.json")):
        json_strings(json.loads(f.read_text(encoding="utf-8")), texts)
    for folder in ("game", "engine/ui"):
        for f in sorted((root / folder).rglob("*")):
            if f.suffix in (".cpp", ".h"):
                for m in LITERAL.finditer(f.read_text(encoding="utf-8")):
                    texts.add(unescape(m.group(1)))
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for t in texts:
        chars.update(c for c in t if c.isprintable())
    return "".join(sorted(chars))


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: font_subset.py SOURCE_ROOT FONT_DIR OUT_DIR\n")
        return 2
    root, fonts, out = (pathlib.Path(a) for a in argv[1:])
    chars = game_characters(root)
    out.mkdir(parents=True, exist_ok=True)
    (out / "chars.txt").write_text(chars + "\n", encoding="utf-8")
    for name in FONTS:
        # Debian's command, run by Debian's own python (fonttools is not in every python).
        subprocess.run(["pyftsubset", str(fonts / name), "--text-file=" + str(out / "chars.txt"),
                        "--output-file=" + str(out / name), "--hinting", "--legacy-kern",
                        "--drop-tables+=GPOS,GSUB,GDEF,MATH,FFTM", "--name-IDs=*",
                        "--notdef-outline"], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
