#!/usr/bin/env bash
# The main job: sets up a fresh Debian 12 machine, builds the plug-ins and our host in Release
# (only what it runs; the test command later builds the tests in the same tree), then renders
# audio through the built VST3 with our own command-line host, prints the levels and saves a
# screenshot of the plug-in's editor beside the rendered audio.
#
#   bash scripts/run.sh [INPUT.wav] [pellix-host options...]
#
# Without an input a generated test signal is rendered (default: a 2 s logarithmic sweep;
# PELLIX_RUN_SIGNAL picks another, e.g. "sine:220" or "noise"). The output WAV goes to
# PELLIX_RUN_OUTPUT (default build/release/pellix-output.wav), the editor's screenshot beside it
# (same name, .png; on a virtual display that the host starts when DISPLAY is not set). Further
# arguments go to pellix-host as they are, e.g. --set-text "Dry Wet=100" --rate 96000 --block 128.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/setup.sh

export CCACHE_BASEDIR="$ROOT"
export PELLIX_API_URL="${PELLIX_API_URL:-}" PELLIX_EVENTS_URL="${PELLIX_EVENTS_URL:-}"
if [ -z "${PELLIX_SUPPORT_DIR:-}" ]; then
    PELLIX_SUPPORT_DIR=$(mktemp -d /tmp/pellix-support.XXXXXX)
    export PELLIX_SUPPORT_DIR
    trap 'rm -rf "$PELLIX_SUPPORT_DIR"' EXIT
fi

source scripts/release-tree.sh
cmake -S . -B "$RELEASE_TREE" -G Ninja "${RELEASE_TREE_OPTIONS[@]}" > /dev/null
cmake --build "$RELEASE_TREE" -j "$(nproc)" --target Pellix_VST3 Pellix_LV2 Pellix_Standalone pellix-host
echo "Built: $RELEASE_TREE/Pellix_artefacts/Release/{VST3,LV2,Standalone} and $RELEASE_TREE/tools/pellix-host"

HOST=$RELEASE_TREE/tools/pellix-host
VST3=$RELEASE_TREE/Pellix_artefacts/Release/VST3/Pellix.vst3
OUTPUT=${PELLIX_RUN_OUTPUT:-$RELEASE_TREE/pellix-output.wav}
SCREENSHOT="${OUTPUT%.*}.png"

input_args=()
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    if [ ! -f "$1" ]; then
        echo "run: no such input file: $1" >&2
        exit 1
    fi
    input_args=(--input "$1")
    shift
else
    input_args=(--signal "${PELLIX_RUN_SIGNAL:-sweep}" --seconds 2)
fi

echo "=== rendering through $VST3"
"$HOST" "$VST3" "${input_args[@]}" --output "$OUTPUT" --screenshot "$SCREENSHOT" --list --state-check "$@"
