#!/bin/sh
# The long fuzzing campaign: builds the harnesses as fuzz-smoke.sh does and runs them all at
# once in the background (niced), each from a copy of its seed corpus in a directory of its
# own, until it has made RUNS executions or run SECONDS (10 million or one hour by default),
# whichever comes first. Then prints one line per harness: executions, seconds, executions
# per second, coverage (edges), features, corpus size and any finding.
#   scripts/fuzz-long.sh [BUILD-DIR] [OUT-DIR] [SECONDS] [RUNS] [HARNESS...]
# OUT-DIR/<harness>/ holds corpus/ (the grown corpus), art/ (findings) and log; the
# binaries run from a copy in OUT-DIR/bin, so the build may change while they run.
# A finding is replayed with `OUT-DIR/bin/<harness> OUT-DIR/<harness>/art/FILE`.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
out=${2:-$build/fuzz/long}
seconds=${3:-3600}
runs=${4:-10000000}
[ $# -ge 4 ] && shift 4 || shift $#
. scripts/fuzz-build.sh
mkdir -p "$out"
out=$(cd "$out" && pwd)
harnesses=${*:-$(cd "$fuzz" && ls fuzz_* | sort)}
mkdir -p "$out/bin"
for h in $harnesses; do cp "$fuzz/$h" "$out/bin/$h"; done

for h in $harnesses; do
    dir="$out/$h"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/art"
    cp "$fuzz/corpus/$h/"* "$dir/corpus/" 2>/dev/null || true
    nice -n 10 "$out/bin/$h" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$dir/art/" "$dir/corpus" >"$dir/log" 2>&1 &
    echo $! >"$dir/pid"
done
echo "fuzz-long: ${seconds}s or $runs executions each, in $out"
wait || true

failed=""
for h in $harnesses; do
    log="$out/$h/log"
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p')
    if [ -n "$(ls -A "$out/$h/art")" ] || ! grep -q '^Done ' "$log"; then
        finding="FINDING (see $log)"
        failed="$failed $h"
    else
        finding="no finding"
    fi
    echo "$h: ${units:-?} executions in ${took:-?} s, ${rate:-?} per second, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}, $finding"
done
if [ -n "$failed" ]; then
    echo "fuzz-long: findings in$failed"
    exit 1
fi
echo "fuzz-long: no finding"
