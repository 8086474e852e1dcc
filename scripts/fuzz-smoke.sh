#!/bin/sh
# Builds the libFuzzer harnesses with clang and runs every one from its seed corpus for a
# while (20 seconds by default); fails on any finding (a crash, a sanitizer report, a leak,
# a timeout or an abort where a harness checks a promise). Findings are kept in
# BUILD/fuzz/smoke/art/<harness>/ to replay with `BUILD/fuzz/<harness> FILE`.
#   scripts/fuzz-smoke.sh [BUILD-DIR] [SECONDS] [HARNESS...]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
[ $# -ge 2 ] && shift 2 || shift $#
. scripts/fuzz-build.sh
harnesses=${*:-$(cd "$fuzz" && ls fuzz_* | sort)}
failed=""
for h in $harnesses; do
    work="$fuzz/smoke/work/$h"
    art="$fuzz/smoke/art/$h"
    rm -rf "$work" "$art"
    mkdir -p "$work" "$art"
    log="$fuzz/smoke/$h.log"
    if "$fuzz/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$art/" "$work" "$fuzz/corpus/$h" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        echo "$h: ${runs:-?} executions, ${rate:-?} per second, no finding"
    else
        echo "$h: FINDING (see $log and $art)"
        tail -n 30 "$log"
        failed="$failed $h"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz-smoke: findings in$failed"
    exit 1
fi
echo "fuzz-smoke: every harness ran ${seconds}s without a finding"
