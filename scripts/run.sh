#!/usr/bin/env bash
# The main job: sets up a fresh Debian 12 machine and builds everything in Release.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
export PELLIX_API_URL="${PELLIX_API_URL:-}" PELLIX_EVENTS_URL="${PELLIX_EVENTS_URL:-}"
if [ -z "${PELLIX_SUPPORT_DIR:-}" ]; then
    PELLIX_SUPPORT_DIR=$(mktemp -d /tmp/pellix-support.XXXXXX)
    export PELLIX_SUPPORT_DIR
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j "$(nproc)"
echo "Built: build/release/Pellix_artefacts/Release/{VST3,LV2,Standalone}"
