#!/bin/sh
# XMODEM with lrzsz over a noisy line, many transfers per case: the eight cases of the noise
# test (sx to the system and the system to rx, CRC and checksum, 0.1 % and 1 % of the bytes
# spoiled), TRANSFERS each (20 by default), and the counts of identical, wrong and aborted;
# then the system with itself on the sim line.
# Usage: bench/xmodem_noise.sh [TRANSFERS] [BUILD-DIR]
set -e
cd "$(dirname "$0")/.."
build=${2:-build}
ZARIN_NOISE_TRANSFERS=${1:-20} ctest --test-dir "$build" -R '^(Noise|NoiseBench|SimNoise)/Xmodem' -j 8 -V --timeout 7200 |
  sed -n 's/.*\[ NOISE    \] //p'
