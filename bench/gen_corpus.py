#!/usr/bin/env python3
"""Writes the benchmark corpora of host output into a directory (default build-bench/corpus):
plain.txt (text lines), sgr.txt (text with frequent rendition changes) and app.txt (full-screen
application traffic: cursor addressing, erases, scrolling regions, insert and delete of lines
and characters), and utf8.txt, the output of a host that speaks UTF-8 (text with accented
words, a directory tree, boxes drawn at places, punctuation and signs the PC lacks). The same
seed always gives the same files.

Usage: bench/gen_corpus.py [DIR] [MEGABYTES]   (DIR defaults to build-bench/corpus, outside the sources)
"""
import os
import random
import sys

WORDS = ("the quick brown fox jumps over a lazy dog while terminal output scrolls past "
         "lines of status text numbers 0123 4567 89 and symbols ()[]{}<>=+-*/ are shown "
         "host program compile link error warning ok done file record").split()
CSI = "\x1b["


def words(rng, width):
    out = []
    n = 0
    while True:
        w = rng.choice(WORDS)
        if n + len(w) + 1 > width:
            return " ".join(out)
        out.append(w)
        n += len(w) + 1


def plain(rng, size):
    parts, n = [], 0
    while n < size:
        line = words(rng, rng.randint(20, 79)) + "\r\n"
        parts.append(line)
        n += len(line)
    return "".join(parts)


SGRS = ["0", "1", "7", "1;5", "4", "0;1;7", "5", "0;7", "1;7", ""]


def sgr(rng, size):
    parts, n = [], 0
    while n < size:
        line = []
        for _ in range(rng.randint(3, 10)):
            line.append(CSI + rng.choice(SGRS) + "m")
            line.append(rng.choice(WORDS) + " ")
        line.append(CSI + "m\r\n")
        s = "".join(line)
        parts.append(s)
        n += len(s)
    return "".join(parts)


def app(rng, size):
    parts, n = [], 0

    def emit(s):
        nonlocal n
        parts.append(s)
        n += len(s)

    while n < size:
        kind = rng.random()
        if kind < 0.30:      # draw a field somewhere
            emit(f"{CSI}{rng.randint(1, 24)};{rng.randint(1, 60)}H" + words(rng, rng.randint(5, 20)))
        elif kind < 0.40:    # erase to the end of line or display
            emit(f"{CSI}{rng.randint(1, 24)};{rng.randint(1, 80)}H{CSI}{rng.choice(['', '0', '1', '2'])}K")
        elif kind < 0.43:
            emit(f"{CSI}{rng.choice(['', '0', '1', '2'])}J")
        elif kind < 0.55:    # scroll a region with line feeds and reverse index
            top = rng.randint(1, 12)
            bottom = rng.randint(top + 1, 24)
            emit(f"{CSI}{top};{bottom}r{CSI}{bottom};1H")
            for _ in range(rng.randint(1, 6)):
                emit(words(rng, 70) + "\r\n")
            emit(f"{CSI}{top};1H\x1bM\x1bM{CSI}r")
        elif kind < 0.70:    # insert or delete lines
            emit(f"{CSI}{rng.randint(1, 24)};1H{CSI}{rng.randint(1, 5)}{rng.choice('LM')}")
        elif kind < 0.85:    # insert or delete characters
            emit(f"{CSI}{rng.randint(1, 24)};{rng.randint(1, 70)}H{CSI}{rng.randint(1, 8)}{rng.choice('@P')}"
                 + rng.choice(WORDS))
        elif kind < 0.95:    # highlighted status fields
            emit(f"{CSI}{rng.randint(1, 24)};{rng.randint(1, 60)}H{CSI}{rng.choice(SGRS)}m"
                 + words(rng, 15) + f"{CSI}m")
        else:                # relative moves
            emit(f"{CSI}{rng.randint(1, 9)}{rng.choice('ABCD')}" + rng.choice(WORDS))
    return "".join(parts)


ACCENTED = ("café déjà naïve façade señor Zürich Übergröße Ångström crème brûlée répertoire "
            "fichier système größe straße niño año").split()
SIGNS = ["\u2014", "\u20ac 12", "\u201cquoted\u201d", "\u2026", "\u2713", "\u25cf", "\u00b0C", "\u00b1"]


def utf8(rng, size):
    parts, n = [], 0

    def emit(s):
        nonlocal n
        parts.append(s)
        n += len(s.encode())

    def text(width):
        return " ".join(rng.choice(ACCENTED) if rng.random() < 0.3 else w for w in words(rng, width).split())

    while n < size:
        kind = rng.random()
        if kind < 0.40:      # text with accented words
            emit(text(rng.randint(20, 70)) + "\r\n")
        elif kind < 0.65:    # a directory tree
            depth = rng.randint(0, 3)
            emit("\u2502   " * depth + rng.choice(["\u251c\u2500\u2500 ", "\u2514\u2500\u2500 "])
                 + rng.choice(ACCENTED + list(WORDS)) + "\r\n")
        elif kind < 0.85:    # a box at a place, as a dialog draws it
            row, col, width = rng.randint(1, 18), rng.randint(1, 40), rng.randint(10, 38)
            emit(f"{CSI}{row};{col}H\u250c" + "\u2500" * width + "\u2510")
            for i in range(1, 4):
                inner = text(width)[:width]
                emit(f"{CSI}{row + i};{col}H\u2502{CSI}7m" + inner.ljust(width) + f"{CSI}m\u2502")
            emit(f"{CSI}{row + 4};{col}H\u2514" + "\u2500" * width + "\u2518\u2592\u2592")
        else:                # punctuation and signs the PC lacks
            emit(text(rng.randint(20, 50)) + " " + rng.choice(SIGNS) + " " + rng.choice(SIGNS) + "\r\n")
    return "".join(parts)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-bench", "corpus")
    size = int(float(sys.argv[2]) * 1e6) if len(sys.argv) > 2 else 4_000_000
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (("plain.txt", plain), ("sgr.txt", sgr), ("app.txt", app)):
        data = make(random.Random(name), size)
        with open(os.path.join(out_dir, name), "w", encoding="latin-1", newline="") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
    data = utf8(random.Random("utf8.txt"), size).encode()
    with open(os.path.join(out_dir, "utf8.txt"), "wb") as f:
        f.write(data)
    print(f"utf8.txt: {len(data)} bytes")


if __name__ == "__main__":
    main()
