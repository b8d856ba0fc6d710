#!/usr/bin/env python3
"""Idle cost of the real program: with a host that sends nothing, the CPU time and the wake-ups
(context switches of all its threads) over 20 seconds, and the status clock still drawn. With
--tmux the program runs in a tmux pane (the tmux client in the script's terminal), as a user
may run it; only the program's own threads are counted.

Usage: bench/idle_wakeups.py [--tmux] [ZARIN] [SECONDS]
Targets: under 0.1% of one core, at most 12 wake-ups a second."""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from latency_pty import OnPtys, Zarin, find_binary  # noqa: E402

CLOCK = re.compile(rb"[0-9]")


class ZarinInTmux(OnPtys):
    """The program in the one pane of a tmux session of its own: 80 x 25 above tmux's status
    line, its COM1 the pty pair's slave."""

    def __init__(self, binary):
        self.socket = f"zarin-idle-{os.getpid()}-{time.monotonic_ns()}"
        super().__init__(lambda line: ["tmux", "-L", self.socket, "-f", "/dev/null", "new-session",
                                       f"exec {os.path.abspath(binary)} --com1 {line}"], rows=26)

    def start(self):
        self.past_banner()
        self.drain(3)  # the message about the created PARAMS.DAT stays two seconds
        self.watched = int(subprocess.run(["tmux", "-L", self.socket, "list-panes", "-F",
                                           "#{pane_pid}"], capture_output=True, check=True,
                                          text=True).stdout.split()[0])

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        super().stop()


def main():
    args = sys.argv[1:]
    in_tmux = "--tmux" in args
    args = [a for a in args if a != "--tmux"]
    binary = find_binary(args[0] if args else None)
    seconds = float(args[1]) if len(args) > 1 else 20.0
    z = ZarinInTmux(binary) if in_tmux else Zarin(binary)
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
    print(f"{binary}{' in tmux' if in_tmux else ''}: idle {seconds:.0f} s: cpu {cpu:.3f}% of one core, {wakeups:.2f} wake-ups/s, "
          f"{len(reads)} terminal writes, {clock_draws} with clock digits; "
          f"cpu time {(cpu1 - cpu0) * 1000:.1f} ms")
    print(f"  cpu under 0.1%: {'met' if cpu < 0.1 else 'NOT met'}; "
          f"at most 12 wake-ups/s: {'met' if wakeups <= 12 else 'NOT met'}; "
          f"clock running: {'yes' if clock_draws >= seconds * 0.8 else 'NO'}")


if __name__ == "__main__":
    main()
