#!/usr/bin/env python3
"""End-to-end throughput of the real program: host output written into its line (a pty pair,
the writer honouring its XON/XOFF) is interpreted and presented in its terminal (a pty the
script drains), timed from the first byte written to the end mark drawn. The final screen,
replayed in tmux, must equal the one the sim machine computes for the same bytes
(zarin-throughput-screen).

Usage: bench/throughput_e2e.py [--pty-flow] [ZARIN] [MEGABYTES]   (corpora of bench/gen_corpus.py)
Target: at least 40 MB/s.

By default the writer honours ZARIN's XON/XOFF, as a host on a serial line does; the rate is
then bound by how quickly the writer reacts to XON (the ring asks for more at 204 waiting
bytes). With --pty-flow the writer leaves the pacing to the pty alone, as a program on a pty
(an exec: line) does: ZARIN's line reader takes no more than the ring has room for, so nothing
is lost either way."""
import os
import select
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from latency_pty import Zarin, find_binary  # noqa: E402

XON, XOFF = 0x11, 0x13
CHUNK = 1 << 16
START = b"\x1b[?7h\x1b[H\x1b[2J"  # auto wrap on and a clear screen, in both runs


def corpus_dir(binary, megabytes):
    d = os.path.join(os.path.dirname(os.path.abspath(binary)), f"corpus-{megabytes}mb")
    if not os.path.exists(os.path.join(d, "app.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), d, str(megabytes)],
                       check=True, stdout=subprocess.DEVNULL)
    return d


HONOUR_XOFF = "--pty-flow" not in sys.argv


def push(z, data, mark):
    """Writes data into the line; returns the seconds until mark was drawn."""
    paused = False
    sent = 0
    tail = b""
    start = time.perf_counter()
    while True:
        want_write = sent < len(data) and not paused
        ready_r, ready_w, _ = select.select([z.term, z.line], [z.line] if want_write else [], [], 10)
        if not ready_r and not ready_w:
            sys.exit("stalled: no output for 10 s")
        if z.line in ready_r:
            try:
                for b in os.read(z.line, 4096):
                    if b == XOFF and HONOUR_XOFF:
                        paused = True
                    elif b == XON:
                        paused = False
            except BlockingIOError:
                pass
        if z.term in ready_r:
            got = z.read_terminal()
            tail = (tail + got)[-(len(mark) + CHUNK):]
            if mark in tail:
                return time.perf_counter() - start
        if ready_w and want_write:
            try:
                sent += os.write(z.line, data[sent:sent + CHUNK])
            except BlockingIOError:
                pass


def tmux_screen(output_file):
    sock = f"zarin-tput-{os.getpid()}"
    tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25",
                           f"cat {output_file}; touch {output_file}.done; sleep 600"], check=True)
    try:
        for _ in range(600):
            if os.path.exists(output_file + ".done"):
                break
            time.sleep(0.1)
        time.sleep(0.3)
        rows = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                              check=True).stdout.decode("utf-8", "replace").split("\n")
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
    return [r.rstrip(" ") for r in rows[:24]]


def run(binary, screen_tool, path, work):
    with open(path, "rb") as f:
        body = f.read()
    mark = b"ZARIN-THROUGHPUT-END-" + os.path.basename(path).encode()
    data = START + body + b"\x1b[24;1H\x1b[2K" + mark
    host_file = os.path.join(work, "host.bin")
    with open(host_file, "wb") as f:
        f.write(data)
    expected = subprocess.run([screen_tool, host_file], capture_output=True,
                              check=True).stdout.decode("utf-8").split("\n")[:24]

    z = Zarin(binary)
    try:
        z.start()
        seconds = push(z, data, mark)
        z.drain(1.0)  # the last frame
        out_file = os.path.join(work, "terminal.out")
        with open(out_file, "wb") as f:
            f.write(z.output)
    finally:
        z.stop()
    screen = tmux_screen(out_file)
    same = screen == expected
    rate = len(data) / seconds / 1e6
    print(f"{os.path.basename(path):10} {len(data) / 1e6:6.1f} MB in {seconds:6.3f} s: "
          f"{rate:6.1f} MB/s, final screen {'equal' if same else 'DIFFERENT'}; "
          f"at least 40 MB/s: {'met' if rate >= 40 else 'NOT met'}")
    if not same:
        for i, (a, b) in enumerate(zip(screen, expected)):
            if a != b:
                print(f"  row {i + 1}: shown    {a!r}\n  row {i + 1}: expected {b!r}")
                break
    return rate, same


def main():
    args = [a for a in sys.argv[1:] if a != "--pty-flow"]
    binary = find_binary(args[0] if args else None)
    megabytes = args[1] if len(args) > 1 else "20"
    screen_tool = os.path.join(os.path.dirname(os.path.abspath(binary)), "bench",
                               "zarin-throughput-screen")
    if not os.access(screen_tool, os.X_OK):
        sys.exit(f"no {screen_tool}: build the benchmarks")
    corpora = corpus_dir(binary, megabytes)
    with tempfile.TemporaryDirectory(prefix="zarin-tput-") as work:
        for name in ("plain.txt", "sgr.txt", "app.txt"):
            run(binary, screen_tool, os.path.join(corpora, name), work)


if __name__ == "__main__":
    main()
