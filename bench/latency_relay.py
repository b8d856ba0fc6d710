#!/usr/bin/env python3
"""A bare relay between its terminal and a line, for a baseline of what the latency scripts
measure on this machine: give it in place of the program, e.g.
bench/latency_keys.py bench/latency_relay.py. Takes the program's --com1 LINE."""
import os
import select
import sys
import tty


def main():
    line = os.open(sys.argv[2], os.O_RDWR)
    tty.setraw(0)
    tty.setraw(line)
    os.write(1, b"Press any key\r\n")
    os.read(0, 1)
    os.write(1, b"ON LINE\r\n")
    while True:
        ready, _, _ = select.select([0, line], [], [])
        if 0 in ready:
            os.write(line, os.read(0, 4096))
        if line in ready:
            os.write(1, os.read(line, 4096))


if __name__ == "__main__":
    main()
