#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite:
# - release: a Release build (GCC) of everything, with every test and each benchmark once; our
#   sources and tests are compiled in batches (unity build), each batch parsing the framework's
#   headers once;
# - asan: every test but the benchmarks under AddressSanitizer+UBSan (clang), one test process per
#   suite, then a bounded libFuzzer run from the same objects (the library carries the fuzzer's
#   coverage too) on the state block and the preset readers; compiled in batches over
#   precompiled framework headers, the tests' own code unoptimised;
# - tsan: the thread suites ("...Threads") under ThreadSanitizer (GCC); only the library and the
#   test sources that hold those suites are built, each source compiled alone without
#   precompiled headers, so that a missing include shows there.
# Prints the time of each pass (configure and build, tests) at the end.
# PELLIX_SKIP_SANITIZERS=1 runs the Release pass only; PELLIX_FUZZ_SECONDS sets the fuzz time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=$(nproc)
export CCACHE_BASEDIR="$PWD"
export PELLIX_API_URL="" PELLIX_EVENTS_URL=""
# Everything that constructs the processor (tests, the LV2 build step, host scans) writes
# below this folder and nowhere else.
PELLIX_SUPPORT_DIR=$(mktemp -d /tmp/pellix-support.XXXXXX)
export PELLIX_SUPPORT_DIR
CPU_TIMES=$(mktemp /tmp/pellix-times.XXXXXX)

# Every test run has a virtual display: the tests labelled "gui" open real windows, and the
# editor's tests need a desktop for fonts and peers.
with_display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

# Times of the steps, printed as a table at the end (and when a step fails).
TIMINGS=()
print_timings() {
    [ ${#TIMINGS[@]} -gt 0 ] || return 0
    echo "=== time per step ($JOBS jobs)"
    printf '%s\n' "${TIMINGS[@]}"
}
trap 'print_timings; rm -rf "$PELLIX_SUPPORT_DIR" "$CPU_TIMES"' EXIT

# Processor time of the finished child processes so far, in seconds, into CPU_NOW (the shell's
# own `times`, which must run in this shell, not in a subshell).
snapshot_cpu() {
    times > "$CPU_TIMES"
    CPU_NOW=$(tail -n 1 "$CPU_TIMES" | awk '{ s = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] } printf "%d", s }')
}

# A failing build ends the command; failing tests are reported and the later passes still run,
# so that one run shows every failure. The command then fails. Each step's wall-clock time and
# processor time (compilers, tests) are noted: on a shared machine the wall-clock time grows
# with the other load, the processor time much less.
FAILED=()
timed() {
    local label=$1; shift
    local begin=$SECONDS cpu_begin status=0
    snapshot_cpu
    cpu_begin=$CPU_NOW
    echo "=== $label"
    "$@" || status=$?
    snapshot_cpu
    local took=$(( SECONDS - begin )) cpu=$(( CPU_NOW - cpu_begin ))
    local outcome=""
    [ $status -eq 0 ] || outcome="  FAILED"
    TIMINGS+=("$(printf '%-34s %5d s wall (%3d min %02d s), %6d s processor%s' \
        "$label" "$took" $((took / 60)) $((took % 60)) "$cpu" "$outcome")")
    if [ $status -ne 0 ]; then
        FAILED+=("$label")
        case $label in *build*) exit $status ;; esac
    fi
}

configure_and_build() {
    local dir=$1 targets=$2; shift 2
    cmake -S . -B "$dir" -G Ninja "$@" > /dev/null || return
    if [ "$targets" = all ]; then
        cmake --build "$dir" -j "$JOBS"
    else
        cmake --build "$dir" -j "$JOBS" --target $targets
    fi
}

# Number of tests whose name matches the regular expression in a built tree.
count_tests() {
    with_display ctest --test-dir "$1" -N -R "$2" | sed -n 's/^Total Tests: *//p'
}

# Runs a tree's tests: first all but the window tests, in parallel; then the window tests
# (label "gui"), which take turns on the one virtual display. A window test waits for the X
# server and the framework's embedding of hosted plug-in windows, which now and then lose a
# window or a menu under load; such a test gets up to five tries. The other tests get one.
run_tests() {
    local dir=$1 excluded=${2:-}
    local status=0
    with_display ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -LE "${excluded:+$excluded|}gui" || status=$?
    with_display ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -L gui --repeat until-pass:5 || status=$?
    return $status
}

release_tests() {
    run_tests build/release
}

asan_tests() {
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_tests build/asan "bench|fuzz"
}

# The replay tests of the fuzz inputs, then the fuzzer alone for its time (it prints how many
# inputs it ran).
fuzz_tests() {
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/asan --output-on-failure --verbose -L fuzz
}

tsan_tests() {
    # The tree holds only the thread suites' sources; it must hold every thread test the full
    # Release tree has.
    local expected actual
    expected=$(count_tests build/release 'Threads\.')
    actual=$(count_tests build/tsan 'Threads\.')
    echo "thread tests: $actual in the ThreadSanitizer tree, $expected in the Release tree"
    if [ "$actual" != "$expected" ]; then
        echo "the ThreadSanitizer tree misses thread tests" >&2
        return 1
    fi
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
        with_display ctest --test-dir build/tsan --output-on-failure -j "$JOBS" -R 'Threads\.'
}

# The sanitizer trees carry line tables only: their reports name file, line and function (also
# of inlined frames) as with full debug information, which costs far more to compile and link.
# ThreadSanitizer is as exact at -O1, which GCC compiles faster. LLVM's linker links the large
# instrumented executables in a fraction of the time.
SANITIZER_CLANG_FLAGS="-O2 -gline-tables-only -DNDEBUG"
SANITIZER_GCC_FLAGS="-O1 -g1 -DNDEBUG"
FAST_LINKER=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
             -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)

start=$SECONDS
source scripts/release-tree.sh
timed "release: configure and build" configure_and_build "$RELEASE_TREE" all "${RELEASE_TREE_OPTIONS[@]}"
timed "release: tests" release_tests

if [ "${PELLIX_SKIP_SANITIZERS:-0}" != 1 ]; then
    # One clang tree for AddressSanitizer+UBSan and the fuzzer: the tests and the fuzz
    # executable (a dependency of pellix_tests here) share the library's objects.
    timed "asan+fuzz: configure and build (clang)" configure_and_build build/asan pellix_tests \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SANITIZER_CLANG_FLAGS" "${FAST_LINKER[@]}" \
        -DPELLIX_ASAN=ON -DPELLIX_FUZZ=ON -DPELLIX_UNITY=ON -DPELLIX_PCH=ON \
        -DPELLIX_TEST_PER_SUITE=ON -DPELLIX_UNOPTIMISED_TESTS=ON -DPELLIX_BUILD_BENCH=OFF \
        -DPELLIX_FUZZ_SECONDS="${PELLIX_FUZZ_SECONDS:-60}"
    timed "asan: tests" asan_tests
    timed "fuzz: replay tests and fuzzer" fuzz_tests
    timed "tsan: configure and build" configure_and_build build/tsan pellix_tests \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SANITIZER_GCC_FLAGS" \
        "${FAST_LINKER[@]}" -DPELLIX_TSAN=ON -DPELLIX_BUILD_BENCH=OFF
    timed "tsan: thread tests" tsan_tests
fi
total=$(( SECONDS - start ))
TIMINGS+=("$(printf '%-34s %5d s wall (%3d min %02d s)' "all passes" "$total" $((total / 60)) $((total % 60)))")
echo "=== all passes done in $total s"
if [ ${#FAILED[@]} -gt 0 ]; then
    echo "=== failed: ${FAILED[*]}" >&2
    exit 1
fi
