#!/usr/bin/env bash
# Loads and unloads the built VST3 many times with our command-line host while the machine is
# kept busy, and counts the runs that did not end cleanly. Not part of the test command: it costs
# minutes and loads every core.
#
#   bash tests/host/load/unload-under-load.sh [BUILD_TREE]
#
# BUILD_TREE defaults to build/release and must hold tools/pellix-host and the VST3 bundle
# (targets pellix-host and Pellix_VST3; PELLIX_FORMAT=lv2 takes the LV2 bundle, target
# Pellix_LV2, instead). Each run is
#   pellix-host Pellix.vst3 --signal noise --seconds 1 --state-check --idle 1
# with a support folder of its own and the service addresses empty (offline), PELLIX_PARALLEL
# runs at a time (default 8), PELLIX_RUNS runs in all (default 48), while PELLIX_BUSY_PER_CORE
# busy loops per core (default 3) compete for the processors. PELLIX_RUN_NICE (default 19) runs
# the hosts at that nice level, so that their threads wait long for a processor, as beside a
# host's real-time audio threads; at nice 0 the busy loops alone rarely keep a thread waiting
# for half a second. The busy loops are ended when the runs are done or the script
# is interrupted.
#
# Prints one line per failed run (its exit code and last lines) and a summary: runs, failures,
# and the "killing thread by force" lines seen. Exits 1 when any run failed or a thread was
# killed.
set -u

tree=${1:-build/release}
host="$tree/tools/pellix-host"
if [ "${PELLIX_FORMAT:-vst3}" = lv2 ]; then
    bundle="$tree/Pellix_artefacts/Release/LV2/Pellix.lv2"
else
    bundle="$tree/Pellix_artefacts/Release/VST3/Pellix.vst3"
fi
runs=${PELLIX_RUNS:-48}
parallel=${PELLIX_PARALLEL:-8}
busyPerCore=${PELLIX_BUSY_PER_CORE:-3}
runNice=${PELLIX_RUN_NICE:-19}

if [ ! -x "$host" ] || [ ! -d "$bundle" ]; then
    echo "missing $host or $bundle: build the targets pellix-host and Pellix_VST3 first" >&2
    exit 2
fi

work=$(mktemp -d /tmp/pellix-unload-load.XXXXXX)
busyPids=()

stopBusyLoops() {
    for pid in "${busyPids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${busyPids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    busyPids=()
}
trap 'stopBusyLoops; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

for ((i = 0; i < $(nproc) * busyPerCore; ++i)); do
    ( while :; do :; done ) &
    busyPids+=($!)
done

# One run: its output in $work/N.log, its exit code in $work/N.rc.
runOnce() {
    local n=$1
    local support="$work/support-$n"
    mkdir -p "$support"
    PELLIX_SUPPORT_DIR="$support" PELLIX_API_URL= PELLIX_EVENTS_URL= \
        timeout 600 nice -n "$runNice" "$host" "$bundle" --signal noise --seconds 1 --state-check --idle 1 \
        > "$work/$n.log" 2>&1
    echo $? > "$work/$n.rc"
}

start=$SECONDS
for ((n = 1; n <= runs; ++n)); do
    while [ "$(jobs -rp | wc -l)" -ge $((${#busyPids[@]} + parallel)) ]; do
        sleep 0.2
    done
    runOnce "$n" &
done

# Waits for the runs only; the busy loops go afterwards.
while [ "$(ls "$work"/*.rc 2>/dev/null | wc -l)" -lt "$runs" ]; do
    sleep 0.5
done
stopBusyLoops

failures=0
for ((n = 1; n <= runs; ++n)); do
    rc=$(cat "$work/$n.rc")
    if [ "$rc" != 0 ]; then
        failures=$((failures + 1))
        echo "run $n ended with $rc:"
        tail -n 5 "$work/$n.log" | sed 's/^/    /'
    fi
done
kills=$(cat "$work"/*.log | grep -c "killing thread by force")

echo "runs: $runs, failed: $failures, \"killing thread by force\" lines: $kills," \
     "$(nproc) cores with $busyPerCore busy loops each, $parallel runs at a time (nice $runNice), $((SECONDS - start)) s"
[ "$failures" = 0 ] && [ "$kills" = 0 ]
