"""Scores pairs of texts with Python's difflib, an independent Ratcliff/Obershelp.

Reads a file of lines "A<TAB>B" and prints, one line per pair, repr() of
SequenceMatcher(None, A, B, autojunk=False).ratio() * 100, which reads back
to the same double.
"""
import difflib
import sys


def main(path):
    with open(path, encoding="utf-8", newline="\n") as pairs:
        for line in pairs:
            a, b = line.rstrip("\n").split("\t")
            ratio = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()
            print(repr(ratio * 100))


if __name__ == "__main__":
    main(sys.argv[1])
