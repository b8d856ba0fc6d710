#!/usr/bin/env python3
"""What a capture costs: host output through the real program on an exec: line (a program on a
pty that writes a corpus of bench/gen_corpus.py raw), timed from the key that starts the host to
the end mark drawn, once with a capture to a file running and once without. The captured file
must hold exactly the host's bytes after the line the capture began in, then Ctrl-Z to the end
of its last 128-byte record.

Usage: bench/capture_throughput.py [ZARIN] [MEGABYTES] [ROUNDS]   (default 20 MB, 3 rounds)
Target: the capture costs at most 10 % of the throughput (best round of each). The program's
CPU time for the same bytes is shown beside it (least of the rounds): on a busy machine it is
the steadier figure."""
import os
import select
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from latency_pty import Zarin, find_binary  # noqa: E402
from throughput_e2e import corpus_dir  # noqa: E402

CTRL_F3 = b"\x1b[1;5R"  # as xterm sends it
MARK = b"\x1b[24;1H\x1b[2KZARIN-CAPTURE-END"
RECORD = 128
SUB = 0x1A

# Raw, so that the pty changes nothing; a key from the terminal starts it.
HOST = """stty raw -echo
printf 'host ready\\r\\n'
head -c 1 >/dev/null
printf 'go\\r\\n'
cat "$1"
exec sleep 600
"""


def wait_drawn(z, text, seconds):
    """True once text is in what the program draws: looked for after every read, as the
    rates are timed by it."""
    end = time.monotonic() + seconds
    looked = len(z.output)
    while time.monotonic() < end:
        select.select([z.term], [], [], 0.01)
        z.read_terminal()
        if z.output.find(text, max(0, looked - len(text))) >= 0:
            return True
        looked = len(z.output)
    return False


def one_run(binary, host, host_data, capture):
    """Seconds from the host's start to the mark drawn, the program's CPU seconds meanwhile,
    and the captured file's bytes (None without a capture)."""
    z = Zarin(binary, com1=f"exec:sh {host} {host_data}")
    try:
        z.start()
        if b"host ready" not in z.output:
            sys.exit("no host")
        captured_path = os.path.join(z.data_dir, "cap.txt")
        if capture:
            os.write(z.term, CTRL_F3)
            if not z.wait_for(b"Enter Name of the PC File to Receive"):
                sys.exit("no receive prompt")
            os.write(z.term, captured_path.encode() + b"\r")
            if not z.wait_for(b"RCV"):
                sys.exit("no capture")
            z.drain(0.5)
        cpu = z.cpu_seconds()
        start = time.perf_counter()
        os.write(z.term, b"g")
        if not wait_drawn(z, b"ZARIN-CAPTURE-END", 600):
            sys.exit("the end mark was not drawn")
        seconds = time.perf_counter() - start
        cpu = z.cpu_seconds() - cpu
        captured = None
        if capture:
            os.write(z.term, CTRL_F3)
            z.drain(1)
            with open(captured_path, "rb") as f:
                captured = f.read()
        return seconds, cpu, captured
    finally:
        z.stop()


def exact(captured, sent):
    size = len(sent) // RECORD * RECORD + RECORD
    return captured == sent + bytes([SUB]) * (size - len(sent))


def main():
    args = sys.argv[1:]
    binary = find_binary(args[0] if args else None)
    megabytes = args[1] if len(args) > 1 else "20"
    rounds = int(args[2]) if len(args) > 2 else 3
    corpora = corpus_dir(binary, megabytes)
    failed = False
    with tempfile.TemporaryDirectory(prefix="zarin-capture-data-") as data_dir:
        host = os.path.join(data_dir, "host.sh")
        with open(host, "w") as f:
            f.write(HOST)
        for name in ("plain.txt", "sgr.txt", "app.txt"):
            with open(os.path.join(corpora, name), "rb") as f:
                sent = f.read() + MARK
            host_data = os.path.join(data_dir, name)
            with open(host_data, "wb") as f:
                f.write(sent)
            rates = {False: [], True: []}
            cpus = {False: [], True: []}
            all_exact = True
            for _ in range(rounds):
                for capture in (False, True):
                    seconds, cpu, captured = one_run(binary, host, host_data, capture)
                    rates[capture].append(len(sent) / seconds / 1e6)
                    cpus[capture].append(cpu)
                    if capture and not exact(captured, sent):
                        all_exact = False
            plain, captured = max(rates[False]), max(rates[True])
            cost = (plain - captured) / plain * 100
            cpu_plain, cpu_captured = min(cpus[False]), min(cpus[True])
            cpu_cost = (cpu_captured - cpu_plain) / cpu_plain * 100
            met = cost <= 10 and all_exact
            failed |= not met
            print(f"{name:10} {len(sent) / 1e6:5.1f} MB: without capture {plain:6.1f} MB/s "
                  f"(median {statistics.median(rates[False]):6.1f}, {cpu_plain:5.2f} s CPU), "
                  f"with capture {captured:6.1f} MB/s (median {statistics.median(rates[True]):6.1f}, "
                  f"{cpu_captured:5.2f} s CPU); cost {cost:5.1f} % of the throughput, "
                  f"{cpu_cost:5.1f} % more CPU; file {'byte-exact' if all_exact else 'DIFFERENT'}; "
                  f"at most 10 %: {'met' if met else 'NOT met'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
