#!/usr/bin/env python3
"""Typing at a remote shell, measured from outside: a key written into the program's terminal
until it reaches the line (key to line), then, 0.1-10 ms after it arrived, the host's echo of
it written into the line until the echoed character comes out of the program's terminal (line
to screen). Every program runs on its own pty line with a pty 80 x 25 as its terminal
(TERM=xterm-256color): each ZARIN given and, when installed, picocom beside them. The rounds
alternate between the programs, so that a busy machine weighs on each alike.

By default each key comes after an idle spell longer than a frame interval. With --every MS the
host echoes once every MS milliseconds, as a program that answers keystrokes faster than a key
repeats does, on a schedule that an echo shown late does not put off; each key goes out 0.1 ms
to MS/2 (at most 10 ms) before its echo is due.

Usage: bench/latency_echo.py [ZARIN...] [--rounds N] [--samples N] [--every MS]
Targets (ZARIN): line to screen at most 0.3 ms median and 1 ms at the 99th percentile, key to
line at most 0.25 ms median."""
import argparse
import os
import random
import re
import select
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from latency_pty import OnPtys, Zarin, find_binary  # noqa: E402

GAP = (0.03, 0.06)          # idle before each key, longer than a frame interval
ECHO_AFTER = (1e-4, 1e-2)   # the host's echo this long after the key reached the line
# What a terminal program writes besides text: control sequences, designations, other escapes.
SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()*+][ -~]|\x1b[ -/]*[0-~]|[\x00-\x1f]")
LETTERS = b"abcdefghijklmnopqrstuvwxyz"
ROW = 59  # echoes on a line, short of the right margin


class Picocom(OnPtys):
    def __init__(self):
        super().__init__(lambda line: ["picocom", "-q", "-b", "115200", "--noreset", "--nolock",
                                       line])

    def start(self):
        self.drain(0.5)


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def until_readable(fd, deadline):
    left = deadline - time.perf_counter()
    return left > 0 and bool(select.select([fd], [], [], left)[0])


def read_line(z):
    try:
        return os.read(z.line, 4096)
    except BlockingIOError:
        return b""


def log_uniform(low, high):
    """Short and long delays weigh alike."""
    return low * (high / low) ** random.random()


def sample(z, key):
    """One key and its echo: (key to line, line to screen) in ms, None for one that never came."""
    z.drain(random.uniform(*GAP))
    start = time.perf_counter()
    os.write(z.term, key)
    got = b""
    deadline = start + 1
    while key not in got and until_readable(z.line, deadline):
        got += read_line(z)
    arrived = time.perf_counter()
    if key not in got:
        return None, None
    echo_at = arrived + log_uniform(*ECHO_AFTER)
    while time.perf_counter() < echo_at:
        z.read_terminal()
    start_echo = time.perf_counter()
    os.write(z.line, key)
    shown = b""
    deadline = start_echo + 1
    while until_readable(z.term, deadline):
        shown += z.read_terminal()
        if key in SEQUENCE.sub(b"", shown):
            return (arrived - start) * 1000, (time.perf_counter() - start_echo) * 1000
    return (arrived - start) * 1000, None


def shown_in(z, key, offset):
    return key in SEQUENCE.sub(b"", bytes(z.output[offset:]))


def paced_run(z, count, every, results):
    """count keys and echoes on a schedule: echo n goes out at n * every (or when its key has
    reached the line, if that is later), whether the ones before it were shown yet or not; key n
    goes out 0.1 ms to every / 2 (at most 10 ms) before its echo."""
    keys, echoes, _, spacing = results
    first = time.perf_counter() + every
    echo_due = [first + n * every for n in range(count)]
    key_due = [t - log_uniform(ECHO_AFTER[0], min(ECHO_AFTER[1], every / 2)) for t in echo_due]
    letters = [LETTERS[n % len(LETTERS):][:1] for n in range(count)]
    key_sent, key_arrived, echo_sent = [], [], []
    shown = [None] * count
    from_line = b""
    end = echo_due[-1] + 1
    while time.perf_counter() < end and None in shown:
        now = time.perf_counter()
        n = len(key_sent)
        if n < count and now >= key_due[n] and len(key_arrived) == n:
            os.write(z.term, letters[n])
            key_sent.append(now)
            from_line = b""
        n = len(key_arrived)
        if n < len(key_sent):
            from_line += read_line(z)
            if letters[n] in from_line:
                key_arrived.append(time.perf_counter())
        n = len(echo_sent)
        if n < len(key_arrived) and now >= echo_due[n]:
            echo_sent.append((time.perf_counter(), len(z.output)))
            os.write(z.line, letters[n])
        if z.read_terminal():
            now = time.perf_counter()
            for n, (sent, offset) in enumerate(echo_sent):
                if shown[n] is None and shown_in(z, letters[n], offset):
                    shown[n] = now
    keys.extend((a - s) * 1000 for s, a in zip(key_sent, key_arrived))
    echoes.extend((t - s) * 1000 for (s, _), t in zip(echo_sent, shown) if t is not None)
    results[2] += count - sum(1 for t in shown if t is not None)
    spacing.extend((b[0] - a[0]) * 1000 for a, b in zip(echo_sent, echo_sent[1:]))


def run_round(z, samples, every, results):
    """every: seconds between echoes, or None for keys after idle spells."""
    keys, echoes, _, _ = results
    if every is not None:
        for first in range(0, samples, ROW):
            paced_run(z, min(ROW, samples - first), every, results)
            os.write(z.line, b"\r\n")
            z.drain(0.03)
        return
    for i in range(samples):
        if i % 60 == 59:  # a new line before the echoes reach the right margin
            os.write(z.line, b"\r\n")
            z.drain(0.03)
        to_line, to_screen = sample(z, LETTERS[i % len(LETTERS):][:1])
        if to_line is not None:
            keys.append(to_line)
        if to_screen is not None:
            echoes.append(to_screen)
        else:
            results[2] += 1


def figures(times):
    if not times:
        return "no samples"
    return (f"median {statistics.median(times):6.3f}  p90 {percentile(times, 90):6.3f}  "
            f"p99 {percentile(times, 99):6.3f}  max {max(times):7.3f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zarin", nargs="*")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--samples", type=int, default=100, help="per program and round")
    parser.add_argument("--every", type=float, help="milliseconds between echoes")
    args = parser.parse_args()
    every = args.every / 1000 if args.every else None
    binaries = args.zarin or [find_binary()]
    programs = [(b, lambda b=b: Zarin(b)) for b in binaries]
    if shutil.which("picocom"):
        programs.append(("picocom", Picocom))
    running = []
    try:
        for name, make in programs:
            z = make()
            z.start()
            running.append((name, z, [[], [], 0, []]))
        for r in range(args.rounds):
            order = running[r % len(running):] + running[:r % len(running)]
            for _, z, results in order:
                run_round(z, args.samples, every, results)
    finally:
        for _, z, _ in running:
            z.stop()
    width = max(len(name) for name, _, _ in running)
    print(f"one echo every {args.every:g} ms" if every else "each key after an idle spell")
    for name, _, (keys, echoes, lost, spacing) in running:
        print(f"{name:{width}}  key to line     {figures(keys)}")
        print(f"{'':{width}}  line to screen  {figures(echoes)}"
              + (f"  ({lost} echoes not seen)" if lost else ""))
        if every and spacing:
            print(f"{'':{width}}  echoes went out every {statistics.median(spacing):.1f} ms (median)")
        if name != "picocom" and keys and echoes:
            checks = [("line to screen median <= 0.3 ms", statistics.median(echoes) <= 0.3),
                      ("p99 <= 1 ms", percentile(echoes, 99) <= 1.0),
                      ("key to line median <= 0.25 ms", statistics.median(keys) <= 0.25)]
            print(f"{'':{width}}  " + "; ".join(f"{c}: {'met' if ok else 'NOT met'}" for c, ok in checks))


if __name__ == "__main__":
    main()
