#!/bin/sh
# Measures zarin-bench and libvterm side by side on the three generated corpora.
# Builds zarin-bench in Release (-O2) into build-bench and the libvterm feeder from
# bench/vterm_feed.c; needs Debian's libvterm-dev.
# Usage: bench/compare_libvterm.sh [MEGABYTES]
set -e
cd "$(dirname "$0")/.."
scripts/deps libvterm-dev python3
out=build-bench
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZARIN_BENCH=ON >/dev/null
cmake --build "$out" --target zarin-bench >/dev/null
cc -O2 -o "$out/vterm-feed" bench/vterm_feed.c -lvterm
python3 bench/gen_corpus.py "$out/corpus" "${1:-4}" >/dev/null

printf '%-10s %12s %12s %8s\n' corpus "zarin MB/s" "vterm MB/s" ratio
for name in plain sgr app; do
  file="$out/corpus/$name.txt"
  z=$("$out/bench/zarin-bench" "$file" | awk '{print $(NF-1)}')
  v=$("$out/vterm-feed" "$file" | awk '{print $(NF-1)}')
  ratio=$(awk -v z="$z" -v v="$v" 'BEGIN { printf "%.1fx", z / v }')
  printf '%-10s %12s %12s %8s\n' "$name" "$z" "$v" "$ratio"
done
