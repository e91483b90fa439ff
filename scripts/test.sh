#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the whole test suite:
# a Release build with every test and benchmark once, then the unit, host and network tests
# under AddressSanitizer+UBSan, the thread tests under ThreadSanitizer, and a bounded libFuzzer
# run (clang) on the state block and the preset readers.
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
trap 'rm -rf "$PELLIX_SUPPORT_DIR"' EXIT

# Every test run has a virtual display: the tests labelled "gui" open real windows, and the
# editor's tests need a desktop for fonts and peers.
with_display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

run_pass() {
    local name=$1; shift
    local dir=build/$name
    echo "=== $name: configure and build"
    cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
    cmake --build "$dir" -j "$JOBS"
}

# Runs a tree's tests: first all but the window tests, in parallel; then the window tests
# (label "gui"), which take turns on the one virtual display. A window test waits for the X
# server and the framework's embedding of hosted plug-in windows, which now and then lose a
# window or a menu under load; such a test gets up to three tries. The other tests get one.
run_tests() {
    local dir=$1 excluded=${2:-}
    local status=0
    with_display ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -LE "${excluded:+$excluded|}gui" || status=$?
    with_display ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -L gui --repeat until-pass:3 || status=$?
    return $status
}

start=$(date +%s)
run_pass release -DCMAKE_BUILD_TYPE=Release
echo "=== release: tests"
run_tests build/release

if [ "${PELLIX_SKIP_SANITIZERS:-0}" != 1 ]; then
    run_pass asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLIX_ASAN=ON -DPELLIX_BUILD_BENCH=OFF
    echo "=== asan: tests"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_tests build/asan "bench|fuzz"
    run_pass tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLIX_TSAN=ON -DPELLIX_BUILD_BENCH=OFF
    echo "=== tsan: thread tests"
    # The thread tests are the suites named "...Threads".
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
        with_display ctest --test-dir build/tsan --output-on-failure -j "$JOBS" -R 'Threads\.'
    # Only what the fuzzer needs is built: the library with clang's instrumentation, the fuzz
    # executable and the replay tests of its inputs. The run prints how many inputs it tried.
    echo "=== fuzz: configure and build (clang)"
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DPELLIX_FUZZ=ON -DPELLIX_BUILD_BENCH=OFF \
        -DPELLIX_FUZZ_SECONDS="${PELLIX_FUZZ_SECONDS:-60}" > /dev/null
    cmake --build build/fuzz -j "$JOBS" --target pellix_fuzz pellix_tests_fuzz
    echo "=== fuzz: tests"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/fuzz --output-on-failure --verbose -L fuzz
fi
echo "=== all passes done in $(( $(date +%s) - start )) s"
