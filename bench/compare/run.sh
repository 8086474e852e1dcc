#!/bin/sh
# Whole-process timings of qvz-batch (start to exit) against a matplotlib script drawing the
# same X-bar R chart, and the throughput of 1000 files at -j 1, 2, 4 ... all cores.
# Needs a Release build (make bench, or the commands below), hyperfine and python3-matplotlib.
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release --target qvz-batch
#   bench/compare/run.sh [build-release]
#
# QVZ_BENCH_CPU=N pins the single-file timings to core N (choose an idle one on a shared
# machine); the load average is printed before each part, as the means carry any load.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-release}" && pwd)
batch="$build/qvz-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/xbar_r_25.dat" "$here/xmr_99.gph" "$work/"
cd "$work"
pin=""
if [ -n "${QVZ_BENCH_CPU:-}" ]; then pin="taskset -c $QVZ_BENCH_CPU"; fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
$pin hyperfine -N --warmup 20 --min-runs 300 \
    -n "chart XBAR_R to PNG" "$batch chart xbar_r_25.dat --type XBAR_R -o out.png" \
    -n "chart XBAR_R to SVG" "$batch chart xbar_r_25.dat --type XBAR_R -o out.svg" \
    -n "search --long --format json, 99 points" "$batch search xmr_99.gph --type XMR --long --format json"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
$pin hyperfine -N --warmup 3 --min-runs 20 \
    -n "matplotlib X-bar R to PNG" "/usr/bin/python3 $here/xbar_r_matplotlib.py xbar_r_25.dat mpl.png"

# 1000 files, each a copy of the 25-subgroup file under its own name, to PNG with -j 1, 2,
# 4 ... and all cores (no pinning: the workers spread over the cores).
mkdir many charts
i=0
while [ $i -lt 1000 ]; do cp xbar_r_25.dat "many/f$i.dat"; i=$((i + 1)); done
cores=$(nproc)
jobs=1
list=""
while [ "$jobs" -lt "$cores" ]; do list="$list $jobs"; jobs=$((jobs * 2)); done
list="$list $cores"
cd many
files=$(echo f*.dat)
for j in $list; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    hyperfine -N --warmup 1 --runs 5 --export-json "../j$j.json" -n "1000 files to PNG, -j $j" \
        "$batch chart $files --type XBAR_R --out-dir ../charts --format png -j $j"
done
cd ..
echo
echo "-j   mean s   min s   files/s (mean)   files/s (min)"
for j in $list; do
    python3 -c 'import json,sys
r = json.load(open(sys.argv[1]))["results"][0]
print("%-4s %6.2f  %6.2f   %8.0f        %8.0f" % (sys.argv[2], r["mean"], r["min"], 1000 / r["mean"], 1000 / r["min"]))' "j$j.json" "$j"
done
