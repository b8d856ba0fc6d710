"""Runs the real program (or a peer to compare it with) for the benchmark scripts: its own
terminal is a pty that the script drains (80 x 25, TERM=xterm-256color), its line is a pty pair
whose master the script holds as the far end. The idle_, latency_ and throughput_ scripts
import it."""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import tty


def find_binary(argv_value=None):
    for candidate in (argv_value, os.environ.get("ZARIN_BINARY"), "build/zarin"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("no zarin binary: give its path or set ZARIN_BINARY")


class OnPtys:
    """A program whose terminal is a pty that the script drains; argv(line_name) gives its
    command line. Its line is the slave of a pty pair whose master is self.line, or with
    pair=False none (argv gets None and self.line is None)."""

    def __init__(self, argv, env=None, columns=80, rows=25, pair=True):
        self.data_dir = tempfile.mkdtemp(prefix="zarin-bench-")
        self.line = None
        line_name = None
        if pair:
            self.line, line_slave = pty.openpty()
            tty.setraw(self.line)
            tty.setraw(line_slave)
            self.line_slave = line_slave
            line_name = os.ttyname(line_slave)
        self.output = bytearray()  # everything the program wrote to its terminal
        args = argv(line_name)
        self.pid, self.term = pty.fork()
        if self.pid == 0:
            os.execvpe(args[0], args, dict(os.environ, TERM="xterm-256color", ZARIN=self.data_dir,
                                           **(env or {})))
        self.watched = self.pid  # whose CPU time and wake-ups are counted
        fcntl.ioctl(self.term, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.set_blocking(self.term, False)
        if self.line is not None:
            os.set_blocking(self.line, False)

    def drain(self, seconds):
        """Reads the terminal for this long; returns (time, bytes) of each read."""
        reads = []
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return reads
            ready, _, _ = select.select([self.term], [], [], left)
            if ready:
                data = self.read_terminal()
                if data:
                    reads.append((time.monotonic(), data))

    def read_terminal(self):
        try:
            data = os.read(self.term, 1 << 16)
        except (BlockingIOError, OSError):
            return b""
        self.output += data
        return data

    def wait_for(self, text, seconds=15):
        end = time.monotonic() + seconds
        start = len(self.output)
        while time.monotonic() < end:
            if text in self.output[max(0, start - len(text)):]:
                return True
            self.drain(0.05)
        return False

    def past_banner(self):
        """A key pressed at the banner, and the status line shown."""
        if not self.wait_for(b"Press any key"):
            sys.exit("no banner")
        os.write(self.term, b" ")
        if not self.wait_for(b"ON LINE"):
            sys.exit("no status line")

    def cpu_seconds(self):
        """CPU time of all threads, from the scheduler's nanosecond counts."""
        total = 0
        for task in os.listdir(f"/proc/{self.watched}/task"):
            with open(f"/proc/{self.watched}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9

    def context_switches(self):
        total = 0
        for task in os.listdir(f"/proc/{self.watched}/task"):
            with open(f"/proc/{self.watched}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        return total

    def stop(self):
        try:
            os.kill(self.pid, 15)
            end = time.monotonic() + 5
            while time.monotonic() < end:
                self.drain(0.05)
                done, _ = os.waitpid(self.pid, os.WNOHANG)
                if done:
                    break
        except (ProcessLookupError, ChildProcessError):
            pass
        shutil.rmtree(self.data_dir, ignore_errors=True)


class Zarin(OnPtys):
    """The program with its data files in a directory of its own; com1 is its COM1 LINE, by
    default the pty pair's slave."""

    def __init__(self, binary, columns=80, rows=25, com1=None, env=None):
        super().__init__(lambda line: [binary, "--com1", com1 or line], env=env, columns=columns,
                         rows=rows, pair=com1 is None)

    def start(self):
        """Past the banner, the line installed and the first-start message gone."""
        self.past_banner()
        self.drain(3)  # the message about the created PARAMS.DAT stays two seconds
