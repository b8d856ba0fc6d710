#!/usr/bin/env python3
"""Idle cost of the real program: with a host that sends nothing, the CPU time and the wake-ups
(context switches of all its threads) over 20 seconds, and the status clock still drawn.

Usage: bench/idle_wakeups.py [ZARIN] [SECONDS]
Targets: under 0.1% of one core, at most 12 wake-ups a second."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from latency_pty import Zarin, find_binary  # noqa: E402

CLOCK = re.compile(rb"[0-9]")


def main():
    binary = find_binary(sys.argv[1] if len(sys.argv) > 1 else None)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    z = Zarin(binary)
    try:
        z.start()
        cpu0, ctx0 = z.cpu_seconds(), z.context_switches()
        reads = z.drain(seconds)
        cpu1, ctx1 = z.cpu_seconds(), z.context_switches()
    finally:
        z.stop()
    cpu = (cpu1 - cpu0) / seconds * 100
    wakeups = (ctx1 - ctx0) / seconds
    clock_draws = sum(1 for _, data in reads if CLOCK.search(data))
    print(f"idle {seconds:.0f} s: cpu {cpu:.3f}% of one core, {wakeups:.2f} wake-ups/s, "
          f"{len(reads)} terminal writes, {clock_draws} with clock digits")
    print(f"  cpu under 0.1%: {'met' if cpu < 0.1 else 'NOT met'}; "
          f"at most 12 wake-ups/s: {'met' if wakeups <= 12 else 'NOT met'}; "
          f"clock running: {'yes' if clock_draws >= seconds * 0.8 else 'NO'}")


if __name__ == "__main__":
    main()
