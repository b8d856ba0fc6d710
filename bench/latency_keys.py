#!/usr/bin/env python3
"""Latency of the real program, idle between samples:
  - a key typed in its terminal until the byte reaches the far end of the line;
  - a byte from the far end of the line until it is drawn in the terminal.

Usage: bench/latency_keys.py [ZARIN] [SAMPLES]
Targets: key to line at most 0.25 ms median and 0.4 ms at the 99th percentile; byte to screen
within 1 ms at the 99th percentile."""
import os
import select
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from latency_pty import Zarin, find_binary  # noqa: E402

GAP = 0.03  # idle between samples, longer than a presenter frame


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def wait_readable(fd, seconds=2.0):
    ready, _, _ = select.select([fd], [], [], seconds)
    return bool(ready)


def key_to_line(z, samples):
    times = []
    for i in range(samples):
        key = bytes([ord("a") + i % 26])
        z.drain(GAP)
        start = time.perf_counter()
        os.write(z.term, key)
        got = b""
        while key not in got:
            if not wait_readable(z.line):
                break
            got += os.read(z.line, 4096)
        times.append((time.perf_counter() - start) * 1000)
    return times


def byte_to_screen(z, samples):
    times = []
    for i in range(samples):
        z.drain(GAP)
        if i % 60 == 59:
            os.write(z.line, b"\r\n")
            z.drain(GAP)
        byte = bytes([ord("A") + i % 26])
        start = time.perf_counter()
        os.write(z.line, byte)
        seen = b""
        while byte not in seen:
            if not wait_readable(z.term):
                break
            seen += z.read_terminal()
        times.append((time.perf_counter() - start) * 1000)
    return times


def report(name, times, median_target, p99_target):
    med, p99 = statistics.median(times), percentile(times, 99)
    verdict = []
    if median_target is not None:
        verdict.append(f"median <= {median_target} ms {'met' if med <= median_target else 'NOT met'}")
    verdict.append(f"p99 <= {p99_target} ms {'met' if p99 <= p99_target else 'NOT met'}")
    print(f"{name}: median {med:.3f} ms, p99 {p99:.3f} ms, max {max(times):.3f} ms "
          f"({len(times)} samples); " + "; ".join(verdict))


def main():
    binary = find_binary(sys.argv[1] if len(sys.argv) > 1 else None)
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    z = Zarin(binary)
    try:
        z.start()
        keys = key_to_line(z, samples)
        screen = byte_to_screen(z, samples)
    finally:
        z.stop()
    report("key to line", keys, 0.25, 0.4)
    report("byte to screen", screen, None, 1.0)


if __name__ == "__main__":
    main()
