#!/bin/sh
# Measures zarin-bench and libvterm side by side on the generated corpora, zarin also with the
# host taken to speak UTF-8 (--utf8): "cost" is the time that decoding adds. On the three
# corpora of plain, SGR and application traffic libvterm reads bytes, and the ratio is that of
# zarin without the option; on the UTF-8 corpus libvterm decodes UTF-8 too, and the ratio is
# that of zarin --utf8. Builds zarin-bench in Release (-O2) into build-bench and the libvterm
# feeder from bench/vterm_feed.c; needs Debian's libvterm-dev.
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

rate() { "$@" | awk '{print $(NF-1)}'; }
printf '%-10s %12s %12s %8s %12s %8s\n' corpus "zarin MB/s" "--utf8 MB/s" cost "vterm MB/s" ratio
for name in plain sgr app utf8; do
  file="$out/corpus/$name.txt"
  z=$(rate "$out/bench/zarin-bench" "$file")
  u=$(rate "$out/bench/zarin-bench" --utf8 "$file")
  if [ "$name" = utf8 ]; then
    v=$(rate "$out/vterm-feed" --utf8 "$file")
    compared=$u
  else
    v=$(rate "$out/vterm-feed" "$file")
    compared=$z
  fi
  cost=$(awk -v z="$z" -v u="$u" 'BEGIN { printf "%+.1f%%", (z / u - 1) * 100 }')
  ratio=$(awk -v z="$compared" -v v="$v" 'BEGIN { printf "%.1fx", z / v }')
  printf '%-10s %12s %12s %8s %12s %8s\n' "$name" "$z" "$u" "$cost" "$v" "$ratio"
done
