#!/usr/bin/env python3
"""File transfers of the real program beside lrzsz, in one run: ZARIN in a tmux pane (watched
by a client unless --detached) on an exec: line running bash, the lrzsz tool typed into that
shell as a user does, and the transfer started at the Ctrl-F3 (receive) or Ctrl-F4 (transmit)
prompt with the protocol's name ending; beside it the two lrzsz tools joined by a pty pair,
the far end on the slave side (where the shell's tool is) and the one standing in for ZARIN on
the master side (where ZARIN is). With --line device ZARIN's COM1 is a pty's slave, opened as a
device, with the tool on the master; the pair's far end is then on the master side too.

Only the data phase is timed, by watching the receiving file grow: from its first growth to the
first look that finds nine tenths of the file there (rate = bytes between the two / time
between them), so that start-up, the start character's time-outs, the end's handshakes and a
receiver's buffered tail written as it ends weigh on neither side. Each round runs a fresh
ZARIN; rounds alternate between ZARIN and the pair so that a busy machine weighs on both alike.
A round counts only when the file arrived whole (XMODEM: the sent one padded with 1Ah).
lrzsz's receivers flush their input after an answer, so a block that comes back too fast can
be lost and cost a time-out of seconds; such rounds ("Retry" in a tool's messages) are counted
apart ("r" in the table) and left out of the medians while clean rounds remain.

Usage: bench/transfer_vs_lrzsz.py [--rounds N] [--sizes KB,...] [--only NAME,...] [--line exec|device]
                                 [--detached] [ZARIN...]
       (ZARIN: build/zarin by default, several side by side; NAME: a row of PROTOCOLS, e.g. xmodem)
Target: ZARIN's data phase at least 90 % of the pair's, each way."""
import argparse
import fcntl
import os
import random
import shlex
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
from dataclasses import dataclass
from typing import Optional

HERE = os.path.dirname(os.path.abspath(__file__))
FILE = "data.bin"
RETRY = "Retry"  # in an lrzsz tool's messages: it timed out and asked again
POLL = 0.0002  # how often the growing file is looked at
ROUND_LIMIT = 120  # seconds a transfer may take before the round is given up


@dataclass(frozen=True)
class Protocol:
    name: str
    ending: str  # typed after the file name at ZARIN's prompts ("=c")
    send: str  # the far end's sending command, {file} for the file's name
    receive: str  # the far end's receiving command
    batch: bool = False  # the receiving side names the file from the sender (YMODEM, ZMODEM)
    block: int = 128  # a received XMODEM file is padded to whole blocks of this (0: exact)
    host_starts_receive: bool = False  # the far end's sender starts ZARIN's receive itself


# A new protocol is a new row.
PROTOCOLS = [
    Protocol("xmodem", "=c", "sx -X {file}", "rx -X -c {file}"),
    Protocol("xmodem-1k", "=k", "sx -k {file}", "rx -c {file}", block=1024),
    Protocol("ymodem", "=y", "sb -k {file}", "rb", batch=True, block=0),
    Protocol("zmodem", "=z", "sz {file}", "rz", batch=True, block=0, host_starts_receive=True),
]


def received_whole(got, data, block):
    if got == data:
        return True
    if block == 0 or not got.startswith(data) or len(got) % 128:
        return False
    return got[len(data):] == b"\x1a" * (len(got) - len(data)) and len(got) - len(data) < block


class Growth:
    """Watches a file grow: the time and size of its first growth, and of the first look that
    finds nine tenths of `size` there."""

    def __init__(self, path, size):
        self.path = path
        self.most = size * 9 // 10
        self.first = self.last = None  # (time, size)

    def look(self):
        try:
            size = os.stat(self.path).st_size
        except FileNotFoundError:
            return
        now = time.perf_counter()
        if size == 0:
            return
        if self.first is None:
            self.first = (now, size)
        if self.last is None and size >= self.most:
            self.last = (now, size)

    def rate(self):
        if self.first is None or self.last is None or self.last[0] <= self.first[0]:
            return None
        return (self.last[1] - self.first[1]) / (self.last[0] - self.first[0]) / 1e6


def watch(growth, ended, limit=ROUND_LIMIT):
    end = time.perf_counter() + limit
    while not ended() and time.perf_counter() < end:
        growth.look()
        time.sleep(POLL)
    growth.look()


class Tmux:
    """A tmux server of its own with the program in its one pane; with a client attached (on a
    pty the bench drains, 80 x 25 without a status bar), the pane is drawn as for a user who
    watches."""

    def __init__(self, command, client):
        self.socket = f"zarin-bench-{os.getpid()}"
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command)
        self.run("set-option", "-t", "t", "remain-on-exit", "on")
        self.run("set-option", "-t", "t", "status", "off")
        self.client = None
        if client:
            master, slave = os.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            self.client = subprocess.Popen(["tmux", "-L", self.socket, "attach", "-t", "t"], stdin=slave,
                                           stdout=slave, stderr=slave, start_new_session=True,
                                           env=dict(os.environ, TERM="xterm-256color"))
            os.close(slave)
            threading.Thread(target=drain, args=(master,), daemon=True).start()

    def run(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8")).stdout

    def keys(self, *names):
        self.run("send-keys", "-t", "t", *names)

    def type(self, text):
        self.run("send-keys", "-t", "t", "-l", text)
        self.keys("Enter")

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "t")

    def wait_for(self, text, limit=20):
        end = time.time() + limit
        while time.time() < end:
            if text in self.screen():
                return True
            time.sleep(0.02)
        return False

    def close(self):
        self.run("kill-server")
        if self.client:
            self.client.wait()


def drain(fd):
    try:
        while os.read(fd, 1 << 16):
            pass
    except OSError:
        pass
    os.close(fd)


@dataclass
class Round:
    rate: Optional[float]  # MB/s in the data phase; None when the file did not arrive whole
    retried: bool  # an lrzsz tool timed out and asked again


def fresh_sides(work, to_zarin, data):
    """The near side (ZARIN's, or the tool standing in for it) and the far one, the file to send
    in the sending one's; returns the two directories and the path the file arrives at."""
    near, far = os.path.join(work, "near"), os.path.join(work, "far")
    for d in (near, far):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    with open(os.path.join(far if to_zarin else near, FILE), "wb") as f:
        f.write(data)
    return near, far, os.path.join(near if to_zarin else far, FILE)


def finished_round(got, growth, data, proto, ended_well, logs):
    try:
        with open(got, "rb") as f:
            whole = ended_well and received_whole(f.read(), data, proto.block)
    except FileNotFoundError:
        whole = False
    retried = False
    for log in logs:
        if os.path.exists(log):
            with open(log, "rb") as f:
                retried = retried or RETRY.encode() in f.read()
    return Round(growth.rate() if whole else None, retried)


def zarin_round(binary, proto, to_zarin, data, work, client, line):
    """ZARIN receives (to_zarin) or sends the file. On an exec: line the far end's tool is typed
    into the line's shell; on a device line (a pty's slave) the tool runs on the pty's master."""
    near, far, got = fresh_sides(work, to_zarin, data)
    status, log = os.path.join(work, "far.status"), os.path.join(work, "far.log")
    for f in (status, log):
        if os.path.exists(f):
            os.remove(f)
    far_command = (proto.send if to_zarin else proto.receive).format(file=FILE)
    if line == "device":
        master, slave = os.openpty()  # the slave stays open here, so that the pair lives on
        com1 = os.ttyname(slave)
    else:
        com1 = "exec:env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
    q = shlex.quote(near)
    tmux = Tmux(f"cd {q} && HOME={q} ZARIN={q} exec {shlex.quote(binary)} --com1 {shlex.quote(com1)}", client)
    far_tool = None
    try:
        if not tmux.wait_for("Press any key"):
            return Round(None, False)
        tmux.keys("Enter")
        if line == "device":
            with open(log, "wb") as far_log:
                far_tool = subprocess.Popen(shlex.split(far_command), cwd=far, stdin=master, stdout=master,
                                            stderr=far_log)
            far_ended = lambda: far_tool.poll() is not None  # noqa: E731
        else:
            if not tmux.wait_for("shell$"):
                return Round(None, False)
            tmux.type(f"cd {shlex.quote(far)} && {far_command} 2>{shlex.quote(log)}; echo $? >{shlex.quote(status)}")
            far_ended = lambda: os.path.exists(status) and os.path.getsize(status) > 0  # noqa: E731
        if not (to_zarin and proto.host_starts_receive):
            time.sleep(0.3)  # the far end is up and waits (a sender that starts ZARIN is watched at once)
        if not start_at_prompt(tmux, proto, to_zarin):
            return Round(None, False)
        growth = Growth(got, len(data))
        watch(growth, far_ended)
        time.sleep(0.2)  # ZARIN closes the file after the far end has its last answer
        if far_tool is not None:
            far_ok = far_tool.returncode == 0
        else:
            with open(status) as f:
                far_ok = f.read().strip() == "0"
        return finished_round(got, growth, data, proto, far_ok, [log])
    finally:
        tmux.close()
        if far_tool is not None:
            end_tool(far_tool)
        if line == "device":
            os.close(master)
            os.close(slave)


def start_at_prompt(tmux, proto, to_zarin):
    if to_zarin and proto.host_starts_receive:
        return True
    key, prompt = ("C-F3", "Enter Name of the PC File to Receive") if to_zarin else \
        ("C-F4", "Enter Name of the PC File to Transmit")
    if prompt not in tmux.screen():  # a host's rz opens the transmit prompt by itself
        tmux.keys(key)
    if not tmux.wait_for(prompt):
        return False
    tmux.type(("" if to_zarin and proto.batch else FILE) + proto.ending)
    return True


def end_tool(tool):
    try:
        tool.wait(timeout=2)
    except subprocess.TimeoutExpired:
        tool.kill()
        tool.wait()


def pair_round(proto, to_zarin, data, work, line):
    """The two lrzsz tools on a pty pair, the far end's where it is on ZARIN's line: on the
    slave side for an exec: line (with the pty as its controlling terminal), on the master side
    for a device line."""
    near, far, got = fresh_sides(work, to_zarin, data)
    master, slave = os.openpty()
    far_fd, near_fd = (master, slave) if line == "device" else (slave, master)
    far_command = (proto.send if to_zarin else proto.receive).format(file=FILE)
    near_command = (proto.receive if to_zarin else proto.send).format(file=FILE)

    def controlling():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    logs = [os.path.join(work, "far.log"), os.path.join(work, "near.log")]
    with open(logs[0], "wb") as far_log, open(logs[1], "wb") as near_log:
        far_tool = subprocess.Popen(shlex.split(far_command), cwd=far, stdin=far_fd, stdout=far_fd, stderr=far_log,
                                    preexec_fn=controlling if far_fd == slave else None)
        near_tool = subprocess.Popen(shlex.split(near_command), cwd=near, stdin=near_fd, stdout=near_fd,
                                     stderr=near_log, preexec_fn=controlling if near_fd == slave else None)
    os.close(slave)
    growth = Growth(got, len(data))
    receiver = near_tool if to_zarin else far_tool
    watch(growth, lambda: receiver.poll() is not None)
    for tool in (far_tool, near_tool):
        end_tool(tool)
    os.close(master)
    return finished_round(got, growth, data, proto, receiver.returncode == 0, logs)


def median(rounds):
    """Of the clean rounds, or of all while none is clean."""
    whole = [r for r in rounds if r.rate is not None]
    clean = [r for r in whole if not r.retried] or whole
    return statistics.median(r.rate for r in clean) if clean else None


def counts(rounds):
    whole = sum(r.rate is not None for r in rounds)
    retried = sum(r.retried for r in rounds)
    return f"{whole}/{len(rounds)}" + (f" {retried}r" if retried else "")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--sizes", default="300,3000", help="file sizes in kB")
    ap.add_argument("--only", default="", help="protocols, by name, comma-separated")
    ap.add_argument("--line", choices=("exec", "device"), default="exec",
                    help="ZARIN's COM1: an exec: line running bash, or a pty's slave as a device")
    ap.add_argument("--detached", action="store_true", help="no tmux client: the pane is drawn for nobody")
    ap.add_argument("binaries", nargs="*", metavar="ZARIN")
    args = ap.parse_args()
    binaries = [os.path.abspath(b) for b in args.binaries or [os.path.join(HERE, "..", "build", "zarin")]]
    for tool in ("tmux", "sx", "rx"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed")
    only = set(filter(None, args.only.split(",")))
    protocols = [p for p in PROTOCOLS if not only or p.name in only]
    sizes = [int(s) for s in args.sizes.split(",")]
    rng = random.Random(24)
    rows = []
    for i, b in enumerate(binaries):
        print(f"ZARIN {i + 1}: {b}")
    print(header(len(binaries)))
    with tempfile.TemporaryDirectory(prefix="zarin-vs-lrzsz-") as work:
        for proto in protocols:
            for kb in sizes:
                data = rng.randbytes(kb * 1000)
                for to_zarin in (True, False):
                    zarins, pair = [[] for _ in binaries], []
                    for _ in range(args.rounds):
                        for b, rounds in zip(binaries, zarins):
                            rounds.append(zarin_round(b, proto, to_zarin, data, work, not args.detached, args.line))
                        pair.append(pair_round(proto, to_zarin, data, work, args.line))
                    rows.append(row(proto.name, kb, to_zarin, zarins, pair))
                    print(rows[-1], flush=True)
    if len(rows) > 1:
        print()
        print(header(len(binaries)))
        print("\n".join(rows))


def header(n):
    zarins = "".join(f" {'ZARIN ' + str(i + 1) if n > 1 else 'ZARIN':>9} {'share':>5}  {'runs':<6}" for i in range(n))
    return f"{'protocol':<10} {'size':>7} {'ZARIN':<8} {'lrzsz':>7} {'runs':<6}{zarins}   (MB/s in the data phase)"


def row(name, kb, to_zarin, zarins, pair):
    p = median(pair)
    text = f"{name:<10} {kb:>5}kB {'receives' if to_zarin else 'sends':<8} {rate(p):>7} {counts(pair):<6}"
    for rounds in zarins:
        z = median(rounds)
        share = f"{100 * z / p:4.0f}%" if z and p else "    -"
        text += f" {rate(z):>9} {share}  {counts(rounds):<6}"
    return text


def rate(x):
    return f"{x:.3f}" if x else "-"


if __name__ == "__main__":
    main()
