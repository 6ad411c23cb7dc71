#!/usr/bin/env bash
# Runs the benchmarks RUNS times (default 1) in the Release build, each run's whole output kept
# in build-test/bench/run-N.txt, and after several runs gives each summary figure's spread: the
# lowest and the highest value of the runs, which is what the README's performance tables quote.
#   scripts/bench.sh [RUNS] [BENCHMARK OPTION]...
set -euo pipefail
runs=${1:-1}
shift || true
out=build-test/bench
for run in $(seq 1 "$runs"); do
    [ "$runs" -eq 1 ] || echo "Run $run of $runs"
    scripts/with-display.sh "$out/kestover_bench" "$@" | tee "$out/run-$run.txt"
done
[ "$runs" -gt 1 ] || exit 0
echo
echo "Spread over $runs runs (lowest to highest), $(nproc) cores, load average" \
    "$(cut -d' ' -f1-3 /proc/loadavg) at the end:"
# A figure's line is "summary: NAME VALUE ...", NAME 40 characters wide.
for run in $(seq 1 "$runs"); do
    grep -E '^summary: .{40} +(-?[0-9][0-9.]*|-?nan)( |$)' "$out/run-$run.txt" || true
done | awk '{
    name = substr($0, 10, 40); sub(/ +$/, "", name)
    split(substr($0, 51), rest, " "); value = rest[1]
    if (!(name in low)) { order[++count] = name; low[name] = value; high[name] = value }
    if (value + 0 < low[name] + 0) low[name] = value
    if (value + 0 > high[name] + 0) high[name] = value
} END {
    for (i = 1; i <= count; ++i) printf "  %-40s %s to %s\n", order[i], low[order[i]], high[order[i]]
}'
