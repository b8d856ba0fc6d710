#!/usr/bin/env python3
"""Throughput of a flood through ser2net: the host writes into a pty pair whose slave ser2net
serves as its serial device, and the real program, on a telnet: line to ser2net's RFC 2217
accepter or on a raw tcp: line to its tcp accepter of the same device, interprets and presents
it; timed from the first byte written to the end mark drawn, in alternating rounds of one run.

Usage: bench/throughput_ser2net.py [--pty-flow] [--rounds N] [--megabytes M] [ZARIN]
       (the plain corpus of bench/gen_corpus.py, made next to ZARIN)
Target: the telnet: line at least 90 % of the tcp: line's rate.

By default the writer honours the XON/XOFF that reach it through ser2net, as a host on a serial
line does; with --pty-flow it leaves the pacing to the pty, the socket and the line reader."""
import argparse
import os
import pty
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from latency_pty import Zarin, find_binary  # noqa: E402
from throughput_e2e import START, corpus_dir, push  # noqa: E402


# Debian puts it in /usr/sbin, which a user's PATH may lack.
SER2NET = shutil.which("ser2net", path=os.environ.get("PATH", "") + os.pathsep + "/usr/sbin")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def takes_connections(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        return True
    except OSError:
        return False


class Ser2net:
    """ser2net serving `device` on a telnet(rfc2217) and a tcp accepter."""

    def __init__(self, device, work):
        self.ports = {"telnet": free_port(), "tcp": free_port()}
        config = os.path.join(work, "ser2net.yaml")
        with open(config, "w") as f:
            for i, (kind, accepter) in enumerate((("telnet", "telnet(rfc2217),tcp"), ("tcp", "tcp"))):
                f.write(f"connection: &line{i}\n  accepter: {accepter},127.0.0.1,{self.ports[kind]}\n"
                        f"  connector: serialdev,{device},9600n81,local\n"
                        f"  options:\n    kickolduser: true\n")
        self.process = subprocess.Popen([SER2NET, "-n", "-u", "-c", config, "-P",
                                         os.path.join(work, "ser2net.pid")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 5
        while not all(takes_connections(p) for p in self.ports.values()):
            if time.monotonic() > end:
                self.stop()
                sys.exit("ser2net: its ports take no connections")
            time.sleep(0.02)

    def line(self, kind):
        return f"{kind}:127.0.0.1:{self.ports[kind]}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(2)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_one(binary, line, master, data, mark, honour_xoff):
    z = Zarin(binary, com1=line)
    z.line = master  # the host's end of the device that ser2net serves
    try:
        z.start()
        seconds, _ = push(z, data, mark, honour_xoff, line)
    finally:
        z.line = None
        z.stop()
    return len(data) / seconds / 1e6


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pty-flow", action="store_true")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--megabytes", type=int, default=16)
    ap.add_argument("binary", nargs="?")
    args = ap.parse_args()
    if not SER2NET:
        sys.exit("ser2net is not installed")
    binary = find_binary(args.binary)
    with open(os.path.join(corpus_dir(binary, args.megabytes), "plain.txt"), "rb") as f:
        body = f.read()
    mark = b"ZARIN-SER2NET-END"
    data = START + body + b"\x1b[24;1H\x1b[2K" + mark

    work = tempfile.mkdtemp(prefix="zarin-ser2net-bench-")
    master, slave = pty.openpty()
    tty.setraw(master)
    os.set_blocking(master, False)
    server = Ser2net(os.ttyname(slave), work)
    os.close(slave)  # ser2net opens it by its name
    rates = {"telnet": [], "tcp": []}
    try:
        for _ in range(args.rounds):
            for kind in ("telnet", "tcp"):
                rates[kind].append(run_one(binary, server.line(kind), master, data, mark, not args.pty_flow))
                time.sleep(0.3)  # ser2net lets the device go
    finally:
        server.stop()
        os.close(master)
        shutil.rmtree(work, ignore_errors=True)

    flow = "pty flow" if args.pty_flow else "XON/XOFF"
    print(f"flood of {len(data) / 1e6:.1f} MB through ser2net ({flow}), {args.rounds} rounds, median:")
    for kind in ("telnet", "tcp"):
        print(f"  {kind + ':':8} {statistics.median(rates[kind]):7.1f} MB/s   "
              + " ".join(f"{r:.1f}" for r in rates[kind]))
    ratio = statistics.median(rates["telnet"]) / statistics.median(rates["tcp"])
    print(f"  telnet: / tcp: = {ratio * 100:.0f} % (target at least 90 %)")
    return 0 if ratio >= 0.9 else 1


if __name__ == "__main__":
    sys.exit(main())
