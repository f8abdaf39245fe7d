"""Writes the code points the game can draw, for cutting the browser build's fonts to them.

    WebFontText.py OUT RANGES FILE...

Every character of the given files (the catalogs and the sources, whose literals hold every text the
game draws, \\u escapes read as the characters they stand for) and printable ASCII (numbers, names,
paths), kept to RANGES (U+XXXX-YYYY,...), as a fontTools --unicodes list. OUT is rewritten only when
the list changes, so the fonts are cut again only then.
"""
import re
import sys


def main():
    out, ranges, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    spans = []
    for r in ranges.split(','):
        lo, _, hi = r.partition('-')
        lo = int(lo.removeprefix('U+'), 16)
        spans.append((lo, int(hi.removeprefix('U+'), 16) if hi else lo))
    points = set(range(0x20, 0x7F))
    escape = re.compile(r'\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})')
    for name in files:
        with open(name, encoding='utf-8', errors='replace') as f:
            text = f.read()
        points.update(ord(c) for c in text)
        points.update(int(a or b, 16) for a, b in escape.findall(text))
    kept = sorted(p for p in points if any(lo <= p <= hi for lo, hi in spans))
    listing = ','.join('U+%04X' % p for p in kept) + '\n'
    try:
        with open(out, encoding='ascii') as f:
            if f.read() == listing:
                return
    except OSError:
        pass
    with open(out, 'w', encoding='ascii') as f:
        f.write(listing)


main()
