#!/usr/bin/env bash
# Runs many fuzzer seeds of one build tree in parallel, one process per seed, each on a private
# X server of its own, and sums them up: the seeds that held, the events they fed, and for every
# seed that failed its log and the command that replays it.
#   scripts/fuzz.sh BUILD_TREE FIRST_SEED SEED_COUNT EVENTS_PER_SEED
# JOBS (default: all cores) sets how many seeds run at once. The logs go to BUILD_TREE/fuzz/.
set -euo pipefail

tree=$1
first=$2
count=$3
events=$4
jobs=${JOBS:-$(nproc)}
program=$tree/tests/fuzz_test
logs=$tree/fuzz
mkdir -p "$logs"

echo "Fuzzing seeds $first to $((first + count - 1)) with $events events each in $tree," \
    "$jobs at a time"
started=$(date +%s)
# Each seed's status is its log's last line, so that the summary needs nothing but the logs.
seq "$first" $((first + count - 1)) | xargs -P "$jobs" -I{} bash -c '
    status=0
    KESTOVER_FUZZ_SEED={} KESTOVER_FUZZ_EVENTS='"$events"' \
        "'"$program"'" --gtest_filter=FuzzReplay.SeedFromEnvironment \
        >"'"$logs"'/seed-{}.log" 2>&1 || status=$?
    echo "exit status $status" >>"'"$logs"'/seed-{}.log"
    [ "$status" -eq 0 ] || echo "seed {} FAILED (status $status)"
' || true

passed=0
failed=()
for seed in $(seq "$first" $((first + count - 1))); do
    if tail -n 1 "$logs/seed-$seed.log" | grep -qx 'exit status 0'; then
        passed=$((passed + 1))
    else
        failed+=("$seed")
    fi
done
echo "$passed of $count seeds held, $((passed * events)) events, in $(($(date +%s) - started)) s"
for seed in "${failed[@]}"; do
    echo "seed $seed failed: $logs/seed-$seed.log; replay with"
    echo "  KESTOVER_FUZZ_SEED=$seed KESTOVER_FUZZ_EVENTS=$events $program" \
        "--gtest_filter=FuzzReplay.SeedFromEnvironment"
done
[ ${#failed[@]} -eq 0 ]
