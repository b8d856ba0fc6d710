#!/usr/bin/env python3
"""End-to-end throughput of the real program: host output written into its line (a pty pair)
is interpreted and presented in its terminal (a pty 80 x 25 the script drains), timed from the
first byte written to the end mark drawn. Beside each ZARIN given, in the same run and in
alternating rounds: a bare relay (bench/latency_relay.py) and a tmux pane reading the line
(cat on the line's pty, the tmux client in the terminal pty), when tmux is installed.

Every final screen is checked: ZARIN's (replayed in tmux) must equal the one the sim machine
computes for the same bytes (zarin-throughput-screen); the peers' must equal tmux's own reading
of the bytes. ZARIN's "frames/s" counts the bursts of its terminal output during the run: a
frame goes out in one go, and frames come at least half a millisecond apart.

With --frame-times the frames are counted exactly instead: bench/frame_times.c, preloaded into
ZARIN, notes the time of each write to its terminal, and writes closer together than 0.2 ms are
one frame ("exact frames/s", from the first to the last frame between the first byte written
and the end mark drawn).

Usage: bench/throughput_e2e.py [--pty-flow] [--rounds N] [--megabytes M] [--no-peers]
                               [--frame-times] [ZARIN...]
       (corpora of bench/gen_corpus.py, made next to the first ZARIN)
Targets (ZARIN): at least 60 MB/s on each corpus and at least twice the tmux pane's rate.

By default the writer honours ZARIN's XON/XOFF, as a host on a serial line does; the rate is
then bound by how quickly the writer reacts to XON (the ring asks for more at 204 waiting
bytes). With --pty-flow the writer leaves the pacing to the pty alone, as a program on a pty
(an exec: line) does: ZARIN's line reader takes no more than the ring has room for, so nothing
is lost either way. The peers never send XOFF."""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from latency_pty import OnPtys, Zarin, find_binary  # noqa: E402

XON, XOFF = 0x11, 0x13
CHUNK = 1 << 16
START = b"\x1b[?7h\x1b[H\x1b[2J"  # auto wrap on and a clear screen, in both runs
CORPORA = ("plain.txt", "sgr.txt", "app.txt")
BURST_GAP = 0.0003  # terminal output closer together than this is one frame
FRAME_WRITES_GAP = 0.0002  # the program's writes closer together than this are one frame


def corpus_dir(binary, megabytes):
    d = os.path.join(os.path.dirname(os.path.abspath(binary)), f"corpus-{megabytes}mb")
    if not os.path.exists(os.path.join(d, "app.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), d, str(megabytes)],
                       check=True, stdout=subprocess.DEVNULL)
    return d


class Relay(OnPtys):
    def __init__(self):
        super().__init__(lambda line: [sys.executable, os.path.join(HERE, "latency_relay.py"),
                                       "--com1", line])

    def start(self):
        self.past_banner()  # the relay plays the banner and the status line


class TmuxPane(OnPtys):
    """A tmux client in the terminal pty; its one pane (80 x 24 above the status line) shows
    what cat reads from the line."""

    def __init__(self):
        self.socket = f"zarin-peer-{os.getpid()}-{time.monotonic_ns()}"
        super().__init__(lambda line: ["tmux", "-L", self.socket, "-f", "/dev/null", "new-session",
                                       f"printf 'ON LINE'; exec cat {line}"])

    def start(self):
        if not self.wait_for(b"ON LINE"):
            sys.exit("tmux: no pane")
        self.drain(0.3)

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        super().stop()


def frame_times_library(binary):
    """bench/frame_times.c built next to the binary."""
    library = os.path.join(os.path.dirname(os.path.abspath(binary)), "frame_times.so")
    source = os.path.join(HERE, "frame_times.c")
    if not os.path.exists(library) or os.path.getmtime(library) < os.path.getmtime(source):
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
    return library


class TimedZarin(Zarin):
    """ZARIN with bench/frame_times.c preloaded: after stop(), frame_rate(start, end) is its
    frames a second between two time.monotonic() times."""

    def __init__(self, binary, library):
        self.times_file = tempfile.mktemp(prefix="zarin-frames-")
        super().__init__(binary, env={"LD_PRELOAD": library, "ZARIN_FRAME_TIMES": self.times_file})

    def frame_rate(self, start, end):
        with open(self.times_file) as f:
            writes = [int(line) / 1e9 for line in f]
        os.remove(self.times_file)
        frames, last = [], None
        for t in writes:
            if start <= t <= end and (last is None or t - last > FRAME_WRITES_GAP):
                frames.append(t)
            last = t
        span = frames[-1] - frames[0] if frames else 0
        return (len(frames) - 1) / span if span > 0 else 0.0


def push(z, data, mark, honour_xoff, what):
    """Writes data into the line; returns (seconds until mark was drawn, bursts of output a
    second). what names the program and the corpus for a stall."""
    paused = False
    z.pushed = (time.monotonic(), None)
    sent = 0
    tail = b""
    bursts = []  # when each began
    last_output = 0.0
    start = time.perf_counter()
    while True:
        want_write = sent < len(data) and not paused
        ready_r, ready_w, _ = select.select([z.term, z.line], [z.line] if want_write else [], [], 10)
        if not ready_r and not ready_w:
            sys.exit(f"stalled: {what}: no output for 10 s, {sent} of {len(data)} bytes written"
                     + (", held by XOFF" if paused else ""))
        if z.line in ready_r:
            try:
                for b in os.read(z.line, 4096):
                    if b == XOFF and honour_xoff:
                        paused = True
                    elif b == XON:
                        paused = False
            except BlockingIOError:
                pass
        if z.term in ready_r:
            got = z.read_terminal()
            now = time.perf_counter()
            if got and now - last_output > BURST_GAP:
                bursts.append(now)
            last_output = now
            tail = (tail + got)[-(len(mark) + CHUNK):]
            if mark in tail:
                z.pushed = (z.pushed[0], time.monotonic())
                span = bursts[-1] - bursts[0]
                return now - start, (len(bursts) - 1) / span if span > 0 else 0.0
        if ready_w and want_write:
            try:
                sent += os.write(z.line, data[sent:sent + CHUNK])
            except BlockingIOError:
                pass


def tmux_screen(output_file, rows):
    """The first 24 rows that tmux shows for output_file in a pane of `rows` rows (a detached
    session's window has no status line)."""
    sock = f"zarin-tput-{os.getpid()}"
    tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", str(rows),
                           f"cat {output_file}; touch {output_file}.done; sleep 600"], check=True)
    try:
        for _ in range(600):
            if os.path.exists(output_file + ".done"):
                break
            time.sleep(0.1)
        time.sleep(0.3)
        shown = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                               check=True).stdout.decode("utf-8", "replace").split("\n")
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        if os.path.exists(output_file + ".done"):
            os.remove(output_file + ".done")
    return [r.rstrip(" ") for r in shown[:24]]


class Corpus:
    def __init__(self, path, screen_tool, work):
        with open(path, "rb") as f:
            body = f.read()
        self.name = os.path.basename(path)
        self.mark = b"ZARIN-THROUGHPUT-END-" + self.name.encode()
        self.data = START + body + b"\x1b[24;1H\x1b[2K" + self.mark
        host_file = os.path.join(work, "host.bin")
        with open(host_file, "wb") as f:
            f.write(self.data)
        # What the sim machine shows, and what tmux itself makes of the bytes (for the peers).
        self.zarin_screen = subprocess.run([screen_tool, host_file], capture_output=True,
                                           check=True).stdout.decode("utf-8").split("\n")[:24]
        self.tmux_screen = tmux_screen(host_file, 24) if shutil.which("tmux") else None


def run_one(label, make, corpus, honour_xoff, work):
    z = make()
    try:
        z.start()
        seconds, frame_rate = push(z, corpus.data, corpus.mark, honour_xoff, f"{label} {corpus.name}")
        z.drain(1.0)  # the last frame
        out_file = os.path.join(work, "terminal.out")
        with open(out_file, "wb") as f:
            f.write(z.output)
    finally:
        z.stop()
    if isinstance(z, TimedZarin):
        frame_rate = z.frame_rate(*z.pushed)
    # A program's terminal has 25 rows; the relay passes the 24-row stream through as it is.
    expected = corpus.tmux_screen if label in ("relay", "tmux") else corpus.zarin_screen
    shown = tmux_screen(out_file, 24 if label == "relay" else 25)
    same = expected is not None and shown == expected
    if not same and expected is not None:
        for i, (a, b) in enumerate(zip(shown, expected)):
            if a != b:
                print(f"  {label} {corpus.name} row {i + 1}: shown    {a!r}\n"
                      f"  {label} {corpus.name} row {i + 1}: expected {b!r}")
                break
    return len(corpus.data) / seconds / 1e6, frame_rate, same


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zarin", nargs="*")
    parser.add_argument("--pty-flow", action="store_true")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--megabytes", default="20")
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--frame-times", action="store_true")
    args = parser.parse_args()
    binaries = args.zarin or [find_binary()]
    screen_tool = os.path.join(os.path.dirname(os.path.abspath(binaries[0])), "bench",
                               "zarin-throughput-screen")
    if not os.access(screen_tool, os.X_OK):
        sys.exit(f"no {screen_tool}: build the benchmarks")
    if args.frame_times:
        library = frame_times_library(binaries[0])
        programs = [(b, lambda b=b: TimedZarin(b, library)) for b in binaries]
    else:
        programs = [(b, lambda b=b: Zarin(b)) for b in binaries]
    if not args.no_peers:
        programs.append(("relay", Relay))
        if shutil.which("tmux"):
            programs.append(("tmux", TmuxPane))
    corpora_dir = corpus_dir(binaries[0], args.megabytes)
    results = {(label, name): [] for label, _ in programs for name in CORPORA}
    with tempfile.TemporaryDirectory(prefix="zarin-tput-") as work:
        for name in CORPORA:
            corpus = Corpus(os.path.join(corpora_dir, name), screen_tool, work)
            for r in range(args.rounds):
                order = programs[r % len(programs):] + programs[:r % len(programs)]
                for label, make in order:
                    results[(label, name)].append(
                        run_one(label, make, corpus, not args.pty_flow, work))

    width = max(len(label) for label, _ in programs)
    mode = "pty flow" if args.pty_flow else "XON/XOFF"
    print(f"{args.megabytes} MB a corpus, {args.rounds} rounds, writer: {mode}; "
          "MB/s median (lowest-highest)")
    for name in CORPORA:
        tmux_rate = (statistics.median(r[0] for r in results[("tmux", name)])
                     if ("tmux", name) in results else None)
        for label, _ in programs:
            runs = results[(label, name)]
            rates = [r[0] for r in runs]
            rate = statistics.median(rates)
            screens = "equal" if all(r[2] for r in runs) else "DIFFERENT"
            line = (f"{name:10} {label:{width}}  {rate:6.1f} ({min(rates):5.1f}-{max(rates):5.1f})"
                    f"  final screens {screens}")
            if label not in ("relay", "tmux"):
                line += (f"; {statistics.median(r[1] for r in runs):.0f}"
                         f" {'exact ' if args.frame_times else ''}frames/s"
                         f" (highest {max(r[1] for r in runs):.0f})"
                         f"; at least 60 MB/s: {'met' if rate >= 60 else 'NOT met'}")
                if tmux_rate:
                    ratio = rate / tmux_rate
                    line += f"; {ratio:.1f}x tmux: {'met' if ratio >= 2 else 'NOT met'}"
            print(line)


if __name__ == "__main__":
    main()
